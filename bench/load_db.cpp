// load_db <ipod-tree-folder> [runs]
//
// The trees of the reported runs are written by the tests' fixture tool (about a minute each):
//   build/tests/bin/make_ipod_tree /tmp/pod60k --tracks 60000 && build/bench/load_db /tmp/pod60k 5
//   build/tests/bin/make_ipod_tree /tmp/pod60kd --tracks 60000 --albums distinct   (a large
//   collection: tens of thousands of long album names outside ASCII, large playlists)
//
// Times the database load of MainWindow::BuildNewList on the tree's iTunesDB in a headless main
// window, the list controller's first tick that fills ListBox1 with every song, and libgpod's
// itdb_parse on the same file, each with the peak memory it adds. Prints one line:
//
//   songs=N load_ms=X list_ms=Y itdb_parse_ms=Z load_peak_mb=A itdb_parse_peak_mb=B poll_tick_us=P
//
// load_playlists_ms and load_playlists_peak_mb run on until the playlist thread that the load
// starts has put the device's playlists in place: the time from the load's start, and the peak
// over the load and the playlist read together (itdb_parse reads the playlists too).
//
// poll_tick_us is the device poll's tick (MainWindow::FindiPodTimer_Action) while no iPod is
// mounted, averaged over 200 ticks, with the root volume and four empty drives listed.
//
// With `runs` (default 1) the two measurements alternate that many times and the line holds the
// medians, followed by load_over_itdb and peak_over_itdb, the ratios of the medians.
//
// Each measurement runs in a child process of its own (this program run again), so that neither
// inherits the other's heap. The peak is the rise of the process's peak resident size (VmHWM,
// reset through /proc/self/clear_refs) over its resident size just before the work.

#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "help/TroubleshootingWindow.h"
#include "platform/files/Volumes.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Timer.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"

#include <gpod/itdb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>
#include "OwnTemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::strtol(line.c_str() + n, nullptr, 10);
    return -1;
}

// Starts a fresh peak at the current resident size; returns that size in kB.
long resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKb("VmRSS:");
}

double addedPeakMb(long baselineKb) { return (statusKb("VmHWM:") - baselineKb) / 1024.0; }

int childItdb(const std::string& folder)
{
    const long baseline = resetPeak();
    const auto start = Clock::now();
    GError* error = nullptr;
    Itdb_iTunesDB* db = itdb_parse(folder.c_str(), &error);
    const double ms = msSince(start);
    const double peak = addedPeakMb(baseline);
    if (!db) {
        std::fprintf(stderr, "itdb_parse: %s\n", error ? error->message : "failed");
        return 1;
    }
    std::printf("itdb_parse_ms=%.1f itdb_parse_peak_mb=%.1f itdb_tracks=%u\n", ms, peak, g_list_length(db->tracks));
    itdb_free(db);
    return 0;
}

// The scratch folder the parent made for this run (home and drives of the load child).
fs::path scratchFolder()
{
    const char* scratch = std::getenv("LOAD_DB_SCRATCH");
    return scratch ? fs::path(scratch) : fs::temp_directory_path();
}

std::string g_scratch; // removed at exit of the parent, also when a child failed

void removeScratch()
{
    if (!g_scratch.empty()) {
        std::error_code ignored;
        fs::remove_all(g_scratch, ignored);
    }
}

MainWindow& headlessMainWindow()
{
    // The first start opens the troubleshooting window modally; close it as a user would.
    platform::Timer closer;
    closer.Period = 20;
    closer.Action = [] {
        if (TroubleshootingWindow::exists())
            TroubleshootingWindow::instance().Close();
    };
    closer.Mode = 2;
    MainWindow& window = MainWindow::instance();
    closer.Mode = 0;
    window.ListTimer.Mode = 0;
    window.FindiPodTimer.Mode = 0;
    return window;
}

int childLoad(int argc, char** argv, const std::string& folder)
{
    platform::Application application(argc, argv);
    // Answer any message box by its default button instead of waiting for a user, and record it.
    platform::testing::setScripted(true);
    MainWindow& window = headlessMainWindow();
    platform::testing::processEventsFor(100);

    // The poll while nothing is found: one existence test per mounted volume. The machine's own
    // mounts are left out (one of them might hold a device, which the poll would load), and four
    // empty folders stand for the drives of a typical desk.
    platform::testing::SimulatedVolumes::hideRealMounts(true);
    // The folders live in the parent's scratch folder, which the parent removes after the run.
    const fs::path drives = scratchFolder() / "load_db-drives";
    fs::create_directories(drives);
    for (int i = 1; i <= 4; ++i) {
        const fs::path drive = drives / ("Drive " + std::to_string(i));
        fs::create_directory(drive);
        platform::testing::SimulatedVolumes::mount(drive.string());
    }
    Module1::iPodFound = false;
    constexpr int kTicks = 200;
    const auto pollStart = Clock::now();
    for (int i = 0; i < kTicks; ++i)
        window.FindiPodTimer_Action();
    const double pollUs = msSince(pollStart) * 1000.0 / kTicks;
    if (Module1::iPodFound)
        std::fprintf(stderr, "load_db: the poll found a device among the empty drives\n");

    // The tree as a mounted volume, listed and chosen in the pop-up as the device search leaves
    // it, but not loaded yet: the measured load is the first one of the process.
    platform::testing::SimulatedVolumes::mount(folder, "Bench iPod");
    Module1::searchedVolumes = platform::mountedVolumes();
    const int volume = platform::VolumeCount() - 1;
    Module1::aAvailableiPods = platform::Array<int32_t>(volume + 1);
    Module1::aAvailableiPods(0) = volume;
    Module1::currentiPod = volume;
    Module1::iPodFound = true;
    Module1::lookingForiPods = false;
    window.volPopLock = true;
    window.VolumePopup.DeleteAllRows();
    window.VolumePopup.AddRow("Bench iPod");
    window.VolumePopup.ListIndex = 0;
    window.volPopLock = false;
    {
        // Read the file once, so that the load finds it in the page cache as a reload would.
        std::ifstream warm(folder + "/iPod_Control/iTunes/iTunesDB", std::ios::binary);
        std::string discard((std::istreambuf_iterator<char>(warm)), std::istreambuf_iterator<char>());
    }
    platform::testing::processEventsFor(50);

    const long baseline = resetPeak();
    const auto loadStart = Clock::now();
    window.BuildNewList();
    const double loadMs = msSince(loadStart);
    const double loadPeak = addedPeakMb(baseline);

    // The playlist read runs on its own thread after the load returns (the list controller is
    // stopped, so it runs alone here). The peak is not reset: load_playlists_peak_mb covers the
    // load and the playlist read together, as itdb_parse's figure covers both.
    platform::testing::processUntil([] { return Module1::aPlaylists.Ubound(2) >= 0; }, 60000);
    const double playlistsMs = msSince(loadStart);
    const double playlistsPeak = addedPeakMb(baseline);

    const int songs = Module1::aSongs.Ubound(1);
    const auto listStart = Clock::now();
    window.ListTimer_Action();
    platform::testing::processUntil([&] { return window.ListBox1.ListCount == songs && window.ListBox1.Visible; }, 10000);
    const double listMs = msSince(listStart);

    for (const auto& box : platform::testing::shownMessageBoxes())
        std::fprintf(stderr, "message box during the run: %s\n", box.text.c_str());
    std::printf("songs=%d load_ms=%.1f list_ms=%.1f load_peak_mb=%.1f poll_tick_us=%.1f listed=%d playlists=%d "
                "load_playlists_ms=%.1f load_playlists_peak_mb=%.1f\n",
                songs, loadMs, listMs, loadPeak, pollUs, static_cast<int>(window.ListBox1.ListCount),
                Module1::numOfLists - 1, playlistsMs, playlistsPeak);
    std::fflush(stdout);
    // The measurement is done; leave without the shutdown's preference writing and clean-up.
    std::_Exit(0);
}

// Runs this program again with `mode` and returns its key=value output.
std::map<std::string, std::string> runChild(const char* self, const char* mode, const std::string& folder)
{
    int out[2];
    if (pipe(out) != 0)
        std::exit(2);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(self, self, mode, folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "load_db: the %s run failed\n", mode);
        std::exit(1);
    }
    std::map<std::string, std::string> values;
    std::istringstream fields(text);
    std::string field;
    while (fields >> field) {
        const size_t eq = field.find('=');
        if (eq != std::string::npos)
            values[field.substr(0, eq)] = field.substr(eq + 1);
    }
    return values;
}

} // namespace

int main(int argc, char** argv)
{
    useOwnTemporaryFolder("load_db");
    if (argc == 3 && std::strcmp(argv[1], "--itdb") == 0)
        return childItdb(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        // Headless and away from the user's own settings.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const fs::path home = scratchFolder() / "load_db-home";
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        return childLoad(argc, argv, fs::absolute(argv[2]).string());
    }
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: load_db <ipod-tree-folder> [runs]\n");
        return 1;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
    const std::string folder = fs::absolute(argv[1]).string();
    const std::string self = fs::canonical("/proc/self/exe").string();
    // One scratch folder for the children's home and drives, gone when this program ends.
    std::string scratch = (fs::temp_directory_path() / "load_db-XXXXXX").string();
    if (!mkdtemp(scratch.data())) {
        std::perror("load_db: scratch folder");
        return 1;
    }
    g_scratch = scratch;
    std::atexit(removeScratch);
    setenv("LOAD_DB_SCRATCH", scratch.c_str(), 1);
    std::map<std::string, std::vector<double>> samples;
    std::string songs;
    for (int run = 0; run < runs; ++run) {
        auto itdb = runChild(self.c_str(), "--itdb", folder);
        auto load = runChild(self.c_str(), "--load", folder);
        songs = load["songs"];
        for (const char* key : {"itdb_parse_ms", "itdb_parse_peak_mb"})
            samples[key].push_back(std::atof(itdb[key].c_str()));
        for (const char* key : {"load_ms", "list_ms", "load_peak_mb", "poll_tick_us", "load_playlists_ms",
                                "load_playlists_peak_mb"})
            samples[key].push_back(std::atof(load[key].c_str()));
    }
    auto median = [&](const char* key) {
        std::vector<double> v = samples[key];
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("songs=%s load_ms=%.1f list_ms=%.1f itdb_parse_ms=%.1f load_peak_mb=%.1f itdb_parse_peak_mb=%.1f "
                "poll_tick_us=%.1f load_over_itdb=%.2f peak_over_itdb=%.2f load_playlists_ms=%.1f "
                "load_playlists_peak_mb=%.1f with_playlists_over_itdb=%.2f with_playlists_peak_over_itdb=%.2f\n",
                songs.c_str(), median("load_ms"), median("list_ms"), median("itdb_parse_ms"), median("load_peak_mb"),
                median("itdb_parse_peak_mb"), median("poll_tick_us"), median("load_ms") / median("itdb_parse_ms"),
                median("load_peak_mb") / median("itdb_parse_peak_mb"), median("load_playlists_ms"),
                median("load_playlists_peak_mb"), median("load_playlists_ms") / median("itdb_parse_ms"),
                median("load_playlists_peak_mb") / median("itdb_parse_peak_mb"));
    return 0;
}
