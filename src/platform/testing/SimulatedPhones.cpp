/*
 * Steers the simulated phones inside the device library through its MDSim functions, which are
 * looked up by name at run time. Apart from reset(), each method goes through seam(), which loads
 * the library when needed and throws if the symbol is absent. Status results then go to check(),
 * which turns a failure into an exception, while handles, names and counts are returned directly.
 * Nothing is stored on this side, so the order of calls matters only to the library.
 */
#include "platform/testing/SimulatedPhones.h"

#include "platform/mobiledevice/Framework.h"

#include <dlfcn.h>

#include <stdexcept>

namespace platform::testing {

namespace {

// RTLD_NOLOAD yields a handle only if the library is already in the process, which lets a caller
// with `load` false ask without loading it. With `load` true the result is never null, because
// failure throws. The handles are not closed, so function pointers taken from them stay valid.
void* library(bool load)
{
    const std::string path = mobiledevice::deviceLibraryPath();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle && load)
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && load)
        throw std::runtime_error("the device library cannot be loaded from " + path);
    return handle;
}

// dlsym knows only the name, so nothing checks the type given as Function. It must match the
// exported function's real signature, and a change there has to be repeated at the call here.
template<class Function>
Function seam(const char* name)
{
    void* found = dlsym(library(true), name);
    if (!found)
        throw std::runtime_error(std::string("the device library lacks ") + name);
    return reinterpret_cast<Function>(found);
}

void check(int32_t result, const char* what)
{
    if (result != 0)
        throw std::runtime_error(std::string("simulated phones: ") + what + " failed");
}

} // namespace

void SimulatedPhones::useSimulated()
{
    check(seam<int32_t (*)(const char*)>("MDSimUseBackend")("simulated"), "use simulated");
}

// A refusal by the library is an ordinary answer here and gives false instead of going through
// check(). A library that cannot be loaded, or that lacks the symbol, still throws.
bool SimulatedPhones::useReal() { return seam<int32_t (*)(const char*)>("MDSimUseBackend")("libimobiledevice") == 0; }

std::string SimulatedPhones::backendName() { return seam<const char* (*)()>("MDSimBackendName")(); }

// Avoids seam() on purpose: a library that was never loaded stays unloaded, and an absent symbol
// is passed over. Neither case throws, which matters because SimulatedPhonesScope calls this from
// its destructor, where an escaping exception would end the program.
void SimulatedPhones::reset()
{
    if (void* handle = library(false)) {
        if (auto reset = reinterpret_cast<void (*)()>(dlsym(handle, "MDSimReset")))
            reset();
    }
}

void* SimulatedPhones::plugIn(const std::string& name, const std::string& folder)
{
    return seam<void* (*)(const char*, const char*)>("MDSimPlugIn")(name.c_str(), folder.c_str());
}

void SimulatedPhones::unplug(const std::string& name)
{
    check(seam<int32_t (*)(const char*)>("MDSimUnplug")(name.c_str()), "unplug");
}

void SimulatedPhones::sendMessage(const std::string& name, uint32_t message)
{
    check(seam<int32_t (*)(const char*, uint32_t)>("MDSimSendMessage")(name.c_str(), message), "send message");
}

void SimulatedPhones::setResult(const std::string& name, const std::string& function, int32_t code)
{
    check(seam<int32_t (*)(const char*, const char*, int32_t)>("MDSimSetResult")(name.c_str(), function.c_str(), code),
          "set result");
}

void SimulatedPhones::addDeviceInfo(const std::string& name, const std::string& key, const std::string& value)
{
    check(seam<int32_t (*)(const char*, const char*, const char*)>("MDSimAddDeviceInfo")(name.c_str(), key.c_str(),
                                                                                         value.c_str()),
          "add device info");
}

void SimulatedPhones::failKeyValueRead(const std::string& name, const std::string& which, int at, int32_t code)
{
    check(seam<int32_t (*)(const char*, const char*, int, int32_t)>("MDSimFailKeyValueRead")(name.c_str(),
                                                                                             which.c_str(), at, code),
          "fail key-value read");
}

namespace {
// One library function sets all four file faults, told apart by `what`. `after` is a byte count
// and is 0 for "open" and "write"; `code` is 0 for "unplug". For example, unplugDuringRead with
// 4096 passes "unplug", 4096, 0.
void failFile(const std::string& name, const std::string& path, const char* what, int64_t after, int32_t code)
{
    check(seam<int32_t (*)(const char*, const char*, const char*, int64_t, int32_t)>("MDSimFailFile")(
              name.c_str(), path.c_str(), what, after, code),
          "fail file");
}
} // namespace

void SimulatedPhones::failOpen(const std::string& name, const std::string& path, int32_t code)
{
    failFile(name, path, "open", 0, code);
}

void SimulatedPhones::failRead(const std::string& name, const std::string& path, int64_t afterBytes, int32_t code)
{
    failFile(name, path, "read", afterBytes, code);
}

void SimulatedPhones::unplugDuringRead(const std::string& name, const std::string& path, int64_t afterBytes)
{
    failFile(name, path, "unplug", afterBytes, 0);
}

void SimulatedPhones::failWrite(const std::string& name, const std::string& path, int32_t code)
{
    failFile(name, path, "write", 0, code);
}

// The result is a count, not a status, so it must not go through check(), which would throw for
// anything but 0.
int SimulatedPhones::callCount(const std::string& function)
{
    return seam<int (*)(const char*)>("MDSimCallCount")(function.c_str());
}

int SimulatedPhones::totalCalls() { return seam<int (*)()>("MDSimTotalCalls")(); }

int SimulatedPhones::subscriptionCount() { return seam<int (*)()>("MDSimSubscriptionCount")(); }

int SimulatedPhones::state(const std::string& name, const std::string& what)
{
    return seam<int (*)(const char*, const char*)>("MDSimState")(name.c_str(), what.c_str());
}

} // namespace platform::testing
