// The tab-separated export of the visible song list, read back and compared with what the list
// shows.

#include "copy/CopyTestSupport.h"

#include "platform/runtime/Timer.h"
#include "platform/testing/ScriptedAnswers.h"
#include "recovery/SongExport.h"
#include "shell/ProgressWindow.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace fs = std::filesystem;
namespace seam = platform::testing;

const char* const kDesignWidths = "50,100,100,100,100,100,100,100,100,50,50,50,50,50,50,125,125,125,100,0";

// Each test starts from the same window state: all four lists empty, the first one alone visible,
// and every column but SongID flagged as shown. A test adds rows, exports through a scripted Save
// dialog, then compares the bytes of the written file with the cells of the list.
class SongExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &copytest::mainWindow();
        copytest::clearSongLists(*window);
        copytest::showOnlySongList(*window, 0);
        // UserResizable is the flag that decides whether a column is exported, so setting it here
        // fixes which fields a test finds in the file. The expected lines from defaultLine() leave
        // out column 19, which matches this loop only while songIDcol is 19.
        for (platform::Listbox* list : lists())
            for (int c = 0; c < 20; ++c)
                list->Column(c).UserResizable = c != Module1::songIDcol;
    }
    void TearDown() override
    {
        copytest::clearSongLists(*window);
        copytest::showOnlySongList(*window, 0);
        // An export that ends early must still take its progress window down, so this is checked
        // after every test, including those where the export fails.
        EXPECT_FALSE(ProgressWindow::exists());
        // An expectation left over here means that a dialog or message box the test counted on was
        // never shown.
        EXPECT_TRUE(seam::pendingExpectations().empty());
        seam::processEventsFor(20);
    }

    std::vector<platform::Listbox*> lists() const
    {
        return {&window->ListBox1, &window->ListBox1b, &window->ListBox1c, &window->ListBox1d};
    }

    // The answer is queued before the export starts, because the Save dialog opens and is answered
    // inside ExportCurrentList(). The visible list needs at least one row: an empty one shows no
    // dialog, and the unused answer would then fail TearDown().
    void exportTo(const fs::path& file)
    {
        seam::expectDialog(seam::DialogKind::Save, file.string());
        SongModule::ExportCurrentList();
    }

    // The line the export writes for `cells` with every column but SongID shown.
    static std::string defaultLine(std::vector<std::string> cells)
    {
        // Callers may pass fewer than 20 cells. The rest become empty strings, which still produce
        // a quoted empty field each.
        cells.resize(20);
        std::string line;
        // A tab follows each of the 19 shown fields, even the last, because the column that would
        // end the line is hidden. Cells {"1", "A"} give "1", tab, "A", tab, then seventeen times
        // "" and tab, then the line feed.
        for (int c = 0; c < 19; ++c)
            line += SongModule::csvQuotes(cells[static_cast<size_t>(c)]) + "\t";
        return line + "\n";
    }

    // The headings are read from ListBox1 even when another list is exported, so the tests rely on
    // the lists having the same headings.
    std::string header() const
    {
        std::vector<std::string> headings;
        for (int c = 0; c < 20; ++c)
            headings.push_back(window->ListBox1.Heading(c));
        return defaultLine(headings);
    }

    copytest::ScratchFolder scratch;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
};

TEST(CsvQuotes, QuotesEveryFieldAndDoublesQuotes)
{
    // The inner quotes are doubled first and then one pair goes around the whole: a"b" has two
    // quotes, which become four, and six with the outer pair. Tabs, line feeds and bytes above
    // 0x7F pass through unchanged, and an empty text still yields a pair of quotes.
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""}, {"\"", "\"\"\"\""}, {"a\"b\"", "\"a\"\"b\"\"\""}, {"tab\there", "\"tab\there\""},
        {"two\nlines", "\"two\nlines\""}, {"12", "\"12\""}, {"\xE6\x97\xA5\xE6\x9C\xAC", "\"\xE6\x97\xA5\xE6\x9C\xAC\""}};
    for (const auto& [text, quoted] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SongModule::csvQuotes(text), quoted);
    }
}

TEST_F(SongExportTest, WritesTheShownColumnsOfEveryRowInOrder)
{
    // The cells hold a quote, a tab and a line feed, the three characters that could break the
    // format. Because the line feed is kept inside its quotes, this one row takes up two physical
    // lines of the file.
    copytest::addSongRow(window->ListBox1, {"1", "Say \"Hi\"", "Tab\tArtist", "Two\nLines", ":iPod_Control:a"});
    copytest::addSongRow(window->ListBox1, {"2", "", "B", "C", ":iPod_Control:b", "", "", "07", "55"});
    const fs::path file = scratch.path() / "Melodrift Export.tab";

    exportTo(file);

    // The expected rows are taken from the list's own cells and not from the literals above, so
    // the file has to agree with what the list holds after addSongRow() has placed the values.
    std::vector<std::string> row1(20), row2(20);
    for (int c = 0; c < 20; ++c) {
        row1[static_cast<size_t>(c)] = window->ListBox1.Cell(0, c);
        row2[static_cast<size_t>(c)] = window->ListBox1.Cell(1, c);
    }
    EXPECT_EQ(copytest::readFile(file), header() + defaultLine(row1) + defaultLine(row2));
    // The chosen name must be the only entry left, which also shows that a finished export leaves
    // no partial file.
    EXPECT_EQ(copytest::namesIn(scratch.path()), std::vector<std::string>{"Melodrift Export.tab"});
}

TEST_F(SongExportTest, HiddenColumnsLeaveNoFieldAndAShownLastColumnEndsTheLine)
{
    copytest::addSongRow(window->ListBox1, {"1", "Song", "Artist", "Album", ":loc", "", "", "", "77"});
    // Two columns stay shown: one near the start and SongID at the very end. The ones between them
    // must leave neither quotes nor a tab.
    for (int c = 0; c < 20; ++c)
        window->ListBox1.Column(c).UserResizable = c == Module1::songCol || c == Module1::songIDcol;
    const fs::path file = scratch.path() / "out.tab";

    exportTo(file);

    // SongID is the last column, so its field is followed directly by the line feed, unlike the
    // lines of defaultLine(), which end in a tab. The 77 is the ninth value handed to
    // addSongRow().
    EXPECT_EQ(copytest::readFile(file), "\"Song\"\t\"SongID\"\n\"Song\"\t\"77\"\n");
}

TEST_F(SongExportTest, NoShownColumnGivesEmptyLines)
{
    copytest::addSongRow(window->ListBox1, {"1", "Song"});
    for (int c = 0; c < 20; ++c)
        window->ListBox1.Column(c).UserResizable = false;
    const fs::path file = scratch.path() / "out.tab";
    exportTo(file);
    // One line feed belongs to the heading line and one to the single row; a row is not skipped
    // because it has no fields.
    EXPECT_EQ(copytest::readFile(file), "\n\n");
}

TEST_F(SongExportTest, ExportsTheFirstVisibleList)
{
    // The hidden first list gets a row too, so an export that took the wrong list would show up as
    // "Everything" in the file.
    copytest::addSongRow(window->ListBox1, {"1", "Everything"});
    copytest::addSongRow(window->ListBox1c, {"9", "Found"});
    copytest::showOnlySongList(*window, 2);
    const fs::path file = scratch.path() / "out.tab";

    exportTo(file);

    std::vector<std::string> found(20);
    for (int c = 0; c < 20; ++c)
        found[static_cast<size_t>(c)] = window->ListBox1c.Cell(0, c);
    // This makes sure that the row compared below really came from the search list and isn't just
    // twenty empty cells.
    EXPECT_EQ(found[1], "Found");
    EXPECT_EQ(copytest::readFile(file), header() + defaultLine(found));
}

TEST_F(SongExportTest, EmptyListOrCancelledDialogWritesNothing)
{
    // No dialog is expected: one shown would fail the test.
    SongModule::ExportCurrentList();

    // With a row present the export gets as far as the dialog, so this half tests the cancel and
    // not the empty list again.
    copytest::addSongRow(window->ListBox1, {"1", "Song"});
    seam::expectDialogCancel(seam::DialogKind::Save);
    SongModule::ExportCurrentList();
    EXPECT_TRUE(copytest::namesIn(scratch.path()).empty());
}

TEST_F(SongExportTest, FailedWriteKeepsTheOldFileAndLeavesNoPartialOne)
{
    // 400 rows with a 200-character name each come to more than 80,000 bytes, far above the 4096
    // allowed below, so the write is certain to fail partway.
    for (int i = 0; i < 400; ++i)
        copytest::addSongRow(window->ListBox1, {std::to_string(i), std::string(200, 's'), "Artist", "Album", ":l"});
    const fs::path file = scratch.path() / "old.tab";
    copytest::writeFile(file, "the earlier export");
    seam::expectMessageBox("could not be exported", 1);
    {
        // The limit lives in its own block so that it covers the export alone and is gone before
        // the checks.
        copytest::FileSizeLimit limit(4096);
        exportTo(file);
    }
    EXPECT_EQ(copytest::readFile(file), "the earlier export");
    EXPECT_EQ(copytest::namesIn(scratch.path()), std::vector<std::string>{"old.tab"});
}

TEST_F(SongExportTest, ALinkOrFilePlantedBesideTheChosenFileIsNeitherFollowedNorOverwritten)
{
    copytest::addSongRow(window->ListBox1, {"1", "Song"});
    // The link target lies in a second folder, so it never appears among the names listed for the
    // export folder.
    copytest::ScratchFolder elsewhere;
    const fs::path outside = elsewhere.path() / "outside.txt";
    struct Case {
        const char* name;
        const char* at;   // where the test plants it
        bool link;
    };
    // The hidden name is the chosen one with a dot in front and .melodrift-partial behind.
    // Planting something there must not stop the export; a link at the chosen name itself has to
    // give way to a regular file.
    const Case cases[] = {{"link at the hidden name", ".x.tab.melodrift-partial", true},
                          {"file at the hidden name", ".x.tab.melodrift-partial", false},
                          {"link at the chosen name", "x.tab", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copytest::ScratchFolder folder;
        // Written anew for each case, so that one case's result can't hide or cause a failure in
        // the next.
        copytest::writeFile(outside, "outside content");
        if (c.link)
            fs::create_symlink(outside, folder.path() / c.at);
        else
            copytest::writeFile(folder.path() / c.at, "someone else's");

        exportTo(folder.path() / "x.tab");

        EXPECT_EQ(copytest::readFile(outside), "outside content");
        EXPECT_FALSE(fs::is_symlink(folder.path() / "x.tab"));
        // The heading line at the start is enough to show that the export reached the chosen name
        // in spite of what was planted.
        EXPECT_EQ(copytest::readFile(folder.path() / "x.tab").substr(0, header().size()), header());
        // What was planted beside the export is still there as it was.
        const std::string at = c.at;
        if (at != "x.tab") {
            // The planted name is listed first because a dot sorts before a letter.
            EXPECT_EQ(copytest::namesIn(folder.path()), (std::vector<std::string>{at, "x.tab"}));
            EXPECT_EQ(fs::is_symlink(folder.path() / at), c.link);
            // Reading through a surviving link gives the content of its target, hence the two
            // expected texts.
            EXPECT_EQ(copytest::readFile(folder.path() / at), c.link ? "outside content" : "someone else's");
        } else {
            EXPECT_EQ(copytest::namesIn(folder.path()), std::vector<std::string>{"x.tab"});
        }
    }
}

} // namespace

namespace {

// The list changes while the export waits at one of its yields: emptied (the device left),
// refilled with as many other rows (a new search), or put in another order. The export stops,
// says so, keeps the earlier file and leaves no partial one.
TEST_F(SongExportTest, AListThatChangesMidExportStopsItAndLeavesTheEarlierFile)
{
    // The list has to be long enough for the export to yield at least once before it ends; the
    // assertion on changed below catches a count that is too small.
    constexpr int kRows = 20000;
    struct Case {
        const char* name;
        std::function<void(platform::Listbox&)> change;
    };
    const Case cases[] = {
        {"emptied", [](platform::Listbox& list) { list.DeleteAllRows(); }},
        {"refilled with other rows",
         [](platform::Listbox& list) {
             // The row count is the same afterwards, so comparing counts alone would not notice
             // this change.
             list.DeleteAllRows();
             for (int i = 0; i < kRows; ++i)
                 copytest::addSongRow(list, {std::to_string(i), "Other"});
         }},
        {"sorted", [](platform::Listbox& list) { list.PressHeader(Module1::songCol); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copytest::clearSongLists(*window);
        for (int i = 0; i < kRows; ++i)
            copytest::addSongRow(window->ListBox1, {std::to_string(i), "Song " + std::to_string(kRows - i)});
        const fs::path file = scratch.path() / "x.tab";
        copytest::writeFile(file, "the earlier export");
        bool changed = false;
        platform::Timer change;
        change.Period = 1;
        // The action holds references to changed and c, so the timer must not outlive this pass of
        // the loop; it is declared after changed and is destroyed before it.
        change.Action = [&] {
            changed = true;
            c.change(window->ListBox1);
        };
        // Started last, when period and action are in place. It then fires from within the export,
        // when that lets events run.
        change.Mode = 1;
        seam::expectMessageBox("changed while it was being exported", 1);

        exportTo(file);

        // An ASSERT and not an EXPECT, because the checks below say nothing about a list that
        // never changed.
        ASSERT_TRUE(changed) << "the export ended before the list changed";
        change.Mode = 0;
        // Checked inside the loop, so that a missing message is reported for its own case.
        EXPECT_TRUE(seam::pendingExpectations().empty());
        EXPECT_EQ(copytest::readFile(file), "the earlier export");
        EXPECT_EQ(copytest::namesIn(scratch.path()), std::vector<std::string>{"x.tab"});
        EXPECT_FALSE(ProgressWindow::exists());
    }
}

} // namespace
