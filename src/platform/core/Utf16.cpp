/*
 * Converts between UTF-8 and UTF-16, the latter either as bytes in a given order or as a
 * std::u16string. Two templates hold the surrogate logic, decodeUnits for reading units and
 * encodeUtf8 for producing them; the public functions supply callbacks that fetch or store a unit.
 * Malformed input does not stop a conversion but comes out as U+FFFD.
 */
#include "platform/core/Utf16.h"

#include "platform/core/Utf8.h"

#include <cstdint>

namespace platform {

namespace {

uint16_t unitAt(const unsigned char* p, ByteOrder order)
{
    return order == ByteOrder::LittleEndian ? static_cast<uint16_t>(p[0] | (p[1] << 8))
                                            : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

void appendUnit(std::string& out, uint16_t unit, ByteOrder order)
{
    const char lo = static_cast<char>(unit & 0xFF);
    const char hi = static_cast<char>(unit >> 8);
    if (order == ByteOrder::LittleEndian) {
        out += lo;
        out += hi;
    } else {
        out += hi;
        out += lo;
    }
}

// Joins a high surrogate with the low one right after it: 0xD83D 0xDE00 gives 0x10000 + (0x3D <<
// 10) + 0x200 = 0x1F600. If the next unit is not a low surrogate, just the high one is consumed,
// so the next unit is still decoded on its own.
template<class Unit, class Emit>
void decodeUnits(size_t count, Unit unitAtIndex, Emit emit)
{
    for (size_t i = 0; i < count; ++i) {
        const uint16_t u = unitAtIndex(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
            const uint16_t next = unitAtIndex(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                emit(0x10000u + ((static_cast<uint32_t>(u) - 0xD800u) << 10) + (next - 0xDC00u));
                ++i;
                continue;
            }
        }
        // An unpaired surrogate becomes U+FFFD (appendUtf8 replaces it).
        emit(u);
    }
}

template<class EmitUnit>
void encodeUtf8(const std::string& text, EmitUnit emitUnit)
{
    for (size_t pos = 0; pos < text.size();) {
        const detail::DecodedChar d = detail::decodeUtf8At(text, pos);
        pos += d.length;
        uint32_t c = d.wellFormed ? d.code : 0xFFFDu;
        if (c >= 0x10000) {
            // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give 0xD83D
            // and lower ten bits 0x200 give 0xDE00.
            c -= 0x10000;
            emitUnit(static_cast<uint16_t>(0xD800 + (c >> 10)));
            emitUnit(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            emitUnit(static_cast<uint16_t>(c));
        }
    }
}

} // namespace

std::string utf16ToUtf8(const void* data, size_t sizeBytes, ByteOrder order)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string out;
    // A starting size, not a limit: a two-byte unit can need three bytes in UTF-8.
    out.reserve(sizeBytes);
    decodeUnits(sizeBytes / 2, [&](size_t i) { return unitAt(bytes + 2 * i, order); },
                [&](uint32_t c) { detail::appendUtf8(out, c); });
    // A trailing odd byte is half a unit.
    if (sizeBytes % 2 != 0)
        detail::appendUtf8(out, 0xFFFD);
    return out;
}

// A byte order mark overrides `fallback` and is left out of the result. Without one, or with fewer
// than two bytes, the whole input is decoded in the fallback order.
std::string utf16WithBomToUtf8(const std::string& bytes, ByteOrder fallback)
{
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFE && b1 == 0xFF)
            return utf16ToUtf8(bytes.data() + 2, bytes.size() - 2, ByteOrder::BigEndian);
        if (b0 == 0xFF && b1 == 0xFE)
            return utf16ToUtf8(bytes.data() + 2, bytes.size() - 2, ByteOrder::LittleEndian);
    }
    return utf16ToUtf8(bytes, fallback);
}

// Writes no byte order mark, so a caller that needs one must add it.
std::string utf8ToUtf16(const std::string& text, ByteOrder order)
{
    std::string out;
    out.reserve(text.size() * 2);
    encodeUtf8(text, [&](uint16_t unit) { appendUnit(out, unit, order); });
    return out;
}

std::u16string utf8ToU16(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    encodeUtf8(text, [&](uint16_t unit) { out += static_cast<char16_t>(unit); });
    return out;
}

// The units are already numbers in memory, so no byte order is involved.
std::string u16ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    decodeUnits(text.size(), [&](size_t i) { return static_cast<uint16_t>(text[i]); },
                [&](uint32_t c) { detail::appendUtf8(out, c); });
    return out;
}

} // namespace platform
