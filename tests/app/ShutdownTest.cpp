// The ways the program ends. Each start here quits the application, so each runs in a process of
// its own (a death test) and reports through its exit code.

#include "shell/StartupTestSupport.h"

#include "platform/runtime/Application.h"
#include "platform/testing/ScriptedAnswers.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace {

class Shutdown : public shelltest::StartupFixture {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        StartupFixture::SetUp();
    }

    // Runs the event loop to its end and leaves the process with the loop's exit code, or with
    // `failure` when a check on the way failed. The process ends at once, as the death test
    // expects, without tearing down the windows that the test main would still own.
    [[noreturn]] static void exitWithLoopCode(bool checksPassed, int failure)
    {
        const int code = platform::Application::instance()->Run();
        std::_Exit(checksPassed ? code : failure);
    }
};

TEST_F(Shutdown, ClosingTheMainWindowEndsTheProgramWithCodeZero)
{
    EXPECT_EXIT(
        {
            openMainWindow();
            const bool opened = MainWindow::exists() && troubleshootingShown() == 1;
            MainWindow::instance().Close();
            exitWithLoopCode(opened && !MainWindow::exists(), 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Shutdown, AQuitAskedForAnywhereClosesTheMainWindowAndSavesThePreferences)
{
    EXPECT_EXIT(
        {
            openMainWindow();
            const std::string prefs = home() + "/.config/Melodrift/Melodrift v4 Prefs";
            const bool noneBefore = !std::filesystem::exists(prefs);
            platform::Quit(0);
            exitWithLoopCode(noneBefore && std::filesystem::exists(prefs) && !MainWindow::exists(), 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Shutdown, SigtermEndsTheProgramAsQuitDoesSavingThePreferences)
{
    EXPECT_EXIT(
        {
            openMainWindow();
            const std::string prefs = home() + "/.config/Melodrift/Melodrift v4 Prefs";
            const bool noneBefore = !std::filesystem::exists(prefs);
            std::raise(SIGTERM);
            const int code = platform::Application::instance()->Run();
            std::_Exit(noneBefore && std::filesystem::exists(prefs) && !MainWindow::exists() ? code : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Shutdown, ASecondSigtermEndsAProgramThatDidNotGetBackToItsLoop)
{
    EXPECT_EXIT(
        {
            openMainWindow();
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::_Exit(3);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST_F(Shutdown, AnExitUnderTheRunningProgramSavesThePreferencesAndTearsDownCleanly)
{
    // As when the display goes away and the toolkit ends the process with exit(): the window is
    // open, its timers armed, when the static objects go. The child's settings go to a folder
    // the parent can read afterwards: the child's temporary folder lies in the parent's
    // runtime folder.
    const std::filesystem::path config = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "exit-config";
    EXPECT_EXIT(
        {
            setenv("XDG_CONFIG_HOME", (std::string(std::getenv("TMPDIR")) + "/exit-config").c_str(), 1);
            openMainWindow();
            MainWindow::instance().FindiPodTimer.Mode = 2;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::exists(config / "Melodrift" / "Melodrift v4 Prefs"));
    std::filesystem::remove_all(config);
}

TEST_F(Shutdown, AFailureWhileClosingIsReportedAndTheProgramStillEnds)
{
    EXPECT_EXIT(
        {
            openMainWindow();
            Module1::columnIsSizeable = {}; // the preferences writer then meets a column it cannot read
            platform::testing::expectMessageBox("OutOfBounds in Write Prefs", 1);
            MainWindow::instance().Close();
            const bool told = platform::testing::pendingExpectations().empty();
            exitWithLoopCode(told && !MainWindow::exists(), 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Shutdown, TooOldASystemIsToldOnceAndQuits)
{
    EXPECT_EXIT(
        {
            platform::testing::SystemSeams::setSystemVersion(0x1038);
            platform::testing::expectMessageBox("Melodrift requires Mac OS X 10.3.9 or higher to run.", 1);
            openMainWindow();
            const auto boxes = platform::testing::shownMessageBoxes();
            const bool toldOnce = boxes.size() == 1 && boxes[0].expected;
            // Nothing more of the start-up runs: no first-start window, no device poll.
            exitWithLoopCode(toldOnce && troubleshootingShown() == 0 && MainWindow::instance().FindiPodTimer.Mode == 0, 3);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
