#pragma once

// Test seam for the device library's simulated phones. A phone is a name and a folder that
// stands for its file system ("/iTunes_Control/iTunes/iTunesDB" is that file below the folder).
// Plugging, unplugging and sending a message notify every subscriber at once, on the caller's
// thread. Faults make one step answer an error code, or one device file fail.

#include <cstdint>
#include <string>

namespace platform::testing {

class SimulatedPhones {
public:
    // Loads the device library (if it is not yet) and puts it on the simulated phones.
    static void useSimulated();
    // Puts the library on real phones (libimobiledevice); false when the build has none.
    static bool useReal();
    static std::string backendName();

    // Forgets every phone, fault and call count (subscriptions stay). Does nothing when the
    // library was never loaded.
    static void reset();

    // The phone's handle as its notifications carry it.
    static void* plugIn(const std::string& name, const std::string& folder);
    static void unplug(const std::string& name);
    static void sendMessage(const std::string& name, uint32_t message);

    // `function` answers `code` for the phone; for AMDeviceIsPaired 0 means "not paired".
    static void setResult(const std::string& name, const std::string& function, int32_t code);
    // Replaces the phone's device information: the first call empties it, each adds one pair.
    static void addDeviceInfo(const std::string& name, const std::string& key, const std::string& value);
    // Read number `at` (from 0) of the phone's device ("device") or file ("file") information
    // fails with `code`.
    static void failKeyValueRead(const std::string& name, const std::string& which, int at, int32_t code);
    // A device file's open fails.
    static void failOpen(const std::string& name, const std::string& path, int32_t code);
    // Reads of a device file fail once `afterBytes` have been delivered.
    static void failRead(const std::string& name, const std::string& path, int64_t afterBytes, int32_t code);
    // The phone is pulled out once `afterBytes` of the file have been read.
    static void unplugDuringRead(const std::string& name, const std::string& path, int64_t afterBytes);
    // Each write to the device file stores half its bytes and fails.
    static void failWrite(const std::string& name, const std::string& path, int32_t code);

    // Calls of an exported function since the last reset, and of all of them.
    static int callCount(const std::string& function);
    static int totalCalls();
    static int subscriptionCount();
    // "session", "connected" (1 or 0), "connections", "files" (how many are open).
    static int state(const std::string& name, const std::string& what);
};

// Resets the simulated phones when the test starts and when it ends.
class SimulatedPhonesScope {
public:
    SimulatedPhonesScope()
    {
        SimulatedPhones::useSimulated();
        SimulatedPhones::reset();
    }
    ~SimulatedPhonesScope() { SimulatedPhones::reset(); }
    SimulatedPhonesScope(const SimulatedPhonesScope&) = delete;
    SimulatedPhonesScope& operator=(const SimulatedPhonesScope&) = delete;
};

} // namespace platform::testing
