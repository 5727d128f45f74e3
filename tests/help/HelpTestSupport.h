#pragma once

// The main window after a first start (its read-me closed at once by the start-up fixture), the
// device poll stopped, and the launcher recording what it is asked to open.

#include "shell/StartupTestSupport.h"

#include "platform/runtime/Application.h"
#include "platform/ui/Launch.h"

#include <string>
#include <vector>

namespace helptest {

class MainWindowFixture : public shelltest::StartupFixture {
protected:
    void SetUp() override
    {
        shelltest::StartupFixture::SetUp();
        platform::setLaunchHandlerForTesting([this](const std::string& what) {
            launched.push_back(what);
            return true;
        });
        openMainWindow();
        MainWindow::instance().FindiPodTimer.Mode = 0;
    }

    void TearDown() override
    {
        platform::setLaunchHandlerForTesting({});
        platform::Application::setVersionTextsForTesting(std::nullopt, std::nullopt);
        shelltest::StartupFixture::TearDown();
    }

    static int pollMode() { return MainWindow::instance().FindiPodTimer.Mode; }

    std::vector<std::string> launched;
};

} // namespace helptest
