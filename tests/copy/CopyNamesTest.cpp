/*
 * Checks the text rules that turn song tags and device locations into file names. The tests pass
 * plain strings to free functions and compare what comes back, so they need no device, window or
 * folder. The rules that clean one piece of text come first, then the extension rule, then the
 * function that joins tags and extension into a name.
 */
#include "copy/CopyNames.h"

#include <gtest/gtest.h>

#include <string>

// Only the outermost characters count: "..." becomes "_._", and a lone period is both ends at once
// and gives one "_". A blank in front shields the period, so " .x" stays as it is.
TEST(CopyNames, ReplacesOnePeriodAtEachEnd)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},       {".", "_"},         {"..", "__"},     {"...", "_._"},
        {".hidden", "_hidden"}, {"Vol.", "Vol_"}, {"a.b", "a.b"}, {" .x", " .x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(copy::removePeriod(c.input), c.expected);
    }
}

// In " .Intro" the first character is still the blank when the period rule looks, so the period
// survives the trim. Trimming first would give "_Intro".
TEST(CopyNames, BasicCleanRunsThePeriodRuleBeforeTheTrim)
{
    struct Case {
        const char* caseName;
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"blank then period keeps the period", " .Intro", ".Intro"},
        {"period then blank keeps the period", "Outro. ", "Outro."},
        {"colon always replaced", "Live: Disc 1", "Live_ Disc 1"},
        {"only blanks become empty", "   ", ""},
        {"tabs and newlines trimmed", "\tName\r\n", "Name"},
        {"special characters kept", "Rock/Roll & (Friends)", "Rock/Roll & (Friends)"},
        {"non-ASCII untouched", "Caf\xC3\xA9: \xE6\x97\xA5\xE6\x9C\xAC", "Caf\xC3\xA9_ \xE6\x97\xA5\xE6\x9C\xAC"},
        {"single period", ".", "_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        EXPECT_EQ(copy::basicClean(c.input), c.expected);
    }
}

TEST(CopyNames, WindowsCleanReplacesTheEighteenCharactersAndControlCharactersOnly)
{
    EXPECT_EQ(copy::windowsClean("\\/*?\"<>|$&()[{;~`'"), std::string(18, '_'));
    EXPECT_EQ(copy::windowsClean("]}:.,!#%+=@^"), "]}:.,!#%+=@^");
    EXPECT_EQ(copy::windowsClean("Stones N' Bones / \"Live\""), "Stones N_ Bones _ _Live_");
    EXPECT_EQ(copy::windowsClean("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
    // Tab, line breaks and every other control character, both ends of each range, a C1 control
    // as one "_" for its two bytes; the space between them and other characters beyond ASCII
    // (U+00A0 begins with the same byte, U+2028 is a separator, not a control) stay.
    EXPECT_EQ(copy::windowsClean("Tab\tthere, newline\nthere\r"), "Tab_there, newline_there_");
    // The length 5 is given because the text ends in a NUL byte, at which a plain literal would be
    // cut off.
    EXPECT_EQ(copy::windowsClean(std::string("\x01\x1F \x7F\0", 5)), "__ __");
    // The literals are split because a hex escape takes all hex digits that follow it: "\x80b"
    // would be read as one escape.
    EXPECT_EQ(copy::windowsClean("a\xC2\x80" "b\xC2\x85" "c\xC2\x9F" "d"), "a_b_c_d");
    EXPECT_EQ(copy::windowsClean("\xC2\xA0\xC3\x80\xE2\x80\xA8"), "\xC2\xA0\xC3\x80\xE2\x80\xA8");
    EXPECT_EQ(copy::windowsClean("cut\xC2"), "cut\xC2") << "a lone lead byte at the end";
}

// The period is looked for at the fifth place from the end, then at the fourth: "x.a.bc" has one
// at the fifth and gives ".a.bc". The location ending in ".aa" has none at either place and gives
// nothing.
TEST(CopyNames, TakesAFourOrFiveCharacterExtension)
{
    struct Case {
        const char* location;
        const char* extension;
    };
    const Case cases[] = {
        {":iPod_Control:Music:F00:ABCD.mp3", ".mp3"},
        {":iPod_Control:Music:F00:ABCD.aiff", ".aiff"},
        {":iPod_Control:Music:F00:ABCD.M4A", ".M4A"},
        {":iPod_Control:Music:F00:ABCD.aa", ""},
        {":iPod_Control:Music:F00:ABCD", ""},
        {"ABCD..mp3", "..mp3"}, // both the fourth and the fifth from the end are "."
        {"x.a.bc", ".a.bc"},
        {".mp3", ".mp3"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(copy::fileExtension(c.location), c.extension);
    }
}

TEST(CopyNames, BuildsTheFileNameOfEachRule)
{
    const std::string location = ":iPod_Control:Music:F01:ABCD.mp3";
    const copy::SongNames names{"Band", "Intro", "03", "412"};
    struct Case {
        int rule;
        const char* expected;
    };
    // Rules outside 1 to 6 give an empty name, without even the extension.
    const Case cases[] = {
        {1, "Intro.mp3"},
        {2, "03_Intro.mp3"},
        {3, "Band - Intro.mp3"},
        {4, "412 - Intro.mp3"},
        {5, "Intro - Band - 412.mp3"},
        {6, "03_Intro_Band.mp3"},
        {0, ""},
        {7, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(copy::fileNameForRule(c.rule, location, names), c.expected);
    }
    EXPECT_EQ(copy::fileNameForRule(1, location, copy::SongNames{}), ".mp3");
}

TEST(CopyNames, DeviceFileNameIsTheLastField)
{
    EXPECT_EQ(copy::deviceFileName(":iPod_Control:Music:F00:ABCD.mp3"), "ABCD.mp3");
    EXPECT_EQ(copy::deviceFileName("ABCD.mp3"), "ABCD.mp3");
    EXPECT_EQ(copy::deviceFileName(":iPod_Control:Music:"), "");
}
