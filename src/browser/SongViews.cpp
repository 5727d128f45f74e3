#include "browser/SongViews.h"

#include "browser/BrowserState.h"
#include "device/DistinctNames.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Text.h"
#include "platform/runtime/Yield.h"

namespace Module1 {
bool mainListboxWasVisible = false;
bool mainListHoldsRecoveredRows = false;
}

namespace browser {

namespace {

// Appends song-table row `row` to `list` as a whole row: the list shows the table's cells 0 to
// its last column, read from the table when drawn, so that filling it copies nothing.
void addSongRow(platform::Listbox& list, int row)
{
    list.AddRowFrom(Module1::aSongs, row);
}

} // namespace

void ChosenNames::add(const std::string& name)
{
    m_byKey[device::DistinctNames::foldKey(name)].push_back(name);
    ++m_count;
}

bool ChosenNames::contains(std::string_view text) const
{
    if (m_count == 0)
        return false;
    const auto bucket = m_byKey.find(device::DistinctNames::foldKey(text));
    if (bucket == m_byKey.end())
        return false;
    // Names with one key are equal with letter case ignored; the key says so already.
    return !bucket->second.empty();
}

ChosenNames selectedNames(MainWindow& window, bool albumList)
{
    platform::Listbox& list = albumList ? window.ListBox3 : window.ListBox2;
    ChosenNames names;
    for (int r = 0; r < list.ListCount; ++r) {
        if (list.Selected(r))
            names.add(list.Cell(r, 0));
        platform::Yield();
    }
    return names;
}

void buildFilteredView(MainWindow& window, int filterColumn)
{
    Module1::mainListboxWasVisible = false;
    window.ListBox1b.DeleteAllRows();
    // The rows come back in the song table's order, which no heading's arrow describes.
    window.ListBox1b.SortedColumn = -1;
    window.ListBox1.Visible = false;
    window.ListBox1b.Visible = true;
    window.ListBox1c.Visible = false;

    // Read the artist list's index first, as the choice of the view does.
    const bool byArtist = window.ListBox2.ListIndex != 0;
    const bool byAlbum = window.ListBox3.ListIndex != 0;
    ChosenNames albums;
    ChosenNames artists;
    if (byAlbum)
        albums = selectedNames(window, /*albumList=*/true);
    if (byArtist)
        artists = selectedNames(window, /*albumList=*/false);

    for (int row = 1; row <= Module1::aSongs.Ubound(1); ++row) {
        const bool passes = (!byAlbum || albums.contains(Module1::aSongs(row, Module1::albCol))) &&
                            (!byArtist || artists.contains(Module1::aSongs(row, filterColumn)));
        if (passes)
            addSongRow(window.ListBox1b, row);
        platform::Yield();
    }
}

void buildAllSongsView(MainWindow& window)
{
    Module1::mainListboxWasVisible = true;
    window.ListBox1.Visible = true;
    window.ListBox1b.Visible = false;
    window.ListBox1c.Visible = false;
    window.ListBox1b.DeleteAllRows();
    if (Module1::needToBuildList) {
        window.ListBox1.DeleteAllRows();
        window.ListBox1.SortedColumn = -1;
        window.ListBox1.Visible = false;
        for (int row = 1; row <= Module1::aSongs.Ubound(1); ++row) {
            addSongRow(window.ListBox1, row);
            platform::Yield();
        }
        Module1::needToBuildList = false;
        window.ListBox1.Visible = true;
    }
    window.ListBox1.ScrollPosition = 0;
}

} // namespace browser
