// The device layer's state, the subscription to device notifications, their hand-over to the
// main event loop and what happens when a phone arrives (connect, pairing, session) or leaves.

#include "mobiledevice/MobileDevice.h"

#include "mobiledevice/FrameworkCalls.h"

#include "mobiledevice/BufferWindow.h"
#include "mobiledevice/iPhonePairingWindow.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/files/System.h"
#include "platform/mobiledevice/DeviceApi.h"
#include "platform/mobiledevice/Framework.h"

#include <cstring>
#include <deque>
#include <mutex>

namespace MobileDevice {

bool connected = false;
bool databaseReady = false;
bool displayiPhoneBuffer = true;
int32_t bufferSize = 524288;
uintptr_t amdnciPtr = 0;
platform::MemoryBlock am_device_notification_callback_info;
platform::MemoryBlock am_device;
int32_t am_callback_state = 0;
MDCallbackTimer* callbackTimer = nullptr;
platform::MemoryBlock afc_conn_Handle;
double currFileSize = 0;
double currFileBlocks = 0;
std::string currFileType;
std::string ModelName;
uint64_t FSTotalBytes = 0;
uint64_t FSFreeBytes = 0;
uint32_t FSBlockSize = 0;

namespace {

using namespace detail;

using platform::mobiledevice::kCarbonFramework;

// The subscription in force; a later registration keeps it rather than adding another, so each
// notification is recorded once.
void* g_subscription = nullptr;

// The device whose session this layer started, so that its leaving can end it.
void* g_sessionDevice = nullptr;

// Notifications recorded and not yet acted on, oldest first. The framework may call from a
// thread of its own, so the queue is locked; each entry is a copy of the record, which is valid
// only during the callback.
struct Recorded {
    uintptr_t address = 0;
    platform::MemoryBlock record;
};
std::mutex g_pendingMutex;
std::deque<Recorded> g_pending;

bool takePending(Recorded& next)
{
    std::lock_guard<std::mutex> lock(g_pendingMutex);
    if (g_pending.empty())
        return false;
    next = std::move(g_pending.front());
    g_pending.pop_front();
    return true;
}

bool disconnectPending()
{
    std::lock_guard<std::mutex> lock(g_pendingMutex);
    for (const Recorded& entry : g_pending)
        if (entry.record.UInt32Value(sizeof(void*)) == kMDMessageDisconnected)
            return true;
    return false;
}

void armTimer()
{
    if (callbackTimer)
        callbackTimer->Mode = 1;
}

extern "C" void notificationTrampoline(const MDNotificationRecord* record)
{
    mobiledevice_notification_callback(record);
}

void* deviceArgument() { return am_device.data(); }

// Ends what a departed phone left open: the file service's connection, the session, the
// connection to the device. The phone is gone, so the answers are not consulted.
void endSession()
{
    if (void* open = connection())
        framework<AFCConnectionCloseFn>("AFCConnectionClose")(open);
    afc_conn_Handle = platform::MemoryBlock();
    if (g_sessionDevice) {
        framework<AMDeviceFn>("AMDeviceStopSession")(g_sessionDevice);
        framework<AMDeviceFn>("AMDeviceDisconnect")(g_sessionDevice);
    }
    g_sessionDevice = nullptr;
}

// One notification's work, on the values recorded for it.
void triggerOnce()
{
    if (am_callback_state == static_cast<int32_t>(kMDMessageConnected)) {
        connected = connect();
    } else if (am_callback_state == static_cast<int32_t>(kMDMessageDisconnected)) {
        writeLog("iPhone Disconnected." + kCR);
        endSession();
        connected = false;
        databaseReady = false;
        MainWindow::instance().EraseInterface();
    }
    if (connected) {
        writeLog("Established." + kCR);
        if (Open_AFC())
            getDatabase();
    }
    // A phone that left while its database was fetched is not listed: its disconnection is
    // next in line and resets the window.
    if (databaseReady && !disconnectPending())
        Module1::FindiPod();
}

} // namespace

void writeLog(const std::string& message)
{
    if (!displayiPhoneBuffer)
        return;
    platform::EditField& field = BufferWindow::instance().BufferField;
    field.Text = field.Text.get() + message;
}

bool Register_Callback()
{
    delete callbackTimer;
    callbackTimer = new MDCallbackTimer();
    callbackTimer->Mode = 0;
    callbackTimer->Period = 250;
    am_device = platform::MemoryBlock(48);
    if (g_subscription)
        return true;
    void* subscription = nullptr;
    const int32_t result = framework<AMDeviceNotificationSubscribeFn>("AMDeviceNotificationSubscribe")(
        &notificationTrampoline, 0, 0, 0, &subscription);
    if (result != 0)
        return false;
    g_subscription = subscription;
    return true;
}

void mobiledevice_notification_callback(const void* record)
{
    if (!record)
        return;
    Recorded entry;
    entry.address = reinterpret_cast<uintptr_t>(record);
    entry.record = platform::MemoryBlock(sizeof(MDNotificationRecord));
    std::memcpy(entry.record.data(), record, sizeof(MDNotificationRecord));
    {
        std::lock_guard<std::mutex> lock(g_pendingMutex);
        g_pending.push_back(std::move(entry));
    }
    if (platform::mobiledevice::isMainThread())
        armTimer();
    else
        platform::mobiledevice::postToMainThread(&armTimer);
}

void Callback_Trigger()
{
    Recorded next;
    // Each notification is acted on once. A firing with nothing new (one armed by a notification
    // that an earlier firing already handled in its loop below) has nothing to do: acting again
    // on the last one would connect, fetch or reset the window a second time.
    if (!takePending(next))
        return;
    // Notifications that arrive while one is handled (the pairing notice waits for the user, the
    // fetch yields) queue up behind it and are handled here in turn.
    do {
        amdnciPtr = next.address;
        am_device_notification_callback_info = next.record;
        am_device = GetMemoryBlockFromAddress(reinterpret_cast<uintptr_t>(next.record.PointerValue(0)));
        am_callback_state = static_cast<int32_t>(next.record.UInt32Value(sizeof(void*)));
        triggerOnce();
    } while (takePending(next));
}

bool connect()
{
    void* device = deviceArgument();
    if (framework<AMDeviceFn>("AMDeviceConnect")(device) != 0) {
        writeLog(kCR + "Can't connect" + kCR);
        return false;
    }
    if (framework<AMDeviceFn>("AMDeviceIsPaired")(device) == 0) {
        writeLog(kCR + "Failed, Pairing Issue" + kCR);
        iPhonePairingWindow::instance().ShowModal();
        return false;
    }
    if (framework<AMDeviceFn>("AMDeviceValidatePairing")(device) != 0) {
        writeLog(kCR + "Failed, Pairing NOT Valid" + kCR);
        return false;
    }
    if (framework<AMDeviceFn>("AMDeviceStartSession")(device) != 0) {
        writeLog(kCR + "Failed, Session NOT Started" + kCR);
        return false;
    }
    g_sessionDevice = device;
    return true;
}

const void* CFSTR(const std::string& text)
{
    return platform::mobiledevice::function<MakeConstantStringFn>("__CFStringMakeConstantString",
                                                                  kCarbonFramework)(text.c_str());
}

platform::MemoryBlock GetMemoryBlockFromAddress(uintptr_t address)
{
    platform::MemoryBlock cell(sizeof(void*));
    cell.setPointerValue(0, reinterpret_cast<const void*>(address));
    // The framework's records have no size the program knows; the view spans one byte, enough
    // to carry the address.
    return cell.Ptr(0, 1);
}

} // namespace MobileDevice

MDCallbackTimer::MDCallbackTimer()
{
    setName("MDCallbackTimer");
    Action = [this] { Event_Action(); };
}

void MDCallbackTimer::Event_Action()
{
    // Off before the trigger runs, so that a notification recorded meanwhile arms it afresh.
    Mode = 0;
    MobileDevice::Callback_Trigger();
}

bool MainWindow::locateMobileDeviceFramework()
{
    return platform::System::IsFunctionAvailable("AFCFileRefOpen", platform::mobiledevice::kMobileDeviceFramework) &&
        platform::System::IsFunctionAvailable("__CFStringMakeConstantString", platform::mobiledevice::kCarbonFramework);
}
