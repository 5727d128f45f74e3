// How often the idle program wakes: the real start order up to the main window on screen (the
// first-start window closed as a user would), no device plugged in, then a stretch of seconds in
// which nothing happens. Over that stretch it counts the firings of the main window's timers,
// the event loop's wake-ups (each time it went to wait and was woken again) and the main
// thread's and the whole process's voluntary context switches, and prints each per second.
//
// With a tree (written by the tests' fixture tool: build/tests/bin/make_ipod_tree <folder>
// --tracks N) the tree is plugged in as an iPod once the window is up; the device poll finds and
// loads it, and the stretch starts a second after its songs and playlists are in place: the window
// idle with a loaded iPod.
//
// Run by hand: build/bench/idle [seconds, default 5] [ipod-tree-folder]
// (headless unless DISPLAY is set).

#include "help/TroubleshootingWindow.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Timer.h"
#include "shell/App.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/Startup.h"

#include "platform/testing/SimulatedVolumes.h"

#include <QAbstractEventDispatcher>
#include <QtWidgets/QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "OwnTemporaryFolder.h"

namespace {

// voluntary_ctxt_switches from one /proc status file.
long voluntarySwitches(const std::string& statusFile)
{
    std::ifstream in(statusFile);
    std::string line;
    const std::string key = "voluntary_ctxt_switches:";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return 0;
}

long processSwitches()
{
    long total = 0;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored))
        total += voluntarySwitches((task.path() / "status").string());
    return total;
}

struct Counts {
    long listTimer = 0;
    long findiPodTimer = 0;
    long colWidthTimer = 0;
    long loopWakeUps = 0;
    long threadSwitches = 0;
    long processSwitches = 0;
};

void countFirings(platform::Timer& timer, long& count)
{
    std::function<void()> action = timer.Action;
    timer.Action = [action, &count] {
        ++count;
        if (action)
            action();
    };
}

} // namespace

int main(int argc, char** argv)
{
    useOwnTemporaryFolder("idle");
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const std::string tree = argc > 2 ? std::filesystem::absolute(argv[2]).string() : std::string();
    if (!(seconds > 0) || (!tree.empty() && !std::filesystem::is_directory(tree))) {
        std::fprintf(stderr, "usage: idle [seconds] [ipod-tree-folder]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);

    shell::_InitFileTypes();
    std::unique_ptr<App> app(shell::_NewAppInstance(argc, argv));
    shell::_ApplicationAddMenuHandlers();

    Counts counts;
    Counts atStart;
    bool measuring = false;
    using Clock = std::chrono::steady_clock;
    Clock::time_point started;
    double measuredS = 0;
    int shownSongs = 0;

    // The stretch starts a second after the window is up, so that the start-up's own work is over.
    platform::Timer begin;
    begin.setName("IdleBenchBegin");
    begin.Period = 1000;
    platform::Timer end;
    end.setName("IdleBenchEnd");
    end.Period = static_cast<int>(seconds * 1000);
    begin.Action = [&] {
        if (!tree.empty() && (!Module1::iPodFound || Module1::aPlaylists.columnCount() == 0 ||
                              std::string(MainWindow::instance().ConnectionStatic.Text).find("loaded") ==
                                  std::string::npos)) {
            begin.Mode = 1; // still loading: a second more
            return;
        }
        counts.threadSwitches = voluntarySwitches("/proc/thread-self/status");
        counts.processSwitches = processSwitches();
        atStart = counts;
        started = Clock::now();
        measuring = true;
        end.Mode = 1;
    };
    end.Action = [&] {
        measuring = false;
        shownSongs = MainWindow::instance().ListBox1.ListCount;
        measuredS = std::chrono::duration<double>(Clock::now() - started).count();
        counts.threadSwitches = voluntarySwitches("/proc/thread-self/status");
        counts.processSwitches = processSwitches();
        MainWindow::instance().Close();
    };

    platform::Timer watcher;
    watcher.setName("IdleBenchWatcher");
    watcher.Period = 1;
    watcher.Mode = 2;
    watcher.Action = [&] {
        if (TroubleshootingWindow::exists() && TroubleshootingWindow::instance().widget()->isVisible()) {
            TroubleshootingWindow::instance().Close();
            return;
        }
        if (MainWindow::exists() && MainWindow::instance().widget()->isVisible()) {
            watcher.Mode = 0;
            MainWindow& window = MainWindow::instance();
            countFirings(window.ListTimer, counts.listTimer);
            countFirings(window.FindiPodTimer, counts.findiPodTimer);
            countFirings(window.ColWidthTimer, counts.colWidthTimer);
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                             [&] {
                                 if (measuring)
                                     ++counts.loopWakeUps;
                             });
            if (!tree.empty()) {
                platform::testing::SimulatedVolumes::hideRealMounts(true);
                platform::testing::SimulatedVolumes::mount(tree, "Bench iPod");
            }
            begin.Mode = 1;
        }
    };

    shell::_MakeDefaultView();
    const int exitCode = app->Run();
    if (measuredS <= 0) {
        std::fprintf(stderr, "idle: the main window never came up (exit code %d)\n", exitCode);
        return 1;
    }
    auto perSecond = [&](long Counts::*field) { return static_cast<double>(counts.*field - atStart.*field) / measuredS; };
    if (!tree.empty())
        std::printf("idle: %d songs shown\n", shownSongs);
    std::printf("idle%s: %.1f s, per second: event-loop wake-ups %.1f, ListTimer %.1f, FindiPodTimer %.1f, "
                "ColWidthTimer %.1f, main thread voluntary switches %.1f, process voluntary switches %.1f\n",
                tree.empty() ? "" : " with a loaded iPod", measuredS, perSecond(&Counts::loopWakeUps), perSecond(&Counts::listTimer),
                perSecond(&Counts::findiPodTimer), perSecond(&Counts::colWidthTimer),
                perSecond(&Counts::threadSwitches), perSecond(&Counts::processSwitches));
    return exitCode;
}
