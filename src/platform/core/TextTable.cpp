#include "platform/core/TextTable.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace platform {

namespace {

// The first chunk is small, so that a small table costs little; each further one is as large as
// all before it, up to kLargeChunkBytes, which the system may back with large pages: a table of
// 60,000 songs then costs a few dozen page faults instead of thousands. A row larger than a
// chunk gets a chunk of its own size.
constexpr size_t kFirstChunkBytes = size_t{64} << 10;
// Serves as size and alignment of a large chunk. Doubling from 64 KiB, the chunks measure 64, 64,
// 128, 256, 512 and 1024 KiB, which add up to 2 MiB, so the seventh is the first large one.
constexpr size_t kLargeChunkBytes = size_t{2} << 20;
// Room left in each block for a later setCell that makes the row longer (Play Counts adds a
// play count, a rating and a last-played date to rows that had none).
constexpr size_t kRowSlack = 32;

// Copying with memcpy lets the offsets be read out of plain char storage without alignment or
// aliasing rules getting in the way.
uint32_t load32(const char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store32(char* p, uint32_t v) { std::memcpy(p, &v, 4); }

// One 32-bit capacity plus one 32-bit end offset per column: 84 bytes for 20 columns.
size_t headerBytes(int columns) { return 4 + 4 * static_cast<size_t>(columns); }

} // namespace

// ---- RowBuilder ----

void TextTable::RowBuilder::reset(int columns)
{
    m_spans.assign(static_cast<size_t>(std::max(columns, 0)), Span{});
    m_used = 0;
}

// Keeps the column count and the buffer's memory; resetting m_used is enough, since later texts
// overwrite the old bytes.
void TextTable::RowBuilder::clear()
{
    std::fill(m_spans.begin(), m_spans.end(), Span{});
    m_used = 0;
}

// m_buffer.size() is the space available and m_used the part filled. With 100 bytes available, 90
// filled and 20 wanted, the buffer grows to 200. Growing can move it, so pointers from room() and
// views from text() or cell() do not outlast the next call that grows it.
char* TextTable::RowBuilder::room(size_t bytes)
{
    if (m_buffer.size() - m_used < bytes)
        m_buffer.resize(std::max(2 * m_buffer.size(), m_used + bytes));
    return m_buffer.data() + m_used;
}

void TextTable::RowBuilder::append(std::string_view text)
{
    if (!text.empty())
        std::memcpy(room(text.size()), text.data(), text.size());
    m_used += text.size();
}

void TextTable::RowBuilder::setSpan(int column, size_t from, size_t to)
{
    if (column < 0 || column >= columns())
        throw OutOfBoundsException("row cell " + std::to_string(column) + " outside 0 to " + std::to_string(columns() - 1));
    // An end before the start is raised to the start, which makes the cell empty instead of giving
    // it a negative length.
    m_spans[static_cast<size_t>(column)] = Span{static_cast<uint32_t>(from), static_cast<uint32_t>(std::max(from, to))};
}

void TextTable::RowBuilder::set(int column, std::string_view text)
{
    const size_t from = m_used;
    append(text);
    setSpan(column, from, m_used);
}

// The column is not checked here; callers must keep it within 0 to columns() - 1, as appendRow
// does.
std::string_view TextTable::RowBuilder::cell(int column) const
{
    const Span& s = m_spans[static_cast<size_t>(column)];
    return std::string_view(m_buffer.data() + s.from, s.to - s.from);
}

// A cell set to an empty text counts as not present, the same as one never named.
bool TextTable::RowBuilder::has(int column) const
{
    const Span& s = m_spans[static_cast<size_t>(column)];
    return s.to > s.from;
}

// ---- TextTable ----

TextTable::TextTable(TextTable&& other) noexcept
    : m_columns(other.m_columns), m_rows(std::move(other.m_rows)), m_chunks(std::move(other.m_chunks)),
      m_version(other.m_version)
{
    ++other.m_version;
    other.m_columns = 0;
    other.m_rows.clear();
    other.m_chunks.clear();
}

TextTable& TextTable::operator=(TextTable&& other) noexcept
{
    if (this != &other) {
        // Another table in this place: a version this object has never had.
        m_version = std::max(m_version, other.m_version) + 1;
        ++other.m_version;
        m_columns = other.m_columns;
        m_rows = std::move(other.m_rows);
        m_chunks = std::move(other.m_chunks);
        other.m_columns = 0;
        other.m_rows.clear();
        other.m_chunks.clear();
        }
    return *this;
}

// Copies row by row into chunks of its own, since the pointers of `other` lead into memory that
// `other` frees. Blocks that setCell abandoned there are not carried over, and rows get the
// standard slack again.
TextTable::TextTable(const TextTable& other) : m_columns(other.m_columns)
{
    std::vector<std::string_view> texts(static_cast<size_t>(m_columns));
    m_rows.reserve(other.m_rows.size());
    for (const char* block : other.m_rows) {
        if (!block) {
            m_rows.push_back(nullptr);
            continue;
        }
        for (int c = 0; c < m_columns; ++c)
            texts[static_cast<size_t>(c)] = other.cellOf(block, c);
        m_rows.push_back(storeRow(texts.data(), kRowSlack));
    }
}

TextTable& TextTable::operator=(const TextTable& other)
{
    // The copy is finished before this table is touched, so running out of memory leaves the old
    // contents in place.
    if (this != &other)
        *this = TextTable(other);
    return *this;
}

TextTable::~TextTable() = default;

int TextTable::Ubound(int dimension) const
{
    if (dimension == 1)
        return rowCount() - 1;
    if (dimension == 2)
        return m_columns - 1;
    throw OutOfBoundsException("Ubound dimension " + std::to_string(dimension));
}

void TextTable::checkIndex(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        throw OutOfBoundsException("cell (" + std::to_string(row) + ", " + std::to_string(column) + ") outside (" +
                                   std::to_string(rowCount() - 1) + ", " + std::to_string(m_columns - 1) + ")");
}

// Chunks come from malloc or aligned_alloc, and both must be released with free, not delete.
void TextTable::FreeChunk::operator()(char* p) const
{
    std::free(p);
}

char* TextTable::allocate(size_t bytes)
{
    // Rounds up to a multiple of 4 (85 becomes 88), so that the next block's header starts on a
    // 4-byte boundary.
    bytes = (bytes + 3) & ~size_t{3};
    // Only the last chunk is tried. What remains in it is given up once a request does not fit.
    if (m_chunks.empty() || m_chunks.back().size - m_chunks.back().used < bytes) {
        size_t held = 0;
        for (const Chunk& c : m_chunks)
            held += c.size;
        Chunk chunk;
        chunk.size = std::clamp(held, kFirstChunkBytes, kLargeChunkBytes);
        char* memory = nullptr;
        // A request above 2 MiB takes the other branch, where the chunk grows to the size of the
        // request. The result of madvise is ignored because large pages are a hint and the memory
        // works without them.
        if (chunk.size == kLargeChunkBytes && bytes <= kLargeChunkBytes) {
            memory = static_cast<char*>(std::aligned_alloc(kLargeChunkBytes, kLargeChunkBytes));
            if (memory)
                madvise(memory, kLargeChunkBytes, MADV_HUGEPAGE);
        } else {
            chunk.size = std::max(chunk.size, bytes);
            memory = static_cast<char*>(std::malloc(chunk.size));
        }
        if (!memory)
            throw std::bad_alloc();
        chunk.bytes.reset(memory);
        m_chunks.push_back(std::move(chunk));
    }
    Chunk& chunk = m_chunks.back();
    char* at = chunk.bytes.get() + chunk.used;
    chunk.used += bytes;
    return at;
}

// Offsets are running totals from the start of the text area. Cells "ab", "" and "cde" give the
// ends 2, 2 and 5 and the text "abcde". The capacity counts text bytes without the header, which
// is what setCell compares against.
const char* TextTable::storeRow(const std::string_view* texts, size_t slack)
{
    size_t total = 0;
    for (int c = 0; c < m_columns; ++c)
        total += texts[c].size();
    const size_t capacity = total + slack;
    char* block = allocate(headerBytes(m_columns) + capacity);
    store32(block, static_cast<uint32_t>(capacity));
    char* text = block + headerBytes(m_columns);
    uint32_t end = 0;
    for (int c = 0; c < m_columns; ++c) {
        if (!texts[c].empty())
            std::memcpy(text + end, texts[c].data(), texts[c].size());
        end += static_cast<uint32_t>(texts[c].size());
        store32(block + 4 + 4 * static_cast<size_t>(c), end);
    }
    return block;
}

// A cell starts where the one before it ends, and that end lies at 4 * column because the capacity
// takes the first four bytes. Column 2 thus reads its start at byte 8 and its end at byte 12.
std::string_view TextTable::cellOf(const char* block, int column) const
{
    const uint32_t start = column == 0 ? 0 : load32(block + 4 * static_cast<size_t>(column));
    const uint32_t end = load32(block + 4 + 4 * static_cast<size_t>(column));
    return std::string_view(block + headerBytes(m_columns) + start, end - start);
}

const std::string_view TextTable::operator()(int row, int column) const
{
    checkIndex(row, column);
    const char* block = m_rows[static_cast<size_t>(row)];
    return block ? cellOf(block, column) : std::string_view();
}

void TextTable::prefetchRow(int row) const
{
    if (row >= 0 && row < rowCount())
        if (const char* block = m_rows[static_cast<size_t>(row)])
            __builtin_prefetch(block);
}

void TextTable::prefetchCell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return;
    if (const char* block = m_rows[static_cast<size_t>(row)])
        __builtin_prefetch(cellOf(block, column).data());
}

void TextTable::setCell(int row, int column, std::string_view text)
{
    checkIndex(row, column);
    ++m_version;
    const char*& slot = m_rows[static_cast<size_t>(row)];
    if (slot) {
        char* block = const_cast<char*>(slot);
        const uint32_t capacity = load32(block);
        const uint32_t total = load32(block + 4 * static_cast<size_t>(m_columns));
        const std::string_view old = cellOf(block, column);
        const size_t newTotal = total - old.size() + text.size();
        if (newTotal <= capacity) {
            // Fits in the block: move the cells after it and write the text in place.
            char* texts = block + headerBytes(m_columns);
            const uint32_t start = static_cast<uint32_t>(old.data() - texts);
            const uint32_t oldEnd = start + static_cast<uint32_t>(old.size());
            std::memmove(texts + start + text.size(), texts + oldEnd, total - oldEnd);
            if (!text.empty())
                std::memcpy(texts + start, text.data(), text.size());
            const int64_t delta = static_cast<int64_t>(text.size()) - static_cast<int64_t>(old.size());
            for (int c = column; c < m_columns; ++c) {
                char* endAt = block + 4 + 4 * static_cast<size_t>(c);
                store32(endAt, static_cast<uint32_t>(load32(endAt) + delta));
            }
            return;
        }
    } else if (text.empty()) {
        return; // already empty
    }
    // A new block for the row, with the room its growth suggests.
    std::vector<std::string_view> texts(static_cast<size_t>(m_columns));
    size_t total = 0;
    for (int c = 0; c < m_columns; ++c) {
        texts[static_cast<size_t>(c)] = c == column ? text : (slot ? cellOf(slot, c) : std::string_view());
        total += texts[static_cast<size_t>(c)].size();
    }
    // The old block stays unused in its chunk until the table is emptied; the room given here
    // keeps that to about one block per row however often the row changes.
    slot = storeRow(texts.data(), std::max(kRowSlack, total / 4));
}

void TextTable::appendRow(const RowBuilder& row)
{
    ++m_version;
    std::string_view stack[32];
    std::vector<std::string_view> heap;
    std::string_view* texts = stack;
    if (m_columns > 32) {
        heap.resize(static_cast<size_t>(m_columns));
        texts = heap.data();
    }
    bool any = false;
    for (int c = 0; c < m_columns; ++c) {
        texts[c] = c < row.columns() ? row.cell(c) : std::string_view();
        any |= !texts[c].empty();
    }
    m_rows.push_back(any ? storeRow(texts, kRowSlack) : nullptr);
}

void TextTable::appendRows(TextTable&& other)
{
    if (other.m_columns != m_columns)
        throw OutOfBoundsException("rows of " + std::to_string(other.m_columns) + " columns joining a table of " +
                                   std::to_string(m_columns));
    ++m_version;
    ++other.m_version;
    m_rows.insert(m_rows.end(), other.m_rows.begin(), other.m_rows.end());
    // The blocks stay where they are; the chunks that hold them join this table's, before its
    // last one so that its next rows still go into the room that chunk has left.
    if (m_chunks.empty()) {
        m_chunks = std::move(other.m_chunks);
    } else {
        m_chunks.insert(m_chunks.end() - 1, std::make_move_iterator(other.m_chunks.begin()),
                        std::make_move_iterator(other.m_chunks.end()));
    }
    other.m_rows.clear();
    other.m_chunks.clear();
}

void TextTable::Redim(int rowUbound, int columnUbound)
{
    if (rowUbound < -1 || columnUbound < -1)
        throw OutOfBoundsException("Redim " + std::to_string(rowUbound) + ", " + std::to_string(columnUbound));
    const size_t rows = static_cast<size_t>(rowUbound + 1);
    const int columns = columnUbound + 1;
    if (columns == m_columns) {
        ++m_version;
        m_rows.resize(rows, nullptr);
        if (rows == 0)
            m_chunks.clear();
        return;
    }
    // Another column count: every kept row is written anew.
    TextTable resized;
    resized.m_columns = columns;
    resized.m_rows.reserve(rows);
    std::vector<std::string_view> texts(static_cast<size_t>(std::max(columns, 1)));
    for (size_t r = 0; r < rows; ++r) {
        const char* block = r < m_rows.size() ? m_rows[r] : nullptr;
        if (!block || columns == 0) {
            resized.m_rows.push_back(nullptr);
            continue;
        }
        for (int c = 0; c < columns; ++c)
            texts[static_cast<size_t>(c)] = c < m_columns ? cellOf(block, c) : std::string_view();
        resized.m_rows.push_back(resized.storeRow(texts.data(), kRowSlack));
    }
    *this = std::move(resized);
}

// Counts whole chunks, including slack, abandoned blocks and unused ends, plus the array of row
// pointers.
size_t TextTable::arenaBytes() const
{
    size_t bytes = m_rows.capacity() * sizeof(const char*);
    for (const Chunk& chunk : m_chunks)
        bytes += chunk.size;
    return bytes;
}

} // namespace platform
