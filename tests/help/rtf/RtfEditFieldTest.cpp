// The styled field as the reader fills it: each run read back from the field, character by
// character.

#include "RtfRecorder.h"

#include "help/rtf/RtfEditField.h"
#include "help/rtf/RtfParser.h"
#include "platform/core/Text.h"
#include "platform/ui/WindowInstance.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A window that is never shown, holding one styled, multiline, read-only field for the reader to
// fill. Its height of 300 and the field's Top of 20 are the numbers the test of filling out of
// sight relies on.
class FieldWindow : public platform::WindowInstance<FieldWindow> {
public:
    RtfEditField outfield;

    FieldWindow()
    {
        Width = 400;
        Height = 300;
        Visible = false;
        outfield.Left = 10;
        outfield.Top = 20;
        outfield.Width = 380;
        outfield.Height = 260;
        outfield.Multiline = true;
        outfield.Styled = true;
        outfield.ReadOnly = true;
        // Placeholder text, so a read that failed to empty the field first would be noticed.
        outfield.Text = "Loading...";
        addControl("outfield", outfield);
    }
};

// What one character shows.
struct Look {
    std::string text;
    int size = 0;
    bool bold = false, italic = false, underline = false, outline = false, shadow = false;
    bool condense = false, extend = false;
    int alignment = 0;
    platform::Color color;
};

// Tests pass RTF to read(), which parses it into the window's field, then call looks() to sample
// each character and where() to join those with a given property. Comparing the joined string
// checks both that the right characters have the style and that no others do.
class RtfEditFieldTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The next test then starts with a new field instead of this one's text and styles.
        if (FieldWindow::exists())
            FieldWindow::instance().Close();
    }

    // The parser is new for each call, so no font, colour or style table carries over. The field
    // is the same one until the window closes, so a second read in a test meets what the first
    // left there.
    RtfEditField& read(const std::string& rtf)
    {
        RtfEditField& field = FieldWindow::instance().outfield;
        RtfParser parser;
        parser.Parse(rtftest::stream(rtf), field);
        return field;
    }

    static std::vector<Look> looks(RtfEditField& field)
    {
        std::vector<Look> out;
        // Len counts characters, not bytes: the closing quote in "end’" takes three bytes in UTF-8
        // but one position.
        const int length = platform::Len(field.Text.get());
        for (int i = 0; i < length; ++i) {
            Look look;
            field.SelStart = i;
            // The alignment is read at an insertion point before the character, and the other
            // properties with that one character selected. Both steps move the field's selection,
            // and it is not put back.
            field.SelLength = 0;
            look.alignment = field.SelAlignment;
            field.SelLength = 1;
            look.text = field.SelText;
            look.size = field.SelTextSize;
            look.bold = field.SelBold;
            look.italic = field.SelItalic;
            look.underline = field.SelUnderline;
            look.outline = field.SelOutline;
            look.shadow = field.SelShadow;
            look.condense = field.SelCondense;
            look.extend = field.SelExtend;
            look.color = field.SelTextColor;
            out.push_back(look);
        }
        return out;
    }

    // The characters that satisfy `test`, in order.
    static std::string where(const std::vector<Look>& all, const std::function<bool(const Look&)>& test)
    {
        std::string out;
        for (const Look& l : all)
            if (test(l))
                out += l.text;
        return out;
    }
};

TEST_F(RtfEditFieldTest, ShowsEachRunInItsStyle)
{
    // Font sizes are in half points, so \fs32 shows as 16. A positive \expnd extends, a negative
    // one condenses and 0 does neither. In an \ansi document \'92 is the right single quote, which
    // reads back as E2 80 99.
    RtfEditField& field =
        read("{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}plain {\\b bold} {\\i\\fs32 big} {\\ul u}"
             " {\\cf1 red} {\\outl o}{\\shad s} {\\expnd1 w}{\\expnd-1 n}{\\expnd0 z} end\\'92}");
    EXPECT_EQ(field.Text.get(), "plain bold big u red os wnz end\xE2\x80\x99");
    const auto all = looks(field);
    EXPECT_EQ(where(all, [](const Look& l) { return l.bold; }), "bold");
    EXPECT_EQ(where(all, [](const Look& l) { return l.italic; }), "big");
    EXPECT_EQ(where(all, [](const Look& l) { return l.size == 16; }), "big");
    EXPECT_EQ(where(all, [](const Look& l) { return l.underline; }), "u");
    EXPECT_EQ(where(all, [](const Look& l) { return l.color == platform::RGB(200, 0, 0); }), "red");
    EXPECT_EQ(where(all, [](const Look& l) { return l.outline; }), "o");
    EXPECT_EQ(where(all, [](const Look& l) { return l.shadow; }), "s");
    EXPECT_EQ(where(all, [](const Look& l) { return l.extend; }), "w");
    EXPECT_EQ(where(all, [](const Look& l) { return l.condense; }), "n");
    // The text after all the groups is back in the document's plain style.
    ASSERT_GE(all.size(), 4u);
    // The last four characters are "end" and the quote, which stand outside all the inner groups.
    for (size_t i = all.size() - 4; i < all.size(); ++i) {
        const Look& l = all[i];
        EXPECT_FALSE(l.bold || l.italic || l.underline || l.outline || l.shadow || l.condense || l.extend) << i;
        EXPECT_EQ(l.size, 12);
        EXPECT_EQ(l.color, platform::RGB(0, 0, 0));
    }
}

TEST_F(RtfEditFieldTest, SmallCapitalsShrinkTheSmallLetters)
{
    // Small capitals turn small letters into capitals at five sixths of the size: 12 gives 10, and
    // \fs48, which is 24, gives 20. Capitals, digits and blanks keep the full size, so "Hello 1"
    // splits into "H 1" and "ELLO". Plain \caps changes the letters but not the size, while \caps
    // with \smcaps still shrinks them.
    RtfEditField& field = read("{\\rtf1 {\\smcaps Hello 1}{\\caps\\smcaps\\fs48 ab}{\\caps cd}}");
    EXPECT_EQ(field.Text.get(), "HELLO 1ABCD");
    const auto all = looks(field);
    EXPECT_EQ(where(all, [](const Look& l) { return l.size == 12; }), "H 1CD");
    EXPECT_EQ(where(all, [](const Look& l) { return l.size == 10; }), "ELLO");
    EXPECT_EQ(where(all, [](const Look& l) { return l.size == 20; }), "AB");
}

TEST_F(RtfEditFieldTest, AlignsParagraphsAndShowsJustifiedLeft)
{
    RtfEditField& field = read("{\\rtf1 \\ql l\\par \\qc c\\par \\qr r\\par \\qj j\\par}");
    // Line ends are left out of the comparisons below, so only the letters count. The justified
    // "j" is expected together with the left-aligned "l".
    const auto all = looks(field);
    EXPECT_EQ(where(all, [](const Look& l) { return l.alignment == platform::EditField::AlignLeft && l.text != "\r"; }),
              "lj");
    EXPECT_EQ(where(all, [](const Look& l) { return l.alignment == platform::EditField::AlignCenter && l.text != "\r"; }),
              "c");
    EXPECT_EQ(where(all, [](const Look& l) { return l.alignment == platform::EditField::AlignRight && l.text != "\r"; }),
              "r");
}

TEST_F(RtfEditFieldTest, FillsOutOfSightAndComesBack)
{
    RtfEditField& field = FieldWindow::instance().outfield;
    int topWhileFilling = 0;
    // Stands between the parser and the field and passes on all four calls, so the field goes
    // through a complete read. It notes the field's Top at each new state, before the field
    // handles it, and the last value noted is the one checked.
    struct Spy : RtfTarget {
        RtfEditField& field;
        int& top;
        Spy(RtfEditField& f, int& t) : field(f), top(t) {}
        void SetState(const RtfStateRef& s) override
        {
            top = field.Top;
            field.SetState(s);
        }
        void Write(const std::string& t) override { field.Write(t); }
        bool Preprocess() override { return field.Preprocess(); }
        bool Postprocess() override { return field.Postprocess(); }
    } spy(field, topWhileFilling);
    RtfParser parser;
    parser.Parse(rtftest::stream("{\\rtf1 text}"), spy);
    // The window is 300 high, so a Top of 301 puts the field just below its bottom edge.
    EXPECT_EQ(topWhileFilling, 301);
    EXPECT_EQ(field.Top.get(), 20);
    EXPECT_EQ(field.Text.get(), "text");

    // A stray closing brace first: reading ends there, the field is empty and back in place.
    read("}more");
    EXPECT_EQ(field.Text.get(), "");
    EXPECT_EQ(field.Top.get(), 20);
    // Reading again starts from an empty field and the default style.
    read("{\\b x}");
    read("y");
    EXPECT_EQ(field.Text.get(), "y");
    EXPECT_FALSE(looks(field)[0].bold);
}

TEST_F(RtfEditFieldTest, StatesWithoutTextBetweenInsertNothing)
{
    // Three states reach the field before any text does. The last turns bold off and keeps italic,
    // so the single "x" is italic only. The blank after \b0 ends the control word and is not text.
    RtfEditField& field = read("\\b\\i\\b0 x");
    EXPECT_EQ(field.Text.get(), "x");
    const auto all = looks(field);
    EXPECT_TRUE(all[0].italic);
    EXPECT_FALSE(all[0].bold);
}

} // namespace
