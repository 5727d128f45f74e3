// The sort rules of the four song lists: "Num", "Size" and "Play Count" by the number in the
// cell, the three date columns by the song's stored dates, every other column by the list's own
// ordering of the cell texts (after which no row stays selected). Each rule gives the list one
// key per row at the start of a sort, so a sort of 60,000 rows reads each row once instead of
// twice for each of its million comparisons.

#include "browser/SongIndex.h"
#include "device/SongModule.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/ui/MsgBox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// How a list finds the song of one of its rows for the date columns.
enum class SongOfRow {
    NumCell,    // the "Num" cell holds the song-table row (ListBox1, ListBox1b)
    SongIDCell, // look the "SongID" cell up (ListBox1d, and ListBox1c, whose rows may come from it)
};

// A cell that is not a number counts 0, and so does one too large to be a number at all
// (Val gives infinity for "1e999"; NaN never, but it would break the order), so every pair of
// cells compares one way only.
double numberIn(std::string_view cell)
{
    const double value = platform::Val(cell);
    return std::isfinite(value) ? value : 0.0;
}

// The stored date k of a row's song as unsigned seconds, found from the row's "Num" or SongID
// cell (`cell`, as `how` says). A row whose song is not loaded (the table was replaced under the
// list) has no date and counts 0, like a song never played, so that the order stays one order.
uint32_t storedDate(std::string_view cell, int k, SongOfRow how)
{
    int songRow;
    if (how == SongOfRow::NumCell) {
        const double n = numberIn(cell);
        songRow = std::fabs(n) < 2147483647.0 ? static_cast<int>(n) : -1;
    } else {
        songRow = browser::SongIndex::ofSongTable().rowOf(cell);
    }
    if (songRow < 1 || songRow > SongModule::aSongDateAML.Ubound(1))
        return 0;
    const double seconds = SongModule::aSongDateAML(songRow, k);
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return seconds >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(seconds);
}

// What a column sorts by: decided once per sort, from the column-index globals as they stand.
enum class ColumnKind { Text, Number, Date };

ColumnKind kindOf(int column, int& dateIndex)
{
    dateIndex = -1;
    if (column == SongModule::addedCol)
        dateIndex = 0;
    else if (column == SongModule::modCol)
        dateIndex = 1;
    else if (column == SongModule::lastPlayedCol)
        dateIndex = 2;
    if (column == Module1::numCol || column == Module1::sizCol || column == SongModule::playCountCol)
        return ColumnKind::Number;
    return dateIndex >= 0 ? ColumnKind::Date : ColumnKind::Text;
}

// One key per row for the whole sort, so that the list orders plain numbers. A text column is
// left to the list's own order of texts, and no row of it stays selected.
bool songRowKeys(platform::Listbox& list, int column, std::vector<double>& keys, SongOfRow how)
{
    int k = -1;
    const ColumnKind kind = kindOf(column, k);
    if (kind == ColumnKind::Text) {
        list.ListIndex = -1;
        return false;
    }
    const platform::Listbox& rows = list;
    keys.resize(static_cast<size_t>(std::max<int>(list.ListCount, 0)));
    // A date is the song's, found from the cell that names the song.
    const int read = kind == ColumnKind::Number ? column : (how == SongOfRow::NumCell ? Module1::numCol : Module1::songIDcol);
    rows.ForEachCell(read, [&](int row, std::string_view cell) {
        keys[static_cast<size_t>(row)] = kind == ColumnKind::Number ? numberIn(cell) : storedDate(cell, k, how);
    });
    return true;
}

// A sort whose keys cannot be worked out is ordered by text, with the handler's message.
bool guardedKeys(platform::Listbox& list, int column, std::vector<double>& keys, SongOfRow how, const char* nilText,
                 const char* boundsText)
{
    try {
        return songRowKeys(list, column, keys, how);
    } catch (const platform::NilObjectException&) {
        platform::MsgBox(nilText);
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox(boundsText);
    }
    keys.clear();
    return false;
}

} // namespace

bool MainWindow::ListBox1_CompareRows(int column, std::vector<double>& keys)
{
    return guardedKeys(ListBox1, column, keys, SongOfRow::NumCell, "NilObject in Listbox 1 Compare Rows",
                       "OutOfBounds in Listbox 1 Compare Rows");
}

bool MainWindow::ListBox1b_CompareRows(int column, std::vector<double>& keys)
{
    return guardedKeys(ListBox1b, column, keys, SongOfRow::NumCell, "NilObject in Listbox 1b CompareRows",
                       "OutOfBounds in Listbox 1b CompareRows");
}

// Search results may be rows of the playlist view, whose "Num" cell is a playlist position, so
// they find their song by its ID.
bool MainWindow::ListBox1c_CompareRows(int column, std::vector<double>& keys)
{
    return guardedKeys(ListBox1c, column, keys, SongOfRow::SongIDCell, "NilObject in Listbox 1c CompareRows",
                       "OutOfBounds in Listbox 1c ComapreRows");
}

bool MainWindow::ListBox1d_CompareRows(int column, std::vector<double>& keys)
{
    return guardedKeys(ListBox1d, column, keys, SongOfRow::SongIDCell, "NilObject in Listbox 1 CompareRows",
                       "OutOfBounds in Listbox 1 CompareRows");
}
