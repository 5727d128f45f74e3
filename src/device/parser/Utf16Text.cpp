#include "device/Utf16Text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace device {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

uint16_t unitAt(const unsigned char* p, size_t i)
{
    return static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
}

// Converts into `out`, which has room for the longest result (three bytes per unit, the
// replacement for a lone trailing byte included); returns the end of what was written. Pairs
// surrogates and replaces unpaired ones with U+FFFD.
char* convert(const unsigned char* p, size_t units, bool oddByte, char* out)
{
    static_assert(std::endian::native == std::endian::little, "the ASCII runs are tested in host order");
    size_t i = 0;
    while (i < units) {
        // Plain ASCII, several units at a time, as long as it lasts (most device texts are ASCII
        // throughout, and the others mostly mix it in): each unit's high byte is 0 and its low
        // byte below 0x80.
#if defined(__SSE2__)
        for (; i + 8 <= units; i += 8) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(w, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                                  _mm_setzero_si128())) != 0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(w, w));
            out += 8;
        }
#endif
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
        // Then one character at a time up to the next ASCII unit.
        while (i < units) {
            const uint32_t u = unitAt(p, i);
            if (u < 0x80) {
                *out++ = static_cast<char>(u);
                ++i;
                break;
            }
            ++i;
            uint32_t c = u;
            if (u >= 0xD800 && u <= 0xDFFF) {
                c = kReplacement;
                if (u <= 0xDBFF && i < units) {
                    const uint32_t next = unitAt(p, i);
                    if (next >= 0xDC00 && next <= 0xDFFF) {
                        c = 0x10000u + ((u - 0xD800u) << 10) + (next - 0xDC00u);
                        ++i;
                    }
                }
            }
            if (c < 0x800) {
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
        }
    }
    if (oddByte) {
        *out++ = static_cast<char>(0xEF);
        *out++ = static_cast<char>(0xBF);
        *out++ = static_cast<char>(0xBD);
    }
    return out;
}

} // namespace

size_t writeUtf16Text(ByteView utf16, char* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf16.data());
    return static_cast<size_t>(convert(p, utf16.size() / 2, utf16.size() % 2 != 0, out) - out);
}

std::string utf16Text(ByteView utf16)
{
    // Written into a buffer with room for the longest result, then copied into a string of its
    // size, so short texts stay inside the string object. Device texts are at most 3,000 units,
    // so the buffer is nearly always the one on the stack.
    constexpr size_t kStackBytes = 3 * 3072 + 3;
    char stackBuffer[kStackBytes];
    std::string heapBuffer;
    char* buffer = stackBuffer;
    if (maxUtf8Bytes(utf16.size()) > kStackBytes) {
        heapBuffer.resize(maxUtf8Bytes(utf16.size()));
        buffer = heapBuffer.data();
    }
    return std::string(buffer, writeUtf16Text(utf16, buffer));
}

} // namespace device
