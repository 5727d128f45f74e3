#pragma once

// Inside the device library: the objects behind the handles it gives out, the registry that
// checks every handle it is handed, and the two backends (real phones, simulated phones).

#include "platform/mobiledevice/DeviceApi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform::mobiledevice {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class Connection;

// One phone the library has seen. Device objects live as long as the library, so a handle that
// the program still holds after the phone left stays safe to pass back (the calls then fail).
class Device {
public:
    virtual ~Device() = default;
    virtual int32_t connect() = 0;
    virtual int32_t isPaired() = 0;
    virtual int32_t validatePairing() = 0;
    virtual int32_t startSession() = 0;
    virtual int32_t stopSession() = 0;
    virtual int32_t disconnect() = 0;
    // Starts the named service; on success `service` is the backend's own value for it.
    virtual int32_t startService(const std::string& name, std::shared_ptr<void>& service) = 0;
    virtual int32_t openFileService(const std::shared_ptr<void>& service, std::unique_ptr<Connection>& connection) = 0;
};

// An open file service on one device.
class Connection {
public:
    virtual ~Connection() = default;
    virtual int32_t deviceInfo(Pairs& pairs) = 0;
    virtual int32_t fileInfo(const std::string& path, Pairs& pairs) = 0;
    virtual int32_t open(const std::string& path, uint64_t mode, uint64_t& fileRef) = 0;
    virtual int32_t read(uint64_t fileRef, char* buffer, uint32_t& length) = 0;
    virtual int32_t write(uint64_t fileRef, const char* data, uint32_t length) = 0;
    virtual int32_t close(uint64_t fileRef) = 0;
    virtual int32_t remove(const std::string& path) = 0;
    virtual int32_t rename(const std::string& from, const std::string& to) = 0;
    // A dictionary read fails at this pair (the simulated backend's fault), or -1.
    virtual int keyValueFailureAt(int32_t& code)
    {
        (void)code;
        return -1;
    }
};

struct Service {
    Device* device = nullptr;
    std::shared_ptr<void> value;
};

struct Dictionary {
    Device* device = nullptr;
    Pairs pairs;
    size_t next = 0;
    int failAt = -1;
    int32_t failCode = 0;
};

struct ConnectionHandle {
    Device* device = nullptr;
    std::unique_ptr<Connection> connection;
};

// A constant string as the library hands it out: never released, one per distinct text.
struct ConstantString {
    std::string text;
};

// How notifications reach the subscribers; backends call deliver() from any thread.
class Backend {
public:
    virtual ~Backend() = default;
    // Starts listening for phones (called when the first subscription is made).
    virtual int32_t start() = 0;
    // Stops listening (called when the last subscription ends, or when the backend is swapped).
    virtual void stop() = 0;
};

// The library's state. Every public entry point takes the lock, checks its handles and works on
// the objects. Real phones' notifications reach the subscribers with the lock released; a
// simulated phone pulled out during a read notifies from inside that read, on the caller's own
// thread, which the recursive lock allows.
class Registry {
public:
    static Registry& get();

    std::recursive_mutex mutex;

    // Handles given out; an address not in these sets is refused.
    std::map<void*, MDNotificationCallback> subscriptions;
    std::map<void*, std::unique_ptr<Device>> devices;
    std::map<void*, std::unique_ptr<Service>> services;
    std::map<void*, std::unique_ptr<ConnectionHandle>> connections;
    std::map<void*, std::unique_ptr<Dictionary>> dictionaries;
    std::map<std::string, std::unique_ptr<ConstantString>> constantStrings;

    std::unique_ptr<Backend> backend;
    std::string backendName;

    // Calls of each exported function since the last reset (for the test seam).
    std::map<std::string, int> calls;

    // Adds a device the library now knows; returns its handle.
    Device* adopt(std::unique_ptr<Device> device);
    // Ends every service, connection and dictionary that belongs to `device`.
    void dropHandlesOf(Device* device);
    // Sends `message` about `device` to every subscriber, outside the lock.
    void deliver(Device* device, uint32_t message);
    // Picks the backend ("simulated" or "libimobiledevice"); a running one is stopped first.
    void useBackend(const std::string& name);
    void ensureBackend();
};

std::unique_ptr<Backend> makeSimulatedBackend();
// Null when the library was built without libimobiledevice.
std::unique_ptr<Backend> makeRealBackend();

// A device path may only name a place below the device's root: it begins with "/" and no
// component is empty, "." or "..".
bool isSafeDevicePath(const std::string& path);

} // namespace platform::mobiledevice
