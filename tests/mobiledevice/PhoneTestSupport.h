#pragma once

// Helpers for the device layer's tests: a simulated phone whose file system is a scratch folder
// holding a libgpod tree and the phone's database folder, the device layer back at its start
// state, and the diagnostic log read back.

#include "device/DeviceTestSupport.h"

#include "mobiledevice/BufferWindow.h"
#include "mobiledevice/MobileDevice.h"
#include "mobiledevice/iPhonePairingWindow.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/files/FolderItem.h"
#include "platform/runtime/Timer.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedPhones.h"
#include "platform/testing/WindowInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace mobiledevicetest {

namespace fs = std::filesystem;
using platform::testing::SimulatedPhones;

inline constexpr const char* kPhone = "Test Phone";
inline constexpr const char* kDatabaseFolder = "iTunes_Control/iTunes";

// The log's text, or "" when no log window is open.
inline std::string logText()
{
    return BufferWindow::exists() ? BufferWindow::instance().BufferField.Text.get() : std::string();
}

inline void closeLog()
{
    if (BufferWindow::exists())
        BufferWindow::instance().Close();
}

// Saves what the window shows into the folder MELODRIFT_SCREENSHOT_DIR names, for the
// documentation (a run under Xvfb); does nothing without it.
inline void screenshotIfAsked(platform::Window& window, const std::string& name)
{
    const char* folder = std::getenv("MELODRIFT_SCREENSHOT_DIR");
    if (!folder)
        return;
    platform::testing::processEventsFor(200);
    EXPECT_TRUE(platform::testing::saveScreenshot(window, std::string(folder) + "/" + name));
}

inline fs::path temporaryCopy(const std::string& name)
{
    return fs::path(platform::TemporaryFolder()->POSIXPath()) / name;
}

// Closes the pairing notice as soon as it shows, by its OK button, and counts how often.
class PairingNoticeCloser {
public:
    PairingNoticeCloser()
    {
        m_timer.setName("PairingNoticeCloser");
        m_timer.Period = 5;
        m_timer.Mode = 2;
        m_timer.Action = [this] {
            if (!iPhonePairingWindow::exists() || iPhonePairingWindow::instance().isClosed())
                return;
            ++m_shown;
            iPhonePairingWindow::instance().PushButton1.Push();
        };
    }
    int shown() const { return m_shown; }

private:
    platform::Timer m_timer;
    int m_shown = 0;
};

class PhoneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &devicetest::quietMainWindow();
        devicetest::resetBrowserAndDevice(*window);
        resetDeviceLayer();
        MobileDevice::displayiPhoneBuffer = true;
        closeLog();
        phone = scratch / "phone";
        fs::create_directories(phone);
        ASSERT_TRUE(MobileDevice::Register_Callback());
    }

    void TearDown() override
    {
        SimulatedPhones::reset();
        platform::testing::processEventsFor(20);
        resetDeviceLayer();
        devicetest::resetBrowserAndDevice(*window);
        closeLog();
        if (iPhonePairingWindow::exists())
            iPhonePairingWindow::instance().Close();
        EXPECT_TRUE(platform::testing::pendingExpectations().empty());
    }

    static void resetDeviceLayer()
    {
        MobileDevice::connected = false;
        MobileDevice::databaseReady = false;
        MobileDevice::am_callback_state = 0;
        MobileDevice::currFileSize = 0;
        MobileDevice::ModelName.clear();
        MobileDevice::FSTotalBytes = 0;
        Module1::CancelList = false;
        for (const char* name : {"iTunesDB", "iTunesPrefs", "OTGPlaylistInfo", "Play Counts"})
            fs::remove(temporaryCopy(name));
    }

    // A libgpod tree of `tracks` songs as the phone's files, its database in the phone's folder.
    void giveThePhoneSongs(int tracks, const std::string& name = "Pocket Phone")
    {
        devicetest::makeTree(phone, "--tracks " + std::to_string(tracks) + " --seed 5 --audio --name '" + name + "'");
        fs::create_directories(phone / kDatabaseFolder);
        fs::copy_file(devicetest::databaseOf(phone), phone / kDatabaseFolder / "iTunesDB",
                      fs::copy_options::overwrite_existing);
    }

    void putOnPhone(const std::string& devicePath, const std::string& bytes)
    {
        devicetest::writeFile(phone / devicePath.substr(1), bytes);
    }

    // Plugs the phone in and lets the hand-over timer and the trigger run.
    void plugIn()
    {
        SimulatedPhones::plugIn(kPhone, phone.string());
        settle();
    }

    void unplug()
    {
        SimulatedPhones::unplug(kPhone);
        settle();
    }

    // Runs the event loop until the hand-over timer has fired and its trigger has returned.
    void settle()
    {
        platform::testing::processEventsFor(300);
        ASSERT_TRUE(platform::testing::processUntil(
            [] { return !MobileDevice::callbackTimer->isInAction() && MobileDevice::callbackTimer->Mode == 0; },
            10000));
        platform::testing::processEventsFor(20);
    }

    // A phone plugged in with the log off, connected and its file service open.
    void connectQuietly()
    {
        MobileDevice::displayiPhoneBuffer = false;
        plugIn();
        ASSERT_TRUE(MobileDevice::connected);
        MobileDevice::displayiPhoneBuffer = true;
    }

    devicetest::ScratchFolder scratch;
    platform::testing::SimulatedPhonesScope phones;
    MainWindow* window = nullptr;
    platform::testing::ScriptedAnswersScope script;
    fs::path phone;
};

} // namespace mobiledevicetest
