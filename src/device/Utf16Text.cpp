#include "device/Utf16Text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace device {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

uint16_t unitAt(const unsigned char* p, size_t i)
{
    return static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
}

// Calls emit(codePoint) for each character, pairing surrogates and replacing unpaired ones.
template<class Emit>
void decode(const unsigned char* p, size_t units, bool oddByte, Emit emit)
{
    for (size_t i = 0; i < units; ++i) {
        const uint16_t u = unitAt(p, i);
        if (u < 0xD800 || u > 0xDFFF) {
            emit(u);
            continue;
        }
        if (u <= 0xDBFF && i + 1 < units) {
            const uint16_t next = unitAt(p, i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                emit(0x10000u + ((static_cast<uint32_t>(u) - 0xD800u) << 10) + (next - 0xDC00u));
                ++i;
                continue;
            }
        }
        emit(kReplacement);
    }
    if (oddByte)
        emit(kReplacement);
}

// Converts into `out`, which has room for the longest result (three bytes per unit, the
// replacement for a lone trailing byte included); returns the end of what was written.
char* convert(const unsigned char* p, size_t units, bool oddByte, char* out)
{
    // Plain ASCII, four units at a time, as long as it lasts (most device texts are ASCII
    // throughout): each unit's high byte is 0 and its low byte below 0x80.
    static_assert(std::endian::native == std::endian::little, "the four-unit test reads units in host order");
    size_t i = 0;
    for (; i + 4 <= units; i += 4) {
        uint64_t w;
        std::memcpy(&w, p + 2 * i, 8);
        if (w & 0xFF80FF80FF80FF80ull)
            break;
        out[0] = static_cast<char>(p[2 * i]);
        out[1] = static_cast<char>(p[2 * i + 2]);
        out[2] = static_cast<char>(p[2 * i + 4]);
        out[3] = static_cast<char>(p[2 * i + 6]);
        out += 4;
    }

    decode(p + 2 * i, units - i, oddByte, [&](uint32_t c) {
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    });
    return out;
}

} // namespace

size_t appendUtf16Text(std::string& out, ByteView utf16)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf16.data());
    const size_t units = utf16.size() / 2;
    const size_t start = out.size();
    // Grown to the longest result, written in place, then cut to what was written; a reused
    // buffer keeps its room, so this allocates only while the buffer is still growing.
    out.resize(start + 3 * units + 3);
    char* end = convert(p, units, utf16.size() % 2 != 0, out.data() + start);
    out.resize(static_cast<size_t>(end - out.data()));
    return out.size() - start;
}

std::string utf16Text(ByteView utf16)
{
    std::string text;
    appendUtf16Text(text, utf16);
    if (text.capacity() > 2 * text.size() + 32)
        text.shrink_to_fit();
    return text;
}

} // namespace device
