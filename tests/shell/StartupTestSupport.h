#pragma once

// A start of the main window under the test seams: the application folder (where the marker
// files stand) is a fresh temporary folder, the system answers are reset, and the troubleshooting
// window that every first start shows modally is closed as soon as it is up.

#include "support/MainWindow.h"
#include "support/ScratchFolder.h"

#include "help/TroubleshootingWindow.h"
#include "mobiledevice/BufferWindow.h"
#include "mobiledevice/MobileDevice.h"
#include "platform/runtime/Timer.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SystemSeams.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace shelltest {

using testsupport::TroubleshootingCloser;

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        removeKeptSettings();
        platform::testing::SystemSeams::reset();
        m_applicationFolderScratch.emplace("app");
        m_applicationFolder = m_applicationFolderScratch->path().string();
        platform::testing::SystemSeams::setApplicationFolder(m_applicationFolder);
        m_keptProbeHost = Module1::probeHost;
        Module1::probeHost = "";
    }

    void TearDown() override
    {
        closeBufferWindow();
        Module1::probeHost = m_keptProbeHost;
        platform::testing::SystemSeams::reset();
        m_applicationFolderScratch.reset();
        removeKeptSettings();
    }

    // What a start reads and a close writes lives in the process's private home, which every
    // test of the process shares: each test starts, and leaves, with none of it, so each start
    // is a first start whichever tests ran before.
    static void removeKeptSettings()
    {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(home()) / ".config" / "Melodrift", ignored);
    }

    // The state before start-up that the open sequence reads or sets.
    static void resetModuleState()
    {
        Module1::createLogFiles = false;
        MobileDevice::displayiPhoneBuffer = true;
        Module1::columnIsSizeable = {};
        Module1::needToBuildList = false;
        Module1::downloadSite.clear();
    }

    // Builds the main window at the first call (its Open event runs then) and runs its Open event
    // again at every later one, from the state before start-up. Without `settle`, it returns as
    // the Open event ends, before the event loop has run.
    void openMainWindow(bool settle = true)
    {
        resetModuleState();
        m_closer.reset();
        if (MainWindow::exists()) {
            MainWindow::instance().FindiPodTimer.Mode = 0;
            MainWindow::instance().Event_Open();
        } else {
            MainWindow::instance();
        }
        if (settle)
            platform::testing::processEventsFor(10);
    }

    void touchBesideApplication(const std::string& name) const
    {
        std::ofstream(m_applicationFolder + "/" + name) << "";
    }

    static void closeBufferWindow()
    {
        if (BufferWindow::exists())
            BufferWindow::instance().Close();
        platform::testing::processEventsFor(5);
    }

    int troubleshootingShown() const { return m_closer.shown(); }
    int pollModeWhenTroubleshootingShown() const { return m_closer.pollMode(); }
    bool mainWindowVisibleWhenTroubleshootingShown() const { return m_closer.mainWindowVisible(); }
    const std::string& applicationFolder() const { return m_applicationFolder; }
    static std::string home() { return std::getenv("HOME"); }

private:
    TroubleshootingCloser m_closer;
    platform::testing::ScriptedAnswersScope m_script;
    std::optional<testsupport::ScratchFolder> m_applicationFolderScratch;
    std::string m_applicationFolder;
    std::string m_keptProbeHost;
};

} // namespace shelltest
