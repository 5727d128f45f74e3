// Time from the program's start to its main window on screen, through the real start order (the
// application object, the menu bar, the main window with its open sequence). Every start is a
// first start until the preferences file is read, so the first-start window opens modally; the
// bench closes it as soon as it shows, as a user would, and reports that moment too. It then
// closes the main window, which ends the program as usual.
//
// Run by hand: build-<you>/bench/startup (headless unless DISPLAY is set). Prints one line.

#include "help/TroubleshootingWindow.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Timer.h"
#include "shell/App.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

// Whether a window is really on screen is the toolkit's to say.
#include <QtWidgets/QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include "OwnTemporaryFolder.h"

int main(int argc, char** argv)
{
    useOwnTemporaryFolder("startup");
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    auto msSinceStart = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);

    shell::_InitFileTypes();
    std::unique_ptr<App> app(shell::_NewAppInstance(argc, argv));
    shell::_ApplicationAddMenuHandlers();

    double firstStartWindowMs = -1;
    double mainWindowMs = -1;
    platform::Timer watcher;
    watcher.setName("StartupBenchWatcher");
    watcher.Period = 1;
    watcher.Mode = 2;
    watcher.Action = [&] {
        if (TroubleshootingWindow::exists() && TroubleshootingWindow::instance().widget()->isVisible()) {
            firstStartWindowMs = msSinceStart();
            TroubleshootingWindow::instance().Close();
            return;
        }
        if (mainWindowMs < 0 && MainWindow::exists() && MainWindow::instance().widget()->isVisible()) {
            mainWindowMs = msSinceStart();
            watcher.Mode = 0;
            MainWindow::instance().Close();
        }
    };

    shell::_MakeDefaultView();
    const int exitCode = app->Run();
    std::printf("startup: main window shown after %.1f ms (first-start window shown at %.1f ms), exit code %d\n",
                mainWindowMs, firstStartWindowMs, exitCode);
    return exitCode;
}
