#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A two-dimensional array of texts, (row, column), both zero-based and bounds-checked like Table,
// stored as one arena instead of an object per cell: each row's cells lie in one block
// ([capacity][end offset of each cell][the texts back to back]), and the blocks lie in large
// chunks that never move. A table of 60,000 rows of 20 cells is then a few hundred blocks of
// memory, filled without an allocation per cell and freed at once.
//
// Cells are read as views. A view stays valid until the table next changes (setCell, Redim,
// appendRow, assignment); copy it into a std::string to keep it longer.
class TextTable {
public:
    // The cells of one row as they are built, before the row joins the table. The texts go into
    // one reused buffer: a writer appends a cell's bytes there (or converts straight into it) and
    // then names the stretch as the cell; a cell written twice takes the later stretch.
    class RowBuilder {
    public:
        explicit RowBuilder(int columns = 0) { reset(columns); }
        void reset(int columns);
        void clear();
        int columns() const { return static_cast<int>(m_spans.size()); }

        // How far the buffer is filled.
        size_t mark() const { return m_used; }
        // Room for `bytes` more bytes at the buffer's end, to be written and then taken with
        // advance(); the buffer only ever grows, so a reused builder writes without allocating or
        // clearing anything.
        char* room(size_t bytes);
        void advance(size_t bytes) { m_used += bytes; }
        void append(std::string_view text);
        // Bytes [from, to) of the buffer.
        std::string_view text(size_t from, size_t to) const { return std::string_view(m_buffer.data() + from, to - from); }
        // Bytes [from, to) of the buffer are the cell's text.
        void setSpan(int column, size_t from, size_t to);
        // Appends `text` to the buffer as the cell's text.
        void set(int column, std::string_view text);
        std::string_view cell(int column) const;
        bool has(int column) const;

    private:
        friend class TextTable;
        struct Span {
            uint32_t from = 0;
            uint32_t to = 0;
        };
        std::string m_buffer;
        size_t m_used = 0;
        std::vector<Span> m_spans;
    };

    TextTable() = default;
    TextTable(int rowUbound, int columnUbound) { Redim(rowUbound, columnUbound); }
    TextTable(TextTable&&) noexcept;
    TextTable& operator=(TextTable&&) noexcept;
    TextTable(const TextTable& other);
    TextTable& operator=(const TextTable& other);
    ~TextTable();

    // Ubound(1) is the last row, Ubound(2) the last column (-1 when there are none).
    int Ubound(int dimension) const;
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return m_columns; }

    // Resizes to the given upper bounds, keeping the cells that still fit; new cells are empty.
    void Redim(int rowUbound, int columnUbound);
    // Room for `rows` rows without changing the bounds.
    void reserveRows(int rows) { m_rows.reserve(static_cast<size_t>(rows)); }

    // Const, so that an assignment to a cell (which would change nothing) does not compile:
    // cells are written with setCell.
    const std::string_view operator()(int row, int column) const;
    void setCell(int row, int column, std::string_view text);
    // Hints for a reader of many rows in an order of its own: the row's head (where its cells
    // start), or once that is at hand the cell's text, fetched ahead of their use. They change
    // nothing, and rows or columns outside the table are left alone.
    void prefetchRow(int row) const;
    void prefetchCell(int row, int column) const;

    // Appends the builder's cells as a new last row (cells it does not name are empty).
    void appendRow(const RowBuilder& row);
    // Appends the rows of `other` (which must have as many columns), taking over its memory
    // without copying a cell; `other` is left empty.
    void appendRows(TextTable&& other);

    // Changes whenever a cell, a row or the bounds change, and when another table is assigned
    // here: a reader that remembers it knows the table is as it was while it stays the same.
    uint64_t version() const { return m_version; }

    // Bytes held by the arena (for the benchmarks).
    size_t arenaBytes() const;

private:
    struct FreeChunk {
        void operator()(char* p) const;
    };
    struct Chunk {
        std::unique_ptr<char, FreeChunk> bytes;
        size_t size = 0;
        size_t used = 0;
    };

    void checkIndex(int row, int column) const;
    char* allocate(size_t bytes);
    // Writes a block for `texts` (one per column) with room for `slack` more bytes of text.
    const char* storeRow(const std::string_view* texts, size_t slack);
    std::string_view cellOf(const char* block, int column) const;

    int m_columns = 0;
    std::vector<const char*> m_rows; // nullptr: a row of empty cells
    std::vector<Chunk> m_chunks;
    uint64_t m_version = 0;
};

} // namespace platform
