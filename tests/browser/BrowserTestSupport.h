#pragma once

// The song browser's test fixture: the real main window after a real load of a small hand-made
// database on a simulated volume, whose songs differ in the columns that sorting, search and
// preview care about. The playlist table is filled by each test directly.

#include "browser/BrowserState.h"
#include "browser/PlaylistWindow.h"
#include "device/SongModule.h"

#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"

#include "device/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace browsertest {

using namespace devicetest;
namespace seam = platform::testing;

struct Song {
    const char* title;
    const char* artist;
    const char* album;
    const char* genre;
    const char* comment;
    const char* file;     // under iPod_Control/Music/F00
    uint32_t sizeBytes;
    int32_t playCount;
    uint32_t added;       // seconds since 1904
    uint32_t lastPlayed;
};

// Rows 1 to 8 of the song table, song IDs 101 to 108.
inline const std::vector<Song>& songs()
{
    static const std::vector<Song> list = {
        {"Waterloo", "Abba", "Gold", "Pop", "", "A.mp3", 10485760, 2, 3000000000u, 3100000000u},
        {"Help!", "Beatles", "Help", "Rock", "", "B.m4a", 9961472, 0, 3000000100u, 0},
        {"Yesterday", "Beatles", "Help", "Rock", "a folder song", "C.mp3", 1048576, 10, 2999999000u, 3200000000u},
        {"Jóga", "Björk", "Homogenic", "Electronic", "", "D.M4V", 52428800, 1, 3000000200u, 3000000300u},
        {"Hunter", "Björk", "Homogenic", "Electronic", "", "E.mov", 2097152, 0, 3000000050u, 0},
        {"Dancing Queen", "Abba", "Arrival", "Pop", "waterloo b-side", "F.mp3", 3145728, 3, 3000000300u, 3050000000u},
        {"Let It Be", "Beatles", "Let It Be", "Rock", "", "G.mp3", 4194304, 2, 3000000400u, 3300000000u},
        {"Gone", "Nobody", "Nothing", "Pop", "", "missing.mp3", 1048576, 0, 3000000500u, 0},
    };
    return list;
}

inline std::string database()
{
    std::string image = databaseStart();
    int id = 101;
    for (const Song& s : songs()) {
        std::vector<std::string> strings = {stringRecord(1, s.title), stringRecord(4, s.artist),
                                            stringRecord(3, s.album), stringRecord(5, s.genre),
                                            stringRecord(2, std::string(":iPod_Control:Music:F00:") + s.file)};
        if (*s.comment)
            strings.push_back(stringRecord(8, s.comment));
        TrackFields t;
        t.id = id++;
        t.size = s.sizeBytes;
        t.playCount = s.playCount;
        t.added = s.added;
        t.lastPlayed = s.lastPlayed;
        image += trackRecord(t, strings);
    }
    return image + datasetHeader() + playlistRecord("Browser Pod");
}

inline std::vector<std::string> column(platform::Listbox& list, int c)
{
    std::vector<std::string> cells;
    for (int r = 0; r < list.ListCount; ++r)
        cells.push_back(list.Cell(r, c));
    return cells;
}

// A playlist of the table that tests put in place of the playlist reader's.
struct Playlist {
    std::string name;
    std::string count;              // row 1 as stored
    std::vector<std::string> ids;   // rows 2 on
};

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &quietMainWindow();
        resetBrowserAndDevice(*window);
        writeFile(databaseOf(scratch.path()), database());
        for (const Song& s : songs())
            if (std::string(s.file) != "missing.mp3")
                writeFile(scratch.path() / "iPod_Control" / "Music" / "F00" / s.file, "not really audio");
        seam::SimulatedVolumes::mount(scratch.path().string(), "Pod");
        Module1::aPlaylists = {};
        window->FindiPodTimer_Action();
        ASSERT_EQ(std::string(window->ConnectionStatic.Text), "8 songs loaded");
        // The load's playlist read runs on after it; a test's own table goes in once it is done.
        ASSERT_TRUE(seam::processUntil([] { return Module1::aPlaylists.Ubound(2) >= 0; }, 5000));
        window->ListTimer_Action();
        ASSERT_EQ(window->ListBox1.ListCount, 8);
    }
    void TearDown() override
    {
        // A search still running is stopped; the request is then withdrawn, so that it cannot
        // stop the next test's first search as soon as it starts.
        Module1::KillSearchNow = true;
        seam::processUntil([] { return !Module1::SearchThreadIsRunning; }, 2000);
        Module1::KillSearchNow = false;
        resetBrowserAndDevice(*window);
        Module1::aPlaylists = {};
        Module1::numOfLists = 0;
        Module1::DisableRowShading = false;
        EXPECT_TRUE(seam::pendingExpectations().empty());
    }

    // Puts the playlists into the table as the playlist reader lays it out.
    void setPlaylists(const std::vector<Playlist>& lists)
    {
        size_t rows = 2;
        for (const Playlist& p : lists)
            rows = std::max(rows, p.ids.size() + 2);
        Module1::aPlaylists.Redim(static_cast<int>(rows) - 1, static_cast<int>(lists.size()) - 1);
        for (size_t c = 0; c < lists.size(); ++c) {
            Module1::aPlaylists.setCell(0, static_cast<int>(c), lists[c].name);
            Module1::aPlaylists.setCell(1, static_cast<int>(c), lists[c].count);
            for (size_t k = 0; k < lists[c].ids.size(); ++k)
                Module1::aPlaylists.setCell(static_cast<int>(k) + 2, static_cast<int>(c), lists[c].ids[k]);
        }
        Module1::numOfLists = static_cast<int>(lists.size()) + 1;
    }

    PlaylistWindow& openDrawer()
    {
        EXPECT_FALSE(Module1::playlistWindowIsOpen);
        window->PlayListButton_Action();
        EXPECT_TRUE(Module1::playlistWindowIsOpen);
        return PlaylistWindow::instance();
    }

    // Types `text` into the search field as the user does: the text, then the key event.
    void type(const std::string& text)
    {
        window->SearchField.Text = text;
        window->SearchField_KeyDown(text.empty() ? std::string() : text.substr(text.size() - 1));
    }

    // Runs list-controller ticks (and the event loop between them) until no search runs and
    // none is due.
    void tickUntilSearched()
    {
        window->ListTimer_Action();
        ASSERT_TRUE(seam::processUntil(
            [this] {
                if (Module1::timeToSearch && !Module1::SearchThreadIsRunning)
                    window->ListTimer_Action();
                return !Module1::SearchThreadIsRunning && !Module1::timeToSearch;
            },
            5000));
    }

    seam::SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
};

} // namespace browsertest
