#pragma once

// Read-only access to a run of device-file bytes (a whole database image or a stretch of it).
//
// This is the one place that decides what happens at the edge of the bytes: every read at an
// offset past the end gives 0 for the missing bytes, and every stretch taken from a view is cut
// to the bytes that are there. Callers therefore never compare offsets with sizes themselves.
// The view does not own the bytes; whoever made it keeps them alive and unchanged.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace device {

// A four-byte ASCII record tag ("mhit", "mhod", ...).
struct Tag {
    char bytes[4];
    constexpr explicit Tag(const char (&text)[5]) : bytes{text[0], text[1], text[2], text[3]} {}
};

inline constexpr Tag kTrackTag("mhit");
inline constexpr Tag kStringTag("mhod");
inline constexpr Tag kDatasetTag("mhsd");
inline constexpr Tag kPlaylistTag("mhyp");
inline constexpr Tag kPlaylistItemTag("mhip");
inline constexpr Tag kPlaylistListTag("mhlp");

class ByteView {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    ByteView() = default;
    ByteView(const char* data, size_t size) : m_data(data), m_size(data ? size : 0) {}
    explicit ByteView(std::string_view bytes) : m_data(bytes.data()), m_size(bytes.size()) {}

    const char* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string str() const { return std::string(m_data, m_size); }

    // The bytes from `from` on, at most `length` of them. A start at or past the end gives an
    // empty view; a length past the end is cut to the bytes there.
    ByteView sub(size_t from, size_t length = npos) const
    {
        if (from >= m_size)
            return ByteView(m_data + m_size, 0);
        const size_t available = m_size - from;
        return ByteView(m_data + from, length < available ? length : available);
    }

    // Offset of the first occurrence of the tag's four bytes at or after `from`, npos when none.
    // The search knows nothing of records: the bytes anywhere count.
    size_t find(const Tag& tag, size_t from = 0) const
    {
        if (m_size < 4 || from > m_size - 4)
            return npos;
        const char* p = m_data + from;
        const char* last = m_data + (m_size - 4);
        while (p <= last) {
            const void* hit = std::memchr(p, tag.bytes[0], static_cast<size_t>(last - p) + 1);
            if (!hit)
                return npos;
            p = static_cast<const char*>(hit);
            if (p[1] == tag.bytes[1] && p[2] == tag.bytes[2] && p[3] == tag.bytes[3])
                return static_cast<size_t>(p - m_data);
            ++p;
        }
        return npos;
    }

    // Number of non-overlapping occurrences of the tag, searched from the start.
    size_t count(const Tag& tag) const
    {
        size_t n = 0;
        for (size_t at = find(tag, 0); at != npos; at = find(tag, at + 4))
            ++n;
        return n;
    }

    // Little-endian numbers at a byte offset; bytes past the end read as 0.
    uint8_t u8(size_t offset) const { return offset < m_size ? static_cast<uint8_t>(m_data[offset]) : 0; }
    uint16_t u16(size_t offset) const { return static_cast<uint16_t>(readLittle(offset, 2)); }
    int16_t i16(size_t offset) const { return static_cast<int16_t>(u16(offset)); }
    uint32_t u32(size_t offset) const { return static_cast<uint32_t>(readLittle(offset, 4)); }
    int32_t i32(size_t offset) const { return static_cast<int32_t>(u32(offset)); }

private:
    uint64_t readLittle(size_t offset, int width) const
    {
        if (offset < m_size && width <= static_cast<int>(m_size - offset)) {
            uint64_t v = 0;
            for (int i = width - 1; i >= 0; --i)
                v = (v << 8) | static_cast<uint8_t>(m_data[offset + static_cast<size_t>(i)]);
            return v;
        }
        uint64_t v = 0;
        for (int i = width - 1; i >= 0; --i)
            v = (v << 8) | u8(offset + static_cast<size_t>(i) < offset ? npos : offset + static_cast<size_t>(i));
        return v;
    }

    const char* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace device
