#pragma once

// The song views that the list controller builds from the two filter lists' selections: the
// filtered list ListBox1b, and ListBox1, the list of every song, refilled from the song table
// only after a load. Rows are whole copies of song-table rows in song-table order.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class MainWindow;

namespace browser {

// The names chosen in a filter list, against which song cells are tested with letter case
// ignored (platform::textEquals). The names are indexed by a key that equal texts share, so a
// test does not compare the cell with every chosen name; the answer is the same as if it did.
class ChosenNames {
public:
    void add(const std::string& name);
    bool contains(std::string_view text) const;
    bool empty() const { return m_count == 0; }

private:
    std::unordered_map<std::string, std::vector<std::string>> m_byKey;
    int m_count = 0;
};

// The texts of the selected rows of a filter list, from row 0 down.
ChosenNames selectedNames(MainWindow& window, bool albumList);

// Fills ListBox1b with the songs that pass the selections of ListBox2 (against `filterColumn`,
// the artist or composer column) and ListBox3 (against the album column), shows it in place of
// ListBox1 and ListBox1c, and notes that the all-songs view is not the last one built. A list
// whose All row is not selected filters; with no row selected it lets no song pass.
void buildFilteredView(MainWindow& window, int filterColumn);

// Shows ListBox1 (refilled from the song table first when a load asked for it), hides and
// empties ListBox1b, hides ListBox1c, scrolls ListBox1 to its top and notes that the all-songs
// view is the last one built.
void buildAllSongsView(MainWindow& window);

// Fills ListBox1d with the songs of the playlists selected in the drawer (which must be open),
// one row per entry, in drawer order and then playlist order: column 0 the entry's position in
// its playlist, from 1, the other columns the song's cells. Entries whose song is not loaded are
// left out, and so are the entries that a short column promises but does not hold.
void buildPlaylistSongView(MainWindow& window);

} // namespace browser
