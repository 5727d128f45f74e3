// Yes opens the download page and quits the program. Quitting ends the process's event loop for
// good, so this runs in a child process of its own.

#include "HelpTestSupport.h"

#include "help/NewVersionWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using NewVersionYes = helptest::MainWindowFixture;

TEST_F(NewVersionYes, OpensTheDownloadPageAndQuits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Module1::webVersion = "4.1";
            Module1::webAddress = "https://downloads.example/melodrift";
            NewVersionWindow& w = NewVersionWindow::instance();
            w.YesButton.Push();
            const bool quitting = platform::Application::instance()->isQuitting();
            const bool opened = launched == std::vector<std::string>{"https://downloads.example/melodrift"};
            std::_Exit(quitting && opened && !w.Visible ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
