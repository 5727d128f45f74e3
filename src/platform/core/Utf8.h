#pragma once

// Platform internals: a UTF-8 decoder that never fails. Each byte of an ill-formed sequence
// (bad lead, missing continuation, overlong form, surrogate, beyond U+10FFFF) is one unit of its
// own, reported as not well-formed with that byte's value.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::detail {

struct DecodedChar {
    uint32_t code;  // the code point, or the lone byte's value when !wellFormed
    uint8_t length; // bytes taken, 1 to 4
    bool wellFormed;
};

inline DecodedChar decodeUtf8(const unsigned char* p, size_t available)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80)
        return {b0, 1, true};
    auto cont = [&](size_t i) { return i < available && (p[i] & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (cont(1))
            return {static_cast<uint32_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F)), 2, true};
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (cont(1) && cont(2)) {
            const uint32_t c = ((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF))
                return {c, 3, true};
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (cont(1) && cont(2) && cont(3)) {
            const uint32_t c = ((b0 & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            if (c >= 0x10000 && c <= 0x10FFFF)
                return {c, 4, true};
        }
    }
    return {b0, 1, false};
}

inline DecodedChar decodeUtf8At(const std::string& s, size_t offset)
{
    return decodeUtf8(reinterpret_cast<const unsigned char*>(s.data()) + offset, s.size() - offset);
}

// Appends the UTF-8 form of a valid code point (anything else becomes U+FFFD).
inline void appendUtf8(std::string& out, uint32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace platform::detail
