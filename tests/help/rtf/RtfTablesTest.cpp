// The font, colour and style-sheet tables, each read from its group.

#include "RtfRecorder.h"

#include "help/rtf/RtfColor.h"
#include "help/rtf/RtfFont.h"
#include "help/rtf/RtfStylesheet.h"
#include "platform/ui/Fonts.h"

#include <gtest/gtest.h>

namespace {

using rtftest::stream;

// Replaces the platform's list of installed fonts for one scope. The destructor sets an empty list
// rather than the earlier one, so two of these must not overlap. It also runs when a failed ASSERT
// leaves the test early, which keeps the names out of later tests.
class InstalledFonts {
public:
    explicit InstalledFonts(std::vector<std::string> names) { platform::setInstalledFontsForTesting(std::move(names)); }
    ~InstalledFonts() { platform::setInstalledFontsForTesting({}); }
};

TEST(RtfFontTable, ReadsEntriesInGroupsOrInARow)
{
    RtfFont table;
    // The input stands after "fonttbl".
    auto in = stream("{\\f0\\froman\\fcharset0 Times New Roman;}\r\n{\\f1\\fswiss Helvetica;}}after");
    ASSERT_TRUE(table.parse(in));
    // The reader takes the table's own closing brace and stops there. Read(10) asks for more than
    // is left and gets the five bytes that follow.
    EXPECT_EQ(in->Read(10), "after");
    // Two fonts give three elements: index 0 is not an entry of the input, and the first font read
    // stands at index 1.
    ASSERT_EQ(table.id.size(), 3u);
    EXPECT_EQ(table.id[1], 0);
    EXPECT_EQ(table.id[2], 1);
    EXPECT_EQ(table.name[1], "Times New Roman");
    EXPECT_EQ(table.family[2], "fswiss");
    EXPECT_EQ(table.getcharset(0), 0);
    // An entry without \fcharset answers -1, while a font number that the table lacks (7) answers
    // 0.
    EXPECT_EQ(table.getcharset(1), -1);
    EXPECT_EQ(table.getcharset(7), 0);

    RtfFont row;
    ASSERT_TRUE(row.parse(stream("\\f0\\fnil A;\\f1\\fmodern B;}")));
    EXPECT_EQ(row.name[1], "A");
    EXPECT_EQ(row.name[2], "B");
}

TEST(RtfFontTable, NestedGroupsAndCutOffTables)
{
    RtfFont table;
    ASSERT_TRUE(table.parse(stream("{\\f0\\froman{\\*\\panose 0204}Times;}{\\f1\\fswiss Arial{\\*\\falt Helv};}}")));
    EXPECT_EQ(table.name[1], "Times");
    EXPECT_EQ(table.name[2], ""); // the label after the nested group is only the ";"
    RtfFont cut;
    // The entry's group is closed but the table's is not, so the parse reports failure.
    EXPECT_FALSE(cut.parse(stream("{\\f0 Times;}")));
}

TEST(RtfFontTable, ChoosesAnInstalledFontOrTheFamilysSubstitute)
{
    struct Case {
        std::vector<std::string> installed;
        const char* entry;
        const char* font;
    };
    // Names are compared without letter case. Only the family's own substitute is tried, so a
    // roman font with just Helvetica installed falls to System. In the last two rows the control
    // word takes one blank and the second stays in the name: " Arial" is not found, nor is
    // Helvetica, which leaves System.
    const Case cases[] = {
        {{"times new roman"}, "\\f0\\froman Times New Roman;", "Times New Roman"}, // as the table writes it
        {{"Times"}, "\\f0\\froman Palatino;", "Times"},
        {{"Helvetica"}, "\\f0\\froman Palatino;", "System"},
        {{"Helvetica"}, "\\f0\\fswiss Arial;", "Helvetica"},
        {{"Courier"}, "\\f0\\fmodern Mono;", "Courier"},
        {{"Script"}, "\\f0\\fscript Hand;", "Script"},
        {{"Zapf Chancery"}, "\\f0\\fdecor Fancy;", "Zapf Chancery"},
        {{"Symbol"}, "\\f0\\ftech Math;", "Symbol"},
        {{"Geneva"}, "\\f0 Nameless;", "Geneva"},
        {{"Geneva"}, "\\f0\\fnil Nil;", "Geneva"},
        {{"Helvetica"}, "\\f0\\fswiss  Helvetica;", "Helvetica"}, // a leading blank: not found, substitute
        {{"Arial"}, "\\f0\\fswiss  Arial;", "System"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        InstalledFonts fonts(c.installed);
        RtfFont table;
        // The added "{" opens the entry's group, the first "}" closes it and the second closes the
        // table.
        ASSERT_TRUE(table.parse(stream(std::string("{") + c.entry + "}}")));
        EXPECT_EQ(table.getfont(0), c.font);
        EXPECT_EQ(table.getfont(5), "System");
    }
}

TEST(RtfFontTable, TheFirstOfTwoEntriesWithOneNumberCounts)
{
    InstalledFonts fonts({"A", "B"});
    RtfFont table;
    // Both names are installed, so the result depends only on which entry is found first.
    ASSERT_TRUE(table.parse(stream("{\\f3 A;}{\\f3 B;}}")));
    EXPECT_EQ(table.getfont(3), "A");
}

TEST(RtfColorTable, ReadsDefinitionsWithCarryOverAndTheClosingEntry)
{
    using platform::RGB;
    RtfColor table;
    ASSERT_TRUE(table.parse(stream(";\\red255\\green0\\blue0;\\red0\\green0\\blue255;}")));
    // Three semicolons and the closing brace make four entries. The brace records the components
    // once more, so entry 3 repeats the blue of entry 2.
    ASSERT_EQ(table.c.size(), 4u);
    EXPECT_EQ(table.getcolor(1), RGB(255, 0, 0));
    EXPECT_EQ(table.getcolor(2), RGB(0, 0, 255));
    EXPECT_EQ(table.getcolor(3), RGB(0, 0, 255));
    for (int32_t black : {0, 4, -1})
        EXPECT_EQ(table.getcolor(black), RGB(0, 0, 0));

    // A component that is not named keeps its value from the definition before: red 255 stays
    // while blue is set, giving (255, 0, 255).
    ASSERT_TRUE(table.parse(stream(";\\red255;\\blue255;}")));
    EXPECT_EQ(table.getcolor(2), RGB(255, 0, 255));

    ASSERT_TRUE(table.parse(stream(";\\red10\\green20\\blue30}")));
    EXPECT_EQ(table.getcolor(1), RGB(10, 20, 30));

    // Parsing again replaces the old entries and starts from black: the 10, 20, 30 read just
    // before do not reach the entry made by the brace.
    ASSERT_TRUE(table.parse(stream("}")));
    EXPECT_EQ(table.c.size(), 1u);
    EXPECT_EQ(table.getcolor(0), RGB(0, 0, 0));

    // Components outside 0...255 are held to that range.
    ASSERT_TRUE(table.parse(stream(";\\red999\\green-5\\blue7;")));
    EXPECT_EQ(table.getcolor(1), RGB(255, 0, 7));
}

TEST(RtfStylesheetEntry, RecordsItsCommandsAndLabel)
{
    RtfStylesheet style;
    auto in = stream("\\s1\\sbasedon0\\snext2\\b\\fs28 Heading;}after");
    style.Parse(in);
    EXPECT_EQ(in->Read(10), "after");
    EXPECT_EQ(style.id, 1);
    EXPECT_EQ(style.sbasedon, 0);
    EXPECT_EQ(style.snext, 2);
    // Commands and parameters run in parallel by index. \b has no number and gets 1; \s, \sbasedon
    // and \snext go to their own fields and are not listed here.
    EXPECT_EQ(style.commands, (std::vector<std::string>{"b", "fs"}));
    EXPECT_EQ(style.parameters, (std::vector<int32_t>{1, 28}));
    EXPECT_EQ(style.label, "Heading");

    RtfStylesheet plain;
    plain.Parse(stream("\\i Plain;}"));
    EXPECT_EQ(plain.id, RtfStylesheet::kNoStyle);
    EXPECT_EQ(plain.sbasedon, RtfStylesheet::kNoStyle);

    // A leading \* drops the whole entry, yet the stream must still end up behind its closing
    // brace for the next entry to be read properly.
    RtfStylesheet character;
    auto rest = stream("\\*\\cs10\\b Char;}after");
    character.Parse(rest);
    EXPECT_TRUE(character.commands.empty());
    EXPECT_EQ(character.id, RtfStylesheet::kNoStyle);
    EXPECT_EQ(rest->Read(10), "after");
}

TEST(RtfStylesheetEntry, AStyleWithoutNumberIsAppliedOnlyBy222)
{
    // \s0 must not pick up a style that has no number, so "a" stays plain. The blank after each
    // control word ends it and is not text, hence "b" and not " b".
    const auto r = rtftest::parse("{\\stylesheet{\\b Nameless;}}\\s0 a\\s222 b");
    EXPECT_EQ(r.textWhere([](const RtfState& s) { return s.bold; }), "b");
}

} // namespace
