// Sorting the song lists by a heading press: numbers by value, dates by the stored dates, the
// rest as text.

#include "BrowserTestSupport.h"

#include "platform/core/Text.h"

using namespace browsertest;

namespace {

// The tests drive each sort through the heading press and read the outcome back from the song
// column, so a title has to travel with its whole row for a check to pass.
class Sorting : public BrowserTest {
protected:
    // Presses the heading until the list is sorted by it in `direction` (1 up, -1 down).
    void sortBy(platform::Listbox& list, int column, int direction)
    {
        // One press may leave the list sorted either way, so a second press is made only when the
        // first gave the other direction.
        list.PressHeader(column);
        if (list.ColumnSortDirection(column) != direction)
            list.PressHeader(column);
        // A failed ASSERT here leaves only this helper; the calling test runs on with the list as
        // it is.
        ASSERT_EQ(list.ColumnSortDirection(column), direction);
    }
    std::vector<std::string> titles(platform::Listbox& list) { return column(list, Module1::songCol); }
};

} // namespace

// What each song sorts by in each column, from the fixture's own numbers.
double keyOf(const Song& song, int column)
{
    if (column == Module1::sizCol)
        return song.sizeBytes;
    if (column == SongModule::playCountCol)
        return song.playCount;
    if (column == SongModule::addedCol)
        return song.added;
    // Any column not named above lands here too, so callers must pass one of the four value
    // columns.
    return song.lastPlayed;
}

const Song& songTitled(const std::string& title)
{
    for (const Song& s : songs())
        if (title == s.title)
            return s;
    // An unknown title ends the test with an error instead of giving a made-up key that might
    // happen to sort well.
    throw std::runtime_error("no song " + title);
}

TEST_F(Sorting, OrdersEachKindOfColumnBothWays)
{
    const int valueColumns[] = {Module1::sizCol, SongModule::playCountCol, SongModule::addedCol,
                                SongModule::lastPlayedCol};
    for (platform::Listbox* list : {&window->ListBox1, &window->ListBox1b, &window->ListBox1c}) {
        SCOPED_TRACE(list->Name());
        if (list != &window->ListBox1) {
            // The same eight songs in that list, as the filter and the search would put them.
            list->DeleteAllRows();
            // Songs start at row 1 of the table, while the list's own rows start at 0.
            for (int r = 1; r <= 8; ++r) {
                std::vector<std::string> cells;
                for (int c = 0; c < 20; ++c)
                    cells.push_back(std::string(Module1::aSongs(r, c)));
                list->AddRow(cells);
            }
        }
        for (int column : valueColumns) {
            SCOPED_TRACE(column);
            for (int direction : {1, -1}) {
                sortBy(*list, column, direction);
                std::vector<double> keys;
                // Multiplying by the direction lets one ascending check serve both ways: sizes 10,
                // 9.5 read from a descending list become -10, -9.5. Songs with equal keys may
                // stand in either order.
                for (const std::string& title : titles(*list))
                    keys.push_back(direction * keyOf(songTitled(title), column));
                EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
            }
        }
        // The cases that text order would get wrong.
        sortBy(*list, Module1::sizCol, 1);
        // As text, "10.0 MB" would come before "9.5 MB", because "1" sorts before "9".
        std::vector<std::string> order = titles(*list);
        EXPECT_LT(std::find(order.begin(), order.end(), "Help!"), std::find(order.begin(), order.end(), "Waterloo"))
            << "9.5 MB before 10.0 MB";
        sortBy(*list, SongModule::playCountCol, 1);
        EXPECT_EQ(list->Cell(0, SongModule::playCountCol), ""); // no plays first
        EXPECT_EQ(list->Cell(7, SongModule::playCountCol), "10");

        sortBy(*list, Module1::songCol, 1);
        EXPECT_EQ(titles(*list), (std::vector<std::string>{"Dancing Queen", "Gone", "Help!", "Hunter", "Jóga", "Let It Be",
                                                          "Waterloo", "Yesterday"}));
        sortBy(*list, Module1::songCol, -1);
        EXPECT_EQ(list->Cell(0, Module1::songCol), "Yesterday");

        // Num gives the database order back.
        sortBy(*list, Module1::numCol, 1);
        EXPECT_EQ(column(*list, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    }
}

TEST_F(Sorting, ATextSortClearsTheSelectionAValueSortKeepsIt)
{
    platform::Listbox& list = window->ListBox1;
    // Rows count from 0, so this is the third song. The selection must follow the song to its new
    // row, which is why the title is looked up through ListIndex after the two sorts.
    list.Selected(2) = true; // Yesterday
    sortBy(list, Module1::sizCol, 1);
    sortBy(list, SongModule::addedCol, 1);
    ASSERT_EQ(list.SelCount, 1);
    EXPECT_EQ(list.Cell(list.ListIndex, Module1::songCol), "Yesterday");
    sortBy(list, Module1::timCol, 1);
    EXPECT_EQ(list.SelCount, 0);
}

TEST_F(Sorting, TextColumnsOrderTheirNumbersByValueAndIgnoreCase)
{
    struct Case {
        int column;
        std::vector<std::string> cells; // in the order the sort must give
    };
    const Case cases[] = {
        {Module1::brateCol, {"64 kbps", "128 kbps", "352 kbps"}},
        {Module1::timCol, {"0:59", "2:30", "9:59", "10:05"}},
        {Module1::trackNumCol, {"", "1", "2", "10", "10 of 12"}},
        {Module1::artCol, {"abba", "ABBA Gold", "Beatles", "björk", "Björk 2", "Björk 10"}},
    };
    platform::Listbox& list = window->ListBox1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        list.DeleteAllRows();
        // The rows go in backwards, so the list starts in the wrong order and the sort has work to
        // do. The test runs before the decrement, so with three cells i takes 2, 1, 0 and the
        // unsigned index never wraps inside the body.
        for (size_t i = c.cells.size(); i-- > 0;) {
            std::vector<std::string> cells(20);
            cells[static_cast<size_t>(c.column)] = c.cells[i];
            // The same text goes into the song column, so titles() shows the resulting order
            // whichever column is sorted.
            cells[static_cast<size_t>(Module1::songCol)] = c.cells[i];
            list.AddRow(cells);
        }
        // Selecting a row first gives the check for an empty selection something to prove.
        list.ListIndex = 0;
        sortBy(list, c.column, 1);
        EXPECT_EQ(titles(list), c.cells);
        EXPECT_EQ(list.SelCount, 0);
        sortBy(list, c.column, -1);
        // An exact mirror image can be expected only because no two cells of a case compare as
        // equal.
        EXPECT_EQ(titles(list), std::vector<std::string>(c.cells.rbegin(), c.cells.rend()));
    }
}

TEST_F(Sorting, AReloadInTableOrderClearsTheSortArrow)
{
    sortBy(window->ListBox1, Module1::artCol, -1);
    ASSERT_EQ(window->ListBox1.SortedColumn, Module1::artCol);
    // The flags only ask for the reload; the timer tick below carries it out.
    Module1::needToBuildList = true;
    Module1::artistChanged = true;
    window->ListTimer_Action();
    EXPECT_EQ(column(window->ListBox1, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(window->ListBox1.SortedColumn, -1);

    // The filtered view is rebuilt in table order too.
    window->ListBox2.ListIndex = 1;
    window->ListTimer_Action();
    ASSERT_TRUE(window->ListBox1b.Visible);
    sortBy(window->ListBox1b, Module1::songCol, -1);
    window->ListBox3.ListIndex = 0;
    Module1::albumChanged = true;
    window->ListTimer_Action();
    EXPECT_EQ(window->ListBox1b.SortedColumn, -1);
    const std::vector<std::string> rows = column(window->ListBox1b, 0);
    // The numbers are compared as text, which works while they have one digit; with ten songs "10"
    // would sort before "2".
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    // A list of one row or none would pass the order check without proving anything.
    EXPECT_GT(rows.size(), 1u);
}

TEST_F(Sorting, AFailureWhileTheKeysAreMadeIsShownOnceAndTheSortGoesByText)
{
    platform::Listbox& list = window->ListBox1;
    // The first bound is kept and only the second is cut, so the rows still exist but reading a
    // last-played date runs out of bounds.
    SongModule::aSongDateAML.Redim(SongModule::aSongDateAML.Ubound(1), 1); // no last-played dates
    seam::expectMessageBox("OutOfBounds in Listbox 1 Compare Rows", 1);
    list.Selected(2) = true;
    list.ColumnSortDirection(SongModule::lastPlayedCol) = 1;
    // The heading is pressed directly because sortBy may press twice, which would run the failing
    // sort a second time.
    list.PressHeader(SongModule::lastPlayedCol);
    EXPECT_TRUE(seam::pendingExpectations().empty());
    std::vector<std::string> cells = column(list, SongModule::lastPlayedCol);
    std::vector<std::string> keys;
    // Raw cell text can order differently from the list's text sort, so the cells are turned into
    // natural sort keys before the check.
    for (const std::string& cell : cells)
        keys.push_back(platform::naturalSortKey(cell));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST_F(Sorting, CellsThatAreNotNumbersSortAsZero)
{
    platform::Listbox& list = window->ListBox1;
    list.DeleteAllRows();
    const char* sizes[] = {"2.0 MB", "abc", "", "1e999 MB", "-1.0 MB", "0.5 MB", "x"};
    for (const char* size : sizes) {
        std::vector<std::string> cells(20);
        cells[static_cast<size_t>(Module1::sizCol)] = size;
        cells[static_cast<size_t>(Module1::songCol)] = size;
        list.AddRow(cells);
    }
    sortBy(list, Module1::sizCol, 1);
    // "abc", the empty cell, "1e999 MB", which is too large for a double, and "x" all count as 0.
    // They stand between -1.0 and 0.5 and keep the order in which they were added.
    EXPECT_EQ(titles(list), (std::vector<std::string>{"-1.0 MB", "abc", "", "1e999 MB", "x", "0.5 MB", "2.0 MB"}));
}

TEST_F(Sorting, ThePlaylistViewSortsPositionsAndFindsDatesThroughSongIDs)
{
    std::vector<std::string> ids;
    // The IDs run 101, 104, 107, 102, 105, 108, 103, 106, then 101, 104, 107 again: every song
    // once, then three repeats. Eleven rows bring in positions 10 and 11, which text order would
    // put before 2.
    for (int k = 0; k < 11; ++k)
        ids.push_back(std::to_string(101 + (k * 3) % 8));
    setPlaylists({{"Eleven", "11", ids}});
    window->PlayListButton_Action();
    PlaylistWindow::instance().PlaylistBox.ListIndex = 1;
    window->ListTimer_Action();
    platform::Listbox& list = window->ListBox1d;
    ASSERT_EQ(list.ListCount, 11);

    // Sorting down first upsets the order, since the playlist already starts with its positions
    // ascending.
    sortBy(list, Module1::numCol, -1);
    sortBy(list, Module1::numCol, 1);
    EXPECT_EQ(column(list, 0),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));

    sortBy(list, SongModule::addedCol, 1);
    std::vector<double> added;
    // The date row comes from the song ID, not the position: position 2 holds song 104, so using
    // "Num" would read another song's date.
    for (int r = 0; r < list.ListCount; ++r)
        added.push_back(SongModule::aSongDateAML(SongModule::decodeSongID(list.Cell(r, Module1::songIDcol).get()), 0));
    EXPECT_TRUE(std::is_sorted(added.begin(), added.end()));
    EXPECT_EQ(list.Cell(0, Module1::songCol), "Yesterday");

    // Search results copied from the playlist view carry positions in "Num"; they find their
    // dates by song ID too.
    window->ListBox1c.DeleteAllRows();
    // The last three rows are copied from the bottom up, latest date first, so the ascending sort
    // has to turn them round and bring the playlist's third row from the end to the top.
    for (int r = 0; r < 3; ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < 20; ++c)
            cells.push_back(list.Cell(list.ListCount - 1 - r, c));
        window->ListBox1c.AddRow(cells);
    }
    sortBy(window->ListBox1c, SongModule::addedCol, 1);
    EXPECT_EQ(window->ListBox1c.Cell(0, Module1::songCol), list.Cell(list.ListCount - 3, Module1::songCol));
}
