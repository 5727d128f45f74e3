// The device library as the program reaches it: by the framework's path, each function looked
// up by name.

#include "platform/mobiledevice/DeviceApi.h"
#include "platform/mobiledevice/Framework.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/SimulatedPhones.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace platform::mobiledevice;
using platform::testing::SimulatedPhones;

namespace {

// Drives the device library against simulated phones, and in one test against the real backend,
// checking what each call answers. Calls go through md, which looks a name up in the mobile device
// framework and hands it back typed as F, so F has to match the function's true signature.
// Notifications arrive in plain callbacks that can carry no state of their own and therefore write
// to globals, which a test resets before it subscribes. Tests that open files on a phone start
// from openPhone, whose handles are still passed in after the unplug to see them refused.
template<class F>
F md(const char* name)
{
    return function<F>(name, kMobileDeviceFramework);
}

// Holds copies, since the callback is handed only a pointer to the record. The list outlives a
// test, so it has to be cleared before records are counted.
std::vector<MDNotificationRecord> g_received;
// Atomic because the callback may run on a different thread from the test that reads the count.
std::atomic<int> g_fromOtherThreads{0};

extern "C" void recordNotification(const MDNotificationRecord* record) { g_received.push_back(*record); }

extern "C" void countNotification(const MDNotificationRecord*) { ++g_fromOtherThreads; }

// A phone connected with its session and file service open, as the device layer leaves it.
struct OpenPhone {
    void* device = nullptr;
    void* connection = nullptr;
};

// Each step needs the one before: the session starts on a connected device, the service handle
// comes from the device, and the file connection is opened on that handle. A failed step is
// recorded but does not stop the rest, because the ASSERT macros work only in functions that
// return void.
OpenPhone openPhone(const std::string& folder)
{
    OpenPhone phone;
    phone.device = SimulatedPhones::plugIn("Lib Phone", folder);
    EXPECT_EQ(md<AMDeviceFn>("AMDeviceConnect")(phone.device), 0);
    EXPECT_EQ(md<AMDeviceFn>("AMDeviceStartSession")(phone.device), 0);
    // The service name has to be a CFString, and the function that makes one is looked up in
    // another framework, so md cannot fetch it.
    const void* afc = function<MakeConstantStringFn>("__CFStringMakeConstantString", kCarbonFramework)("com.apple.afc");
    void* service = nullptr;
    EXPECT_EQ(md<AMDeviceStartServiceFn>("AMDeviceStartService")(phone.device, afc, &service, nullptr), 0);
    EXPECT_EQ(md<AFCConnectionOpenFn>("AFCConnectionOpen")(service, 0, &phone.connection), 0);
    return phone;
}

class DeviceLibrary : public ::testing::Test {
protected:
    platform::testing::SimulatedPhonesScope phones;
    testsupport::ScratchFolder scratch{"devicelib"};
};

} // namespace

TEST_F(DeviceLibrary, NotifiesEverySubscriberWithPointerSizedDeviceHandles)
{
    g_received.clear();
    void* subscription = nullptr;
    ASSERT_EQ(md<AMDeviceNotificationSubscribeFn>("AMDeviceNotificationSubscribe")(&recordNotification, 0, 0, 0,
                                                                                   &subscription),
              0);
    void* device = SimulatedPhones::plugIn("Lib Phone", scratch.path().string());
    SimulatedPhones::unplug("Lib Phone");
    // Stops the test on a wrong count, because the next lines index both records.
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].device, device);
    EXPECT_EQ(g_received[0].message, kMDMessageConnected);
    EXPECT_EQ(g_received[1].message, kMDMessageDisconnected);
    EXPECT_EQ(md<AMDeviceNotificationUnsubscribeFn>("AMDeviceNotificationUnsubscribe")(subscription), 0);
    // A subscription still alive would add a third record here.
    SimulatedPhones::plugIn("Lib Phone", scratch.path().string());
    EXPECT_EQ(g_received.size(), 2u) << "nothing after the subscription ended";
}

TEST_F(DeviceLibrary, RefusesHandlesItNeverGaveAndPathsThatLeaveThePhone)
{
    // A zero-filled placeholder, as the program holds before the first notification.
    std::vector<char> placeholder(48, 0);
    EXPECT_EQ(md<AMDeviceFn>("AMDeviceConnect")(placeholder.data()), kMDErrorUnknownHandle);
    // Zero is the answer "not paired" here, while from AMDeviceConnect it means success.
    EXPECT_EQ(md<AMDeviceFn>("AMDeviceIsPaired")(placeholder.data()), 0);
    uint32_t length = 8;
    char buffer[8];
    EXPECT_EQ(md<AFCFileRefReadFn>("AFCFileRefRead")(placeholder.data(), 1, buffer, &length), kMDErrorUnknownHandle);
    const char* key = nullptr;
    const char* value = nullptr;
    EXPECT_EQ(md<AFCKeyValueReadFn>("AFCKeyValueRead")(nullptr, &key, &value), kMDErrorUnknownHandle);

    // The file lies one level above the phone's folder, and the link inside the phone leads back
    // up to it. So /../inside and /link/inside name a file that exists, and a refusal cannot be
    // put down to a missing file.
    std::ofstream(scratch / "inside").put('x');
    std::filesystem::create_directories(scratch / "phone");
    std::filesystem::create_directory_symlink(scratch.path(), scratch / "phone" / "link");
    const OpenPhone phone = openPhone((scratch / "phone").string());
    for (const char* path : {"", "inside", "/../inside", "/a/./b", "//inside", "/a/", "/link/inside"}) {
        SCOPED_TRACE(path);
        // Starts nonzero, so the 0 expected below shows that a refused open overwrote it.
        uint64_t ref = 99;
        EXPECT_NE(md<AFCFileRefOpenFn>("AFCFileRefOpen")(phone.connection, path, kAFCModeRead, &ref), 0);
        // Reading can fail merely because nothing is there, whereas writing could create the file,
        // so both modes are tried.
        EXPECT_NE(md<AFCFileRefOpenFn>("AFCFileRefOpen")(phone.connection, path, kAFCModeWrite, &ref), 0);
        EXPECT_EQ(ref, 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(scratch / "phone" / "a"));

    // Once the phone is gone its connection is refused, though its handle stays harmless.
    SimulatedPhones::unplug("Lib Phone");
    uint64_t ref = 0;
    // The path is well formed, which leaves the missing phone as the reason for the refusal.
    EXPECT_NE(md<AFCFileRefOpenFn>("AFCFileRefOpen")(phone.connection, "/x", kAFCModeWrite, &ref), 0);
    // The error differs from the one for the placeholder: the library still recognises a handle it
    // once gave out.
    EXPECT_EQ(md<AMDeviceFn>("AMDeviceConnect")(phone.device), kMDErrorNoDevice);
}

TEST_F(DeviceLibrary, AFunctionItLacksIsReportedByNameAndLibrary)
{
    try {
        // The lookup itself has to throw; the function is never called.
        md<AMDeviceFn>("AMDeviceNoSuchThing");
        FAIL() << "no error";
    } catch (const platform::FunctionNotFoundException& e) {
        EXPECT_EQ(e.function(), "AMDeviceNoSuchThing");
        EXPECT_EQ(e.library(), kMobileDeviceFramework);
    }
}

TEST_F(DeviceLibrary, RealPhonesBackendSubscribesAndReportsNoPhoneWithoutUsbmuxd)
{
    if (std::filesystem::exists("/var/run/usbmuxd") || std::filesystem::exists("/run/usbmuxd"))
        GTEST_SKIP() << "usbmuxd runs here: a real phone could answer";
    if (!SimulatedPhones::useReal())
        GTEST_SKIP() << "built without libimobiledevice";
    EXPECT_EQ(SimulatedPhones::backendName(), "libimobiledevice");
    g_fromOtherThreads = 0;
    void* subscription = nullptr;
    EXPECT_EQ(md<AMDeviceNotificationSubscribeFn>("AMDeviceNotificationSubscribe")(&countNotification, 0, 0, 0,
                                                                                   &subscription),
              0);
    platform::testing::processEventsFor(1500);
    EXPECT_EQ(g_fromOtherThreads.load(), 0);
    // Unsubscribes before the backend is switched back, so the subscription ends under the backend
    // that made it.
    EXPECT_EQ(md<AMDeviceNotificationUnsubscribeFn>("AMDeviceNotificationUnsubscribe")(subscription), 0);
    SimulatedPhones::useSimulated();
    EXPECT_EQ(SimulatedPhones::backendName(), "simulated");
}

#if defined(MELODRIFT_TEST_PROGRAM) && defined(MELODRIFT_TEST_DEVICE_LIBRARY)
// The program finds the library relative to its own folder: the build folder holds the installed
// layout, and an installed tree that is moved takes its library along.
TEST(DeviceLibraryPlace, FoundBesideTheProgramsFolderWhereverThatIs)
{
    EXPECT_EQ(deviceLibraryBeside(MELODRIFT_TEST_PROGRAM), MELODRIFT_TEST_DEVICE_LIBRARY);

    // Taken from the configured path, so the test does not fix the library's file name itself.
    const std::string library = std::filesystem::path(MELODRIFT_TEST_DEVICE_LIBRARY).filename().string();
    for (const std::string prefix : {"/usr/local", "/home/someone/apps/melodrift", "/opt/a b/c"}) {
        const std::string found = deviceLibraryBeside(prefix + "/bin/melodrift");
        SCOPED_TRACE(prefix);
        // Finding the text at position 0 means "starts with": /opt/a b/c/bin/melodrift must give a
        // path beginning /opt/a b/c/lib, and a longer folder name such as lib64 passes too.
        EXPECT_EQ(found.rfind(prefix + "/lib", 0), 0u) << found;
        EXPECT_EQ(std::filesystem::path(found).filename().string(), library);
        EXPECT_EQ(found.find("/../"), std::string::npos) << found;
    }
    // Without an absolute program path there is no folder to start from, and the answer is an
    // empty string.
    EXPECT_EQ(deviceLibraryBeside("bin/melodrift"), "");
    EXPECT_EQ(deviceLibraryBeside(""), "");
}
#endif
