#pragma once

// Helpers of the clone tests: the device's playlists put into the playlist table and the drawer
// as the reader and the drawer builder leave them, a clone run to its end, and the library's
// playlists read back.

#include "browser/PlaylistWindow.h"
#include "clone/CloneMultiThread.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/musiclibrary/MusicLibrary.h"
#include "platform/testing/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace clonetest {

struct DevicePlaylist {
    std::string name;
    std::vector<int> rows; // song-table rows; 0 stands for an ID the device does not hold
};

inline void showPlaylists(const std::vector<DevicePlaylist>& playlists)
{
    size_t longest = 0;
    for (const auto& p : playlists)
        longest = std::max(longest, p.rows.size());
    Module1::aPlaylists.Redim(static_cast<int>(longest) + 1, static_cast<int>(playlists.size()) - 1);
    platform::Listbox& box = PlaylistWindow::instance().PlaylistBox;
    box.DeleteAllRows();
    box.AddRow("Browse (All Songs)");
    for (size_t c = 0; c < playlists.size(); ++c) {
        const int col = static_cast<int>(c);
        Module1::aPlaylists.setCell(0, col, playlists[c].name);
        Module1::aPlaylists.setCell(1, col, std::to_string(playlists[c].rows.size()));
        for (size_t j = 0; j < playlists[c].rows.size(); ++j) {
            const int r = playlists[c].rows[j];
            Module1::aPlaylists.setCell(static_cast<int>(j) + 2, col,
                                        r == 0 ? std::string("999999") : std::string(Module1::aSongs(r, Module1::songIDcol)));
        }
        box.AddRow(playlists[c].name);
    }
}

// Selects exactly these drawer rows.
inline void select(const std::vector<int>& drawerRows)
{
    platform::Listbox& box = PlaylistWindow::instance().PlaylistBox;
    for (int r = 0; r < box.ListCount; ++r)
        box.Selected(r) = std::find(drawerRows.begin(), drawerRows.end(), r) != drawerRows.end();
}

// Runs a clone of the selected playlists to its end.
inline void runClone()
{
    struct Observed : CloneMultiThread {
        bool done = false;
        void Event_Run() override
        {
            CloneMultiThread::Event_Run();
            done = true;
        }
    };
    auto thread = std::make_shared<Observed>();
    thread->Run();
    ASSERT_TRUE(platform::testing::processUntil([&] { return thread->done; }, 60000));
    EXPECT_FALSE(ProgressWindow::exists());
    EXPECT_FALSE(Module1::CancelList);
}

// The names of the tracks of the library playlist `name`, in order.
inline std::vector<std::string> playlistSongs(const std::string& name)
{
    std::vector<std::string> songs;
    const musiclibrary::Playlist* p = musiclibrary::MusicLibrary::shared().userPlaylist(name);
    if (!p)
        return {"(no such playlist)"};
    for (int64_t id : p->trackIds)
        songs.push_back(musiclibrary::MusicLibrary::shared().track(id)->name);
    return songs;
}

// The titles of these song-table rows (0 left out).
inline std::vector<std::string> titles(const std::vector<int>& rows)
{
    std::vector<std::string> out;
    for (int r : rows)
        if (r != 0)
            out.push_back(std::string(Module1::aSongs(r, Module1::songCol)));
    return out;
}

} // namespace clonetest
