// The formatting state and the text encodings it converts from.

#include "help/rtf/RtfState.h"

#include <gtest/gtest.h>

namespace {

TEST(RtfState, StartsPlainAndClonesIndependently)
{
    RtfState s;
    EXPECT_EQ(s.font, "System");
    EXPECT_EQ(s.textsize, 12);
    EXPECT_EQ(s.foregroundcolor, platform::RGB(0, 0, 0));
    EXPECT_EQ(s.alignment, 1);
    EXPECT_FALSE(s.bold || s.italic || s.underline || s.outline || s.shadow || s.capitals || s.smallcapitals);
    EXPECT_EQ(s.expanded, 0);
    EXPECT_EQ(s.encoding, 0);
    EXPECT_EQ(s.nativeencoding, 0);

    s.bold = true;
    s.font = "Courier";
    RtfStateRef copy = s.Clone();
    copy->bold = false;
    copy->font = "Times";
    EXPECT_TRUE(s.bold);
    EXPECT_EQ(s.font, "Courier");
    s.italic = true;
    EXPECT_FALSE(copy->italic);
}

TEST(RtfState, PlainResetsOnlyTheFlagsAndSpacing)
{
    RtfState s;
    s.bold = s.italic = s.underline = s.outline = s.shadow = s.capitals = s.smallcapitals = true;
    s.expanded = 3;
    s.font = "Courier";
    s.textsize = 20;
    s.foregroundcolor = platform::RGB(1, 2, 3);
    s.backgroundcolor = platform::RGB(4, 5, 6);
    s.alignment = 3;
    s.encoding = 0x502;
    s.SetPlain();
    EXPECT_FALSE(s.bold || s.italic || s.underline || s.outline || s.shadow || s.capitals || s.smallcapitals);
    EXPECT_EQ(s.expanded, 0);
    EXPECT_EQ(s.font, "Courier");
    EXPECT_EQ(s.textsize, 20);
    EXPECT_EQ(s.foregroundcolor, platform::RGB(1, 2, 3));
    EXPECT_EQ(s.backgroundcolor, platform::RGB(4, 5, 6));
    EXPECT_EQ(s.alignment, 3);
    EXPECT_EQ(s.encoding, 0x502);
}

TEST(RtfState, SetEncodingFollowsTheKeywordTables)
{
    struct Case {
        const char* keyword;
        int32_t value;
        int32_t before;
        int32_t after;
    };
    const Case cases[] = {
        {"mac", 0, 0x500, 0},      {"MAC", 0, 0x500, 0},        {"Ansi", 0, 0, 0x500},
        {"pc", 437, 0, 0x500},     {"pca", 850, 0, 0x500},      {"deflang", 1033, 0x502, 0x502},
        {"ansicp", 1251, 0, 0x502}, {"ansicp", 1252, 0, 0x500}, {"ansicp", 437, 0x502, 0x502},
        {"ansicp", 850, 0x502, 0x502}, {"ansicp", 1361, 0, 0x510}, {"ansicp", 932, 0, 0x420},
        {"fcharset", 0, 0, 0x500}, {"fcharset", 77, 0x500, 0},  {"fcharset", 136, 0, 0xA03},
        {"fcharset", 128, 0x502, 0x502}, {"fcharset", -1, 0x502, 0x502},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(c.value));
        RtfState s;
        s.encoding = c.before;
        s.SetEncoding(c.keyword, c.value);
        EXPECT_EQ(s.encoding, c.after);
    }
}

TEST(RtfState, EveryEncodingTheTablesNameCanBeDecoded)
{
    // Each code page and character set value the tables give has a converter: its ASCII letter
    // arrives as itself, and one character of its own arrives as the Mac Roman character.
    struct Case {
        int32_t encoding;
        int byte;           // a character of the encoding...
        const char* native; // ...as Mac Roman ("?" where Mac Roman lacks it)
    };
    const Case cases[] = {
        {0x415, 0x87, "\x8D"}, // c cedilla, code page 860
        {0x417, 0x41, "A"},    {0x418, 0x87, "\x8D"}, {0x419, 0x41, "A"},  {0x41A, 0x87, "\x8D"},
        {0x41B, 0x80, "?"},    // Cyrillic A
        {0x41D, 0x41, "A"},    {0x420, 0x41, "A"},    {0x421, 0x41, "A"},  {0x422, 0x41, "A"},
        {0x423, 0x41, "A"},
        {0x500, 0x92, "\xD5"}, {0x501, 0xE9, "\x8E"}, {0x502, 0x41, "A"},  {0x503, 0x41, "A"},
        {0x504, 0xE9, "\x8E"}, {0x505, 0x41, "A"},    {0x506, 0x41, "A"},  {0x507, 0xE9, "\x8E"},
        {0x508, 0x41, "A"},    {0x510, 0x41, "A"},    {0xA03, 0x41, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        RtfState s;
        s.encoding = c.encoding;
        EXPECT_EQ(s.Decode('A'), "A");
        EXPECT_EQ(s.Decode(c.byte), c.native);
    }
}

TEST(RtfState, DecodesEscapesIntoMacRoman)
{
    RtfState s;
    EXPECT_EQ(s.Decode(0xD5), "\xD5"); // a Mac document's byte, unconverted
    s.encoding = 0x500;
    EXPECT_EQ(s.Decode(0x92), "\xD5");
    EXPECT_EQ(s.DecodeUnicode(8217), "\xD5");
    EXPECT_EQ(s.DecodeUnicode(233), "\x8E");
    EXPECT_EQ(s.DecodeUnicode(-3913), "?"); // U+F0B7, written as a negative 16-bit number
    EXPECT_EQ(s.DecodeUnicode(0x7FFFFFFF), "");
    // A double-byte character given as two escapes is converted byte by byte, not as one.
    s.encoding = 0x420;
    // (Shift JIS 0x82 0xA0 is a hiragana letter; a lead byte alone converts to nothing.)
    EXPECT_EQ(s.Decode(0x82) + s.Decode(0xA0), "");
    // An encoding value the platform does not know gives nothing for a byte; a Unicode escape
    // does not depend on it.
    s.encoding = 0x999;
    EXPECT_EQ(s.Decode(0x41), "");
    EXPECT_EQ(s.DecodeUnicode(0x41), "A");
}

} // namespace
