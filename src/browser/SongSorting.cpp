// The sort-compare events of the four song lists: "Num", "Size" and "Play Count" by the number
// in the cell, the three date columns by the song's stored dates, every other column by the
// list's own ordering of the cell texts (after which no row stays selected).

#include "browser/SongIndex.h"
#include "device/SongModule.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/ui/MsgBox.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <limits>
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
double numberIn(const std::string& cell)
{
    const double value = platform::Val(cell);
    return std::isfinite(value) ? value : 0.0;
}

int order(double a, double b)
{
    return a > b ? 1 : (a < b ? -1 : 0);
}

// The stored date k of the row's song as unsigned seconds. A row whose song is not loaded (the
// table was replaced under the list) has no date and counts 0, like a song never played, so
// that the order stays one order.
uint32_t storedDate(platform::Listbox& list, int row, int k, SongOfRow how)
{
    int songRow;
    if (how == SongOfRow::NumCell) {
        const double n = numberIn(list.Cell(row, Module1::numCol));
        songRow = std::fabs(n) < 2147483647.0 ? static_cast<int>(n) : -1;
    } else {
        songRow = browser::SongIndex::ofSongTable().rowOf(list.Cell(row, Module1::songIDcol).get());
    }
    if (songRow < 1 || songRow > SongModule::aSongDateAML.Ubound(1))
        return 0;
    const double seconds = SongModule::aSongDateAML(songRow, k);
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return seconds >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(seconds);
}

// What the value columns sort by, per row, worked out once per sort: a sort of 60,000 rows asks
// for about a million comparisons, each reading two rows. Outside a sort nothing is kept.
class RowKeys {
public:
    template<class Compute>
    double of(platform::Listbox& list, int row, int column, Compute compute)
    {
        const uint64_t sort = list.sortInProgress();
        if (sort == 0)
            return compute();
        if (sort != m_sort || column != m_column) {
            m_sort = sort;
            m_column = column;
            m_keys.assign(static_cast<size_t>(std::max(0, static_cast<int>(list.ListCount))), kUnknown);
        }
        if (row < 0 || row >= static_cast<int>(m_keys.size()))
            return compute();
        double& key = m_keys[static_cast<size_t>(row)];
        if (std::isnan(key))
            key = compute();
        return key;
    }

private:
    static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
    uint64_t m_sort = 0;
    int m_column = -1;
    std::vector<double> m_keys;
};

bool compareSongRows(platform::Listbox& list, int row1, int row2, int column, int& result, SongOfRow how,
                     RowKeys& keys)
{
    int k = -1;
    if (column == SongModule::addedCol)
        k = 0;
    else if (column == SongModule::modCol)
        k = 1;
    else if (column == SongModule::lastPlayedCol)
        k = 2;
    const bool number = column == Module1::numCol || column == Module1::sizCol || column == SongModule::playCountCol;
    if (!number && k < 0) {
        list.ListIndex = -1;
        return false;
    }
    auto key = [&](int row) {
        return keys.of(list, row, column, [&]() -> double {
            return number ? numberIn(list.Cell(row, column)) : storedDate(list, row, k, how);
        });
    };
    result = order(key(row1), key(row2));
    return true;
}

// A pair that cannot be compared by value is ordered by text. A sort makes thousands of
// comparisons, and a broken table fails all of them, so each list shows its message once per
// song table, not once per comparison.
class FailureNotice {
public:
    void show(const char* text)
    {
        const uint64_t table = browser::SongIndex::ofSongTable().generation();
        if (m_shown && m_table == table)
            return;
        m_shown = true;
        m_table = table;
        platform::MsgBox(text);
    }

private:
    bool m_shown = false;
    uint64_t m_table = 0;
};

// What each handler keeps between its calls.
struct HandlerState {
    RowKeys keys;
    FailureNotice notice;
};

bool guardedCompare(platform::Listbox& list, int row1, int row2, int column, int& result, SongOfRow how,
                    const char* nilText, const char* boundsText, HandlerState& state)
{
    FailureNotice& notice = state.notice;
    try {
        return compareSongRows(list, row1, row2, column, result, how, state.keys);
    } catch (const platform::NilObjectException&) {
        notice.show(nilText);
    } catch (const platform::OutOfBoundsException&) {
        notice.show(boundsText);
    }
    return false;
}

} // namespace

bool MainWindow::ListBox1_CompareRows(int row1, int row2, int column, int& result)
{
    static HandlerState state;
    return guardedCompare(ListBox1, row1, row2, column, result, SongOfRow::NumCell,
                          "NilObject in Listbox 1 Compare Rows", "OutOfBounds in Listbox 1 Compare Rows", state);
}

bool MainWindow::ListBox1b_CompareRows(int row1, int row2, int column, int& result)
{
    static HandlerState state;
    return guardedCompare(ListBox1b, row1, row2, column, result, SongOfRow::NumCell,
                          "NilObject in Listbox 1b CompareRows", "OutOfBounds in Listbox 1b CompareRows", state);
}

// Search results may be rows of the playlist view, whose "Num" cell is a playlist position, so
// they find their song by its ID.
bool MainWindow::ListBox1c_CompareRows(int row1, int row2, int column, int& result)
{
    static HandlerState state;
    return guardedCompare(ListBox1c, row1, row2, column, result, SongOfRow::SongIDCell,
                          "NilObject in Listbox 1c CompareRows", "OutOfBounds in Listbox 1c ComapreRows", state);
}

bool MainWindow::ListBox1d_CompareRows(int row1, int row2, int column, int& result)
{
    static HandlerState state;
    return guardedCompare(ListBox1d, row1, row2, column, result, SongOfRow::SongIDCell,
                          "NilObject in Listbox 1 CompareRows", "OutOfBounds in Listbox 1 CompareRows", state);
}
