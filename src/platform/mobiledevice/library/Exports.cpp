// The device library's exported functions: each checks the handles it is given against what the
// library handed out, then lets the device or connection object behind them do the work.

#include "platform/mobiledevice/library/Library.h"

#include <cstdlib>
#include <cstring>

// C linkage keeps the exported name unmangled and default visibility keeps it in the dynamic
// symbol table; dlsym needs both to find the function by its plain name.
#define MD_EXPORT extern "C" __attribute__((visibility("default")))

namespace platform::mobiledevice {

Registry& Registry::get()
{
    static Registry* registry = new Registry; // never destroyed: callbacks may arrive during exit
    return *registry;
}

// The object's own address serves as map key and as handle, so it is read before the pointer is
// moved into the map. The caller must hold the lock.
Device* Registry::adopt(std::unique_ptr<Device> device)
{
    Device* raw = device.get();
    devices[raw] = std::move(device);
    return raw;
}

// Erasing from a map invalidates only the erased entry, and erase returns the next one, so each
// loop goes on from there. Destroying a ConnectionHandle also destroys its Connection, so this
// must run while the device underneath is still open.
void Registry::dropHandlesOf(Device* device)
{
    for (auto it = dictionaries.begin(); it != dictionaries.end();)
        it = it->second->device == device ? dictionaries.erase(it) : ++it;
    for (auto it = connections.begin(); it != connections.end();)
        it = it->second->device == device ? connections.erase(it) : ++it;
    for (auto it = services.begin(); it != services.end();)
        it = it->second->device == device ? services.erase(it) : ++it;
}

// The callbacks are copied under the lock and called after it is released, so a subscriber may
// subscribe or unsubscribe from inside its callback without disturbing the loop. A callback
// removed after the copy can still receive this one message. If the calling thread already holds
// the recursive lock, it stays held during the callbacks.
void Registry::deliver(Device* device, uint32_t message)
{
    std::vector<MDNotificationCallback> callbacks;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        for (const auto& [handle, callback] : subscriptions)
            callbacks.push_back(callback);
    }
    const MDNotificationRecord record{device, message};
    for (MDNotificationCallback callback : callbacks)
        callback(&record);
}

void Registry::useBackend(const std::string& name)
{
    // The old backend is stopped outside the lock: stopping may wait for its event thread, which
    // may itself be waiting for the lock to deliver a notification.
    std::unique_ptr<Backend> old;
    bool listening = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (backend && backendName == name)
            return;
        old = std::move(backend);
        listening = !subscriptions.empty();
    }
    if (old && listening)
        old->stop();
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Any name but "libimobiledevice" selects the simulated phones, and so does a null result from
    // makeRealBackend. backendName records the backend that is really in use, not the one asked
    // for.
    backend = name == "libimobiledevice" ? makeRealBackend() : nullptr;
    backendName = backend ? name : "simulated";
    if (!backend)
        backend = makeSimulatedBackend();
    // Subscriptions survive a swap: the new backend starts listening at once if somebody is
    // subscribed, otherwise the first subscription starts it.
    if (!subscriptions.empty())
        backend->start();
}

// Call runs this with the lock held, and useBackend locks again, which works because the mutex is
// recursive. No backend exists yet at that point, so there is none to stop while the lock is held.
void Registry::ensureBackend()
{
    if (backend)
        return;
    // Tests ask for the simulated phones through the environment before anything loads; a
    // real run listens for real phones.
    const char* wanted = std::getenv("MELODRIFT_DEVICE_BACKEND");
    useBackend(wanted && std::strcmp(wanted, "simulated") == 0 ? "simulated" : "libimobiledevice");
}

// Walks the path one component at a time. For "/a/b" it checks "a" (from 1, slash at 2), then "b"
// (from 3, no further slash) and accepts. "/a/" leaves an empty component after the last slash and
// is refused, and so is "/" alone.
bool isSafeDevicePath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    size_t from = 1;
    while (true) {
        const size_t slash = path.find('/', from);
        const std::string component = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        from = slash + 1;
    }
}

namespace {

// Opens every exported function. Members are built in the order written, so the lock is already
// held when the constructor body picks the backend and counts the call. It stays held until the
// Call object goes out of scope, so exported calls from different threads run one after another.
// The handle lookups below rely on that lock.
struct Call {
    Registry& registry = Registry::get();
    std::lock_guard<std::recursive_mutex> lock{registry.mutex};
    explicit Call(const char* name)
    {
        registry.ensureBackend();
        ++registry.calls[name];
    }
    // The handle is only compared as a map key and never dereferenced, so a stale or made-up
    // address yields null instead of a bad memory access.
    Device* device(void* handle)
    {
        auto it = registry.devices.find(handle);
        return it == registry.devices.end() ? nullptr : it->second.get();
    }
    ConnectionHandle* connection(void* handle)
    {
        auto it = registry.connections.find(handle);
        return it == registry.connections.end() ? nullptr : it->second.get();
    }
    Dictionary* dictionary(void* handle)
    {
        auto it = registry.dictionaries.find(handle);
        return it == registry.dictionaries.end() ? nullptr : it->second.get();
    }
};

// Last step of both calls that hand out a dictionary. A failed backend call passes its code
// through and leaves *dictionary untouched; otherwise the registry takes over the pairs, and the
// caller gets the address as its handle.
int32_t openDictionary(Call& call, ConnectionHandle* connection, int32_t result, Pairs pairs, void** dictionary)
{
    if (result != 0)
        return result;
    auto dict = std::make_unique<Dictionary>();
    dict->device = connection->device;
    dict->pairs = std::move(pairs);
    // Writes failCode through the reference and returns the index of the pair that shall fail; -1
    // means no read fails.
    dict->failAt = connection->connection->keyValueFailureAt(dict->failCode);
    *dictionary = dict.get();
    // std::move is only a cast here; dict gives up its pointer in the assignment itself, after
    // dict.get() has supplied the key. The same pattern stores services and connections below.
    call.registry.dictionaries[dict.get()] = std::move(dict);
    return 0;
}

} // namespace

} // namespace platform::mobiledevice

using namespace platform::mobiledevice;

// Only the first subscription starts the backend. Its entry goes into the map before the start, so
// a phone reported right away finds its subscriber. If the start fails, the entry is taken out
// again, *subscription stays unwritten, and the next attempt counts as the first once more.
MD_EXPORT int32_t AMDeviceNotificationSubscribe(MDNotificationCallback callback, uint32_t, uint32_t, uint32_t,
                                                void** subscription)
{
    Call call("AMDeviceNotificationSubscribe");
    if (!callback || !subscription)
        return kMDErrorBadArgument;
    // The handle is a cell of our own, so each subscription has an address nobody else has.
    void* handle = std::malloc(1);
    const bool first = call.registry.subscriptions.empty();
    call.registry.subscriptions[handle] = callback;
    if (first) {
        const int32_t started = call.registry.backend->start();
        if (started != 0) {
            call.registry.subscriptions.erase(handle);
            std::free(handle);
            return started;
        }
    }
    *subscription = handle;
    return 0;
}

// Removes the entry and frees its cell under the lock. The inner block ends the Call, and with it
// the lock, before the backend is stopped, which happens only when no subscription is left.
MD_EXPORT int32_t AMDeviceNotificationUnsubscribe(void* subscription)
{
    Backend* toStop = nullptr;
    {
        Call call("AMDeviceNotificationUnsubscribe");
        auto it = call.registry.subscriptions.find(subscription);
        if (it == call.registry.subscriptions.end())
            return kMDErrorUnknownHandle;
        call.registry.subscriptions.erase(it);
        std::free(subscription);
        if (call.registry.subscriptions.empty())
            toStop = call.registry.backend.get();
    }
    // Outside the lock, for the reason useBackend gives.
    if (toStop)
        toStop->stop();
    return 0;
}

// Generates an exported function that forwards to one Device method.
// MD_DEVICE_CALL(AMDeviceConnect, connect) yields AMDeviceConnect, which runs device->connect()
// and is counted under "AMDeviceConnect" through #name.
#define MD_DEVICE_CALL(name, method)                                                                                   \
    MD_EXPORT int32_t name(void* handle)                                                                               \
    {                                                                                                                  \
        Call call(#name);                                                                                              \
        Device* device = call.device(handle);                                                                          \
        return device ? device->method() : kMDErrorUnknownHandle;                                                      \
    }

// The order of use is connect first: a real phone answers the other two with kMDErrorNotConnected
// before that.
MD_DEVICE_CALL(AMDeviceConnect, connect)
MD_DEVICE_CALL(AMDeviceValidatePairing, validatePairing)
MD_DEVICE_CALL(AMDeviceStartSession, startSession)

// Zero means "not paired", so an unknown handle answers 0 as well.
MD_EXPORT int32_t AMDeviceIsPaired(void* handle)
{
    Call call("AMDeviceIsPaired");
    Device* device = call.device(handle);
    return device ? device->isPaired() : 0;
}

// The device's services, connections and dictionaries end before the session they were opened
// under. They are gone even if stopSession then returns an error, so their handles answer
// kMDErrorUnknownHandle from here on.
MD_EXPORT int32_t AMDeviceStopSession(void* handle)
{
    Call call("AMDeviceStopSession");
    Device* device = call.device(handle);
    if (!device)
        return kMDErrorUnknownHandle;
    call.registry.dropHandlesOf(device);
    return device->stopSession();
}

// Dropping the handles first lets each connection close while the device is still open. The device
// handle itself stays registered, so the same phone can be connected again with it.
MD_EXPORT int32_t AMDeviceDisconnect(void* handle)
{
    Call call("AMDeviceDisconnect");
    Device* device = call.device(handle);
    if (!device)
        return kMDErrorUnknownHandle;
    call.registry.dropHandlesOf(device);
    return device->disconnect();
}

MD_EXPORT int32_t AMDeviceStartService(void* handle, const void* serviceName, void** service, void*)
{
    Call call("AMDeviceStartService");
    Device* device = call.device(handle);
    if (!device)
        return kMDErrorUnknownHandle;
    // The name is matched by address, not by text: only a pointer obtained from
    // __CFStringMakeConstantString is accepted, and a plain C string with the same letters is a
    // bad argument. The map is keyed by text, hence the scan over its values.
    const ConstantString* name = nullptr;
    for (const auto& [text, string] : call.registry.constantStrings)
        if (string.get() == serviceName)
            name = string.get();
    if (!name || !service)
        return kMDErrorBadArgument;
    auto started = std::make_unique<Service>();
    started->device = device;
    const int32_t result = device->startService(name->text, started->value);
    if (result != 0)
        return result;
    *service = started.get();
    call.registry.services[started.get()] = std::move(started);
    return 0;
}

// Turns a service handle into a connection handle on the same device. If opening fails, the
// service stays registered and the caller may try again with it. The timeout argument is ignored.
MD_EXPORT int32_t AFCConnectionOpen(void* serviceHandle, uint32_t, void** connection)
{
    Call call("AFCConnectionOpen");
    auto it = call.registry.services.find(serviceHandle);
    if (it == call.registry.services.end())
        return kMDErrorUnknownHandle;
    if (!connection)
        return kMDErrorBadArgument;
    auto handle = std::make_unique<ConnectionHandle>();
    handle->device = it->second->device;
    const int32_t result = handle->device->openFileService(it->second->value, handle->connection);
    if (result != 0)
        return result;
    *connection = handle.get();
    call.registry.connections[handle.get()] = std::move(handle);
    // The connection has taken over from the service, whose handle is spent.
    call.registry.services.erase(it);
    return 0;
}

// Erasing the entry destroys the Connection object. Dictionaries opened through it hold their own
// copies of the pairs and belong to the device, so they remain readable until they are closed or
// the device's handles are dropped.
MD_EXPORT int32_t AFCConnectionClose(void* connection)
{
    Call call("AFCConnectionClose");
    auto it = call.registry.connections.find(connection);
    if (it == call.registry.connections.end())
        return kMDErrorUnknownHandle;
    call.registry.connections.erase(it);
    return 0;
}

MD_EXPORT int32_t AFCDeviceInfoOpen(void* connection, void** dictionary)
{
    Call call("AFCDeviceInfoOpen");
    ConnectionHandle* handle = call.connection(connection);
    if (!handle)
        return kMDErrorUnknownHandle;
    if (!dictionary)
        return kMDErrorBadArgument;
    Pairs pairs;
    const int32_t result = handle->connection->deviceInfo(pairs);
    return openDictionary(call, handle, result, std::move(pairs), dictionary);
}

MD_EXPORT int32_t AFCFileInfoOpen(void* connection, const char* path, void** dictionary)
{
    Call call("AFCFileInfoOpen");
    ConnectionHandle* handle = call.connection(connection);
    if (!handle)
        return kMDErrorUnknownHandle;
    if (!path || !dictionary)
        return kMDErrorBadArgument;
    // The check comes before the backend sees the path, so a refused path never reaches the phone.
    if (!isSafeDevicePath(path))
        return kMDErrorRefusedPath;
    Pairs pairs;
    const int32_t result = handle->connection->fileInfo(path, pairs);
    return openDictionary(call, handle, result, std::move(pairs), dictionary);
}

// Hands out one pair per call and moves the cursor on. With two pairs, the first two calls deliver
// them, and the third returns success with a null key and value, which marks the end; further
// calls repeat that end.
MD_EXPORT int32_t AFCKeyValueRead(void* dictionary, const char** key, const char** value)
{
    Call call("AFCKeyValueRead");
    Dictionary* dict = call.dictionary(dictionary);
    if (!dict)
        return kMDErrorUnknownHandle;
    if (!key || !value)
        return kMDErrorBadArgument;
    // The cursor does not move on a failure, so each later read fails the same way. With failAt 1,
    // the first pair is delivered and every read after it returns failCode.
    if (dict->failAt >= 0 && dict->next == static_cast<size_t>(dict->failAt))
        return dict->failCode;
    if (dict->next >= dict->pairs.size()) {
        *key = nullptr;
        *value = nullptr;
        return 0;
    }
    // The texts stay valid until the dictionary is closed.
    *key = dict->pairs[dict->next].first.c_str();
    *value = dict->pairs[dict->next].second.c_str();
    ++dict->next;
    return 0;
}

// Frees the pairs, so every key and value pointer read from this dictionary is invalid afterwards.
// A second close finds nothing to erase and reports an unknown handle.
MD_EXPORT int32_t AFCKeyValueClose(void* dictionary)
{
    Call call("AFCKeyValueClose");
    return call.registry.dictionaries.erase(dictionary) ? 0 : kMDErrorUnknownHandle;
}

MD_EXPORT int32_t AFCFileRefOpen(void* connection, const char* path, uint64_t mode, uint64_t* fileRef)
{
    Call call("AFCFileRefOpen");
    ConnectionHandle* handle = call.connection(connection);
    if (!handle)
        return kMDErrorUnknownHandle;
    // Only the two declared modes pass. An argument error leaves *fileRef as it was, while a
    // refused path, checked after the reset, leaves it 0.
    if (!path || !fileRef || (mode != kAFCModeRead && mode != kAFCModeWrite))
        return kMDErrorBadArgument;
    *fileRef = 0;
    if (!isSafeDevicePath(path))
        return kMDErrorRefusedPath;
    return handle->connection->open(path, mode, *fileRef);
}

// *length goes both ways: the buffer's capacity on entry, the number of bytes read on success. A
// caller that offers 4096 and gets 100 back must use only the first 100 bytes and set *length
// again before the next call.
MD_EXPORT int32_t AFCFileRefRead(void* connection, uint64_t fileRef, void* buffer, uint32_t* length)
{
    Call call("AFCFileRefRead");
    ConnectionHandle* handle = call.connection(connection);
    if (!handle)
        return kMDErrorUnknownHandle;
    if (!buffer || !length)
        return kMDErrorBadArgument;
    return handle->connection->read(fileRef, static_cast<char*>(buffer), *length);
}

MD_EXPORT int32_t AFCFileRefWrite(void* connection, uint64_t fileRef, const void* data, uint32_t length)
{
    Call call("AFCFileRefWrite");
    ConnectionHandle* handle = call.connection(connection);
    if (!handle)
        return kMDErrorUnknownHandle;
    // A null pointer is accepted for a write of zero bytes, since nothing is read from it.
    if (!data && length > 0)
        return kMDErrorBadArgument;
    return handle->connection->write(fileRef, static_cast<const char*>(data), length);
}

MD_EXPORT int32_t AFCFileRefClose(void* connection, uint64_t fileRef)
{
    Call call("AFCFileRefClose");
    ConnectionHandle* handle = call.connection(connection);
    return handle ? handle->connection->close(fileRef) : kMDErrorUnknownHandle;
}

MD_EXPORT int32_t AFCRemovePath(void* connection, const char* path)
{
    Call call("AFCRemovePath");
    ConnectionHandle* handle = call.connection(connection);
    if (!handle)
        return kMDErrorUnknownHandle;
    // A null path is reported as refused here, not as a bad argument. The null test must come
    // first, because isSafeDevicePath takes a std::string, which cannot be built from null.
    if (!path || !isSafeDevicePath(path))
        return kMDErrorRefusedPath;
    return handle->connection->remove(path);
}

MD_EXPORT int32_t AFCRenamePath(void* connection, const char* from, const char* to)
{
    Call call("AFCRenamePath");
    ConnectionHandle* handle = call.connection(connection);
    if (!handle)
        return kMDErrorUnknownHandle;
    // Both names are checked before anything changes on the phone, so a bad target cannot leave a
    // rename half done.
    if (!from || !to || !isSafeDevicePath(from) || !isSafeDevicePath(to))
        return kMDErrorRefusedPath;
    return handle->connection->rename(from, to);
}

// The name begins with two underscores, which C++ keeps for the implementation, so the
// function is written under a name of ours and exported under the one callers look up.
MD_EXPORT const void* mdMakeConstantString(const char* text) __asm__("__CFStringMakeConstantString");
// Equal texts give the same pointer, because the map holds one object per text;
// AMDeviceStartService depends on getting that very address back. The object sits behind a
// unique_ptr in a registry that is never destroyed, so the pointer holds for the rest of the run.
MD_EXPORT const void* mdMakeConstantString(const char* text)
{
    Call call("__CFStringMakeConstantString");
    if (!text)
        return nullptr;
    auto& strings = call.registry.constantStrings;
    auto it = strings.find(text);
    if (it == strings.end())
        it = strings.emplace(text, std::make_unique<ConstantString>(ConstantString{text})).first;
    return it->second.get();
}
