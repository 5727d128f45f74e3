// The framework's text functions as the program uses them: tables of cases, edge cases at the
// limits, and ill-formed input.

#include "platform/core/Text.h"
#include "support/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Val skips leading blanks and tabs, takes the longest prefix that reads as a number and ignores
// the rest; with no such prefix the result is 0. So "1e" gives 1, since an exponent without digits
// is dropped, "1,234" stops at the comma, and "&h1g" ends at the first character that is no hex
// digit.
TEST(Text, ValReadsTheLeadingNumber)
{
    struct Case {
        const char* text;
        double value;
    };
    const std::vector<Case> cases = {
        {"", 0},          {"abc", 0},        {"42", 42},        {"  42", 42},      {"\t7 songs", 7},
        {"-720", -720},   {"12-3", 12},      {"-", 0},          {"+5", 5},         {"3.75 MB", 3.75},
        {".5", 0.5},      {"5.", 5},         {"1e3", 1000},     {"1e", 1},         {"2.5E-1x", 0.25},
        {"&hFF", 255},    {"&h1g", 1},       {"&hzz", 0},       {"&HfE", 254},     {"&o17", 15},
        {"&b101", 5},     {"&", 0},          {"1,234", 1},      {"07", 7},         {"4.2 MB", 4.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(Val(c.text), c.value);
    }
}

// Integers are written in full, while doubles keep seven significant digits and turn to an
// exponent when very large or very small.
TEST(Text, StrWritesPlainNumbers)
{
    // The same texts in a user's locale with a decimal comma: Val reads them back.
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        testsupport::CLocale inLocale(locale);
        EXPECT_EQ(Str(0), "0");
        EXPECT_EQ(Str(-42), "-42");
        // 4294967296 is 2^32, one more than 32 bits hold, so a narrowing on the way would show as
        // 0.
        EXPECT_EQ(Str(int64_t{4294967296}), "4294967296");
        // The largest unsigned 32-bit value; passed through a signed int it would come out as -1.
        EXPECT_EQ(Str(uint32_t{4294967295u}), "4294967295");
        EXPECT_EQ(Str(3.0), "3");
        EXPECT_EQ(Str(1.5), "1.5");
        EXPECT_EQ(Str(1.0 / 3.0), "0.3333333");
        EXPECT_EQ(Str(-0.25), "-0.25");
        EXPECT_EQ(Str(1.5e20), "1.5e+20");
        EXPECT_EQ(Str(1.5e-7), "1.5e-07");
        // Seven significant digits of 123456789.5 are 1.234568, so the text no longer holds the
        // exact value.
        EXPECT_EQ(Str(123456789.5), "1.234568e+08");
        // The round trip holds because 0.05 fits in seven digits; 1.0 / 3.0 would not come back
        // equal.
        EXPECT_DOUBLE_EQ(Val(Str(0.05)), 0.05);
    }
}

// Halves round away from zero as the decimal text reads: 4.35 gives 4.4 although the nearest
// double lies just below 4.35, and -1.25 gives -1.3. A value that rounds to zero loses its minus
// sign, as -0.04 does. In a pattern with sections the second serves negatives and writes no minus
// of its own, so -5 with "0;(0)" is "(5)"; the third serves zero. A percent sign multiplies by 100
// before rounding: 0.125 becomes 12.5, then 13%.
TEST(Text, FormatFollowsThePattern)
{
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    const std::vector<Case> cases = {
        // Size cells: megabytes with one decimal.
        {4404019.0 / 1024 / 1024, "0.0", "4.2"},
        {0, "0.0", "0.0"},
        {0.04, "0.0", "0.0"},
        {0.05, "0.0", "0.1"},
        {0.25, "0.0", "0.3"},
        {4.35, "0.0", "4.4"},
        {9.96, "0.0", "10.0"},
        {-1.25, "0.0", "-1.3"},
        {-0.04, "0.0", "0.0"},
        // Track and seconds: two digits.
        {7, "00", "07"},
        {0, "00", "00"},
        {123, "00", "123"},
        {5.5, "00", "06"},
        // Minutes: no leading zeros, but never an empty text.
        {3, "#", "3"},
        {0, "#", "0"},
        {1234, "#", "1234"},
        // Totals with an optional-looking integer part.
        {0.25, "#.0", "0.3"},
        {12.34, "#.0", "12.3"},
        {1.05, "#.0", "1.1"},
        // Byte counts grouped in thousands.
        {0, "###,###,###,###", "0"},
        {999, "###,###,###,###", "999"},
        {1000, "###,###,###,###", "1,000"},
        {1234567890, "###,###,###,###", "1,234,567,890"},
        {1e15, "###,###,###,###", "1,000,000,000,000,000"},
        // Optional decimals, literals, percent, sections.
        {1.5, "0.0#", "1.5"},
        {1.256, "0.0#", "1.26"},
        {2, "#.##", "2"},
        {0.125, "0%", "13%"},
        {5, "\\#0", "#5"},
        {5, "0 MB", "5 MB"},
        {-5, "0;(0)", "(5)"},
        {0, "0;(0);zero", "zero"},
        {-5, "0", "-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.value));
        EXPECT_EQ(Format(c.value, c.pattern), c.text);
    }
}

TEST(Text, HexChrAndAsc)
{
    EXPECT_EQ(Hex(0), "0");
    EXPECT_EQ(Hex(255), "FF");
    // The width follows the argument's type: a 32-bit -1 gives eight digits, while positive values
    // get no leading zeros.
    EXPECT_EQ(Hex(int32_t{-1}), "FFFFFFFF");
    EXPECT_EQ(Hex(uint16_t{0x00E9}), "E9");
    EXPECT_EQ(Chr(13), "\r");
    // Chr takes a code point and returns its UTF-8 bytes, so U+00E9 becomes two bytes and U+1F3B5
    // four. Values that are no character give U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(Chr(0xE9), "\xC3\xA9");
    EXPECT_EQ(Chr(0x1F3B5), "\xF0\x9F\x8E\xB5");
    EXPECT_EQ(Chr(0xD800), "\xEF\xBF\xBD") << "a surrogate is no character";
    EXPECT_EQ(Chr(0x110000), "\xEF\xBF\xBD");
    EXPECT_EQ(Asc(""), 0u);
    EXPECT_EQ(Asc("A"), 65u);
    EXPECT_EQ(Asc("\xC3\xA9t\xC3\xA9"), 0xE9u);
    EXPECT_EQ(Asc("\xE9"), 0xE9u) << "a lone byte gives its value";
    // The B variants work on raw bytes: AscB sees only the lead byte C3 where Asc decodes the
    // whole character to E9.
    EXPECT_EQ(AscB("\xC3\xA9"), 0xC3);
    EXPECT_EQ(ChrB(0xFF), std::string(1, '\xFF'));
}

TEST(Text, LengthAndPiecesCountCharacters)
{
    // The accented letter takes bytes 4 and 5, so character and byte positions agree up to 4 and
    // differ by one after it.
    const std::string word = "caf\xC3\xA9s"; // "cafés": 5 characters, 6 bytes
    EXPECT_EQ(Len(""), 0);
    EXPECT_EQ(Len(word), 5);
    EXPECT_EQ(LenB(word), 6);
    EXPECT_EQ(Len("\xF0\x9F\x8E\xB5x"), 2);
    EXPECT_EQ(Len("a\xFF\xFE"), 3) << "each bad byte is one character";
    EXPECT_EQ(Len("\xE2\x82"), 2) << "a truncated sequence";

    EXPECT_EQ(Left(word, 4), "caf\xC3\xA9");
    EXPECT_EQ(Left(word, 0), "");
    // Counts outside the text are clamped rather than refused: a negative one gives an empty text,
    // one that is too large gives the whole.
    EXPECT_EQ(Left(word, -1), "");
    EXPECT_EQ(Left(word, 99), word);
    EXPECT_EQ(Right(word, 2), "\xC3\xA9s");
    EXPECT_EQ(Right(word, 5), word);
    EXPECT_EQ(Right(word, 6), word);
    EXPECT_EQ(Right(word, 0), "");
    EXPECT_EQ(Mid(word, 4), "\xC3\xA9s");
    EXPECT_EQ(Mid(word, 4, 1), "\xC3\xA9");
    // Positions start at 1, and a start of 0 is taken as 1 without shortening the length: two
    // characters still come back.
    EXPECT_EQ(Mid(word, 0, 2), "ca");
    EXPECT_EQ(Mid(word, 5, 10), "s");
    EXPECT_EQ(Mid(word, 6), "");
    EXPECT_EQ(Mid(word, 2, 0), "");
    EXPECT_EQ(MidB(word, 4, 2), "\xC3\xA9");
    // The cut falls inside the accented letter and leaves its lead byte alone, so results of the B
    // functions may be ill-formed UTF-8.
    EXPECT_EQ(LeftB(word, 4), "caf\xC3");
    EXPECT_EQ(RightB(word, 2), "\xA9s") << "bytes, not characters";
}

// Both the start and the result are character positions from 1, and 0 means not found. In "Café
// Del Mar" the match is at 6, though it begins at byte 7. A start of 0 searches from the
// beginning, and an empty search text is never found.
TEST(Text, InStrIgnoresLetterCaseAndCountsCharacters)
{
    struct Case {
        int start;
        const char* source;
        const char* find;
        int position;
    };
    const std::vector<Case> cases = {
        {1, "Hello World", "world", 7},
        {1, "Hello World", "o", 5},
        {6, "Hello World", "o", 8},
        {8, "Hello World", "o", 8},
        {9, "Hello World", "o", 0},
        {0, "Hello", "h", 1},
        {1, "Hello", "", 0},
        {1, "", "a", 0},
        {1, "abc", "abcd", 0},
        {1, "<key>Music Folder</key>", "<KEY>MUSIC FOLDER</KEY>", 1},
        {1, "Caf\xC3\xA9 Del Mar", "del", 6},
        {1, "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", 1}, // ÉTÉ / été
        {1, "Stra\xC3\x9F" "e", "SSE", 0},                    // simple folding: ß is not ss
        {3, "\xC3\xA9\xC3\xA9x\xC3\xA9", "\xC3\x89", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " / " + c.find);
        EXPECT_EQ(InStr(c.start, c.source, c.find), c.position);
    }
    EXPECT_EQ(InStr("Hello World", "WORLD"), 7);
    // The byte variant compares exactly, so a difference in letter case alone makes it miss.
    EXPECT_EQ(InStrB("Hello World", "WORLD"), 0);
    EXPECT_EQ(InStrB("Hello World", "World"), 7);
    EXPECT_EQ(InStrB(8, "Hello World", "o"), 8);
    // The text has 11 bytes; a start past its end finds nothing.
    EXPECT_EQ(InStrB(12, "Hello World", "d"), 0);
}

TEST(Text, FieldsAreNumberedFromOne)
{
    const std::string location = ":iPod_Control:Music:F00:ABCD.mp3";
    // The leading colon counts: four separators make five fields, the first of them empty.
    EXPECT_EQ(CountFields(location, ":"), 5);
    EXPECT_EQ(NthField(location, ":", 1), "");
    EXPECT_EQ(NthField(location, ":", 2), "iPod_Control");
    EXPECT_EQ(NthField(location, ":", 5), "ABCD.mp3");
    EXPECT_EQ(NthField(location, ":", 6), "");
    EXPECT_EQ(NthField(location, ":", 0), "");
    EXPECT_EQ(NthField(location, ":", -1), "");
    // An empty text has no fields, yet asking for its first gives the same "" as an empty field
    // would. Only CountFields tells the two apart.
    EXPECT_EQ(CountFields("", ":"), 0);
    EXPECT_EQ(NthField("", ":", 1), "");
    // An empty separator splits nothing, so the whole text is the single field.
    EXPECT_EQ(CountFields("abc", ""), 1);
    EXPECT_EQ(NthField("abc", "", 1), "abc");
    EXPECT_EQ(CountFields("a::b", ":"), 3);
    EXPECT_EQ(NthField("a::b", ":", 2), "");
    EXPECT_EQ(CountFields("1.0::new::fix", "::"), 3);
    EXPECT_EQ(NthField("1.0::new::fix", "::", 3), "fix");
    // The first two colons form the one separator, leaving the fields "" and ":".
    EXPECT_EQ(CountFields(":::", "::"), 2) << "occurrences do not overlap";
    EXPECT_EQ(NthField("oneANDtwoandthree", "and", 3), "three");
    // Only the lower-case "and" separates here, so the first field is "oneANDtwo" and "three" is
    // the second, not the third.
    EXPECT_EQ(NthFieldB("oneANDtwoandthree", "and", 2), "three");
    EXPECT_EQ(CountFieldsB("oneANDtwoandthree", "and"), 2);
}

TEST(Text, ReplaceIgnoresLetterCaseAndDoesNotRescan)
{
    EXPECT_EQ(ReplaceAll(":iPod_Control:Music:a.mp3", ":", "/"), "/iPod_Control/Music/a.mp3");
    EXPECT_EQ(ReplaceAll("a\\b\"c", "\\", "\\\\"), "a\\\\b\"c");
    // Inserted text is not searched again; otherwise replacing "a" by "aa" would never end.
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("Abc abc ABC", "abc", "x"), "x x x");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("", "a", "x"), "");
    EXPECT_EQ(ReplaceAll("\xC3\x89t\xC3\xA9", "\xC3\xA9", "e"), "ete");
    // Replace changes the first match only, ReplaceAll each of them.
    EXPECT_EQ(Replace("one one", "ONE", "two"), "two one");
    EXPECT_EQ(ReplaceAllB("Abc abc", "abc", "x"), "Abc x");
    EXPECT_EQ(ReplaceB("abc abc", "abc", "x"), "x abc");
}

TEST(Text, CaseMappingAndTrimming)
{
    EXPECT_EQ(Uppercase("abc xyz"), "ABC XYZ");
    EXPECT_EQ(Uppercase("caf\xC3\xA9"), "CAF\xC3\x89");
    // Upper-casing may lengthen a text: ß becomes SS here, whereas the search in InStr does not
    // match ß with ss.
    EXPECT_EQ(Uppercase("stra\xC3\x9F" "e"), "STRASSE");
    EXPECT_EQ(Lowercase("\xC3\x89T\xC3\x89 ABC"), "\xC3\xA9t\xC3\xA9 abc");
    EXPECT_EQ(Titlecase("hello world"), "Hello World");
    EXPECT_EQ(Trim("  Artist \t"), "Artist");
    EXPECT_EQ(Trim(" \r\n"), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("\xC2\xA0x\xC2\xA0"), "x") << "no-break spaces are white space";
    EXPECT_EQ(LTrim("  a b  "), "a b  ");
    EXPECT_EQ(RTrim("  a b  "), "  a b");
    EXPECT_EQ(RTrim("x\xA0"), "x\xA0") << "a lone byte is not white space";
}

TEST(Text, ComparisonIgnoresLetterCaseUnlessBinary)
{
    EXPECT_TRUE(textEquals("Unnamed Artist", "unnamed artist"));
    EXPECT_TRUE(textEquals("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"));
    EXPECT_FALSE(textEquals("abc", "abc "));
    EXPECT_FALSE(textEquals("abc", "abd"));
    EXPECT_TRUE(textEquals("", ""));
    EXPECT_TRUE(textLess("apple", "Banana"));
    EXPECT_TRUE(textLess("abc", "ABCD"));
    // Texts that differ only in case are equal, so neither is less than the other, as a sort's
    // ordering requires.
    EXPECT_FALSE(textLess("ABC", "abc"));
    EXPECT_EQ(textCompare("Zebra", "apple"), 1);
    EXPECT_EQ(StrComp("a", "A", kStrCompBinary), 1);
    EXPECT_EQ(StrComp("A", "a", kStrCompBinary), -1);
    EXPECT_EQ(StrComp("a", "A", kStrCompText), 0);
    // Binary order goes by byte value: both letters start with C3, then A9 is greater than 89.
    EXPECT_EQ(StrComp("\xC3\xA9", "\xC3\x89", kStrCompBinary), 1);
    EXPECT_EQ(StrComp("b", "a", kStrCompText), 1);
}

TEST(Text, SortKeysOrderAsTextCompareDoes)
{
    // ASCII, letters outside ASCII in both cases, a character outside the BMP, ill-formed bytes
    // (which fold above every character), shared prefixes and a prefix of another text.
    const std::vector<std::string> texts = {
        "", "a", "A", "ab", "ABC", "abc ", "Zebra", "apple", "_x", "\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89",
        "\xC3\xA9", "\xCE\xA3\xCE\xB1", "\xCF\x83\xCE\xB1", "\xEF\xBF\xBD", "\xF0\x9F\x8E\xB5", "\xF4\x8F\xBF\xBF",
        "\xFF", "\x80", "a\xFF", "a\xC3", "\xD0\x90\xD0\xB1\xD0\xB2 \xD0\xB4\xD0\xB8\xD1\x81\xD0\xBA 1",
        "\xD0\xB0\xD0\x91\xD0\x92 \xD0\x94\xD0\xB8\xD1\x81\xD0\xBA 2", "\xE1\xBA\x9E", "\xC3\x9F",
        // Two-byte letters whose folds are shorter or longer than they are (long s, A with stroke).
        "\xC5\xBF", "s", "\xC8\xBA\xC8\xBA", "\xE2\xB1\xA5\xE2\xB1\xA5", "\xC8\xBA\xFF\xC3"};
    // Each text meets each other in both orders, and itself, so symmetry and equality are covered
    // too.
    for (const std::string& a : texts)
        for (const std::string& b : texts) {
            const int byKey = textSortKey(a).compare(textSortKey(b));
            // compare() may return any positive or negative number; it is reduced to its sign to
            // match the -1, 0 or 1 of textCompare.
            EXPECT_EQ(byKey < 0 ? -1 : (byKey > 0 ? 1 : 0), textCompare(a, b)) << '"' << a << "\" vs \"" << b << '"';
        }
}

// A run of digits counts as one number: "a2b" precedes "a10a" because 2 < 10 decides before the
// letters are reached. A point is no decimal mark, so "1.9 MB" comes before "1.10 MB". The 20- and
// 21-digit numbers exceed 64 bits and must still be ordered by value.
TEST(Text, NaturalSortKeysOrderNumbersByValueAndIgnoreCase)
{
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"64 kbps", "352 kbps"},
        {"2:30", "10:05"},
        {"2", "10"},
        {"9", "10"},
        {"Track 2", "track 10"},
        {"abc", "ABD"},
        {"a2b", "a10a"},
        {"1.9 MB", "1.10 MB"},
        {"", "0"},
        {"1", "1a"},
        {"1 ", "1a"},
        {"1a", "10"},
        {"1:", "12"},
        {"!", "1"},
        {"99", "a"},
        {"Z", "\xC3\xA9"},
        {"x 99999999999999999999", "x 100000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " | " + c.after);
        EXPECT_LT(naturalSortKey(c.before), naturalSortKey(c.after));
        EXPECT_GT(naturalSortKey(c.after), naturalSortKey(c.before));
    }
    // Equal for the order: letter case, and leading zeros of a number.
    const Case equal[] = {{"ABBA", "abba"}, {"007", "7"}, {"Take 05", "take 5"}, {"0", "000"}, {"", ""}};
    for (const Case& c : equal) {
        SCOPED_TRACE(std::string(c.before) + " | " + c.after);
        // The keys are identical, so a sort that needs a fixed order between "007" and "7" has to
        // break the tie by other means.
        EXPECT_EQ(naturalSortKey(c.before), naturalSortKey(c.after));
    }
    // Without digits the order is the plain text order.
    for (const char* a : {"a", "B", "\xC3\xA9t\xC3\xA9", "\xFF", "x y", ":"})
        for (const char* b : {"A", "b", "\xC3\x89T\xC3\x89", "\x80", "x", ";"}) {
            const int byKey = naturalSortKey(a).compare(naturalSortKey(b));
            EXPECT_EQ(byKey < 0 ? -1 : (byKey > 0 ? 1 : 0), textCompare(a, b)) << a << " vs " << b;
        }
}

TEST(Text, IllFormedUtf8IsRepairedNotTrusted)
{
    EXPECT_TRUE(isValidUtf8("caf\xC3\xA9"));
    EXPECT_FALSE(isValidUtf8("caf\xE9"));
    // Decoded loosely, these two bytes would yield "/", which has a one-byte form.
    EXPECT_FALSE(isValidUtf8("\xC0\xAF")) << "overlong";
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")) << "surrogate";
    EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80")) << "beyond U+10FFFF";
    EXPECT_EQ(toValidUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(toValidUtf8("caf\xE9"), "caf\xEF\xBF\xBD");
    // The truncated sequence becomes one replacement character, although Len counts the same two
    // bytes as two. The literal is split because "b" is a hex digit and would join the escape
    // before it.
    EXPECT_EQ(toValidUtf8("a\xE2\x82" "b"), "a\xEF\xBF\xBD" "b");
    // Case mapping repairs bad bytes along the way, unlike RTrim above, which hands a lone byte
    // back unchanged.
    EXPECT_EQ(Uppercase("a\xFF" "b"), "A\xEF\xBF\xBD" "B");
}

} // namespace
