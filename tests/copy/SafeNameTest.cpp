/*
 * Checks how a text becomes a single path component and where it is cut when too long.
 * copy::safeComponent replaces what could split or redirect a path and keeps the result within a
 * byte limit, 255 unless one is passed; copy::utf8CutPoint finds a cut that leaves whole
 * characters.
 */
#include "copy/SafeName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ComponentCase {
    const char* caseName;
    // A std::string, since the case with a NUL byte needs its length of 3; a character pointer
    // would end after the "a".
    std::string input;
    std::string expected;
};

} // namespace

TEST(SafeName, TurnsEveryDangerousNameIntoOneHarmlessComponent)
{
    // Each slash or NUL becomes one underscore. Dots are replaced only when the whole name is "."
    // or "..", so "../../etc/passwd" keeps its dots, harmless once the slashes are gone. Some
    // literals are split after \xB6 because the "be" that follows would be read as more hex
    // digits.
    const ComponentCase cases[] = {
        {"plain", "Harbour Road", "Harbour Road"},
        {"slash", "AC/DC", "AC_DC"},
        {"climbing path", "../../etc/passwd", ".._.._etc_passwd"},
        {"leading slash", "/abs", "_abs"},
        {"NUL byte", std::string("a\0b", 3), "a_b"},
        {"empty", "", "_"},
        {"dot", ".", "_"},
        {"dot dot", "..", "__"},
        {"three dots stay a name", "...", "..."},
        {"only a slash", "/", "_"},
        {"hidden name kept", ".hidden", ".hidden"},
        {"non-ASCII kept", "Sj\xC3\xB6" "berg \xE2\x80\x94 Hom\xC3\xB3nimo", "Sj\xC3\xB6" "berg \xE2\x80\x94 Hom\xC3\xB3nimo"},
    };
    for (const ComponentCase& c : cases) {
        SCOPED_TRACE(c.caseName);
        EXPECT_EQ(copy::safeComponent(c.input), c.expected);
    }
}

TEST(SafeName, CutsLongNamesAtTheLimitWithoutSplittingACharacter)
{
    EXPECT_EQ(copy::safeComponent(std::string(255, 'a')), std::string(255, 'a'));
    EXPECT_EQ(copy::safeComponent(std::string(256, 'a')), std::string(255, 'a'));

    // 127 two-byte letters are 254 bytes; one more would end at byte 256, so the cut must drop
    // the whole letter, not leave its first byte at byte 255.
    std::string umlauts;
    for (int i = 0; i < 130; ++i)
        umlauts += "\xC3\xBC";
    const std::string cut = copy::safeComponent(umlauts);
    EXPECT_EQ(cut.size(), 254u);
    EXPECT_EQ(cut, umlauts.substr(0, 254));

    // A four-byte character straddling the limit.
    const std::string emoji = std::string(253, 'x') + "\xF0\x9F\x8E\xB5" + "tail";
    // 253 + 4 = 257 bytes pass the limit of 255, so all four bytes of the character go, along with
    // the tail.
    EXPECT_EQ(copy::safeComponent(emoji), std::string(253, 'x'));
}

TEST(SafeName, KeepsTheExtensionWhenCuttingAFileName)
{
    const std::string longTitle(300, 't');
    for (const std::string extension : {".mp3", ".aiff"}) {
        SCOPED_TRACE(extension);
        const std::string cut = copy::safeComponent(longTitle + extension);
        EXPECT_EQ(cut.size(), 255u);
        // The stem gives way to the extension: 251 + 4 bytes for ".mp3", 250 + 5 for ".aiff".
        EXPECT_EQ(cut, std::string(255 - extension.size(), 't') + extension);
    }
    // A short name never loses anything.
    EXPECT_EQ(copy::safeComponent("03_Intro.mp3"), "03_Intro.mp3");
    EXPECT_EQ(copy::safeComponent("short", 3), "sho");
}

TEST(SafeName, FindsACutPointOnCharacterBoundaries)
{
    // A text shorter than the limit is cut at its own end, 3, not at 5.
    EXPECT_EQ(copy::utf8CutPoint("abc", 5), 3u);
    EXPECT_EQ(copy::utf8CutPoint("abc", 3), 3u);
    EXPECT_EQ(copy::utf8CutPoint("abc", 2), 2u);
    // Byte 2 lies inside the two-byte letter that starts at 1, so the cut moves back to 1. In the
    // next line not even the first character fits, which leaves 0.
    EXPECT_EQ(copy::utf8CutPoint("a\xC3\xBC", 2), 1u);
    EXPECT_EQ(copy::utf8CutPoint("\xE2\x80\x94", 2), 0u);
}
