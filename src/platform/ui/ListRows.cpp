/*
 * Holds a list's rows with their selection count, last-used index, anchor, cursor and sort column.
 * A row either owns its cells, packed into one string, or names a row of a shared table, and
 * cellView hides the difference from readers. Methods that add, remove, rewrite or reorder rows
 * raise a generation number, which sortBy compares to notice a handler that changed rows in
 * mid-sort. Sorting first works out a vector of row numbers and then moves the rows once, through
 * applyOrder. The selection methods do not check their row numbers, so callers must pass valid
 * ones.
 */
#include "platform/ui/ListRows.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

// ---- RowCells ----

RowCells::RowCells(int cellCount, std::string_view firstCell)
{
    // The count is stored in 16 bits, so it is held to 1 to 65535; asking for 0 cells still gives
    // one.
    const uint16_t n = static_cast<uint16_t>(std::clamp(cellCount, 1, int{std::numeric_limits<uint16_t>::max()}));
    m_blob.reserve(header(n) + firstCell.size());
    m_blob.assign(header(n), '\0');
    writeCount(n);
    // The string holds the count, then one end offset per cell, then the text. Giving every cell
    // the first one's end makes the others empty: "ab" in three cells has ends 2, 2, 2.
    const uint32_t end = static_cast<uint32_t>(firstCell.size());
    for (int i = 0; i < n; ++i)
        writeEnd(i, end);
    m_blob.append(firstCell);
}

// Copies the texts, so the views need to live only for the call. Texts beyond the cell count are
// dropped.
RowCells RowCells::fromCells(int cellCount, std::span<const std::string_view> cells)
{
    const uint16_t n = static_cast<uint16_t>(std::clamp(cellCount, 1, int{std::numeric_limits<uint16_t>::max()}));
    const size_t given = std::min(cells.size(), static_cast<size_t>(n));
    size_t text = 0;
    for (size_t i = 0; i < given; ++i)
        text += cells[i].size();
    RowCells row;
    row.m_blob.reserve(header(n) + text);
    row.m_blob.assign(header(n), '\0');
    row.writeCount(n);
    uint32_t end = 0;
    for (int i = 0; i < n; ++i) {
        if (static_cast<size_t>(i) < given) {
            row.m_blob.append(cells[static_cast<size_t>(i)]);
            end += static_cast<uint32_t>(cells[static_cast<size_t>(i)].size());
        }
        // Written for cells without a given text too, repeating the last end so that they read as
        // empty: "ab" and "c" in three cells give ends 2, 3, 3.
        row.writeEnd(i, end);
    }
    return row;
}

int RowCells::count() const
{
    // A default-constructed row has no count bytes yet and reads as having no cells.
    if (m_blob.size() < 2)
        return 0;
    uint16_t n;
    // The numbers are copied out with memcpy because their place in the string need not be aligned
    // for their type.
    std::memcpy(&n, m_blob.data(), 2);
    return n;
}

// The view points into the row's own string and holds only until the row changes. A column past
// the last stored cell reads as empty, but a negative one is not checked for.
std::string_view RowCells::cell(int column) const
{
    const int n = count();
    if (column >= n)
        return {};
    const uint32_t start = column == 0 ? 0 : endOf(column - 1);
    const uint32_t end = endOf(column);
    return std::string_view(m_blob.data() + header(n) + start, end - start);
}

// Replaces the text in place and shifts the ends from this column on. With ends 2, 3, 3, changing
// cell 0 from "ab" to "abcd" gives a delta of 2 and ends 4, 5, 5.
void RowCells::setCell(int column, std::string_view text)
{
    ensureCount(column + 1);
    const int n = count();
    const uint32_t start = column == 0 ? 0 : endOf(column - 1);
    const uint32_t end = endOf(column);
    m_blob.replace(header(n) + start, end - start, text.data(), text.size());
    // Signed and wider than the offsets, since a shorter text gives a negative difference.
    const int64_t delta = static_cast<int64_t>(text.size()) - static_cast<int64_t>(end - start);
    if (delta != 0)
        for (int i = column; i < n; ++i)
            writeEnd(i, static_cast<uint32_t>(endOf(i) + delta));
}

uint32_t RowCells::endOf(int i) const
{
    uint32_t e;
    std::memcpy(&e, m_blob.data() + 2 + 4 * static_cast<size_t>(i), 4);
    return e;
}

void RowCells::writeEnd(int i, uint32_t e) { std::memcpy(&m_blob[2 + 4 * static_cast<size_t>(i)], &e, 4); }

void RowCells::writeCount(uint16_t n) { std::memcpy(&m_blob[0], &n, 2); }

// Widens the row to at least the wanted number of cells and never narrows it. The added cells are
// empty.
void RowCells::ensureCount(int wanted)
{
    const int n = count();
    if (wanted <= n)
        return;
    if (wanted > std::numeric_limits<uint16_t>::max())
        throw OutOfBoundsException("column " + std::to_string(wanted - 1) + " beyond the list's limit");
    if (m_blob.empty())
        m_blob.assign(2, '\0');
    // New cells end where the text ends now: ends 2, 3 widened to four cells become 2, 3, 3, 3.
    const uint32_t total = n == 0 ? 0 : endOf(n - 1);
    std::string added(4 * static_cast<size_t>(wanted - n), '\0');
    for (int i = 0; i < wanted - n; ++i)
        std::memcpy(&added[4 * static_cast<size_t>(i)], &total, 4);
    // Inserted between the old ends and the text. The text moves back, but the stored ends stay
    // right because they count from the start of the text.
    m_blob.insert(header(n), added);
    writeCount(static_cast<uint16_t>(wanted));
}

// ---- column widths ----

int parseColumnWidthField(std::string_view field)
{
    // Gives -1 for a blank field, -2 for one starting with a star, and otherwise a width from 0 to
    // kMaxListColumnWidth. Reading stops at the first character that is no digit, so " 12px" gives
    // 12, while "abc" and "-5" both give 0.
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    if (i == field.size())
        return -1;
    if (field[i] == '*')
        return -2;
    bool negative = false;
    if (field[i] == '-' || field[i] == '+') {
        negative = field[i] == '-';
        ++i;
    }
    int64_t value = 0;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
        // Capping at every digit, not once at the end, keeps a very long number from overflowing.
        value = std::min<int64_t>(value * 10 + (field[i] - '0'), kMaxListColumnWidth);
        ++i;
    }
    return negative ? 0 : static_cast<int>(value);
}

// ---- ListRows ----

void ListRows::checkRow(int row) const
{
    if (row < 0 || row >= rowCount())
        throw OutOfBoundsException("Listbox row " + std::to_string(row) + " outside 0 to " +
                                   std::to_string(rowCount() - 1));
}

void ListRows::checkColumn(int column) const
{
    if (column < 0 || column >= columnCount())
        throw OutOfBoundsException("Listbox column " + std::to_string(column) + " outside 0 to " +
                                   std::to_string(columnCount() - 1));
}

// The row that was last is compacted now, and the new one only when another is appended after it.
// Anchor and cursor stay, as no existing row moves.
void ListRows::appendRow(RowCells cells)
{
    if (!rows.empty())
        rows.back().cells.compact();
    rows.push_back(Row{std::move(cells), false});
    lastIndex = rowCount() - 1;
    ++generation;
}

// Stores only the row's number in the table, copying no text. The table is kept by address, so it
// must outlive its use here, and it needs at least as many columns as the list.
void ListRows::appendSourceRow(const TextTable& table, int sourceRow)
{
    if (sourceRow < 0 || sourceRow >= table.rowCount() || table.columnCount() < columnCount())
        throw OutOfBoundsException("table row " + std::to_string(sourceRow) + " of " + std::to_string(table.rowCount()) +
                                   " rows and " + std::to_string(table.columnCount()) + " columns for a list of " +
                                   std::to_string(columnCount()) + " columns");
    // The table stays bound until clearRows, even if the rows that showed it have been removed or
    // rewritten.
    if (source && source != &table)
        throw OutOfBoundsException("a list shows the rows of one table only");
    source = &table;
    if (!rows.empty())
        rows.back().cells.compact();
    rows.push_back(Row{RowCells(), false, sourceRow});
    lastIndex = rowCount() - 1;
    ++generation;
}

// Does not check the row. The view belongs to the row or to the table, so it must be used before
// either changes.
std::string_view ListRows::cellView(int row, int column) const
{
    const Row& r = rows[static_cast<size_t>(row)];
    if (r.sourceRow < 0)
        return r.cells.cell(column);
    // Covers a table that has since become shorter and a list that has since gained columns: such
    // cells read as empty.
    if (!source || r.sourceRow >= source->rowCount() || column >= source->columnCount())
        return {};
    return (*source)(r.sourceRow, column);
}

void ListRows::forEachCell(int column, const std::function<void(int, std::string_view)>& each) const
{
    // Rows shown from the table lie wherever the table keeps them: the head of the row some
    // way ahead is asked for, then, once it has arrived, its cell's text.
    constexpr int kAhead = 8;
    // Counted once, so the callback must not add or remove rows.
    const int count = rowCount();
    auto prefetch = [&](int row, bool text) {
        if (row >= count || !source)
            return;
        const int sourceRow = rows[static_cast<size_t>(row)].sourceRow;
        if (sourceRow < 0)
            return;
        if (text)
            source->prefetchCell(sourceRow, column);
        else
            source->prefetchRow(sourceRow);
    };
    for (int r = 0; r < count; ++r) {
        // At row 0 this asks for the head of row 16 and the text of row 8, so a row's head is
        // requested eight steps before its text is.
        prefetch(r + 2 * kAhead, false);
        prefetch(r + kAhead, true);
        each(r, cellView(r, column));
    }
}

void ListRows::insertRow(int row, RowCells cells)
{
    // A row equal to the row count is allowed and appends.
    if (row < 0 || row > rowCount())
        throw OutOfBoundsException("InsertRow " + std::to_string(row) + " outside 0 to " + std::to_string(rowCount()));
    rows.insert(rows.begin() + row, Row{std::move(cells), false});
    lastIndex = row;
    // The rows from here on have moved down, so stored row numbers could name the wrong row.
    anchor = cursor = -1;
    ++generation;
}

// Returns whether the removed row was selected, which tells the caller that the selection changed.
bool ListRows::removeRow(int row)
{
    checkRow(row);
    const bool wasSelected = rows[static_cast<size_t>(row)].selected;
    if (wasSelected)
        --selCount;
    rows.erase(rows.begin() + row);
    // With lastIndex 5, removing row 3 makes it 4, removing row 5 makes it -1, and removing row 8
    // leaves it alone.
    if (lastIndex == row)
        lastIndex = -1;
    else if (lastIndex > row)
        --lastIndex;
    anchor = cursor = -1;
    ++generation;
    return wasSelected;
}

bool ListRows::clearRows()
{
    const bool hadSelection = selCount > 0;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<Row>().swap(rows);
    source = nullptr;
    selCount = 0;
    lastIndex = -1;
    anchor = cursor = -1;
    ++generation;
    return hadSelection;
}

// Column -1 asks for the whole row, its cells joined by tabs; setCellText takes the same form
// apart again.
std::string ListRows::cellText(int row, int column) const
{
    checkRow(row);
    if (column == -1) {
        std::string joined;
        for (int c = 0; c < columnCount(); ++c) {
            if (c > 0)
                joined += '\t';
            joined += cellView(row, c);
        }
        return joined;
    }
    checkColumn(column);
    return std::string(cellView(row, column));
}

void ListRows::setCellText(int row, int column, std::string_view text)
{
    checkRow(row);
    ++generation;
    Row& r = rows[static_cast<size_t>(row)];
    if (r.sourceRow >= 0) {
        // A written cell makes the row its own: its other cells are copied from the table first.
        std::vector<std::string_view> texts(static_cast<size_t>(columnCount()));
        for (int c = 0; c < columnCount(); ++c)
            texts[static_cast<size_t>(c)] = cellView(row, c);
        r.cells = RowCells::fromCells(columnCount(), texts);
        // Cleared only after the texts were read, because cellView uses this number to find them
        // in the table.
        r.sourceRow = -1;
    }
    RowCells& cells = r.cells;
    if (column != -1) {
        checkColumn(column);
        cells.setCell(column, text);
        return;
    }
    // Column -1 spreads tab-separated text over the columns. In three columns "a", tab, "b" gives
    // "a", "b" and an empty cell; fields beyond the last column are dropped.
    size_t start = 0;
    for (int c = 0; c < columnCount(); ++c) {
        const size_t tab = start == std::string_view::npos ? std::string_view::npos : text.find('\t', start);
        std::string_view part;
        // A start of npos means the text is used up; substr would throw if given that position.
        if (start != std::string_view::npos)
            part = text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        cells.setCell(c, part);
        start = tab == std::string_view::npos ? std::string_view::npos : tab + 1;
    }
}

// Returns the count actually applied, capped to what a row can store. The rows are left as they
// are: cells beyond a smaller count are kept, and new columns read as empty.
int ListRows::resizeColumns(int count)
{
    if (count < 0)
        throw OutOfBoundsException("ColumnCount " + std::to_string(count));
    count = std::min(count, static_cast<int>(std::numeric_limits<uint16_t>::max()));
    columns.resize(static_cast<size_t>(count));
    if (sortedColumn >= count)
        sortedColumn = -1;
    return count;
}

// The count moves only when the flag really flips, so it always matches the flags set here. The
// generation is left alone, so a compare handler that only selects rows does not cancel a sort.
bool ListRows::setRowSelected(int row, bool selected)
{
    Row& r = rows[static_cast<size_t>(row)];
    if (r.selected == selected)
        return false;
    r.selected = selected;
    selCount += selected ? 1 : -1;
    return true;
}

bool ListRows::clearSelection()
{
    if (selCount == 0)
        return false;
    for (Row& r : rows)
        r.selected = false;
    selCount = 0;
    return true;
}

bool ListRows::selectOnly(int row)
{
    // With exactly one row selected and it being this one, nothing would change.
    if (selCount == 1 && rows[static_cast<size_t>(row)].selected)
        return false;
    clearSelection();
    setRowSelected(row, true);
    return true;
}

// The ends may come in either order: 5 and 2 select rows 2 to 5. Parts of the range outside the
// list are ignored, and without keepOthers the rows outside the range are deselected.
bool ListRows::selectRange(int from, int to, bool keepOthers)
{
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    bool changed = false;
    for (int i = 0; i < rowCount(); ++i) {
        const bool want = (i >= lo && i <= hi) || (keepOthers && rows[static_cast<size_t>(i)].selected);
        changed |= setRowSelected(i, want);
    }
    return changed;
}

int ListRows::lowestSelected() const
{
    if (selCount == 0)
        return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].selected)
            return static_cast<int>(i);
    return -1;
}

// Gives each list its own starting number, 2^32 apart: 4294967296 for the first, 8589934592 for
// the second. Generations of two lists therefore do not meet until one has changed 2^32 times. The
// atomic counter lets lists be made on several threads.
uint64_t ListRows::firstGeneration()
{
    static std::atomic<uint64_t> lists{0};
    return (lists.fetch_add(1) + 1) << 32;
}

std::vector<std::string> ListRows::textKeys(int column) const
{
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (int r = 0; r < rowCount(); ++r)
        keys.push_back(naturalSortKey(cellView(r, column)));
    return keys;
}

// The order names, for each new place, the old row that goes there: 2, 0, 1 turns A, B, C into C,
// A, B. It must hold every row number exactly once, as rows are moved out. Selection flags travel
// with their rows, so the selection count stays right.
void ListRows::applyOrder(const std::vector<int>& order)
{
    std::vector<Row> sorted;
    sorted.reserve(order.size());
    for (int index : order)
        sorted.push_back(std::move(rows[static_cast<size_t>(index)]));
    rows.swap(sorted);
    anchor = cursor = -1;
    ++generation;
}

namespace {

std::vector<int> identityOrder(size_t count)
{
    std::vector<int> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<int>(i);
    return order;
}

// The row numbers in the order of their 64-bit keys, equal keys in row order: a sort by one
// byte of the key at a time, the lowest first, in which a byte that every key shares costs
// nothing. A sort of 60,000 rows takes a few passes over them and no comparison at all.
std::vector<int> orderByBits(const std::vector<uint64_t>& keys)
{
    struct Item {
        uint64_t key;
        int row;
    };
    const size_t count = keys.size();
    std::vector<Item> items(count);
    std::vector<Item> spare(count);
    // One table of 256 counters for each of the eight key bytes, all filled in a single pass.
    // Reordering the items does not change the counts, so they serve every later pass.
    std::vector<uint32_t> counts(8 * 256, 0);
    for (size_t i = 0; i < count; ++i) {
        const uint64_t key = keys[i];
        items[i] = {key, static_cast<int>(i)};
        for (int b = 0; b < 8; ++b)
            ++counts[static_cast<size_t>(b) * 256 + ((key >> (8 * b)) & 0xFF)];
    }
    for (int b = 0; b < 8 && count > 0; ++b) {
        uint32_t* bucket = counts.data() + static_cast<size_t>(b) * 256;
        // If the first item's byte value counts for all items, this pass would move nothing.
        if (bucket[(items[0].key >> (8 * b)) & 0xFF] == count)
            continue;
        // Turns counts into starting places: three items with byte 0 and two with byte 1 start at
        // 0 and 3.
        uint32_t sum = 0;
        for (int v = 0; v < 256; ++v) {
            const uint32_t here = bucket[v];
            bucket[v] = sum;
            sum += here;
        }
        // Going front to back keeps items with equal bytes in the order the earlier passes gave
        // them, and the whole sort depends on that.
        for (const Item& item : items)
            spare[bucket[(item.key >> (8 * b)) & 0xFF]++] = item;
        items.swap(spare);
    }
    std::vector<int> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = items[i].row;
    return order;
}

// A number as 64 bits that order as the numbers do (NaN as 0, -0 as 0); the bits reversed for a
// descending sort, which keeps equal keys in row order as an ascending one does.
uint64_t orderedBits(double value, int direction)
{
    if (std::isnan(value) || value == 0)
        value = 0.0;
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Negative doubles grow in their bits as they fall in value, so all their bits are inverted;
    // others only get the top bit set. That puts -2 at 0x3FFF..., -1 at 0x400F..., 0 at 0x8000...
    // and 1 at 0xBFF0...
    bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
    return direction > 0 ? bits : ~bits;
}

// Eight bytes of a key from `at` on as one number that orders as the bytes do (a key that ends
// before is padded with zero bytes, which no byte sorts below).
uint64_t eightBytes(std::string_view key, size_t at)
{
    uint64_t bits = 0;
    // The first byte ends up highest: "ab" at 0 gives 0x6162000000000000. The unsigned cast keeps
    // bytes above 127 from turning negative.
    for (size_t i = at; i < at + 8; ++i)
        bits = (bits << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return bits;
}

// Orders the rows `order[from, to)`, whose keys agree in their first `at` bytes, by their keys
// (`keyOf(row)`), equal keys keeping their places' order: by the next eight bytes at once, then
// each run of rows that agree in those too by the eight after, and so on. Short runs are sorted
// by a plain comparison.
template<class KeyOf>
void orderRunByBytes(std::vector<int>& order, size_t from, size_t to, size_t at, int direction, const KeyOf& keyOf)
{
    const size_t count = to - from;
    if (count < 2)
        return;
    if (count <= 16) {
        auto less = [&](int a, int b) { return direction > 0 ? keyOf(a) < keyOf(b) : keyOf(b) < keyOf(a); };
        for (size_t i = from + 1; i < to; ++i) {
            const int row = order[i];
            size_t j = i;
            // Moves past strictly greater rows only, so equal keys keep their order in both
            // directions.
            for (; j > from && less(row, order[j - 1]); --j)
                order[j] = order[j - 1];
            order[j] = row;
        }
        return;
    }
    std::vector<uint64_t> bits(count);
    bool longer = false;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view key = keyOf(order[from + i]);
        longer = longer || key.size() > at + 8;
        const uint64_t b = eightBytes(key, at);
        bits[i] = direction > 0 ? b : ~b;
    }
    const std::vector<int> within = orderByBits(bits);
    std::vector<int> rows(count);
    std::vector<uint64_t> sortedBits(count);
    for (size_t i = 0; i < count; ++i) {
        // The sorted numbers are positions within this run, not rows, and are translated through
        // the old order before it is overwritten.
        rows[i] = order[from + static_cast<size_t>(within[i])];
        sortedBits[i] = bits[static_cast<size_t>(within[i])];
    }
    std::copy(rows.begin(), rows.end(), order.begin() + static_cast<std::ptrdiff_t>(from));
    for (size_t i = 0; i < count;) {
        size_t j = i + 1;
        while (j < count && sortedBits[j] == sortedBits[i])
            ++j;
        if (j - i < 2) {
        } else if (longer) {
            // Each level looks eight bytes further, so the recursion ends once no key in a run is
            // longer than the bytes compared.
            orderRunByBytes(order, from + i, from + j, at + 8, direction, keyOf);
        } else {
            // Every key ends within these bytes, so keys that agree in them differ only in zero
            // bytes at their ends, where the shorter key is the smaller.
            auto shorter = [&](int a, int b) {
                return direction > 0 ? keyOf(a).size() < keyOf(b).size() : keyOf(b).size() < keyOf(a).size();
            };
            std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(from + i),
                             order.begin() + static_cast<std::ptrdiff_t>(from + j), shorter);
        }
        i = j;
    }
}

} // namespace

std::vector<int> ListRows::orderByText(int column, int direction) const
{
    // Every row's key in one buffer, made once: no text is folded again in a comparison.
    const size_t count = rows.size();
    std::string keys;
    // The extra entry marks the end of the last key, so each length is a plain difference: keys of
    // 2 and 1 bytes give 0, 2, 3.
    std::vector<size_t> starts(count + 1);
    forEachCell(column, [&](int r, std::string_view text) {
        starts[static_cast<size_t>(r)] = keys.size();
        appendNaturalSortKey(keys, text);
    });
    starts[count] = keys.size();
    auto keyOf = [&](int row) {
        const size_t r = static_cast<size_t>(row);
        return std::string_view(keys).substr(starts[r], starts[r + 1] - starts[r]);
    };
    std::vector<int> order = identityOrder(count);
    orderRunByBytes(order, 0, count, 0, direction, keyOf);
    return order;
}

// False means the rows were not moved: fewer than two rows, direction 0, or rows changed by the
// handler.
bool ListRows::sortBy(int column, int direction, const RowCompare& compare)
{
    const size_t count = rows.size();
    if (count < 2 || direction == 0)
        return false;
    if (!compare) {
        applyOrder(orderByText(column, direction));
        return true;
    }
    std::vector<int> order = identityOrder(count);
    // The list's own order, worked out once per sort and only when some pair is left to it.
    std::vector<std::string> keys;
    auto textOrder = [&](int a, int b) {
        if (keys.empty())
            keys = textKeys(column);
        // A handler may have removed rows before the keys were made. Such a pair counts as equal,
        // and the check after the sort discards the result anyway.
        if (static_cast<size_t>(a) >= keys.size() || static_cast<size_t>(b) >= keys.size())
            return 0;
        const int c = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    const uint64_t startGeneration = generation;
    // A merge sort: it stays in bounds even when a handler's answers contradict each other.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int result = 0;
        // The handler gets the rows' present numbers, which stay valid because no row moves until
        // the sort is over. When it declines a pair, the text order decides.
        const bool used = compare(a, b, column, result);
        if (!used)
            result = textOrder(a, b);
        // Descending turns the test round instead of negating it, so ties stay false and keep row
        // order.
        return direction > 0 ? result < 0 : result > 0;
    });
    if (generation != startGeneration || rows.size() != count)
        return false; // a handler changed the rows while they were compared; their old order stands
    applyOrder(order);
    return true;
}

// Each key belongs to the row of the same number. The direction is already in the bits, so one
// ascending sort serves both ways.
bool ListRows::sortByKeys(int direction, const std::vector<double>& keys)
{
    if (rows.size() < 2 || direction == 0 || keys.size() != rows.size())
        return false;
    std::vector<uint64_t> bits(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        bits[i] = orderedBits(keys[i], direction);
    auto o = orderByBits(bits);
    applyOrder(o);
    return true;
}

} // namespace platform
