// The script service: value encoding, the add-song lines each switch writes, the runner step
// with its one retry and its log, and the frozen test.

#include "itunes/LibrarySearch.h"
#include "itunes/iTunesScriptModule.h"
#include "shell/Module1.h"

#include "platform/core/Date.h"
#include "platform/core/Utf16.h"
#include "platform/files/FolderItem.h"
#include "platform/musiclibrary/MusicLibrarySeam.h"
#include "platform/plugins/AppleScriptMBS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Builds the expected AppleScript data literal around UTF-16 hex digits, four for each unit, so
// "006100620063" stands for "abc". The brackets let the literal stand inside a longer expression.
std::string data(const std::string& digits)
{
    // The string is split after \xAB because "d" and "a" are hex digits and would be read as part
    // of the escape. C2 AB and C2 BB are the UTF-8 bytes of the guillemets.
    return "(\xC2\xAB" "data utxt" + digits + "\xC2\xBB as Unicode text)";
}

// Splits a script into lines without their carriage returns. The last line must be closed by a
// carriage return too; that closing one adds no empty line at the end. AddSongScript's result is
// asserted to end that way before it comes here.
std::vector<std::string> linesOf(const std::string& script)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < script.size()) {
        const size_t end = script.find('\r', from);
        lines.push_back(script.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// A script written out with "\n" for its line ends, which are carriage returns.
std::string literal(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', '\r');
    return text;
}

// HOME must be set and should name a scratch directory for the test run, because RunScriptTest
// deletes everything on this Desktop before each of its tests.
fs::path desktop()
{
    return fs::path(std::getenv("HOME")) / "Desktop";
}

} // namespace

TEST(UtfDataString, EncodesEveryTextAsHexData)
{
    // Twenty units, or 80 hex digits, is the longest piece written in one literal. The 20, 21 and
    // 41 letter cases sit on that edge and give one, two and three pieces.
    const std::string a80 = [] {
        std::string d;
        for (int i = 0; i < 20; ++i)
            d += "0061";
        return d;
    }();
    // Empty text becomes a plain pair of quotes, with no data literal. The quote and the backslash
    // need no escaping, since they travel as 0022 and 005C. Outer brackets appear only when pieces
    // are joined with "&".
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"abc", data("006100620063")},
        {"é", data("00E9")},
        {"\"\\", data("0022005C")},
        {std::string(20, 'a'), data(a80)},
        {std::string(21, 'a'), "(" + data(a80) + " & " + data("0061") + ")"},
        {std::string(41, 'a'), "(" + data(a80) + " & " + data(a80) + " & " + data("0061") + ")"},
        // A character outside the BMP is its two UTF-16 units.
        {"😀", data("D83DDE00")},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SongModule::utfDataString(text), expected);
    }
}

TEST(AddSongScript, WritesTheLinesTheSwitchesAsk)
{
    // One row sets the two switches and the raw texts passed in, and lists the lines expected
    // back. "preserve" governs rating, played date and played count; "overwrite" governs name,
    // artist and album.
    struct Case {
        const char* caseName;
        bool preserve, overwrite;
        std::string rating, lastPlayed, playCount;
        std::vector<std::string> optional; // the lines between line 11 and the duplicate line
    };
    const std::string name = "set new_track's name to " + data("004E");
    const std::string artist = "set new_track's artist to " + data("0041");
    const std::string album = "set new_track's album to " + data("0042");
    // A star is worth 20 points, so "3" gives 60 and "5" gives 100, while 12.75 would give 255 and
    // is held at 100, and -2 is held at 0. An empty rating still writes a line with 0, but an
    // empty date or count writes none. Dates are quoted text, so quotes and backslashes in them
    // are escaped.
    const Case cases[] = {
        {"all on", true, true, "3", "1/2/08  3:04 PM", "12",
         {"set new_track's rating to 60", "set new_track's played date to date \"1/2/08  3:04 PM\"",
          "set new_track's played count to 12", name, artist, album}},
        {"empty rating, no dates", true, true, "", "", "", {"set new_track's rating to 0", name, artist, album}},
        {"five stars, tags kept", true, false, "5", "", "1", {"set new_track's rating to 100", "set new_track's played count to 1"}},
        {"nothing preserved", false, true, "5", "1/2/08", "3", {}},
        // A damaged rating byte of 255 reads as 12.75 stars: the library's scale ends at 100.
        {"more than five stars", true, false, "12.75", "", "", {"set new_track's rating to 100"}},
        {"fewer than none", true, false, "-2", "", "", {"set new_track's rating to 0"}},
        {"a quote in a date", true, false, "", "a\"b\\c", "", {"set new_track's rating to 0", "set new_track's played date to date \"a\\\"b\\\\c\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        // The switches are shared statics that AddSongScript reads when called, not arguments, so
        // they must be set before the call.
        Module1::preserveRatings = c.preserve;
        Module1::OverwriteTags = c.overwrite;
        const std::string script = iTunesScriptModule::AddSongScript("P", "/m/x.mp3", c.rating, c.lastPlayed, c.playCount, "N", "A", "B");
        ASSERT_EQ(script.back(), '\r');
        EXPECT_EQ(script.find('\n'), std::string::npos);
        // The header gives eight lines; the playlist, path and add lines make eleven. The optional
        // lines follow the add line because they act on new_track, and come before the duplicate
        // line.
        std::vector<std::string> expected = linesOf(iTunesScriptModule::ScriptHeader("set iTunesVer to version"));
        expected.push_back("set iTunesList to user playlist " + data("0050"));
        expected.push_back("set filePath to " + SongModule::utfDataString("/m/x.mp3"));
        expected.push_back("set new_track to add ( POSIX file filePath as Unicode Text )");
        expected.insert(expected.end(), c.optional.begin(), c.optional.end());
        expected.push_back("duplicate new_track to iTunesList");
        expected.push_back("end tell");
        EXPECT_EQ(linesOf(script), expected);
    }
    // The switches outlive this test, so both are put back on for whatever runs next in the
    // process.
    Module1::preserveRatings = true;
    Module1::OverwriteTags = true;
}

// The quotes are part of the marker, since the runner hands a text result back in quotes. Letter
// case is ignored, but the whole result must match: one trailing space is enough to make it an
// ordinary result.
TEST(FrozenTest, OnlyTheQuotedMarkerIsFrozen)
{
    const std::pair<const char*, bool> cases[] = {
        {"\"iTunesIsFrozenMsg1\"", true}, {"\"ITUNESISFROZENMSG1\"", true}, {"iTunesIsFrozenMsg1", false},
        {"\"iTunesIsFrozenMsg1\" ", false}, {"", false}, {"\"item not found\"", false},
    };
    for (const auto& [result, frozen] : cases)
        EXPECT_EQ(iTunesScriptModule::IsFrozenResult(result), frozen) << result;
}

// Gives each test an empty library, an empty Desktop and logging switched on.
class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        musiclibrary::testing::startEmpty();
        // The retry test ends with the library frozen and does not undo it, so the thaw has to
        // happen at the start of each test.
        musiclibrary::testing::thaw();
        fs::create_directories(desktop());
        // Leftovers would break logText, which expects exactly one file, and the test that checks
        // the Desktop stays empty.
        for (const auto& e : fs::directory_iterator(desktop()))
            fs::remove_all(e.path());
        Module1::createLogFiles = true;
    }
    void TearDown() override { Module1::createLogFiles = false; }

    // Reads back the only file on the Desktop as UTF-8, whatever its name. Call it after CloseLog,
    // so that the whole log is on disk. Line ends stay carriage returns.
    std::string logText()
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(desktop()))
            files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u);
        if (files.empty())
            return {};
        std::ifstream in(files[0], std::ios::binary);
        // The extra brackets around the first iterator keep this from being parsed as a function
        // declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // FE FF is the big-endian order of the mark.
        EXPECT_EQ(bytes.substr(0, 2), "\xFE\xFF") << "the log begins with the byte-order mark";
        return platform::utf16WithBomToUtf8(bytes);
    }
};

TEST_F(RunScriptTest, RetriesAnEmptyResultOnceAndLogsBothRuns)
{
    // A fixed start time makes the file name predictable: 14:05:09 becomes 140509, with each part
    // padded to two digits.
    const platform::Date started(2008, 9, 26, 14, 5, 9);
    ScriptLog log = iTunesScriptModule::OpenLog("AddToiTunes_Logfile_", started);
    ASSERT_TRUE(log.isOpen());
    EXPECT_TRUE(fs::exists(desktop() / "AddToiTunes_Logfile_2008-09-26-140509.txt"));
    platform::AppleScriptMBS runner;
    const std::string playlist = iTunesScriptModule::PlaylistScript("P");
    // The playlist script gives no value, so it runs a second time.
    EXPECT_EQ(iTunesScriptModule::RunScript(runner, playlist, log, true), "");
    // A script that does not compile fails: it is logged and never run twice.
    EXPECT_EQ(iTunesScriptModule::RunScript(runner, "delete every track\r", log, true), "");
    // A result is never asked again.
    musiclibrary::testing::setFrozen(true);
    // The frozen marker is a non-empty result, so it comes back from the first run and no second
    // "Take 2:" appears in the log.
    EXPECT_EQ(iTunesScriptModule::RunScript(runner, playlist, log, true), "\"iTunesIsFrozenMsg1\"");
    iTunesScriptModule::CloseLog(log);

    const std::string r = "\r";
    // An entry is the script, its result, its error number and a blank line. The scripts bring
    // their own closing carriage return. "Take 2:" stands only before the rerun of the playlist
    // script, whose result was empty with error 0; the empty result with error -2741 gets no
    // rerun.
    const std::string expected = playlist + "Result: " + r + "Error: 0" + r + r + "Take 2:" + r + playlist + "Result: " + r +
                                 "Error: 0" + r + r + "delete every track" + r + "Result: " + r + "Error: -2741" + r + r +
                                 playlist + "Result: \"iTunesIsFrozenMsg1\"" + r + "Error: 0" + r + r;
    EXPECT_EQ(logText(), expected);
}

TEST_F(RunScriptTest, ALogNameTakenByALinkOrAFileIsReplacedNotWrittenThrough)
{
    const platform::Date started(2008, 9, 26, 14, 5, 9);
    const fs::path name = desktop() / "Clone_Logfile_2008-09-26-140509.txt";
    // This file lies beside the Desktop, not on it, so logText still finds a single file and SetUp
    // does not clear it away. The test removes it itself at the end.
    const fs::path outside = fs::path(std::getenv("HOME")) / "outside.txt";
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "file");
        // Clears the log of the previous pass. On a symbolic link, remove takes the link and
        // leaves its target.
        fs::remove(name);
        {
            // The temporary stream closes at the end of the statement, so the content is on disk
            // before OpenLog runs.
            std::ofstream(outside, std::ios::binary) << "outside content";
        }
        if (link)
            fs::create_symlink(outside, name);
        else
            std::ofstream(name, std::ios::binary) << "an older log";
        // The same start time as in the name above makes OpenLog meet the entry already there.
        ScriptLog log = iTunesScriptModule::OpenLog("Clone_Logfile_", started);
        ASSERT_TRUE(log.isOpen());
        platform::AppleScriptMBS runner;
        iTunesScriptModule::RunScript(runner, "delete every track\r", log, false);
        iTunesScriptModule::CloseLog(log);

        EXPECT_FALSE(fs::is_symlink(name));
        EXPECT_NE(logText().find("delete every track"), std::string::npos);
        // In the link pass, writing through the name would have changed this file; its old content
        // shows that the log went to a new file.
        std::ifstream in(outside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "outside content");
    }
    fs::remove(outside);
}

TEST_F(RunScriptTest, WithoutLoggingNothingIsWrittenAndScriptsRunTheSame)
{
    Module1::createLogFiles = false;
    ScriptLog log = iTunesScriptModule::OpenLog("Clone_Logfile_", platform::Date());
    EXPECT_FALSE(log.isOpen());
    // A log left closed because logging is off is not a failure; the two states are told apart by
    // this flag.
    EXPECT_FALSE(log.failed);
    platform::AppleScriptMBS runner;
    iTunesScriptModule::RunScript(runner, iTunesScriptModule::PlaylistScript("Q"), log, true);
    // The library started empty, so finding the playlist proves the script really ran with a log
    // that was never opened.
    EXPECT_NE(musiclibrary::MusicLibrary::shared().userPlaylist("Q"), nullptr);
    EXPECT_TRUE(fs::is_empty(desktop()));
}

TEST(ScriptTexts, TheScriptsOtherThanAddSongAreExactlyTheseTexts)
{
    const std::string header = "tell application \"iTunes\"\nTry\nwith timeout of 20 seconds\nactivate\nend timeout\non error\n"
                               "return \"iTunesIsFrozenMsg1\" as Unicode text\nend try\n";
    EXPECT_EQ(iTunesScriptModule::ScriptHeader("activate"), literal(header));
    // Five units, with the ampersand as 0026. Left bare in a script, it would be AppleScript's
    // joining operator.
    const std::string name = data("00500020002600200051");
    EXPECT_EQ(iTunesScriptModule::PlaylistScript("P & Q"),
              literal(header + "if exists (some user playlist whose name is " + name + ") then\n"
                               "set iTunesList to user playlist " + name + "\nelse\n"
                               "set iTunesList to make new user playlist with properties {name:" + name + "}\n"
                               "end if\nreveal iTunesList\nend tell\n"));
    EXPECT_EQ(iTunesScriptModule::DeletePlaylistScript("P & Q"),
              literal(header + "set iTunesList to delete user playlist " + name + "\nend tell\n"));

    const std::string item = "(item i of thematches)";
    // Builds the whole expected search script around three variable parts. The artist and album
    // lines must each open one "if", because the text closes seven blocks in a row. A match has to
    // pass every nested test, and the first one ends the loop.
    auto search = [&](const std::string& artistLine, const std::string& albumLine, const std::string& found) {
        return literal(
            "set searchalbum to " + data("0042") + "\nset searchartist to " + data("0041") + "\nset searchsong to " +
            data("004E") + "\nset searchtrack to 7\nset searchtime to 185\nset searchrate to 128\nset searchkind to " +
            data("004B") + "\nset thematch to missing value\n\n"
            "tell application \"iTunes\"\nTry\nwith timeout of 20 seconds\nset versionNum to version\nend timeout\non error\n"
            "return \"iTunesIsFrozenMsg1\" as Unicode text\nend try\n"
            "set thematches to search library playlist 1 for searchsong only songs\n"
            "repeat with i from 1 to (count thematches)\n"
            "if (name of " + item + " is searchsong) or (my trim_line(name of " + item + ", \" \", 2) is searchsong) then\n" +
            artistLine + albumLine +
            "if track number of " + item + " is searchtrack then\n"
            "if ((duration of " + item + ") div 1 is searchtime) or ((duration of " + item + ") div 1 is searchtime - 1) or "
            "((duration of " + item + ") div 1 is searchtime + 1) then\n"
            "if bit rate of " + item + " is searchrate then\n"
            "if kind of " + item + " is searchkind then\n"
            "set thematch to " + item + "\n" + found +
            "exit repeat\nend if\nend if\nend if\nend if\nend if\nend if\nend if\nend repeat\nend tell\n"
            "return \"item not found\"\n\n"
            "on trim_line(this_text, trim_chars, trim_indicator)\n-- 0 = beginning, 1 = end, 2 = both\n"
            "set x to the length of the trim_chars\n-- TRIM BEGINNING\nif the trim_indicator is in {0, 2} then\n"
            "repeat while this_text begins with the trim_chars\ntry\n"
            "set this_text to characters (x + 1) thru -1 of this_text as string\non error\n"
            "-- the text contains nothing but the trim characters\nreturn \"\"\nend try\nend repeat\nend if\n"
            "-- TRIM ENDING\nif the trim_indicator is in {1, 2} then\nrepeat while this_text ends with the trim_chars\ntry\n"
            "set this_text to characters 1 thru -(x + 1) of this_text as string\non error\n"
            "-- the text contains nothing but the trim characters\nreturn \"\"\nend try\nend repeat\nend if\n"
            "return this_text\nend trim_line\n");
    };
    // Raw values are reduced to whole numbers in the script: "07" to 7, "128 kbps" to 128 and
    // 185999 milliseconds to 185 seconds. The script then accepts a duration of 184, 185 or 186
    // whole seconds.
    const itunes::SearchValues values{"B", "A", "N", "07", "128 kbps", "K", 185999};
    EXPECT_EQ(itunes::searchScript(values, itunes::SearchTwin::Add),
              search("if artist of " + item + " is searchartist then\n", "if album of " + item + " is searchalbum then\n",
                     "return \"item found\"\n"));
    // The two twins differ only in what a match returns: Add gives a fixed text, Clone gives the
    // matching track itself.
    EXPECT_EQ(itunes::searchScript(values, itunes::SearchTwin::Clone),
              search("if artist of " + item + " is searchartist then\n", "if album of " + item + " is searchalbum then\n",
                     "return thematch\n"));
}
