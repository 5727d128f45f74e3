#pragma once

#include "platform/core/TextTable.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The rows, columns and selection of a multi-column list, without any view: what Listbox keeps
// and what its views read. Nothing here needs the GUI framework, so the storage is tested and
// filled without a display.
namespace platform {

inline constexpr int kMaxListColumnWidth = 100000;

// One row's cells in a single block, so that 60,000 rows of 20 cells stay small and fill fast:
// [uint16 cell count][uint32 end offset of each cell][the cells' UTF-8 text, back to back].
// Cells past the count are empty.
class RowCells {
public:
    RowCells() = default;
    // A row of `cellCount` cells whose first cell holds `firstCell`.
    RowCells(int cellCount, std::string_view firstCell);
    // A finished row in one allocation: `cellCount` cells, the first ones from `cells`.
    static RowCells fromCells(int cellCount, std::span<const std::string_view> cells);

    int count() const;
    std::string_view cell(int column) const;
    void setCell(int column, std::string_view text);

    // Gives back the room left over from growing while the row was filled.
    void compact() { m_blob.shrink_to_fit(); }

private:
    static size_t header(int n) { return 2 + 4 * static_cast<size_t>(n); }
    uint32_t endOf(int i) const;
    void writeEnd(int i, uint32_t e);
    void writeCount(uint16_t n);
    void ensureCount(int wanted);

    std::string m_blob;
};

struct ListColumn {
    int width = -1; // -1: never given; shares the room the other columns leave
    bool userResizable = true;
    int sortDirection = 1;
    std::string heading;
};

// Leading decimal number of a width field, as the framework's Val reads it; -1 for a field
// that gives no width (empty), -2 for "*" (a shared width).
int parseColumnWidthField(std::string_view field);

// Rows from 0 to rows.size() - 1, columns from 0 to columns.size() - 1; check* raise
// OutOfBoundsException outside them. The selection primitives return whether anything changed
// and leave telling anyone (Change, repainting) to the caller.
class ListRows {
public:
    // A row holds its own cells, or shows a row of a text table (sourceRow, the table being
    // `source`) until one of its cells is written.
    struct Row {
        RowCells cells;
        bool selected = false;
        int32_t sourceRow = -1;
    };

    // The table that rows added with appendSourceRow show. It must outlive the list; a row whose
    // source row is gone shows empty cells.
    const TextTable* source = nullptr;

    std::vector<Row> rows;
    std::vector<ListColumn> columns{ListColumn{}};
    int selCount = 0;
    int lastIndex = -1;
    int anchor = -1;   // where a shift-click or shift-arrow range starts
    int cursor = -1;   // the row the arrow keys move from
    int sortedColumn = -1;
    // Counts changes of the rows, their cells and their order; each list starts far from every
    // other's, so a list made in another's place never passes for it.
    uint64_t generation = firstGeneration();

    int rowCount() const { return static_cast<int>(rows.size()); }
    int columnCount() const { return static_cast<int>(columns.size()); }
    void checkRow(int row) const;
    void checkColumn(int column) const;

    // Rows.
    void appendRow(RowCells cells);
    // A row that shows row `sourceRow` of `table` without copying it (a list of a large table
    // fills at once, in no memory of its own). One table per list; raises OutOfBoundsException
    // for a row outside the table or when the table has fewer columns than the list.
    void appendSourceRow(const TextTable& table, int sourceRow);
    // The text of one cell (column 0 ... columnCount() - 1 of a checked row).
    std::string_view cellView(int row, int column) const;
    // each(row, cellView(row, column)) for every row in order, the rows ahead fetched meanwhile:
    // a whole column of a sorted list read at the memory's pace rather than one miss per row.
    void forEachCell(int column, const std::function<void(int, std::string_view)>& each) const;
    void insertRow(int row, RowCells cells);
    // Returns whether the removed row was selected.
    bool removeRow(int row);
    // Returns whether any row was selected.
    bool clearRows();
    // Column -1 is the whole row, its cells joined by tabs (setting it splits at tabs).
    std::string cellText(int row, int column) const;
    void setCellText(int row, int column, std::string_view text);
    // Changes the number of columns (capped at the row block's limit); returns the new count.
    int resizeColumns(int count);

    // Selection.
    bool setRowSelected(int row, bool selected);
    bool clearSelection();
    bool selectOnly(int row);
    bool selectRange(int from, int to, bool keepOthers);
    int lowestSelected() const;

    // Sorting. `compare` answers for a pair (as CompareRows: True when it decided, `result` -1,
    // 0 or 1 for ascending order); pairs it leaves, or all of them without `compare`, are
    // compared by cell text in the list's own order (platform::naturalSortKey: letter case
    // ignored, numbers by value), each text's key made once per sort. Rows that compare equal
    // keep their order; selections travel with their rows. When `compare` changes the rows
    // meanwhile, their order is left as it was and False returned.
    using RowCompare = std::function<bool(int row1, int row2, int column, int& result)>;
    bool sortBy(int column, int direction, const RowCompare& compare);
    // Sorts by one number per row (keys[i] for row i as the rows stand now; NaN counts 0),
    // ascending for a positive direction. False, and nothing moved, when the keys do not match
    // the rows or there is nothing to sort.
    bool sortByKeys(int direction, const std::vector<double>& keys);

private:
    static uint64_t firstGeneration();
    std::vector<std::string> textKeys(int column) const;
    // The row numbers in the list's own order of the column's texts (see sortBy).
    std::vector<int> orderByText(int column, int direction) const;
    void applyOrder(const std::vector<int>& order);
};

} // namespace platform
