// load_db <ipod-tree-folder> [runs] [--cold [--direct-io] [--rate-mbps R] [--seek-ms S]]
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
// With --cold the file comes from a slow device instead (bench/SlowDevice.h: a FUSE file system of
// our own over the tree at --rate-mbps, default 25 (USB 2.0), and --seek-ms, default 12, per read
// that does not continue the one before, dropping the page cache at every open; --direct-io
// caches nothing at all). Each run then times, each from a cold file:
//
//   device_limit_ms     one `cat` of the iTunesDB through the device: the least a load can take
//   cold_load_ms        the load as the user starts it, up to "N songs loaded"
//   cold_load_playlists_ms   the same up to the playlists in place
//   itdb_parse_cold_ms  libgpod's itdb_parse on the tree through the device (not with --direct-io)
//
// with what the device served during the load and its playlist read (device_bytes and
// device_reads, device_seeks of the iTunesDB; device_all_bytes of every file), during the load
// alone (load_device_bytes, load_device_seeks), beside the file's size (file_bytes), and the
// ratios cold_over_limit, cold_over_itdb, bytes_over_file and load_bytes_over_file. Without a
// page cache (--direct-io) the playlist read takes its records from the device a second time.
//
// max_event_wait_ms, in both modes, is the longest the event loop went without a turn from the
// load's start until its playlists were in place: a timer that asks for a turn every 2 ms
// notes the longest gap between its turns.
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
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "OwnTemporaryFolder.h"
#include "SlowDevice.h"

#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>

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

// The slow device's settings, handed from the parent to the children.
DeviceSettings deviceSettings(const std::string& backing)
{
    DeviceSettings settings;
    settings.backing = backing;
    if (const char* text = std::getenv("LOAD_DB_DEVICE")) {
        double rateMbps = 25, seekMs = 12;
        int direct = 0;
        if (std::sscanf(text, "%lf %lf %d", &rateMbps, &seekMs, &direct) == 3) {
            settings.bytesPerSecond = rateMbps * 1e6;
            settings.seekMs = seekMs;
            settings.directIo = direct != 0;
        }
    }
    return settings;
}

// The tree served by a slow device of this child's own, mounted in the scratch folder.
struct ColdTree {
    std::unique_ptr<SlowDevice> device;
    std::string folder;
};

fs::path scratchFolder();

ColdTree mountColdTree(const std::string& backing)
{
    ColdTree tree;
    const fs::path mountPoint = scratchFolder() / ("device-" + std::to_string(getpid()));
    tree.device = std::make_unique<SlowDevice>(mountPoint, deviceSettings(backing));
    if (!tree.device->mounted()) {
        std::fprintf(stderr, "load_db: no slow device: %s\n", tree.device->unavailableReason().c_str());
        std::exit(1);
    }
    tree.folder = mountPoint.string();
    return tree;
}

void printCounters(const char* prefix, DeviceCounters& c)
{
    std::printf(" %sdevice_bytes=%llu %sdevice_reads=%llu %sdevice_seeks=%llu %sdevice_all_bytes=%llu", prefix,
                static_cast<unsigned long long>(c.watchedBytes.load()), prefix,
                static_cast<unsigned long long>(c.watchedReads.load()), prefix,
                static_cast<unsigned long long>(c.watchedSeeks.load()), prefix,
                static_cast<unsigned long long>(c.bytes.load()));
}

// One `cat` of the database through the device: the time a load cannot beat.
int childCat(const std::string& backing)
{
    ColdTree tree = mountColdTree(backing);
    const std::string file = tree.folder + "/iPod_Control/iTunes/iTunesDB";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* const args[] = {const_cast<char*>("cat"), const_cast<char*>(file.c_str()), nullptr};
    tree.device->counters().reset();
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, args, environ) != 0) {
        std::perror("load_db: cat");
        return 1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = msSince(start);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "load_db: cat failed\n");
        return 1;
    }
    std::printf("device_limit_ms=%.1f file_bytes=%llu", ms,
                static_cast<unsigned long long>(fs::file_size(backing + "/iPod_Control/iTunes/iTunesDB")));
    printCounters("cat_", tree.device->counters());
    std::printf("\n");
    return 0;
}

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
    if (g_scratch.empty())
        return;
    std::error_code ignored;
    // A child that failed may have left its device mounted: detach it first, so that the removal
    // never reaches through it into the tree it serves.
    for (const auto& entry : fs::directory_iterator(g_scratch, ignored))
        if (entry.path().filename().string().rfind("device-", 0) == 0)
            umount2(entry.path().c_str(), MNT_DETACH);
    for (const auto& entry : fs::directory_iterator(g_scratch, ignored)) {
        if (entry.path().filename().string().rfind("device-", 0) == 0) {
            // Still a mount point (the detach failed): leave it rather than risk the tree.
            struct stat inside, outside;
            if (stat(entry.path().c_str(), &inside) == 0 && stat(g_scratch.c_str(), &outside) == 0 &&
                inside.st_dev != outside.st_dev)
                return;
        }
    }
    fs::remove_all(g_scratch, ignored);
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

int childLoad(int argc, char** argv, std::string folder, bool cold)
{
    // Cold: the tree through a slow device of this child's own, whose counters cover the load.
    ColdTree tree;
    if (cold) {
        tree = mountColdTree(folder);
        folder = tree.folder;
    }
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
    if (!cold) {
        // Read the file once, so that the load finds it in the page cache as a reload would.
        std::ifstream warm(folder + "/iPod_Control/iTunes/iTunesDB", std::ios::binary);
        std::string discard((std::istreambuf_iterator<char>(warm)), std::istreambuf_iterator<char>());
    }
    platform::testing::processEventsFor(50);

    // The event loop's turns during the load: the longest gap between two of this timer's.
    platform::Timer turns;
    Clock::time_point lastTurn;
    double longestWaitMs = 0;
    bool watching = false;
    turns.Period = 2;
    turns.Action = [&] {
        if (!watching)
            return;
        longestWaitMs = std::max(longestWaitMs, msSince(lastTurn));
        lastTurn = Clock::now();
    };
    turns.Mode = 2;

    if (cold)
        tree.device->counters().reset();
    const long baseline = resetPeak();
    const auto loadStart = Clock::now();
    lastTurn = loadStart;
    watching = true;
    window.BuildNewList();
    const double loadMs = msSince(loadStart);
    // What the device served up to "N songs loaded", before the playlist read adds its own.
    const uint64_t loadBytes = cold ? tree.device->counters().watchedBytes.load() : 0;
    const uint64_t loadSeeks = cold ? tree.device->counters().watchedSeeks.load() : 0;
    const double loadPeak = addedPeakMb(baseline);

    // The playlist read runs on its own thread after the load returns (the list controller is
    // stopped, so it runs alone here). The peak is not reset: load_playlists_peak_mb covers the
    // load and the playlist read together, as itdb_parse's figure covers both.
    platform::testing::processUntil([] { return Module1::aPlaylists.Ubound(2) >= 0; }, 600000);
    const double playlistsMs = msSince(loadStart);
    const double playlistsPeak = addedPeakMb(baseline);
    watching = false;
    // The gap up to the playlists' arrival counts too.
    longestWaitMs = std::max(longestWaitMs, msSince(lastTurn));
    turns.Mode = 0;
    if (cold) {
        printCounters("", tree.device->counters());
        std::printf(" load_device_bytes=%llu load_device_seeks=%llu\n", static_cast<unsigned long long>(loadBytes),
                    static_cast<unsigned long long>(loadSeeks));
    }

    const int songs = Module1::aSongs.Ubound(1);
    const auto listStart = Clock::now();
    window.ListTimer_Action();
    platform::testing::processUntil([&] { return window.ListBox1.ListCount == songs && window.ListBox1.Visible; }, 10000);
    const double listMs = msSince(listStart);

    for (const auto& box : platform::testing::shownMessageBoxes())
        std::fprintf(stderr, "message box during the run: %s\n", box.text.c_str());
    std::printf("songs=%d load_ms=%.1f list_ms=%.1f load_peak_mb=%.1f poll_tick_us=%.1f listed=%d playlists=%d "
                "load_playlists_ms=%.1f load_playlists_peak_mb=%.1f max_event_wait_ms=%.1f\n",
                songs, loadMs, listMs, loadPeak, pollUs, static_cast<int>(window.ListBox1.ListCount),
                Module1::numOfLists - 1, playlistsMs, playlistsPeak, longestWaitMs);
    std::fflush(stdout);
    if (cold) {
        tree.device.reset();
        std::error_code ignored;
        fs::remove(tree.folder, ignored);
    }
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

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The cold runs: the device's limit, itdb_parse and the load, each from a cold file, alternating.
int coldRuns(const std::string& self, const std::string& folder, int runs, bool directIo,
             std::map<std::string, std::vector<double>>& samples)
{
    std::string songs;
    std::string playlists;
    std::string fileBytes;
    for (int run = 0; run < runs; ++run) {
        auto cat = runChild(self.c_str(), "--cold-cat", folder);
        fileBytes = cat["file_bytes"];
        samples["device_limit_ms"].push_back(std::atof(cat["device_limit_ms"].c_str()));
        samples["cat_device_bytes"].push_back(std::atof(cat["cat_device_bytes"].c_str()));
        if (!directIo) {
            // libgpod maps the file, which a device without a page cache does not let it do.
            auto itdb = runChild(self.c_str(), "--cold-itdb", folder);
            samples["itdb_parse_cold_ms"].push_back(std::atof(itdb["itdb_parse_ms"].c_str()));
            samples["itdb_parse_peak_mb"].push_back(std::atof(itdb["itdb_parse_peak_mb"].c_str()));
            samples["itdb_device_bytes"].push_back(std::atof(itdb["itdb_device_bytes"].c_str()));
        }
        auto load = runChild(self.c_str(), "--cold-load", folder);
        songs = load["songs"];
        playlists = load["playlists"];
        samples["cold_load_ms"].push_back(std::atof(load["load_ms"].c_str()));
        for (const char* key : {"load_playlists_ms", "load_peak_mb", "load_playlists_peak_mb", "max_event_wait_ms",
                                "device_bytes", "device_reads", "device_seeks", "device_all_bytes", "load_device_bytes",
                                "load_device_seeks"})
            samples[key].push_back(std::atof(load[key].c_str()));
        std::fprintf(stderr, "run %d: limit %.0f ms, itdb %.0f ms, load %.0f ms (playlists %.0f ms), %s bytes, %s seeks, "
                             "longest wait %.1f ms\n",
                     run + 1, samples["device_limit_ms"].back(),
                     directIo ? 0.0 : samples["itdb_parse_cold_ms"].back(), samples["cold_load_ms"].back(),
                     samples["load_playlists_ms"].back(), load["device_bytes"].c_str(), load["device_seeks"].c_str(),
                     samples["max_event_wait_ms"].back());
    }
    auto median = [&](const char* key) { return medianOf(samples[key]); };
    const double limit = median("device_limit_ms");
    const double file = std::atof(fileBytes.c_str());
    std::printf("songs=%s playlists=%s direct_io=%d device_limit_ms=%.1f cold_load_ms=%.1f cold_load_playlists_ms=%.1f "
                "itdb_parse_cold_ms=%.1f file_bytes=%s device_bytes=%.0f device_all_bytes=%.0f device_reads=%.0f "
                "device_seeks=%.0f max_event_wait_ms=%.1f load_playlists_peak_mb=%.1f itdb_parse_peak_mb=%.1f "
                "cold_over_limit=%.2f cold_playlists_over_limit=%.2f cold_over_itdb=%.2f bytes_over_file=%.3f "
                "itdb_over_limit=%.2f load_device_bytes=%.0f load_device_seeks=%.0f load_bytes_over_file=%.3f\n",
                songs.c_str(), playlists.c_str(), directIo ? 1 : 0, limit, median("cold_load_ms"), median("load_playlists_ms"),
                median("itdb_parse_cold_ms"), fileBytes.c_str(), median("device_bytes"), median("device_all_bytes"),
                median("device_reads"), median("device_seeks"),
                *std::max_element(samples["max_event_wait_ms"].begin(), samples["max_event_wait_ms"].end()),
                median("load_playlists_peak_mb"), median("itdb_parse_peak_mb"), median("cold_load_ms") / limit,
                median("load_playlists_ms") / limit,
                directIo ? 0.0 : median("cold_load_ms") / median("itdb_parse_cold_ms"), median("device_bytes") / file,
                directIo ? 0.0 : median("itdb_parse_cold_ms") / limit, median("load_device_bytes"),
                median("load_device_seeks"), median("load_device_bytes") / file);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    useOwnTemporaryFolder("load_db");
    if (argc == 3 && std::strcmp(argv[1], "--itdb") == 0)
        return childItdb(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--cold-itdb") == 0) {
        ColdTree tree = mountColdTree(argv[2]);
        tree.device->counters().reset();
        const int status = childItdb(tree.folder);
        printCounters("itdb_", tree.device->counters());
        std::printf("\n");
        tree.device.reset();
        std::error_code ignored;
        fs::remove(tree.folder, ignored);
        return status;
    }
    if (argc == 3 && std::strcmp(argv[1], "--cold-cat") == 0)
        return childCat(argv[2]);
    if (argc == 3 && (std::strcmp(argv[1], "--load") == 0 || std::strcmp(argv[1], "--cold-load") == 0)) {
        // Headless and away from the user's own settings.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const fs::path home = scratchFolder() / "load_db-home";
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        return childLoad(argc, argv, fs::absolute(argv[2]).string(), std::strcmp(argv[1], "--cold-load") == 0);
    }
    int runs = 1;
    bool cold = false;
    bool directIo = false;
    double rateMbps = 25;
    double seekMs = 12;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cold")
            cold = true;
        else if (arg == "--direct-io")
            cold = directIo = true;
        else if (arg == "--rate-mbps" && i + 1 < argc)
            rateMbps = std::atof(argv[++i]);
        else if (arg == "--seek-ms" && i + 1 < argc)
            seekMs = std::atof(argv[++i]);
        else
            positional.push_back(arg);
    }
    if (positional.empty() || positional.size() > 2 || rateMbps <= 0 || seekMs < 0) {
        std::fprintf(stderr,
                     "usage: load_db <ipod-tree-folder> [runs] [--cold [--direct-io] [--rate-mbps R] [--seek-ms S]]\n");
        return 1;
    }
    if (positional.size() == 2)
        runs = std::max(1, std::atoi(positional[1].c_str()));
    const std::string folder = fs::absolute(positional[0]).string();
    if (cold) {
        char device[64];
        std::snprintf(device, sizeof device, "%g %g %d", rateMbps, seekMs, directIo ? 1 : 0);
        setenv("LOAD_DB_DEVICE", device, 1);
    }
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
    if (cold)
        return coldRuns(self, folder, runs, directIo, samples);
    for (int run = 0; run < runs; ++run) {
        auto itdb = runChild(self.c_str(), "--itdb", folder);
        auto load = runChild(self.c_str(), "--load", folder);
        songs = load["songs"];
        for (const char* key : {"itdb_parse_ms", "itdb_parse_peak_mb"})
            samples[key].push_back(std::atof(itdb[key].c_str()));
        for (const char* key : {"load_ms", "list_ms", "load_peak_mb", "poll_tick_us", "load_playlists_ms",
                                "load_playlists_peak_mb", "max_event_wait_ms"})
            samples[key].push_back(std::atof(load[key].c_str()));
    }
    auto median = [&](const char* key) { return medianOf(samples[key]); };
    auto max = [&](const char* key) { return *std::max_element(samples[key].begin(), samples[key].end()); };
    std::printf("songs=%s load_ms=%.1f list_ms=%.1f itdb_parse_ms=%.1f load_peak_mb=%.1f itdb_parse_peak_mb=%.1f "
                "poll_tick_us=%.1f load_over_itdb=%.2f peak_over_itdb=%.2f load_playlists_ms=%.1f "
                "load_playlists_peak_mb=%.1f with_playlists_over_itdb=%.2f with_playlists_peak_over_itdb=%.2f "
                "max_event_wait_ms=%.1f\n",
                songs.c_str(), median("load_ms"), median("list_ms"), median("itdb_parse_ms"), median("load_peak_mb"),
                median("itdb_parse_peak_mb"), median("poll_tick_us"), median("load_ms") / median("itdb_parse_ms"),
                median("load_peak_mb") / median("itdb_parse_peak_mb"), median("load_playlists_ms"),
                median("load_playlists_peak_mb"), median("load_playlists_ms") / median("itdb_parse_ms"),
                median("load_playlists_peak_mb") / median("itdb_parse_peak_mb"), max("max_event_wait_ms"));
    return 0;
}
