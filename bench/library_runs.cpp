// library_runs <scratch folder>
//
// Measures the music-library jobs, each against a peer timed in the same run (medians of five):
//  - compare: "Show songs not in iTunes" with a library file of 50,000 tracks and a device of
//    20,000 songs (half of them in the library), from the menu command to the complete results
//    list; the peer is a bare scan: reading the same file and finding every "</dict>" in it.
//  - add: adding 1,000 songs the library lacks (WAV files of 64 KB on a mounted device) through
//    the add run, against `cp -r` of the same files; also how often the library file was written.
//  - search: one library search (the script composed, compiled and run) in a library of 50,000
//    tracks; the peer is a plain loop over the 50,000 names comparing each with the title.
//
// Prints one line: compare_s=S compare_ratio=R add_ratio=R add_flat_ratio=R add_flat_sync_ratio=R
// add_saves=N add_s=S search_us=U search_ratio=R (add_ratio against `cp -r` of the device's music
// folders, add_flat_ratio against one cp of the same files into one folder, add_flat_sync_ratio
// against that cp followed by `sync`, as the run ends by flushing its copies). Details go to stderr.

#include "copy/NewCopyThread.h"
#include "device/SongModule.h"
#include "help/TroubleshootingWindow.h"
#include "itunes/LibrarySearch.h"
#include "itunes/iTunesLibrary.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/musiclibrary/MusicLibrary.h"
#include "platform/musiclibrary/MusicLibrarySeam.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Thread.h"
#include "platform/runtime/Timer.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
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
#include "OwnTemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

// Odd on purpose for median(): with five sorted values the element at index 5 / 2 = 2 has two on
// either side.
constexpr int kRepetitions = 5;

// Lets a plain function run as a platform thread. The caller starts it with Run() and turns the
// event loop until done() is true, which is how main times the add run.
class FunctionThread : public platform::Thread {
public:
    explicit FunctionThread(std::function<void()> body) : m_body(std::move(body)) {}
    void Event_Run() override
    {
        m_body();
        // Set after the body has returned, so a waiter that sees done() knows that all the work it
        // was timing is over.
        m_done = true;
    }
    bool done() const { return m_done; }

private:
    std::function<void()> m_body;
    bool m_done = false;
};

// Uses the steady clock, which a change of the system time during a run does not move.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, so the caller's samples stay in run order. The list must hold at least one
// value, as an empty one has no element 0 to return; a single value is its own median.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// 7919 and 100003 share no factor, so the numbers differ for all indexes below 100003 and a title
// belongs to one track. Example: 13 * 7919 = 102947, which leaves 2944, giving "Title 2944"; index
// 0 gives "Title 0 (Live)". The product fits an int up to index 271181, far above the 50,000 used
// here.
std::string title(int i)
{
    return "Title " + std::to_string((i * 7919) % 100003) + (i % 3 == 0 ? " (Live)" : "");
}

// A library file as the stand-in writes it, of `tracks` tracks.
void writeLibraryFile(const fs::path& file, int tracks)
{
    // The text is built whole in memory and written at once. This head leaves two dictionaries
    // open, the outer one and the one of the tracks; the tail after the loop closes both.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                      "\t<key>Application Version</key><string>7.7.1</string>\n"
                      "\t<key>Music Folder</key><string>file://localhost/tmp/</string>\n\t<key>Tracks</key>\n\t<dict>\n";
    // Forty tracks share an artist and ten an album. Track 57 gets ID 1057, "Artist 1", "Album 5",
    // track number 8 and a time of 180057. loadDevice and the search loop in main repeat these
    // formulas, so a change here must be made there too, or their values no longer describe the
    // same songs.
    for (int i = 0; i < tracks; ++i) {
        out += "\t\t<key>" + std::to_string(1000 + i) + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" +
               std::to_string(1000 + i) + "</integer>\n\t\t\t<key>Name</key><string>" + title(i) +
               "</string>\n\t\t\t<key>Artist</key><string>Artist " + std::to_string(i / 40) +
               "</string>\n\t\t\t<key>Album</key><string>Album " + std::to_string(i / 10) +
               "</string>\n\t\t\t<key>Kind</key><string>MPEG audio file</string>\n\t\t\t<key>Total Time</key><integer>" +
               std::to_string(180000 + i % 1000) + "</integer>\n\t\t\t<key>Track Number</key><integer>" +
               std::to_string(i % 10 + 1) + "</integer>\n\t\t\t<key>Bit Rate</key><integer>192</integer>\n"
               "\t\t\t<key>Location</key><string>file://localhost/tmp/nothing/" + std::to_string(i) + ".mp3</string>\n"
               "\t\t</dict>\n";
    }
    out += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n\t</array>\n</dict>\n</plist>\n";
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read as soon as the function returns.
    std::ofstream(file, std::ios::binary) << out;
}

// Creating the main window for the first time can open the troubleshooting window, which would
// wait for a user. The timer closes it from within that wait.
MainWindow& mainWindow()
{
    platform::Timer closer;
    closer.Period = 20;
    closer.Action = [] {
        if (TroubleshootingWindow::exists())
            TroubleshootingWindow::instance().Close();
    };
    // The timer has to be running before instance() is called, because the wait happens inside
    // that call. It is stopped again right after.
    closer.Mode = 2;
    MainWindow& window = MainWindow::instance();
    closer.Mode = 0;
    // The list and device-poll timers are switched off so that their ticks neither add work to the
    // measured spans nor act on the tables that the benchmark fills itself.
    window.ListTimer.Mode = 0;
    window.FindiPodTimer.Mode = 0;
    return window;
}

// A song table of `songs` rows: the odd rows are songs the library holds (row r is library
// track 2(r - 1)), the even ones songs it lacks.
void loadDevice(int songs, const std::function<std::string(int)>& locationOf)
{
    // The sizes are last indexes, so rows 1 to songs can be used; the loop leaves row 0 alone.
    Module1::aSongs.Redim(songs, 19);
    SongModule::aSongsName.Redim(songs);
    SongModule::aSongsTime.Redim(songs);
    SongModule::aSongsNum.Redim(songs);
    SongModule::isAlreadyIniTunes.Redim(songs);
    for (int r = 1; r <= songs; ++r) {
        // Row 1 stands for track 0, row 3 for track 4, and row 20000 reaches index 39998, still
        // inside the library's 50,000. An even row borrows the artist and album of its index but
        // has a "Missing" name that the library file does not contain.
        const int i = 2 * (r - 1);
        const bool held = r % 2 == 1;
        const std::string name = held ? title(i) : "Missing " + std::to_string(r);
        Module1::aSongs.setCell(r, Module1::numCol, std::to_string(r));
        Module1::aSongs.setCell(r, Module1::songCol, name);
        Module1::aSongs.setCell(r, Module1::artCol, "Artist " + std::to_string(i / 40));
        Module1::aSongs.setCell(r, Module1::albCol, "Album " + std::to_string(i / 10));
        Module1::aSongs.setCell(r, Module1::typeCol, held ? "MPEG audio file" : "WAV audio file");
        // Padded to two digits here ("09", "10"), while the library file holds the plain number.
        Module1::aSongs.setCell(r, Module1::trackNumCol, (i % 10 + 1 < 10 ? "0" : "") + std::to_string(i % 10 + 1));
        Module1::aSongs.setCell(r, Module1::brateCol, held ? "192" : "128");
        Module1::aSongs.setCell(r, Module1::fldCol, locationOf(r));
        Module1::aSongs.setCell(r, Module1::songIDcol, std::to_string(r));
        SongModule::aSongsName(r) = name;
        // Milliseconds. A held song repeats the library's Total Time; a missing one gets the
        // length of its WAV file: 64000 bytes at 16 bytes per millisecond make 4000.
        SongModule::aSongsTime(r) = held ? 180000 + i % 1000 : 64000 / 16;
        SongModule::aSongsNum(r) = r;
    }
}

// Opening and reading the file count towards the time, as the comparison has to read the same
// file.
double runBareScan(const fs::path& file)
{
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t count = 0;
    // The search resumes 7 characters on, the length of "</dict>", so no match is counted twice.
    for (size_t at = text.find("</dict>"); at != std::string::npos; at = text.find("</dict>", at + 7))
        ++count;
    const double seconds = secondsSince(start);
    // Ends the benchmark if the file is not the expected one: 50,000 tracks give 50,002 matches,
    // one per track and two for the enclosing dictionaries. Testing the count also gives the scan
    // a result that is used.
    if (count < 1000)
        std::exit(1);
    return seconds;
}

double runComparison(MainWindow& window)
{
    // The previous repetition leaves its caption in this field. Without clearing it, the wait
    // below could find its text condition already met before the new results are in.
    window.SearchField.Text = "";
    const auto start = std::chrono::steady_clock::now();
    itunes::showSongsNotInLibrary();
    // The job goes on after the command returns and needs the event loop to turn. Both conditions
    // are required: the caption of the results and no library job still running. The limit is ten
    // minutes.
    platform::testing::processUntil([&] {
        return window.SearchField.Text.get() == "Songs not in iTunes" && itunes::runningLibraryJob() == itunes::LibraryJob::None;
    }, 600000);
    return secondsSince(start);
}

void writeWav(const fs::path& path, uint32_t dataBytes, uint32_t seed)
{
    std::string out;
    // WAV numbers are little-endian, lowest byte first: 64036 (0xFA24) is written as 24 FA 00 00.
    auto u32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k)); };
    auto u16 = [&](uint16_t v) { out += static_cast<char>(v); out += static_cast<char>(v >> 8); };
    // A 44-byte PCM header: one channel, 8000 samples a second, 16 bits each, hence 16000 bytes a
    // second and 2 bytes per sample frame. The RIFF size leaves out its own first 8 bytes, so it
    // is 36 plus the data.
    out += "RIFF"; u32(36 + dataBytes); out += "WAVEfmt "; u32(16); u16(1); u16(1); u32(8000); u32(16000); u16(2); u16(16);
    out += "data"; u32(dataBytes);
    // Fills the data with xorshift noise that is repeatable for a seed and differs between songs.
    // A state of zero would stay zero for ever; the + 1 keeps seed 0 away from it.
    uint32_t x = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < dataBytes; ++i) {
        x ^= x << 13; x ^= x >> 17; x ^= x << 5;
        out += static_cast<char>(x);
    }
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << out;
}

// `cp -r source destination`, or with `flatInto` set, one cp of every file under `source` into
// that one folder (the add run's layout: a day's songs share one folder).
double runCp(const fs::path& source, const fs::path& destination, bool flatInto = false)
{
    std::vector<std::string> args = {"cp"};
    if (flatInto) {
        // cp -t needs an existing folder, so it is made here, before the clock starts. File names
        // must be unique across the source's subfolders, since they all end up side by side.
        fs::create_directories(destination);
        args.push_back("-t");
        args.push_back(destination.string());
        for (const auto& e : fs::recursive_directory_iterator(source))
            if (e.is_regular_file())
                args.push_back(e.path().string());
    } else {
        // The destination must not exist yet: cp -r then creates it as the copy of the source,
        // whereas it would put the source inside an existing folder.
        args = {"cp", "-r", source.string(), destination.string()};
    }
    // These pointers refer into the strings of args, which must stay unchanged until the exec. The
    // array is built before the fork, so the child has nothing left to do but start cp.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp("cp", argv.data());
        // Reached when cp could not be started. _exit ends the child without running the exit
        // handlers or flushing the output buffers it inherited from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return secondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    useOwnTemporaryFolder("library_runs");
    if (argc != 2) {
        std::fprintf(stderr, "usage: library_runs <scratch folder>\n");
        return 1;
    }
    const fs::path scratch = fs::absolute(argv[1]);
    fs::create_directories(scratch);
    // Set before the application and the library are created, because the search part puts its
    // library file in Music/iTunes under this folder.
    setenv("HOME", scratch.c_str(), 1);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application application(argc, argv);
    platform::testing::setScripted(true);
    platform::testing::SimulatedVolumesScope volumes;
    MainWindow& window = mainWindow();
    Module1::preserveRatings = true;
    Module1::OverwriteTags = true;
    Module1::CancelList = false;

    // --- the comparison ---
    const fs::path xml = scratch / "iTunes Music Library.xml";
    writeLibraryFile(xml, 50000);
    SongModule::iTunesXMLLocation = platform::FolderItem::fromPath(xml.string());
    loadDevice(20000, [](int r) { return ":iPod_Control:Music:F00:S" + std::to_string(r) + ".mp3"; });
    window.ListBox1.AddRow("1");
    // LIBRARY_BENCH_ONLY=add skips the first two measurements (for profiling the add run).
    const bool onlyAdd = std::getenv("LIBRARY_BENCH_ONLY") && std::string(std::getenv("LIBRARY_BENCH_ONLY")) == "add";
    // Placeholders for when the loops are skipped: median() then has one value to return, and the
    // ratios become 0 / 1 = 0. The first repetition clears them so that they never mix with real
    // samples.
    std::vector<double> compare{0}, scan{1};
    for (int rep = 0; rep < (onlyAdd ? 0 : kRepetitions); ++rep) {
        if (rep == 0)
            compare.clear(), scan.clear();
        compare.push_back(runComparison(window));
        scan.push_back(runBareScan(xml));
        std::fprintf(stderr, "compare run %d: %.3f s (listed %d), bare scan %.3f s\n", rep + 1, compare.back(),
                     static_cast<int>(window.ListBox1c.ListCount), scan.back());
    }

    // --- one search in a library of 50,000 tracks ---
    musiclibrary::MusicLibrary::forget();
    fs::create_directories(scratch / "Music" / "iTunes");
    // Has to be in place before shared() is called below: the library was just forgotten, so that
    // call loads it anew from this file.
    fs::copy_file(xml, scratch / "Music" / "iTunes" / "iTunes Music Library.xml", fs::copy_options::overwrite_existing);
    const auto loadStart = std::chrono::steady_clock::now();
    musiclibrary::MusicLibrary& library = musiclibrary::MusicLibrary::shared();
    std::fprintf(stderr, "library of %zu tracks loaded in %.3f s\n", library.tracks().size(), secondsSince(loadStart));
    std::vector<std::string> names;
    for (const auto& t : library.tracks())
        names.push_back(t.name);
    std::vector<double> searchUs{0}, loopUs{1};
    for (int rep = 0; rep < (onlyAdd ? 0 : kRepetitions); ++rep) {
        if (rep == 0)
            searchUs.clear(), loopUs.clear();
        const int searches = 2000;
        auto start = std::chrono::steady_clock::now();
        int found = 0;
        for (int k = 0; k < searches; ++k) {
            // Steps of 37 spread the searches over the library; as 37 shares no factor with
            // 50,000, no track is asked for twice. For k = 2 the track is 74: "Album 7", "Artist
            // 1", track number 5, time 180074. The values follow writeLibraryFile, so each search
            // describes a track in the file.
            const int i = (k * 37) % 50000;
            itunes::SearchValues v{"Album " + std::to_string(i / 10), "Artist " + std::to_string(i / 40), title(i),
                                   std::to_string(i % 10 + 1), "192", "MPEG audio file", 180000 + i % 1000};
            found += platform::textEquals(itunes::runSearch(v, itunes::SearchTwin::Add).result, "\"item found\"");
        }
        searchUs.push_back(secondsSince(start) * 1e6 / searches);
        start = std::chrono::steady_clock::now();
        int hits = 0;
        // Fewer rounds than the searches, since one round already compares 50,000 names; the time
        // is divided by its own count of 200.
        for (int k = 0; k < 200; ++k) {
            const std::string wanted = title((k * 37) % 50000);
            for (const std::string& n : names)
                hits += platform::textEquals(n, wanted);
        }
        loopUs.push_back(secondsSince(start) * 1e6 / 200);
        std::fprintf(stderr, "search run %d: %.1f us per search (%d found), plain loop %.1f us (%d hits)\n", rep + 1,
                     searchUs.back(), found, loopUs.back(), hits);
    }

    // --- adding 1,000 songs the library lacks ---
    const int songs = 1000;
    const fs::path device = scratch / "ipod";
    auto locationOf = [](int r) { return ":iPod_Control:Music:F" + std::to_string(r % 20) + ":S" + std::to_string(r) + ".wav"; };
    for (int r = 1; r <= songs; ++r) {
        // Turns the device's colon path into a relative one: ":iPod_Control:Music:F1:S21.wav"
        // becomes "iPod_Control/Music/F1/S21.wav".
        std::string rel = locationOf(r).substr(1);
        std::replace(rel.begin(), rel.end(), ':', '/');
        writeWav(device / rel, 64000, static_cast<uint32_t>(r));
    }
    platform::testing::SimulatedVolumes::mount(device.string(), "ipod");
    // Taken after the mount, so that the list includes the new volume; the device is then chosen
    // as the last entry.
    Module1::searchedVolumes = platform::mountedVolumes();
    Module1::currentiPod = platform::VolumeCount() - 1;
    Module1::iPodFound = true;
    loadDevice(songs, locationOf);
    std::vector<double> add, cp, cpFlat, cpFlatSync;
    int saves = 0;
    for (int rep = 0; rep < kRepetitions; ++rep) {
        // Each repetition starts from an empty library, or the songs of the one before would still
        // be there. The music folder is asked for again afterwards, from the new library.
        musiclibrary::testing::startEmpty();
        SongModule::iTunesMusicFolder = platform::FolderItem::fromPath(musiclibrary::MusicLibrary::shared().musicFolderPath());
        auto run = std::make_shared<NewCopyThread>(true);
        run->aCopyList.Redim(songs - 1, NewCopyThread::kCopyListColumns - 1);
        for (int i = 0; i < songs; ++i) {
            // The copy list counts from 0 and the song table from 1.
            const int r = i + 1;
            run->aCopyList(i, NewCopyThread::kLocationColumn) = std::string(Module1::aSongs(r, Module1::fldCol));
            run->aCopyList(i, NewCopyThread::kArtistColumn) = std::string(Module1::aSongs(r, Module1::artCol));
            run->aCopyList(i, NewCopyThread::kAlbumColumn) = std::string(Module1::aSongs(r, Module1::albCol));
            // The table's odd rows carry titles from the library file, so the name is made here
            // instead, giving all 1,000 songs a "Missing" one.
            run->aCopyList(i, NewCopyThread::kSongColumn) = "Missing " + std::to_string(r);
            run->aCopyList(i, NewCopyThread::kTrackColumn) = std::string(Module1::aSongs(r, Module1::trackNumCol));
            run->aCopyList(i, NewCopyThread::kIdNumberColumn) = std::to_string(r);
            run->aCopyList(i, NewCopyThread::kRatingColumn) = "3";
            run->aCopyList(i, NewCopyThread::kPlayCountColumn) = "4";
        }
        run->copyListPointer = songs;
        ::sync();
        // The difference from this count gives the writes of this repetition alone. The sync just
        // before keeps earlier pending writes out of the timed span.
        const int savesBefore = musiclibrary::MusicLibrary::shared().saveCount();
        auto start = std::chrono::steady_clock::now();
        auto thread = std::make_shared<FunctionThread>([&] { run->AddToItunesLibraryNew(); });
        thread->Priority = 100;
        thread->Run();
        // The main thread keeps the event loop turning while the add run works on its own thread.
        // The body refers to run by reference, so run must outlive the thread's work. The limit is
        // one hour.
        platform::testing::processUntil([&] { return thread->done(); }, 3600 * 1000);
        add.push_back(secondsSince(start));
        platform::testing::processEventsFor(1100); // the last write of the run, a second after the one before
        saves = musiclibrary::MusicLibrary::shared().saveCount() - savesBefore;
        // A run that added fewer or more songs did a different amount of work than cp, so its
        // ratio would mean nothing.
        if (musiclibrary::MusicLibrary::shared().tracks().size() != static_cast<size_t>(songs)) {
            std::fprintf(stderr, "only %zu songs were added\n", musiclibrary::MusicLibrary::shared().tracks().size());
            return 1;
        }
        fs::remove_all(scratch / "cp");
        ::sync();
        cp.push_back(runCp(device / "iPod_Control" / "Music", scratch / "cp"));
        fs::remove_all(scratch / "cp-flat");
        ::sync();
        cpFlat.push_back(runCp(device / "iPod_Control" / "Music", scratch / "cp-flat", /*flatInto=*/true));
        // The run ends by flushing its copies to the disk; `sync` does that for cp.
        const auto syncStart = std::chrono::steady_clock::now();
        ::sync();
        // Adds the flush to the copy time just measured, so this sample covers the same cp run as
        // cpFlat's.
        cpFlatSync.push_back(cpFlat.back() + secondsSince(syncStart));
        std::fprintf(stderr,
                     "add run %d: %.3f s (%d writes of the library), cp -r %.3f s, cp into one folder %.3f s "
                     "(with sync %.3f s)\n",
                     rep + 1, add.back(), saves, cp.back(), cpFlat.back(), cpFlatSync.back());
    }

    // The ratios are quotients of medians, not medians of quotients per run. add_saves comes from
    // the last repetition.
    std::printf("compare_s=%.3f compare_ratio=%.1f add_ratio=%.2f add_flat_ratio=%.2f add_flat_sync_ratio=%.2f "
                "add_saves=%d add_s=%.3f search_us=%.1f search_ratio=%.3f\n",
                median(compare), median(compare) / median(scan), median(add) / median(cp), median(add) / median(cpFlat),
                median(add) / median(cpFlatSync), saves, median(add),
                median(searchUs), median(searchUs) / median(loopUs));
    return 0;
}
