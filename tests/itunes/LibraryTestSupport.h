#pragma once

// Helpers of the library tests: a libgpod device tree with real audio files whose own tags carry
// the track numbers the database holds (as the files of a real device do), a fresh library, the
// day's folder the runs copy into, and a run of Add to iTunes on chosen songs.

#include "copy/CopyMessages.h"
#include "copy/NewCopyThread.h"
#include "device/SongModule.h"
#include "itunes/NotAddedReport.h"
#include "itunes/iTunesLibrary.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/musiclibrary/MusicLibrary.h"
#include "platform/musiclibrary/MusicLibrarySeam.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"

#include "support/SteppedWait.h"

#include <gtest/gtest.h>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdlib>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <unistd.h>

namespace librarytest {

namespace fs = std::filesystem;

inline std::string fixtureTool()
{
    if (const char* tool = std::getenv("MELODRIFT_FIXTURE_TOOL"))
        return tool;
    std::error_code error;
    const fs::path beside = fs::read_symlink("/proc/self/exe", error).parent_path() / "make_ipod_tree";
    return !error && fs::exists(beside) ? beside.string() : std::string();
}

inline std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline bool makeDevice(const fs::path& folder, int tracks, int seed, int playlists = 4)
{
    fs::create_directories(folder);
    const std::string command = quoted(fixtureTool()) + " " + quoted(folder.string()) + " --tracks " +
                                std::to_string(tracks) + " --seed " + std::to_string(seed) + " --audio --playlists " +
                                std::to_string(playlists) + " > /dev/null";
    return !fixtureTool().empty() && std::system(command.c_str()) == 0;
}

// The device file of a Location cell.
inline fs::path deviceFile(const fs::path& device, const std::string& location)
{
    fs::path path = device;
    size_t from = location.find(':');
    while (from != std::string::npos) {
        const size_t next = location.find(':', from + 1);
        path /= location.substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1);
        from = next;
    }
    return path;
}

// A valid 8 kHz mono 16-bit WAV file of `dataBytes` bytes of samples.
inline void writeWav(const fs::path& path, uint32_t dataBytes)
{
    std::string out;
    auto u32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k)); };
    auto u16 = [&](uint16_t v) { out += static_cast<char>(v); out += static_cast<char>(v >> 8); };
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16); u16(1); u16(1); u32(8000); u32(16000); u16(2); u16(16);
    out += "data";
    u32(dataBytes);
    out.append(dataBytes, '\x10');
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

// Makes three songs unreadable in three ways: the first's file a FIFO, the second's a link to a
// file outside the device (written in `scratch`), the third's large enough (64 KiB) for a read
// fault after 4 KiB to meet it. Returns false when the FIFO cannot be made.
inline bool plantUnreadableSongs(const fs::path& device, const fs::path& scratch, int fifoRow, int linkRow,
                                 int largeRow)
{
    auto file = [&](int r) { return deviceFile(device, std::string(Module1::aSongs(r, Module1::fldCol))); };
    fs::remove(file(fifoRow));
    if (mkfifo(file(fifoRow).c_str(), 0600) != 0)
        return false;
    const fs::path outside = scratch / "outside.wav";
    writeWav(outside, 2000);
    fs::remove(file(linkRow));
    fs::create_symlink(outside, file(linkRow));
    writeWav(file(largeRow), 64 * 1024);
    return true;
}

// Writes each loaded song's track number into its file's tags.
inline void tagTrackNumbers(const fs::path& device)
{
    for (int r = 1; r <= Module1::aSongs.Ubound(1); ++r) {
        const fs::path file = deviceFile(device, std::string(Module1::aSongs(r, Module1::fldCol)));
        TagLib::FileRef ref(file.c_str());
        if (ref.isNull() || !ref.tag())
            continue;
        ref.tag()->setTrack(static_cast<unsigned>(platform::Val(std::string(Module1::aSongs(r, Module1::trackNumCol)))));
        ref.save();
    }
}

// Rows of the song table whose kind is known: a song without one can never be found in the
// library, whose tracks always have a kind.
inline std::vector<int> rowsWithKind()
{
    std::vector<int> rows;
    for (int r = 1; r <= Module1::aSongs.Ubound(1); ++r)
        if (!std::string_view(Module1::aSongs(r, Module1::typeCol)).empty())
            rows.push_back(r);
    return rows;
}

// An empty library whose file the program knows; no music folder found yet.
inline void useFreshLibrary()
{
    musiclibrary::testing::startEmpty();
    SongModule::iTunesXMLLocation = platform::FolderItem::fromPath(musiclibrary::MusicLibrary::shared().libraryFilePath());
    SongModule::iTunesMusicFolder = nullptr;
}

// The day's folder of added songs inside the library's music folder, and the names in it, sorted.
inline fs::path datedFolder()
{
    return fs::path(musiclibrary::MusicLibrary::shared().musicFolderPath()) / "_Melodrift Music" /
           ("Added_" + platform::Date().SQLDate());
}

inline std::set<std::string> filesInDatedFolder()
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(datedFolder(), error))
        names.insert(entry.path().filename().string());
    return names;
}

// What a run says at its end when the songs it copied into `folder` could not be flushed to the
// drive.
inline std::string notFlushedMessage(const fs::path& folder, int error)
{
    return "The songs copied into \"" + folder.string() + "\": " + copy::kReasonNotFlushed + " (" +
           copy::writeFailure(error) + ").";
}

// The text of the one "Songs Not Added" window a run showed at its end ("" when none); a run
// that showed more than one fails the test.
inline std::string notAddedReport()
{
    std::string text;
    int windows = 0;
    for (const auto& box : platform::testing::shownMessageBoxes()) {
        if (box.title == itunes::kNotAddedTitle) {
            text = box.text;
            ++windows;
        }
    }
    EXPECT_LE(windows, 1) << "one window at the end of the run, not one per song";
    return text;
}

// The desktop, where the runs write their logs, emptied.
inline fs::path emptyDesktop()
{
    const fs::path desktop = fs::path(std::getenv("HOME")) / "Desktop";
    fs::create_directories(desktop);
    for (const auto& e : fs::directory_iterator(desktop))
        fs::remove_all(e.path());
    return desktop;
}

// Makes the log of a run that starts within the next minute impossible to create: a folder
// stands at every name it could take.
inline void blockLogs(const fs::path& desktop, const std::string& prefix)
{
    const double now = platform::Date().TotalSeconds();
    for (int s = -1; s <= 60; ++s) {
        const auto at = platform::makeRef<platform::Date>(platform::Date::fromTotalSeconds(now + s));
        fs::create_directories(desktop / (prefix + Module1::DateTimeToString(at) + ".txt"));
    }
}

// The line of that window for song-table row `row`.
inline std::string notAddedLine(int row, const std::string& reason)
{
    return std::string(Module1::aSongs(row, Module1::artCol)) + " - " + std::string(Module1::aSongs(row, Module1::songCol)) +
           ": " + reason + "\r";
}

// Selects the list rows showing these song-table rows and runs Add to iTunes to its end.
inline void addRows(MainWindow& window, const std::vector<int>& tableRows)
{
    window.ListBox1.ListIndex = -1;
    std::set<std::string> wanted;
    for (int r : tableRows)
        wanted.insert(std::string(Module1::aSongs(r, Module1::numCol)));
    for (int row = 0; row < window.ListBox1.ListCount; ++row)
        window.ListBox1.Selected(row) = wanted.count(window.ListBox1.Cell(row, Module1::numCol)) > 0;
    ASSERT_TRUE(testsupport::steppedUntil(
        [&] { return Module1::selectedSongs == static_cast<int>(tableRows.size()); }, 2000));
    window.AddToiTunesLibrary();
    ASSERT_TRUE(platform::testing::processUntil([] { return !NewCopyThread::isRunActive(); }, 60000));
}

} // namespace librarytest
