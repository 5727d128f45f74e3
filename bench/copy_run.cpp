// copy_run <scratch folder>
//
// Measures the copy engine against cp on two file sets that it makes in the scratch folder, laid
// out as an iPod's music folders: 200 files of 4 MB and 5,000 files of 100 KB. Each set is copied
// by the engine's copy loop (in a cooperative thread, with the progress window shown and the
// program's default folder layout and file names, ending with its flush of the destination to
// the disk) and by one `cp -r` of the music folder followed by `sync`, five times each,
// alternating which goes first; the medians are compared. A 5 ms timer runs throughout the
// engine's copies; the longest it was kept waiting beyond its period is how long the user
// interface could not answer. A last run copies 10 files of 2 MB from a device that takes
// 200 ms per MiB (the copy seam's slow source) and measures the same wait.
//
// Prints one line: large_ratio=R1 small_ratio=R2 max_event_wait_ms=W large_flush_s=F1
// small_flush_s=F2 slow_max_event_wait_ms=S (ratios are engine time / (cp + sync) time; below 1
// the engine was faster; the flush figures are the medians of the engine's own final flush,
// already inside its time). Details go to stderr.

#include "copy/NewCopyThread.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/files/FolderItem.h"
#include "platform/files/Seams.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Thread.h"
#include "platform/runtime/Ticks.h"
#include "platform/runtime/Timer.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/SimulatedVolumes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct FileSet {
    const char* name;
    int files;
    int64_t bytes;
};

class FunctionThread : public platform::Thread {
public:
    explicit FunctionThread(std::function<void()> body) : m_body(std::move(body)) {}
    void Event_Run() override
    {
        m_body();
        m_done = true;
    }
    bool done() const { return m_done; }

private:
    std::function<void()> m_body;
    bool m_done = false;
};

void writeBytes(const fs::path& path, int64_t size, uint32_t seed)
{
    std::string bytes(static_cast<size_t>(size), '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        for (size_t k = 0; k < 4 && i + k < bytes.size(); ++k)
            bytes[i + k] = static_cast<char>(x >> (8 * k));
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string location(int index)
{
    char name[64];
    std::snprintf(name, sizeof name, ":iPod_Control:Music:F%02d:S%05d.mp3", index % 20, index);
    return name;
}

fs::path makeDevice(const fs::path& root, const FileSet& set)
{
    const fs::path device = root / (std::string(set.name) + "-ipod");
    for (int f = 0; f < 20; ++f) {
        char folder[8];
        std::snprintf(folder, sizeof folder, "F%02d", f);
        fs::create_directories(device / "iPod_Control" / "Music" / folder);
    }
    for (int i = 0; i < set.files; ++i) {
        std::string rel = location(i).substr(1);
        std::replace(rel.begin(), rel.end(), ':', '/');
        writeBytes(device / rel, set.bytes, static_cast<uint32_t>(i + 1));
    }
    return device;
}

void syncDisk()
{
    ::sync();
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double runCp(const fs::path& source, const fs::path& destination)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execlp("cp", "cp", "-r", source.c_str(), destination.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The engine's run ends only once its copies are on the disk; so does this.
    syncDisk();
    const double seconds = secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cp failed\n");
        std::exit(1);
    }
    return seconds;
}

double g_maxLatenessMs = 0;
double g_lastFlushSeconds = 0;
constexpr int kRepetitions = 5;

double runEngine(const FileSet& set, const fs::path& destination)
{
    // The rows a gathering would give for a library of albums of ten songs, four albums to an
    // artist, listed by artist and album as a sorted song list shows them.
    auto run = std::make_shared<NewCopyThread>();
    run->aCopyList.Redim(set.files - 1, NewCopyThread::kCopyListColumns - 1);
    for (int i = 0; i < set.files; ++i) {
        run->aCopyList(i, NewCopyThread::kLocationColumn) = location(i);
        run->aCopyList(i, NewCopyThread::kArtistColumn) = "Artist " + std::to_string(i / 40);
        run->aCopyList(i, NewCopyThread::kAlbumColumn) = "Album " + std::to_string(i / 10);
        run->aCopyList(i, NewCopyThread::kComposerColumn) = "Composer";
        run->aCopyList(i, NewCopyThread::kSongColumn) = "Song " + std::to_string(i);
        run->aCopyList(i, NewCopyThread::kTrackColumn) = std::to_string(i % 10 + 1);
        run->aCopyList(i, NewCopyThread::kIdNumberColumn) = std::to_string(i + 1);
    }
    run->copyListPointer = set.files;
    fs::create_directories(destination);
    const platform::FolderItemRef folder = platform::FolderItem::fromPath(destination.string());

    ProgressWindow::instance().Show();
    ProgressWindow::instance().ProgressBar1.Maximum = set.files;
    platform::testing::processEventsFor(50);

    // The timer stands for the user interface: every wait beyond its period is a moment in which
    // a click or a repaint would have waited too.
    platform::Timer probe;
    probe.Period = 5;
    double last = platform::Microseconds();
    probe.Action = [&] {
        const double now = platform::Microseconds();
        g_maxLatenessMs = std::max(g_maxLatenessMs, (now - last) / 1000.0 - 5.0);
        last = now;
    };

    const auto start = std::chrono::steady_clock::now();
    auto thread = std::make_shared<FunctionThread>([&] { run->copySongs(folder); });
    thread->Priority = 100;
    last = platform::Microseconds();
    probe.Mode = 2;
    thread->Run();
    platform::testing::processUntil([&] { return thread->done(); }, 3600 * 1000);
    const double seconds = secondsSince(start);
    probe.Mode = 0;
    ProgressWindow::instance().Close();

    g_lastFlushSeconds = run->flushSeconds();
    if (!run->notCopied().empty()) {
        std::fprintf(stderr, "%zu songs were not copied\n", run->notCopied().size());
        std::exit(1);
    }
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: copy_run <scratch folder>\n");
        return 1;
    }
    const fs::path scratch = fs::absolute(argv[1]);
    fs::create_directories(scratch);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);

    platform::Application application(argc, argv);
    platform::testing::SimulatedVolumesScope volumes;
    Module1::CopyDestFolderType = 2;
    Module1::RenameSongsWhenCopied = 2;
    Module1::copyOverOrig = false;
    Module1::CancelList = false;

    const FileSet sets[] = {{"large", 200, 4 * 1000 * 1000}, {"small", 5000, 100 * 1000}};
    double ratios[2] = {0, 0};
    double flushes[2] = {0, 0};
    // COPY_RUN_ONLY=large or =small measures that set alone (while tuning); the line then shows
    // 0 for the other.
    const char* only = std::getenv("COPY_RUN_ONLY");
    for (int s = 0; s < 2; ++s) {
        const FileSet& set = sets[s];
        if (only && std::string(only) != set.name)
            continue;
        const fs::path device = makeDevice(scratch, set);
        platform::testing::SimulatedVolumes::mount(device.string(), set.name);
        Module1::searchedVolumes = platform::mountedVolumes();
        Module1::currentiPod = platform::VolumeCount() - 1;
        syncDisk();

        std::vector<double> engine;
        std::vector<double> flush;
        std::vector<double> cp;
        const fs::path engineDest = scratch / (std::string(set.name) + "-engine");
        const fs::path cpDest = scratch / (std::string(set.name) + "-cp");
        for (int rep = 0; rep < kRepetitions; ++rep) {
            // Each copy starts from the same state: no earlier copy on the disk, nothing dirty in
            // the page cache. The order alternates, so neither side always follows the other.
            auto fresh = [&] {
                fs::remove_all(engineDest);
                fs::remove_all(cpDest);
                syncDisk();
            };
            const bool engineFirst = rep % 2 == 0;
            for (int side = 0; side < 2; ++side) {
                fresh();
                if ((side == 0) == engineFirst) {
                    engine.push_back(runEngine(set, engineDest));
                    flush.push_back(g_lastFlushSeconds);
                } else
                    cp.push_back(runCp(device / "iPod_Control" / "Music", cpDest));
            }
            std::fprintf(stderr, "%s run %d: engine %.3f s (flush %.3f s), cp + sync %.3f s\n", set.name, rep + 1,
                         engine.back(), flush.back(), cp.back());
        }
        ratios[s] = median(engine) / median(cp);
        flushes[s] = median(flush);
        platform::testing::SimulatedVolumes::unmount(device.string());
        fs::remove_all(device);
        fs::remove_all(scratch / (std::string(set.name) + "-engine"));
        fs::remove_all(scratch / (std::string(set.name) + "-cp"));
    }
    const double fastWaitMs = g_maxLatenessMs;

    // A slow device: every MiB takes 200 ms to read.
    const FileSet slow{"slow", 10, 2 * 1000 * 1000};
    const fs::path slowDevice = makeDevice(scratch, slow);
    platform::testing::SimulatedVolumes::mount(slowDevice.string(), slow.name);
    Module1::searchedVolumes = platform::mountedVolumes();
    Module1::currentiPod = platform::VolumeCount() - 1;
    platform::seams::copySeam().sourceMsPerMiB = 200;
    g_maxLatenessMs = 0;
    const double slowSeconds = runEngine(slow, scratch / "slow-engine");
    platform::seams::copySeam() = {};
    std::fprintf(stderr, "slow device: %.3f s for %d files\n", slowSeconds, slow.files);
    platform::testing::SimulatedVolumes::unmount(slowDevice.string());
    fs::remove_all(slowDevice);
    fs::remove_all(scratch / "slow-engine");

    std::printf("large_ratio=%.2f small_ratio=%.2f max_event_wait_ms=%.1f large_flush_s=%.3f small_flush_s=%.3f "
                "slow_max_event_wait_ms=%.1f\n",
                ratios[0], ratios[1], fastWaitMs, flushes[0], flushes[1], g_maxLatenessMs);
    return 0;
}
