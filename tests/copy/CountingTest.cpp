/*
 * Checks how the main window counts the songs of the song list on show and how its select-all step
 * works. Each test fills one of four list boxes through the fixture, selects rows and calls the
 * window. It then compares the status line with the two running totals in Module1, which the
 * recount overwrites. Message boxes are answered from a script that must be primed before the call
 * that raises them. Window and totals are shared state, so the lists are emptied before and after
 * each test.
 */
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/testing/ScriptedAnswers.h"

#include "CopyTestSupport.h"

#include <gtest/gtest.h>

using namespace copytest;
namespace seam = platform::testing;

namespace {

class CountingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &mainWindow();
        clearSongLists(*window);
    }
    void TearDown() override
    {
        clearSongLists(*window);
        showOnlySongList(*window, 0);
    }

    // Rows whose Size cells are the given texts, in the list `which`.
    platform::Listbox& listWithSizes(int which, const std::vector<std::string>& sizes)
    {
        // The index is also handed to showOnlySongList, so this order must match the one that
        // helper uses.
        platform::Listbox* lists[] = {&window->ListBox1, &window->ListBox1b, &window->ListBox1c, &window->ListBox1d};
        platform::Listbox& list = *lists[which];
        // Rows are added to whatever the list already holds, so a test that fills the same list in
        // a loop has to clear it first.
        for (size_t i = 0; i < sizes.size(); ++i) {
            SongRow row;
            row.num = std::to_string(i + 1);
            row.size = sizes[i];
            addSongRow(list, row);
        }
        showOnlySongList(*window, which);
        return list;
    }

    std::string statusLine() { return window->NumDisplayedStatic.Text; }

    MainWindow* window = nullptr;
    // Constructed before SetUp and destroyed after TearDown, so the script covers the whole test.
    seam::ScriptedAnswersScope script;
};

} // namespace

TEST_F(CountingTest, ShowsZeroesWhenNoSongListIsVisible)
{
    // The hidden list holds a selected row, so a recount that ignored visibility would report 1
    // song and 4.0 MB.
    listWithSizes(1, {"4.0 MB"}).Selected(0) = true;
    showOnlySongList(*window, -1);
    // Stale totals: the recount has to reset them even though it finds no list to count.
    Module1::selectedSongs = 7;
    Module1::SelectedSongsSize = 7;
    window->CountDisplayedSongs();
    EXPECT_EQ(statusLine(), "0 Songs Displayed, 0 Songs Selected (0.0 MB)");
    EXPECT_EQ(Module1::selectedSongs, 0);
    EXPECT_EQ(Module1::SelectedSongsSize, 0.0);
}

TEST_F(CountingTest, SumsTheSizeCellsOfTheSelectedRowsInMegabytesOrGigabytes)
{
    struct Case {
        const char* caseName;
        std::vector<std::string> selectedSizes;
        double megabytes;
        const char* sizeText;
    };
    // The unit changes only above 1024: 1000.0 + 24.0 stays "1024.0 MB", while 1000.0 + 24.1 =
    // 1024.1 is divided by 1024 and shown as "1.0 GB". The stored total remains in megabytes
    // either way.
    const Case cases[] = {
        {"three songs", {"4.5 MB", "3.1 MB", "2.6 MB"}, 10.2, "(10.2 MB)"},
        {"exactly 1024 stays in megabytes", {"1000.0 MB", "24.0 MB"}, 1024.0, "(1024.0 MB)"},
        {"just above 1024 in gigabytes", {"1000.0 MB", "24.1 MB"}, 1024.1, "(1.0 GB)"},
        {"one and a half gigabytes", {"1536.0 MB"}, 1536.0, "(1.5 GB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        clearSongLists(*window);
        // Unselected rows between the selected ones count as shown only.
        std::vector<std::string> sizes;
        for (const std::string& size : c.selectedSizes) {
            sizes.push_back(size);
            sizes.push_back("999.0 MB");
        }
        platform::Listbox& list = listWithSizes(1, sizes);
        // Selected sizes sit at the even rows: three songs make six rows, with 0, 2 and 4
        // selected.
        for (size_t i = 0; i < c.selectedSizes.size(); ++i)
            list.Selected(static_cast<int>(2 * i)) = true;

        window->CountDisplayedSongs();
        EXPECT_EQ(statusLine(), std::to_string(sizes.size()) + " Songs Displayed, " +
                                    std::to_string(c.selectedSizes.size()) + " Songs Selected " + c.sizeText);
        EXPECT_EQ(Module1::selectedSongs, static_cast<int>(c.selectedSizes.size()));
        // Sums such as 4.5 + 3.1 + 2.6 have no exact binary form, hence the tolerance.
        EXPECT_NEAR(Module1::SelectedSongsSize, c.megabytes, 1e-9);
    }
}

TEST_F(CountingTest, CountsShownRowsWithoutASelectionAndUsesThePluralForOne)
{
    listWithSizes(2, {"3.0 MB", "4.0 MB"});
    window->CountDisplayedSongs();
    EXPECT_EQ(statusLine(), "2 Songs Displayed, 0 Songs Selected (0.0 MB)");
    EXPECT_EQ(Module1::SelectedSongsSize, 0.0);

    clearSongLists(*window);
    listWithSizes(3, {"3.0 MB"}).Selected(0) = true;
    window->CountDisplayedSongs();
    EXPECT_EQ(statusLine(), "1 Songs Displayed, 1 Songs Selected (3.0 MB)");
}

TEST_F(CountingTest, CountsOnlyTheFirstVisibleListInItsFixedOrder)
{
    listWithSizes(3, {"5.0 MB", "5.0 MB", "5.0 MB"});
    listWithSizes(1, {"2.0 MB"}).Selected(0) = true;
    // Filling list 1 hid list 3 again, so it is shown here by hand. With both visible, only list 1
    // counts: 1 song, not 4.
    window->ListBox1d.Visible = true;
    window->CountDisplayedSongs();
    EXPECT_EQ(statusLine(), "1 Songs Displayed, 1 Songs Selected (2.0 MB)");
}

TEST_F(CountingTest, SelectAllAsksBeforeSelectingEverySong)
{
    struct Case {
        bool isAdd;
        int answer;
        const char* question;
        const char* title;
    };
    const Case cases[] = {
        {false, 7, "Do you really want to copy all of your music?", "Copy All Songs?"},
        {true, 7, "Do you really want to add all of your music to iTunes?", "Add All Songs?"},
        {false, 6, "Do you really want to copy all of your music?", "Copy All Songs?"},
        {true, 6, "Do you really want to add all of your music to iTunes?", "Add All Songs?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.answer == 6 ? " Yes" : " No"));
        clearSongLists(*window);
        // A fresh scope per case starts with no boxes shown, which lets each pass expect exactly
        // one.
        seam::ScriptedAnswersScope caseScript;
        listWithSizes(0, {"1.0 MB", "2.0 MB", "3.0 MB"});
        // Starts scrolled to the last row, so that the return to 0 after a Yes can be seen.
        window->ListBox1.ScrollPosition = 2;
        seam::expectMessageBox(c.question, c.answer);

        const bool result = window->SelectAllVisible(c.isAdd);

        const auto boxes = seam::shownMessageBoxes();
        // Stops the test here if no box came up, since boxes[0] is read next.
        ASSERT_EQ(boxes.size(), 1u);
        // The script was given only the opening question; the full wording, whose ending is the
        // same for copy and add, is compared here.
        EXPECT_EQ(boxes[0].text, std::string(c.question) + "\r\rIf not, press No below and select the songs you wish to "
                                 "add from the window at the bottom. The shift key can be used to select multiple songs.");
        EXPECT_EQ(boxes[0].buttonsAndIcon, 36);
        EXPECT_EQ(boxes[0].title, c.title);
        if (c.answer == 6) {
            EXPECT_TRUE(result);
            EXPECT_EQ(window->ListBox1.SelCount.get(), 3);
            EXPECT_EQ(window->ListBox1.ScrollPosition.get(), 0);
            EXPECT_EQ(statusLine(), "3 Songs Displayed, 3 Songs Selected (6.0 MB)");
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(window->ListBox1.SelCount.get(), 0);
            // The recount ran all the same.
            EXPECT_EQ(statusLine(), "3 Songs Displayed, 0 Songs Selected (0.0 MB)");
        }
    }
}

TEST_F(CountingTest, SelectAllSelectsOtherListsWithoutAQuestion)
{
    for (int which : {1, 2, 3}) {
        SCOPED_TRACE(which);
        clearSongLists(*window);
        seam::ScriptedAnswersScope caseScript;
        listWithSizes(which, {"1.0 MB", "1.5 MB"});
        EXPECT_TRUE(window->SelectAllVisible(false));
        EXPECT_TRUE(seam::shownMessageBoxes().empty());
        EXPECT_EQ(Module1::selectedSongs, 2);
        EXPECT_NEAR(Module1::SelectedSongsSize, 2.5, 1e-9);
    }

    // An empty filtered list: True, nothing selected, and the caller goes on.
    clearSongLists(*window);
    showOnlySongList(*window, 1);
    EXPECT_TRUE(window->SelectAllVisible(true));
    EXPECT_EQ(Module1::selectedSongs, 0);

    // With no list visible the result is False, unlike the empty but visible list above.
    showOnlySongList(*window, -1);
    EXPECT_FALSE(window->SelectAllVisible(true));
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
}

TEST_F(CountingTest, ARecountThatFailsEveryTickSaysSoOnceUntilTheListChanges)
{
    platform::Listbox& list = listWithSizes(1, {"4.0 MB", "1.0 MB"});
    list.Selected(0) = true;
    const int columns = list.ColumnCount;
    // Columns count from 0, so with sizCol columns the last valid index is sizCol - 1 and reading
    // the Size cell goes out of bounds.
    list.ColumnCount = Module1::sizCol; // no Size column left to read
    // One answer is scripted for four recounts; the failure must be reported on the first and kept
    // quiet on the other three.
    seam::expectMessageBox("OutOfBounds in Count Songs", 1);
    for (int tick = 0; tick < 4; ++tick)
        window->CountDisplayedSongs();
    EXPECT_EQ(seam::shownMessageBoxes().size(), 1u);

    list.Selected(1) = true; // another selection: told again, once
    seam::expectMessageBox("OutOfBounds in Count Songs", 1);
    for (int tick = 0; tick < 3; ++tick)
        window->CountDisplayedSongs();
    // The scope keeps every box shown since the test began, so the expected numbers add up: 1, 2,
    // then 3.
    EXPECT_EQ(seam::shownMessageBoxes().size(), 2u);

    // Once it works again, a later failure is told again.
    list.ColumnCount = columns;
    window->CountDisplayedSongs();
    // 4.0 + 1.0: both rows are still selected and their Size cells are readable again.
    EXPECT_EQ(Module1::SelectedSongsSize, 5.0);
    list.ColumnCount = Module1::sizCol;
    seam::expectMessageBox("OutOfBounds in Count Songs", 1);
    // The selection is the same as at the last reported failure, so only the successful recount in
    // between can account for this third message.
    window->CountDisplayedSongs();
    EXPECT_EQ(seam::shownMessageBoxes().size(), 3u);
    EXPECT_TRUE(seam::pendingExpectations().empty());
    // The window is shared with later tests, which need the Size column back.
    list.ColumnCount = columns;
}
