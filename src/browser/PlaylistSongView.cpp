// The playlist song view: ListBox1d filled from the playlists chosen in the drawer.

#include "browser/PlaylistWindow.h"
#include "browser/SongIndex.h"
#include "browser/SongViews.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Text.h"
#include "platform/runtime/Yield.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace browser {

namespace {

struct ChosenPlaylist {
    int column;   // in Module1::aPlaylists
    int64_t entries;
};

// The whole number that a playlist cell holds; a text that is not a number reads as 0.
int64_t wholeNumber(const std::string& text)
{
    const double value = platform::Val(text);
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18)
        return 0;
    return static_cast<int64_t>(value);
}

} // namespace

void buildPlaylistSongView(MainWindow& window)
{
    platform::Listbox& list = window.ListBox1d;
    list.DeleteAllRows();

    // The drawer is looked at afresh after every yield: a device that leaves meanwhile closes
    // it, and the build then ends with the list it has.
    std::vector<ChosenPlaylist> chosen;
    for (int r = 1; Module1::playlistWindowIsOpen && r < PlaylistWindow::instance().PlaylistBox.ListCount; ++r) {
        const platform::Listbox& drawerList = PlaylistWindow::instance().PlaylistBox;
        // A drawer row past the table's columns (the table replaced under an open drawer)
        // stands for no playlist.
        if (drawerList.Selected(r) && r - 1 <= Module1::aPlaylists.Ubound(2) && Module1::aPlaylists.Ubound(1) >= 1)
            chosen.push_back({r - 1, wholeNumber(Module1::aPlaylists(1, r - 1))});
        platform::Yield();
    }

    const SongIndex songs = SongIndex::ofSongTable();
    const int columns = list.ColumnCount;
    std::vector<std::string> cells(static_cast<size_t>(std::max(columns, 1)));
    for (const ChosenPlaylist& playlist : chosen) {
        // A damaged or short list promises more entries than its column holds: the entries it
        // does hold are listed and the missing ones are not.
        const int64_t held = static_cast<int64_t>(Module1::aPlaylists.Ubound(1)) - 1;
        const int64_t last = std::min(playlist.entries, held);
        for (int64_t k = 1; k <= last && Module1::playlistWindowIsOpen; ++k) {
            if (playlist.column > Module1::aPlaylists.Ubound(2) || k + 1 > Module1::aPlaylists.Ubound(1))
                break;
            const int64_t id = wholeNumber(Module1::aPlaylists(static_cast<int>(k + 1), playlist.column));
            const int row = songs.rowOf(platform::Str(id));
            if (row > 0 && row <= Module1::aSongs.Ubound(1)) {
                cells[0] = platform::Str(k);
                for (int c = 1; c < columns; ++c)
                    cells[static_cast<size_t>(c)] = std::string(Module1::aSongs(row, c));
                list.AddRow(cells);
            }
            platform::Yield();
        }
    }
}

} // namespace browser
