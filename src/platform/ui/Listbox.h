#pragma once

#include "platform/core/Property.h"
#include "platform/ui/Control.h"
#include "platform/ui/ListRows.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Graphics;
class Listbox;

// What a row drag carries (only raised while EnableDrag is on).
class DragItem {
public:
    std::string Text;
};

// A read-write element of a list reached by index (`Cell(r, c)`, `Selected(r)`, `Heading(c)`,
// `ColumnSortDirection(c)`, `Column(c).UserResizable`): reads and assignments look like a plain
// value, and every access checks its index.
template<class T>
class ListItem {
public:
    using Getter = T (*)(const Listbox&, int, int);
    using Setter = void (*)(Listbox&, int, int, const T&);

    ListItem(Listbox& list, int a, int b, Getter getter, Setter setter)
        : m_list(list), m_a(a), m_b(b), m_get(getter), m_set(setter)
    {
    }
    T get() const { return m_get(m_list, m_a, m_b); }
    operator T() const { return get(); }
    ListItem& operator=(const T& value)
    {
        m_set(m_list, m_a, m_b, value);
        return *this;
    }
    ListItem& operator=(const ListItem& other) { return *this = other.get(); }

private:
    Listbox& m_list;
    int m_a;
    int m_b;
    Getter m_get;
    Setter m_set;
};

using CellText = ListItem<std::string>;

inline bool operator==(const CellText& a, const std::string& b) { return a.get() == b; }
inline bool operator==(const CellText& a, const char* b) { return a.get() == b; }
inline bool operator!=(const CellText& a, const std::string& b) { return a.get() != b; }
inline bool operator!=(const CellText& a, const char* b) { return a.get() != b; }
inline std::string operator+(const CellText& a, const std::string& b) { return a.get() + b; }
inline std::string operator+(const std::string& a, const CellText& b) { return a + b.get(); }
inline std::string operator+(const char* a, const CellText& b) { return a + b.get(); }
inline std::string operator+(const CellText& a, const char* b) { return a.get() + b; }

// The framework's multi-column list.
//
// Storage: the rows and their cells (UTF-8 text) live in the list itself (ListRows); the view is handed
// only the rows it shows, so a list of 60,000 rows of 20 cells fills fast, also while it is
// hidden and from a cooperative thread. Rows added in a burst reach the view together when the
// code returns to the event loop or yields.
//
// Indices: rows from 0 to ListCount - 1, columns from 0 to ColumnCount - 1. A row or column
// outside them raises OutOfBoundsException; so does ListIndex set below -1 or to ListCount or
// beyond. Cell(row, -1) is the whole row, its cells joined by tabs (setting it splits at tabs).
//
// Selection: SelectionType 0 allows one row, 1 several. ListIndex is the lowest selected row
// (-1: none); setting it selects that row alone. Change is raised whenever the set of selected
// rows changes, by the user or by code (Selected, ListIndex, removing a selected row, deleting
// all rows); it is raised at once, inside the call that changed the selection, and not for a
// setting that changes nothing.
//
// Sorting: a click on a column heading (or PressHeader) sorts by that column: the same column
// again reverses its direction, a new column becomes the sorted column with its own direction.
// A column whose ColumnSortDirection is 0 shows no sort arrow and is not sorted. For each pair
// of rows the list asks CompareRows(row1, row2, column, result): True means `result` holds the
// order (-1 row1 first, 1 row2 first, 0 equal, as for ascending order; the list applies the
// direction), False lets the list compare the two cell texts itself (ignoring case). Row
// indices passed to CompareRows are the rows' places before the sort, and the rows stay there
// until the sort ends, so the handler may read any cell. Rows that compare equal keep their
// order. Selections travel with their rows. The list's own order of texts ignores letter case
// and orders the numbers inside texts by value ("2:30" before "10:05").
// Before any pair is compared, a list with a SortKeys handler asks it once for the whole sort:
// SortKeys(column, keys) returning True with one number per row in `keys` (keys[i] for row i,
// as the rows stand before the sort) orders the rows by those numbers and CompareRows is not
// asked; False (or keys of another count) goes on as without it.
//
// Column widths: ColumnWidths is the widths as one text, "50,100,0,...", one decimal width per
// column; a width of 0 hides the column. Setting it takes the leading number of each field;
// an empty field (such as after a trailing comma) leaves its column as it is, extra fields are
// ignored. Columns never given a width share the room that the others leave. Reading it gives
// the widths as they are now, after any dragging by the user.
class Listbox : public Control {
public:
    Listbox();
    ~Listbox() override;

    // Rows.
    void AddRow(const std::string& firstCell);
    void AddRow(const std::vector<std::string>& cells);
    // A finished row block (RowCells::fromCells): one allocation per row, nothing copied cell
    // by cell. The block's cells beyond ColumnCount are kept but not shown.
    void AddRow(RowCells cells);
    // A row that shows row `tableRow` of `table` as it is when drawn, without a copy; writing one
    // of its cells gives the row cells of its own. All such rows of a list show one table, which
    // must outlive them (DeleteAllRows lets go of it); a row the table no longer has reads empty.
    // Raises OutOfBoundsException for a row outside the table or a table of fewer columns.
    void AddRowFrom(const TextTable& table, int tableRow);
    // Inserts before `row` (0 ... ListCount; ListCount appends).
    void InsertRow(int row, const std::string& firstCell);
    void RemoveRow(int row);
    void DeleteAllRows();
    Property<int> ListCount;   // read-only
    Property<int> LastIndex;   // read-only: the row added or inserted last (-1 before any)

    // Cells.
    CellText Cell(int row, int column);
    std::string Cell(int row, int column) const;
    // The cell's text where it is kept, without a copy (no column -1): for reading many cells at
    // once. Valid until the list, or the table whose rows it shows, changes.
    std::string_view CellView(int row, int column) const;
    // each(row, CellView(row, column)) for every row, in order: a whole column read at once,
    // much faster than a CellView per row in a long sorted list.
    void ForEachCell(int column, const std::function<void(int row, std::string_view text)>& each) const;

    // Selection.
    Property<int> SelectionType{0};
    Property<int> ListIndex;
    ListItem<bool> Selected(int row);
    bool Selected(int row) const;
    Property<int> SelCount;    // read-only

    // Columns and headings.
    Property<int> ColumnCount{1};
    Property<std::string> ColumnWidths;
    Property<bool> HasHeading{false};
    CellText Heading(int column);
    // Whether the user may drag column borders at all; each column also has UserResizable.
    Property<bool> ColumnsResizable{false};
    struct ColumnRef {
        ListItem<bool> UserResizable; // default True
        ListItem<int> WidthActual;    // the width in pixels now
    };
    ColumnRef Column(int column);

    // Sorting. SortedColumn (also reachable as HeadingIndex) is the column whose heading is
    // pressed, -1 for none; setting it marks the column without sorting.
    ListItem<int> ColumnSortDirection(int column); // 1 ascending (default), -1 descending, 0 none
    Property<int> SortedColumn{-1};
    Property<int> HeadingIndex{-1};
    void Sort();
    void PressHeader(int column);
    // While a sort runs: a number that differs from one sort to the next, so that a CompareRows
    // handler may keep what it works out about a row (whose index is fixed during one sort) for
    // the rest of that sort. 0 while no sort runs.
    uint64_t sortInProgress() const;
    // Changes whenever a row is added or removed, a cell written or the rows sorted: while it
    // stays the same, the list holds what it held. (Rows shown from a table change with the
    // table too, which this does not count: see TextTable::version.)
    uint64_t contentVersion() const;
    // Changes whenever the set of selected rows changes (whenever Change is raised).
    uint64_t selectionVersion() const;

    // Scrolling: the top visible row, and the horizontal position in pixels.
    Property<int> ScrollPosition;
    Property<int> ScrollPositionX;
    Property<bool> ScrollBarVertical{true};
    Property<bool> ScrollBarHorizontal{false};
    // Scroll bars shown only while they are needed (otherwise always).
    Property<bool> ScrollBarsAutoHide{false};

    // Appearance. TextFont "System" (or empty) is the system font; TextSize 0 its size.
    Property<std::string> TextFont{std::string("System")};
    Property<double> TextSize{0};
    Property<bool> Border{true};
    Property<bool> EnableDrag{false};

    // Events (each invoked through invokeGuarded).
    std::function<void()> Change;
    // (row, column, x, y within the cell); True: the click is handled, the selection is left.
    std::function<bool(int, int, int, int)> CellClick;
    std::function<bool(int, int, int, int&)> CompareRows;
    // (column, keys to fill): see Sorting above.
    std::function<bool(int, std::vector<double>&)> SortKeys;
    // (graphics of the cell, row, column); drawing is clipped to the cell. True: the handler
    // painted the background, so the list draws no selection highlight under the text.
    std::function<bool(Graphics&, int, int)> CellBackgroundPaint;
    // The key as Window::Event_KeyDown describes it; True: handled, the list ignores the key.
    std::function<bool(const std::string&)> KeyDown;
    // A row is being dragged (EnableDrag on); True lets the drag of `drag` start.
    std::function<bool(DragItem&, int)> DragRow;

    void attach(Window* window, const std::string& name) override;

    struct Impl;
    Impl* impl() const { return m_impl.get(); }

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
