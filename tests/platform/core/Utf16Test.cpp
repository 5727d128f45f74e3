// UTF-16 byte strings (device strings, UTF-16 texts) to and from UTF-8.

#include "platform/core/Utf16.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// Takes ints because values above 0x7F would be a narrowing error in a braced list of signed
// chars. Building the string byte by byte also keeps zeros, at which a plain literal would end.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

TEST(Utf16, DecodesBothByteOrders)
{
    // "Aé🎵" : A, U+00E9, U+1F3B5 (a surrogate pair).
    const std::string le = bytes({0x41, 0x00, 0xE9, 0x00, 0x3C, 0xD8, 0xB5, 0xDF});
    const std::string be = bytes({0x00, 0x41, 0x00, 0xE9, 0xD8, 0x3C, 0xDF, 0xB5});
    const std::string utf8 = "A\xC3\xA9\xF0\x9F\x8E\xB5";
    EXPECT_EQ(utf16ToUtf8(le, ByteOrder::LittleEndian), utf8);
    EXPECT_EQ(utf16ToUtf8(be, ByteOrder::BigEndian), utf8);
    EXPECT_EQ(utf8ToUtf16(utf8, ByteOrder::LittleEndian), le);
    EXPECT_EQ(utf8ToUtf16(utf8, ByteOrder::BigEndian), be);
    EXPECT_EQ(u16ToUtf8(utf8ToU16(utf8)), utf8);
    // Four units for three characters: U+1F3B5 less 0x10000 is 0xF3B5, whose upper ten bits give
    // D83C and lower ten DFB5.
    EXPECT_EQ(utf8ToU16(utf8).size(), 4u);
    EXPECT_EQ(utf16ToUtf8(std::string(), ByteOrder::LittleEndian), "");
}

TEST(Utf16, IllFormedInputBecomesReplacementCharacters)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string le;
        std::string utf8;
    };
    // An unpaired surrogate consumes just its own unit, and decoding resumes at the next one. In
    // "two high surrogates" the first is therefore replaced while the second still pairs up. A
    // left-over odd byte becomes one replacement character.
    const Case cases[] = {
        {"odd byte count", bytes({0x41, 0x00, 0x42}), "A" + fffd},
        {"single byte", bytes({0x41}), fffd},
        {"lone high surrogate at the end", bytes({0x41, 0x00, 0x3C, 0xD8}), "A" + fffd},
        {"high surrogate before a letter", bytes({0x3C, 0xD8, 0x42, 0x00}), fffd + "B"},
        {"lone low surrogate", bytes({0xB5, 0xDF, 0x42, 0x00}), fffd + "B"},
        {"two high surrogates", bytes({0x3C, 0xD8, 0x3C, 0xD8, 0xB5, 0xDF}), fffd + "\xF0\x9F\x8E\xB5"},
        {"embedded zero", bytes({0x00, 0x00, 0x41, 0x00}), std::string(1, '\0') + "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16ToUtf8(c.le, ByteOrder::LittleEndian), c.utf8);
    }
    // Ill-formed UTF-8 going the other way.
    EXPECT_EQ(utf8ToUtf16("a\xFF", ByteOrder::BigEndian), bytes({0x00, 0x61, 0xFF, 0xFD}));
}

// A mark decides the order and is not part of the result. Without one the second argument applies,
// which is big-endian when omitted.
TEST(Utf16, ByteOrderMarkChoosesTheOrder)
{
    EXPECT_EQ(utf16WithBomToUtf8(bytes({0xFE, 0xFF, 0x00, 0x41})), "A");
    EXPECT_EQ(utf16WithBomToUtf8(bytes({0xFF, 0xFE, 0x41, 0x00})), "A");
    EXPECT_EQ(utf16WithBomToUtf8(bytes({0x00, 0x41})), "A") << "big-endian without a mark";
    EXPECT_EQ(utf16WithBomToUtf8(bytes({0x41, 0x00}), ByteOrder::LittleEndian), "A");
}

} // namespace
