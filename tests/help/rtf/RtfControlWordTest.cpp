// The control words: what each writes and what it does to the state handed to the target.

#include "RtfRecorder.h"

#include "platform/testing/EventLoop.h"
#include "platform/ui/Fonts.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using rtftest::parse;

bool bold(const RtfState& s) { return s.bold; }

TEST(RtfControlWords, WriteTheirCharacters)
{
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"a\\tab b", "a b"},
        {"a\\line b\\par c", "a\rb\rc"},
        {"a\\\nb\\\rc", "a\rb\rc"},
        {"\\emdash\\endash\\bullet", "\xD1\xD0\xA5"},
        {"\\lquote\\rquote\\ldblquote\\rdblquote", "\xD4\xD5\xD2\xD3"},
        {"\\{\\}\\\\", "{}\\"},
        {"a\\~b\\-c\\_d\\cell e\\row f\\page g", "abcdefg"},
        {"\\'d5", "\xD5"},                          // a Mac document's bytes are display text
        {"\\ansi\\'92", "\xD5"},                    // converted from code page 1252
        {"\\ansi\\u8217\\'92x", "\xD5x"},           // the hex substitute is dropped
        {"\\ansi\\u8217?x", "\xD5x"},               // so is a plain one
        {"\\ansi\\u233 e", "\x8E"},                 // the blank ends the word; "e" is the substitute
        {"\\ansi\\uc2\\u8217\\'92\\'92x", "\xD5x"}, // two substitutes
        {"\\ansi\\uc0\\u8217?", "\xD5?"},           // none
        {"\\ansi{\\uc2 }\\u8217??", "\xD5?"},       // "uc" ends with its group
        {"\\ansi\\u8217{x}", "\xD5x"},              // a substitute never crosses a brace
        {"\\ansi\\u-3913?", "?"},                   // U+F0B7 (negative form), not in Mac Roman
        {"\\ansi\\u8217", "\xD5"},                  // at the very end
        {"\\mac\\u65 x", "A"},                      // a Mac document's small codes are native
        {"\\f1 x", "x"},                            // no font table: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(parse(c.rtf).text(), c.text);
    }
}

TEST(RtfControlWords, SetTheState)
{
    struct Case {
        const char* rtf;
        std::function<bool(const RtfState&)> holds;
    };
    const Case cases[] = {
        {"\\b", [](const RtfState& s) { return s.bold; }},
        {"\\b1", [](const RtfState& s) { return s.bold; }},
        {"\\b\\b0", [](const RtfState& s) { return !s.bold; }},
        {"\\b\\b2", [](const RtfState& s) { return !s.bold; }},
        {"\\i\\ul\\outl\\shad\\caps\\smcaps",
         [](const RtfState& s) { return s.italic && s.underline && s.outline && s.shadow && s.capitals && s.smallcapitals; }},
        {"\\uldb", [](const RtfState& s) { return s.underline; }},
        {"\\ul\\ulnone", [](const RtfState& s) { return !s.underline; }},
        {"\\B\\I", [](const RtfState& s) { return s.bold && s.italic; }},
        {"\\fs25", [](const RtfState& s) { return s.textsize == 12.5; }},
        {"\\expnd-2", [](const RtfState& s) { return s.expanded == -0.5; }},
        {"\\qc", [](const RtfState& s) { return s.alignment == 2; }},
        {"\\qr", [](const RtfState& s) { return s.alignment == 3; }},
        {"\\qj", [](const RtfState& s) { return s.alignment == 4; }},
        {"\\qc\\pard", [](const RtfState& s) { return s.alignment == 1; }},
        {"\\qr\\ql", [](const RtfState& s) { return s.alignment == 1; }},
        {"\\b\\i\\expnd4\\fs30\\qc\\plain",
         [](const RtfState& s) { return !s.bold && !s.italic && s.expanded == 0 && s.textsize == 15 && s.alignment == 2; }},
        {"\\ansi", [](const RtfState& s) { return s.encoding == 0x500; }},
        {"\\ansi\\mac", [](const RtfState& s) { return s.encoding == 0; }},
        {"\\ansicpg1251", [](const RtfState& s) { return s.encoding == 0x502; }},
        {"\\cf1", [](const RtfState& s) { return s.foregroundcolor == platform::RGB(0, 0, 0); }},
        {"{\\colortbl;\\red255\\green0\\blue0;}\\cf1\\cb1",
         [](const RtfState& s) { return s.foregroundcolor == platform::RGB(255, 0, 0) && s.backgroundcolor == platform::RGB(255, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        const auto r = parse(c.rtf);
        ASSERT_FALSE(r.lastState().isNil());
        EXPECT_TRUE(c.holds(*r.lastState()));
    }
}

TEST(RtfControlWords, EachMakesExactlyOneStateCopy)
{
    // Known, unknown and symbols alike; each copy is a state of its own.
    const auto r = parse("\\b\\unknownword\\rtf1\\~\\par\\'41\\zz9");
    EXPECT_EQ(r.count('S'), 7);
    EXPECT_NE(r.events[1].state.get(), r.events[3].state.get());
}

TEST(RtfControlWords, DatesAreTheSystemsTexts)
{
    platform::testing::FixedClock clock(platform::Date(2008, 1, 31, 15, 4, 5));
    const platform::Date now(2008, 1, 31, 15, 4, 5);
    EXPECT_EQ(parse("\\chdate").text(), now.LongDate());
    EXPECT_EQ(parse("\\chdpl").text(), now.LongDate());
    EXPECT_EQ(parse("\\chdpa").text(), now.ShortDate());
    EXPECT_EQ(parse("\\chtime").text(), now.ShortTime());
}

TEST(RtfDestinations, SkippedGroupsLeaveNoTrace)
{
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"a{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}b", "ab"},
        {"a{\\*\\generator Writer;}b", "ab"},
        {"a{\\info{\\title T}{\\author A}}b", "ab"},
        {"a{\\header H}{\\footerl F}{\\pict{\\*\\x}}b", "ab"}, // "pict" itself is no destination
        {"a{\\object{\\objdata 0}}b", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(parse(c.rtf).text(), c.text);
    }
}

TEST(RtfDestinations, DoNotLeaveTheirGroupsFormattingOnAfterwards)
{
    // The state pushed at a destination's "{" goes with the destination.
    auto r = parse("{\\rtf1 {\\b x{\\*\\foo y}w}v}");
    EXPECT_EQ(r.textWhere(bold), "xw");
    r = parse("{\\rtf1 {\\b link{\\field{\\*\\fldinst X}{\\fldrslt Y}}} after}");
    EXPECT_EQ(r.textWhere(bold), "link");
    EXPECT_EQ(r.textWhere([](const RtfState& s) { return !s.bold; }), " after");
}

TEST(RtfDestinations, DefaultFontAppliesAfterTheFontTable)
{
    platform::setInstalledFontsForTesting({"Helvetica", "Courier"});
    auto r = parse("{\\rtf1\\deff1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Helvetica;}}text}");
    EXPECT_EQ(r.textWhere([](const RtfState& s) { return s.font == "Helvetica"; }), "text");
    // A "deff" after the table does nothing; neither does a table cut off by the end.
    r = parse("{\\rtf1{\\fonttbl{\\f0\\fmodern Courier;}{\\f1\\fswiss Helvetica;}}\\deff1 text}");
    EXPECT_EQ(r.textWhere([](const RtfState& s) { return s.font == "Courier"; }), "text");
    RtfParser parser;
    parse("{\\rtf1{\\fonttbl{\\f0 Courier;}", parser);
    EXPECT_TRUE(parser.fonttable.isNil());
    platform::setInstalledFontsForTesting({});
}

TEST(RtfDestinations, FontSelectionSetsTheFontsCharacterSet)
{
    platform::setInstalledFontsForTesting({"Helvetica"});
    // A Mac document: f1 (character set 128) and f2 (none) keep it; f9, not in the table, is
    // Windows Latin 1, and f1 then keeps that.
    const auto r = parse("{\\rtf1\\mac{\\fonttbl{\\f0\\fcharset0 Helvetica;}{\\f1\\fcharset128 X;}{\\f2 Y;}}"
                         "\\f1\\'92\\f2\\'92\\f9\\'92\\f1\\'92\\f0\\'92}");
    EXPECT_EQ(r.text(), "\x92\x92\xD5\xD5\xD5");
    const auto mac = parse("{\\rtf1\\mac{\\fonttbl{\\f0\\fcharset77 Helvetica;}}\\f0\\'d5}");
    EXPECT_EQ(mac.text(), "\xD5");
    platform::setInstalledFontsForTesting({});
}

TEST(RtfStyles, ApplyTheirBasedOnChainRootFirst)
{
    RtfParser parser;
    auto r = parse("{\\rtf1{\\stylesheet{\\s1\\fs20 One;}{\\s2\\sbasedon1\\i Two;}{\\s3\\sbasedon2\\b Three;}}"
                   "\\s3 x}",
                   parser);
    ASSERT_EQ(parser.stylesheets.size(), 3u);
    // Replayed: fs20, i, b, then the copy for "s" itself; then the group's end.
    std::vector<RtfStateRef> states;
    for (const auto& e : r.events)
        if (e.kind == 'S')
            states.push_back(e.state);
    ASSERT_GE(states.size(), 5u);
    const size_t s = states.size() - 5; // the four of "s3" and the group's end
    EXPECT_TRUE(states[s]->textsize == 10 && !states[s]->italic);
    EXPECT_TRUE(states[s + 1]->italic && !states[s + 1]->bold);
    EXPECT_TRUE(states[s + 2]->bold);
    EXPECT_EQ(r.textWhere([](const RtfState& st) { return st.bold && st.italic && st.textsize == 10; }), "x");
}

TEST(RtfStyles, ThreeCopiesForAStyleOfTwoCommands)
{
    const auto r = parse("{\\stylesheet{\\s5\\b\\fs28 H;}}\\s5 x");
    // One copy for the style sheet's keyword, two replayed, one for "s".
    EXPECT_EQ(r.count('S'), 4);
    EXPECT_EQ(r.textWhere([](const RtfState& s) { return s.bold && s.textsize == 14; }), "x");
}

TEST(RtfStyles, SelfReferenceAndLoopsAreAppliedOnce)
{
    auto r = parse("{\\stylesheet{\\s1\\sbasedon1\\b A;}}\\s1 x");
    EXPECT_EQ(r.count('S'), 3);
    // 1 based on 2, 2 based on 1: each replayed once, then the reader goes on.
    r = parse("{\\stylesheet{\\s1\\sbasedon2\\b A;}{\\s2\\sbasedon1\\i B;}}\\s1 x\\s2 y");
    EXPECT_EQ(r.textWhere([](const RtfState& s) { return s.bold && s.italic; }), "xy");
    EXPECT_EQ(r.count('S'), 1 + 3 + 3);
}

TEST(RtfStyles, ReplayOnlyFormattingNeverTheTextOrDestinationsOfTheirEntry)
{
    // What an entry holds beside its formatting (escapes and symbols in its name, a Unicode
    // character with its substitute, destinations, date fields) belongs to the entry: replayed,
    // it would write into the text the style is applied to, eat a letter of it or swallow it.
    struct Case {
        const char* entry;
        const char* body;
    };
    const Case cases[] = {
        {"\\s1\\b \\'dcberschrift;", "\\pard\\s1 Title"},
        {"\\s1\\b\\u233\\'e9 Accent;", "\\s1 Title"},
        {"\\s1\\b\\uc2\\u233ee Accent;", "\\s1 Title"},
        {"\\s1\\b\\field Linked;", "\\s1 Title"},
        {"\\s1\\b\\fonttbl\\colortbl\\stylesheet\\info Tables;", "\\s1 Title"},
        {"\\s1\\tab\\par\\line\\emdash\\bullet\\{\\\\\\chdate\\chtime\\b Symbols;", "\\s1 Title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        RtfParser parser;
        const auto r = parse(std::string("{\\stylesheet{") + c.entry + "}}" + c.body, parser);
        EXPECT_EQ(r.text(), "Title");
        EXPECT_EQ(r.textWhere(bold), "Title");
        ASSERT_EQ(parser.stylesheets.size(), 1u);
        EXPECT_EQ(parser.stylesheets[0]->commands, (std::vector<std::string>{"b"}));
    }
}

TEST(RtfStyles, UnknownNumberDoesNothingButTheCopy)
{
    const auto r = parse("{\\stylesheet{\\s1\\b A;}}\\s7 x");
    EXPECT_EQ(r.count('S'), 2);
    EXPECT_EQ(r.textWhere(bold), "");
}

} // namespace
