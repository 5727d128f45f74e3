// The RTF tokenizer and parse loop, through a target that records every call in order.

#include "RtfRecorder.h"

#include "help/rtf/RtfModule.h"
#include "platform/ui/UserCancelled.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using rtftest::parse;
using rtftest::stream;

TEST(RtfParseCommand, ReadsWordsNumbersSymbolsAndTheirDelimiter)
{
    struct Case {
        const char* input; // what follows the backslash
        const char* command;
        int32_t parameter;
        const char* rest; // what is left to read
    };
    const Case cases[] = {
        {"b0word", "b", 0, "word"},
        {"fs24 text", "fs", 24, "text"},   // the blank ending a word is consumed
        {"fs24  two", "fs", 24, " two"},   // only one blank
        {"par}", "par", 1, "}"},           // a brace is left for the caller
        {"fi-720x", "fi", -720, "x"},
        {"li5-3x", "li", 5, "x"},          // digits and "-" in any position, leading number counts
        {"li-x", "li", 0, "x"},            // a lone "-"
        {"'e9x", "'", 233, "x"},
        {"'4}x", "'", 4, "x"},             // the two bytes are taken, a brace too
        {"'zzx", "'", 0, "x"},
        {"~x", "~", 77, "x"},              // a symbol leaves the number as it was
        {"PAR x", "PAR", 1, "x"},
        {"par", "par", 1, ""},             // cut off by the end: nothing read twice
        {"", "", 1, ""},
        {"b99999999999999999999 x", "b", INT32_MAX, "x"},
        {"b-99999999999999999999 x", "b", INT32_MIN, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        auto in = stream(c.input);
        std::string command = "stale";
        int32_t parameter = 77;
        RtfModule::RtfParseCommand(in, command, parameter);
        EXPECT_EQ(command, c.command);
        EXPECT_EQ(parameter, c.parameter);
        EXPECT_EQ(in->Read(100), c.rest);
    }
}

TEST(RtfParseLabel, EndsAtSemicolonOrLeavesTheControlCharacter)
{
    auto in = stream("Times New Roman;x");
    EXPECT_EQ(RtfModule::RtfParseLabel(in), "Times New Roman");
    EXPECT_EQ(in->Read(10), "x");
    in = stream("Name}x");
    EXPECT_EQ(RtfModule::RtfParseLabel(in), "Name");
    EXPECT_EQ(in->Read(10), "}x");
    in = stream("unterminated");
    EXPECT_EQ(RtfModule::RtfParseLabel(in), "unterminated");
    EXPECT_TRUE(in->EOF());
}

TEST(RtfIgnoreGroup, SkipsNestedGroupsEscapedBracesAndBinaryData)
{
    auto in = stream(" a{b{c}}\\}\\'7d\\bin2 }}d}rest");
    RtfModule::RtfIgnoreGroup(in);
    EXPECT_EQ(in->Read(10), "rest");
    in = stream("{never closed");
    RtfModule::RtfIgnoreGroup(in);
    EXPECT_TRUE(in->EOF());
}

TEST(RtfParse, GroupsRestoreTheStateBeforeThem)
{
    const auto r = parse("{\\rtf1 {\\b bold} plain}");
    EXPECT_EQ(r.textWhere([](const RtfState& s) { return s.bold; }), "bold");
    EXPECT_EQ(r.textWhere([](const RtfState& s) { return !s.bold; }), " plain");
}

TEST(RtfParse, CallsTheTargetInOrder)
{
    struct Case {
        const char* rtf;
        const char* transcript;
    };
    const Case cases[] = {
        {"", "P X"},
        {"ab\r\ncd\x03", "P W:abcd X"},                 // line breaks in the file mean nothing
        {"\\par\r\nx", "P W:\r S W:x X"},
        {"\\bin3 {}\\text", "P W:text X"},              // binary bytes are skipped unread
        {"\\bin99 abc", "P X"},                         // past the end: the end
        {"\\bin-4 ab", "P W:ab X"},
        {"ab\\", "P W:ab S X"},                         // a last backslash acts on nothing
        {"x\\ y\\~z", "P W:x S W:y S W:z X"},
        {"{\\rtf1 ab}}tail", "P S W:ab S X"},           // unmatched "}" ends reading but shows it
        {"}x", "P X"},
        {"{{{a", "P W:a X"},                            // groups left open at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(parse(c.rtf).transcript(), c.transcript);
    }
}

TEST(RtfParse, ReadsNothingWhenTheTargetDeclines)
{
    rtftest::Recorder recorder;
    recorder.acceptDocument = false;
    RtfParser parser;
    parser.Parse(stream("abc"), recorder);
    EXPECT_EQ(recorder.transcript(), "P");
}

TEST(RtfParse, CancelStopsAfterTheByteBeingReadAndStillEnds)
{
    platform::cancelAfterPollsForTesting(3);
    const auto r = parse("abcdef");
    platform::cancelAfterPollsForTesting(-1);
    EXPECT_EQ(r.transcript(), "P W:abc X");
}

TEST(RtfParse, DeepNestingIsCountedWithoutAStatePerGroup)
{
    const std::string open(RtfParser::kMaxDepth * 3, '{');
    const std::string close(RtfParser::kMaxDepth * 3, '}');
    RtfParser parser;
    const auto r = parse("{\\b " + open + "x" + close + "y}z", parser);
    EXPECT_LE(parser.state.size(), RtfParser::kMaxDepth);
    EXPECT_EQ(r.textWhere([](const RtfState& s) { return s.bold; }), "xy");
    EXPECT_EQ(r.textWhere([](const RtfState& s) { return !s.bold; }), "z");
    EXPECT_EQ(r.events.back().kind, 'X');
}

} // namespace
