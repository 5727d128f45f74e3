#include "device/Utf16Text.h"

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

size_t utf8Length(uint32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

} // namespace

std::string utf16Text(ByteView utf16)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf16.data());
    const size_t units = utf16.size() / 2;
    const bool oddByte = utf16.size() % 2 != 0;

    // Counted first, so the text is built in one allocation of its final size (and short texts
    // stay inside the string object).
    size_t length = 0;
    decode(p, units, oddByte, [&](uint32_t c) { length += utf8Length(c); });
    std::string text(length, '\0');
    char* out = text.data();
    decode(p, units, oddByte, [&](uint32_t c) {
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
    return text;
}

} // namespace device
