// The list controller, the filtered and full song views and the filter lists, driven through the
// real main window after a real load of a small database.

#include "browser/BrowserState.h"
#include "browser/PlaylistWindow.h"

#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"
#include "platform/testing/SteppedClock.h"

#include "device/DeviceTestSupport.h"

#include <gtest/gtest.h>

using namespace devicetest;
namespace seam = platform::testing;

namespace {

// A null artist, album or composer makes database() leave that string record out, which is how S6
// comes to be listed under the Unnamed names. The title is turned into a record without a test, so
// it must not be null.
struct Song {
    const char* title;
    const char* artist;   // null: no string record
    const char* album;
    const char* composer;
};

// Rows 1 to 7 of the song table.
const Song kSongs[] = {
    {"S1", "Abba", "Gold", "Benny"},
    {"S2", "abba", "gold", "Björn"},
    {"S3", "Beatles", "Help", "Lennon"},
    {"S4", "Beatles", "Abbey Road", "Lennon"},
    {"S5", "Beatles", "help", "McCartney"},
    {"S6", nullptr, nullptr, nullptr},
    {"S7", "Björk", "All Albums", "Björk"},
};

// Builds the image in the order start, track records, dataset header, playlists. The songs take
// IDs 100 to 106 in table order, and all have one size, so a test can tell them apart only by
// their ID and text.
std::string database()
{
    std::string image = databaseStart();
    int id = 100;
    for (const Song& s : kSongs) {
        std::vector<std::string> strings = {stringRecord(1, s.title)};
        if (s.artist)
            strings.push_back(stringRecord(4, s.artist));
        if (s.album)
            strings.push_back(stringRecord(3, s.album));
        if (s.composer)
            strings.push_back(stringRecord(12, s.composer));
        TrackFields t;
        t.id = id++;
        t.size = 1048576;
        image += trackRecord(t, strings);
    }
    return image + datasetHeader() + playlistRecord("Browser Pod") + playlistRecord("A list");
}

// Reads one column from top to bottom, so comparing the result checks the cells, their order and
// the row count together. An empty list gives an empty vector.
std::vector<std::string> rowsOf(platform::Listbox& list, int column)
{
    std::vector<std::string> rows;
    for (int r = 0; r < list.ListCount; ++r)
        rows.push_back(list.Cell(r, column));
    return rows;
}

class ListController : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &quietMainWindow();
        resetBrowserAndDevice(*window);
        writeFile(databaseOf(scratch.path()), database());
        seam::SimulatedVolumes::mount(scratch.path().string(), "Pod");
    }
    void TearDown() override
    {
        resetBrowserAndDevice(*window);
        EXPECT_TRUE(seam::pendingExpectations().empty());
    }

    // Loads the database as the device poll does, then runs one list-controller tick.
    void loadAndTick()
    {
        window->FindiPodTimer_Action();
        // A failed ASSERT returns from this helper only: the tick is skipped, but the calling test
        // goes on.
        ASSERT_EQ(std::string(window->ConnectionStatic.Text), "7 songs loaded");
        // The load leaves artistChanged and needToBuildList raised. This tick uses them up, so a
        // test starts with the lists built and the flags down.
        window->ListTimer_Action();
    }

    // The Song cells of a song list, in its row order.
    std::vector<std::string> titles(platform::Listbox& list) { return rowsOf(list, 1); }

    seam::SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
};

} // namespace

// The work is split in two: the poll fills the artist list and raises the flags, and the tick then
// builds the album and song lists and makes them visible.
TEST_F(ListController, TheFirstTickAfterALoadShowsEverySong)
{
    window->FindiPodTimer_Action();
    // Seven songs make four artists: "Abba" and "abba" share a row, the three Beatles songs share
    // another, and S6 supplies Unnamed Artist.
    EXPECT_EQ(rowsOf(window->ListBox2, 0),
              (std::vector<std::string>{"All (4 Artists)", "Abba", "Beatles", "Björk", "Unnamed Artist"}));
    EXPECT_EQ(window->ListBox2.ListIndex, 0);
    EXPECT_FALSE(window->ListBox2.Visible);
    EXPECT_TRUE(Module1::artistChanged);
    EXPECT_TRUE(Module1::needToBuildList);

    window->ListTimer_Action();
    // With every artist chosen the albums are in alphabetical order. "Gold" and "gold" count once,
    // as do "Help" and "help", which leaves five.
    EXPECT_EQ(rowsOf(window->ListBox3, 0),
              (std::vector<std::string>{"All (5 Albums)", "Abbey Road", "All Albums", "Gold", "Help", "Unnamed Album"}));
    EXPECT_EQ(window->ListBox3.ListIndex, 0);
    EXPECT_EQ(window->ListBox3.SelCount, 1);
    EXPECT_TRUE(window->ListBox2.Visible);
    EXPECT_TRUE(window->ListBox3.Visible);
    ASSERT_EQ(window->ListBox1.ListCount, 7);
    // List row r shows table row r + 1, because the songs start at row 1 of the table. Columns 0
    // to 19 are compared in full.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c <= 19; ++c)
            EXPECT_EQ(window->ListBox1.Cell(r, c), std::string(Module1::aSongs(r + 1, c))) << r << ", " << c;
    EXPECT_TRUE(window->ListBox1.Visible);
    EXPECT_FALSE(window->ListBox1b.Visible);
    EXPECT_FALSE(window->ListBox1c.Visible);
    EXPECT_FALSE(Module1::artistChanged);
    EXPECT_FALSE(Module1::albumChanged);
    EXPECT_FALSE(Module1::needToBuildList);
    EXPECT_TRUE(Module1::mainListboxWasVisible);
    EXPECT_EQ(window->ListBox2.Heading(0), "Artist");
}

TEST_F(ListController, FiltersByArtistsAndAlbumsIgnoringCase)
{
    loadAndTick();
    // Setting ListIndex selects this row alone and runs the change event at once, so the flag is
    // up before any tick. The steps below build on each other's selections.
    window->ListBox2.ListIndex = 1; // Abba
    EXPECT_TRUE(Module1::artistChanged);
    window->ListTimer_Action();
    EXPECT_EQ(rowsOf(window->ListBox3, 0), (std::vector<std::string>{"All (1 Album)", "Gold"}));
    EXPECT_EQ(titles(window->ListBox1b), (std::vector<std::string>{"S1", "S2"}));
    EXPECT_FALSE(window->ListBox1.Visible);
    EXPECT_TRUE(window->ListBox1b.Visible);
    EXPECT_FALSE(Module1::mainListboxWasVisible);

    // A second artist: the albums in the order of their first songs, each once whatever its case.
    window->ListBox2.Selected(2) = true; // Beatles
    window->ListTimer_Action();
    // S1 brings Gold, S3 Help and S4 Abbey Road; S2's "gold" and S5's "help" are already there.
    // Unlike the full album list, this one is not sorted.
    EXPECT_EQ(rowsOf(window->ListBox3, 0), (std::vector<std::string>{"All (3 Albums)", "Gold", "Help", "Abbey Road"}));
    EXPECT_EQ(titles(window->ListBox1b), (std::vector<std::string>{"S1", "S2", "S3", "S4", "S5"}));

    // And an album: both filters at once.
    window->ListBox3.ListIndex = 2; // Help
    EXPECT_TRUE(Module1::albumChanged);
    window->ListTimer_Action();
    // S4 is by a chosen artist but on Abbey Road, so it drops out; S5 stays although its album is
    // spelled "help".
    EXPECT_EQ(titles(window->ListBox1b), (std::vector<std::string>{"S3", "S5"}));
    // Column 0 keeps the song's number from the full table, so the two rows read 3 and 5, not 1
    // and 2.
    EXPECT_EQ(rowsOf(window->ListBox1b, 0), (std::vector<std::string>{"3", "5"}));

    // The album alone, every artist.
    window->ListBox2.ListIndex = 0;
    window->ListTimer_Action();
    EXPECT_EQ(window->ListBox3.ListIndex, 0); // the artist change reset the album list
    // With all artists back the album list is the alphabetical one again, so Help is at row 4,
    // where the list for two artists had it at row 2.
    window->ListBox3.ListIndex = 4;           // Help
    window->ListTimer_Action();
    EXPECT_EQ(titles(window->ListBox1b), (std::vector<std::string>{"S3", "S5"}));
}

TEST_F(ListController, ListsTheAlbumsOfTheChosenArtistsOnly)
{
    loadAndTick();
    // The artistRows are rows of ListBox2 after the load: 3 is Björk and 4 is Unnamed Artist.
    struct Case {
        const char* caseName;
        std::vector<int> artistRows;
        std::vector<std::string> albums;
    };
    // The case without an artist has to stay last, because the check after the loop looks at the
    // song list it leaves behind. The label says "Album" for 0 and 1, and "Albums" from 2 on.
    const Case cases[] = {
        {"an album called like the All row is still an album", {3}, {"All (1 Album)", "All Albums"}},
        {"songs without tags carry the Unnamed names", {4}, {"All (1 Album)", "Unnamed Album"}},
        {"no artist chosen", {}, {"All (0 Album)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        // Clears the previous case's selection, since Selected(r) adds to what is already chosen.
        window->ListBox2.ListIndex = -1;
        for (int r : c.artistRows)
            window->ListBox2.Selected(r) = true;
        // Raised by hand so that the rebuild does not depend on which selection events the lines
        // above caused.
        Module1::artistChanged = true;
        window->ListTimer_Action();
        EXPECT_EQ(rowsOf(window->ListBox3, 0), c.albums);
        EXPECT_EQ(window->ListBox3.ListIndex, 0);
        EXPECT_TRUE(window->ListBox1b.Visible);
    }
    // No artist chosen lets no song pass.
    EXPECT_EQ(window->ListBox1b.ListCount, 0);
}

TEST_F(ListController, NoAlbumSelectedShowsAnEmptyFilteredList)
{
    loadAndTick();
    // Row -1 deselects even the All row. That differs from row 0: no album passes the filter,
    // although All is still chosen among the artists.
    window->ListBox3.ListIndex = -1;
    window->ListTimer_Action();
    EXPECT_TRUE(window->ListBox1b.Visible);
    EXPECT_FALSE(window->ListBox1.Visible);
    EXPECT_EQ(window->ListBox1b.ListCount, 0);
}

TEST_F(ListController, BackToAllShowsTheFullListAsItWas)
{
    loadAndTick();
    // The selected row is a marker: finding it again at the end shows that the full list kept its
    // state while the filtered one was in front.
    window->ListBox1.Selected(4) = true;
    window->ListBox2.ListIndex = 2;
    window->ListTimer_Action();
    // Without rows here, the later check that ListBox1b was emptied would prove nothing.
    ASSERT_GT(window->ListBox1b.ListCount, 0);
    window->ListBox2.ListIndex = 0;
    window->ListTimer_Action();
    EXPECT_TRUE(window->ListBox1.Visible);
    EXPECT_FALSE(window->ListBox1b.Visible);
    EXPECT_EQ(window->ListBox1b.ListCount, 0);
    EXPECT_EQ(window->ListBox1.ListCount, 7);
    EXPECT_TRUE(window->ListBox1.Selected(4));
    EXPECT_EQ(window->ListBox1.ScrollPosition, 0);
}

TEST_F(ListController, FiltersOnComposersWhenTheyAreListed)
{
    // Has to be set before the load, because the load itself fills ListBox2.
    Module1::IsComposerFiltered = true;
    loadAndTick();
    EXPECT_EQ(window->ListBox2.Heading(0), "Composer");
    EXPECT_EQ(rowsOf(window->ListBox2, 0), (std::vector<std::string>{"All (6 Composers)", "Benny", "Björk", "Björn", "Lennon",
                                                                       "McCartney", "Unnamed Composer"}));
    window->ListBox2.ListIndex = 4; // Lennon
    window->ListTimer_Action();
    // Lennon has S3 and S4, so the albums follow in that order. S5 is on the same album as S3 but
    // belongs to McCartney, so it stays out of the songs.
    EXPECT_EQ(rowsOf(window->ListBox3, 0), (std::vector<std::string>{"All (2 Albums)", "Help", "Abbey Road"}));
    EXPECT_EQ(titles(window->ListBox1b), (std::vector<std::string>{"S3", "S4"}));
    // The heading follows the preference on the next tick, without a filter change.
    Module1::IsComposerFiltered = false;
    window->ListTimer_Action();
    EXPECT_EQ(window->ListBox2.Heading(0), "Artist");
}

TEST_F(ListController, LeavesTheListsAloneDuringADeviceSearch)
{
    loadAndTick();
    window->ListBox2.ListIndex = 1;
    Module1::lookingForiPods = true;
    window->ListTimer_Action();
    // The change is put off, not lost: the flag stays up and the album list keeps its 6 rows. Once
    // the device search ends, the next tick cuts it to the All row and Gold.
    EXPECT_TRUE(Module1::artistChanged);
    EXPECT_TRUE(window->ListBox1.Visible);
    EXPECT_EQ(window->ListBox3.ListCount, 6);
    Module1::lookingForiPods = false;
    window->ListTimer_Action();
    EXPECT_FALSE(Module1::artistChanged);
    EXPECT_EQ(window->ListBox3.ListCount, 2);
}

TEST_F(ListController, WaitsForTheDrawerToBrowseAllSongs)
{
    loadAndTick();
    PlaylistWindow& drawer = PlaylistWindow::instance();
    // The drawer is set up by hand, flag and rows alike, instead of through the toolbar button, so
    // at first it has no row selected.
    Module1::playlistWindowIsOpen = true;
    drawer.PlaylistBox.AddRow("Browse (All Songs)");
    drawer.PlaylistBox.AddRow("A list");

    // No drawer row selected: the filter change waits.
    window->ListBox2.ListIndex = 1;
    window->ListTimer_Action();
    EXPECT_TRUE(Module1::artistChanged);
    EXPECT_EQ(window->ListBox3.ListCount, 6);

    // A playlist chosen: its view is shown and the filter lists hidden, on every tick.
    drawer.PlaylistBox.ListIndex = 1;
    Module1::playListChanged = true;
    window->ListTimer_Action();
    EXPECT_TRUE(window->ListBox1d.Visible);
    EXPECT_FALSE(window->ListBox1.Visible);
    EXPECT_FALSE(window->ListBox2.Visible);
    EXPECT_FALSE(window->ListBox3.Visible);
    EXPECT_FALSE(Module1::playListChanged);
    EXPECT_TRUE(drawer.CloneButton.Enabled);
    // Showing a playlist does not use up the artist change from above, which is why the browse
    // view can still be built from it below.
    EXPECT_TRUE(Module1::artistChanged);

    // The drawer's row 0: the filter view that was waiting is built.
    drawer.PlaylistBox.ListIndex = 0;
    window->ListTimer_Action();
    EXPECT_FALSE(window->ListBox1d.Visible);
    EXPECT_TRUE(window->ListBox2.Visible);
    EXPECT_EQ(titles(window->ListBox1b), (std::vector<std::string>{"S1", "S2"}));
    EXPECT_FALSE(Module1::artistChanged);

    // Back on row 0 with the playlist view still showing: Clone off, and the next tick browses.
    drawer.PlaylistBox.ListIndex = 1;
    window->ListTimer_Action();
    // This time no filter change is waiting, so going back takes two ticks: the first turns Clone
    // off and raises albumChanged, and the second acts on that flag and hides the playlist view.
    drawer.PlaylistBox.ListIndex = 0;
    window->ListTimer_Action();
    EXPECT_FALSE(drawer.CloneButton.Enabled);
    EXPECT_TRUE(Module1::albumChanged);
    window->ListTimer_Action();
    EXPECT_FALSE(window->ListBox1d.Visible);

    // The tick keeps the drawer fitted to the window.
    drawer.Height = 320;
    drawer.Top = 40;
    window->ListTimer_Action();
    EXPECT_EQ(drawer.Height, window->Height - 60);
    EXPECT_EQ(drawer.Top, 0);
}

TEST_F(ListController, StartsOneSearchAtATime)
{
    loadAndTick();
    Module1::timeToSearch = true;
    window->ListTimer_Action(); // an empty search field starts nothing
    EXPECT_TRUE(Module1::timeToSearch);
    EXPECT_FALSE(Module1::SearchThreadIsRunning);

    window->SearchField.Text = std::string("abc");
    // Only the flag is set and no search is behind it, so nothing will answer the stop request.
    // Both flags are therefore lowered by hand below; a KillSearchNow left up would stop the real
    // search as it starts.
    Module1::SearchThreadIsRunning = true;
    window->ListTimer_Action();
    EXPECT_TRUE(Module1::KillSearchNow);
    EXPECT_TRUE(Module1::timeToSearch);

    Module1::SearchThreadIsRunning = false;
    Module1::KillSearchNow = false;
    window->ListTimer_Action();
    EXPECT_TRUE(Module1::SearchThreadIsRunning);
    EXPECT_FALSE(Module1::timeToSearch);
    // Waits for the real search to end, so that it does not run on into the reset in TearDown.
    EXPECT_TRUE(seam::processUntil([] { return !Module1::SearchThreadIsRunning; }, 2000));
}

TEST_F(ListController, TypeAheadSelectsTheFirstNameWithThatLetter)
{
    loadAndTick();
    for (const char* key : {"b", "B"}) {
        SCOPED_TRACE(key);
        // Starts away from the expected row so that the move shows. The assignment raises
        // artistChanged too, so the flag is lowered before the key is pressed.
        window->ListBox2.ListIndex = 4;
        Module1::artistChanged = false;
        window->SearchField.Text = std::string("typed");
        EXPECT_FALSE(window->ListBox2_KeyDown(key));
        // Björk at row 3 also begins with B; the upper row wins.
        EXPECT_EQ(window->ListBox2.ListIndex, 2); // Beatles
        EXPECT_EQ(window->ListBox2.SelCount, 1);
        EXPECT_TRUE(Module1::artistChanged);
        EXPECT_EQ(std::string(window->SearchField.Text), "");
    }
    Module1::artistChanged = false;
    // A letter that begins no name and a control character both leave the selection and the flag
    // as they were.
    EXPECT_FALSE(window->ListBox2_KeyDown("z"));
    EXPECT_FALSE(window->ListBox2_KeyDown(std::string(1, '\x1F')));
    EXPECT_FALSE(Module1::artistChanged);
    EXPECT_EQ(window->ListBox2.ListIndex, 2);

    EXPECT_FALSE(window->ListBox3_KeyDown("H"));
    EXPECT_EQ(window->ListBox3.ListIndex, 4); // Help, after the All row
    EXPECT_TRUE(Module1::albumChanged);

    // While only some albums are listed, the letter finds one of the rows that are there.
    window->ListBox2.ListIndex = 2;
    window->ListTimer_Action();
    // For the Beatles the rows are "All (2 Albums)", "Help" and "Abbey Road". The key passes over
    // the All row, though it begins with A, and lands on row 2; in the full list Abbey Road is at
    // row 1.
    EXPECT_FALSE(window->ListBox3_KeyDown("a"));
    EXPECT_EQ(window->ListBox3.Cell(window->ListBox3.ListIndex, 0), "Abbey Road");
}

TEST_F(ListController, TheAllRowIsNeverSelectedWithOthers)
{
    loadAndTick();
    for (platform::Listbox* list : {&window->ListBox2, &window->ListBox3}) {
        // Row 2 is chosen before the All row and rows 1 to 3 after it, so both orders are tried;
        // row 0 ends up alone either way.
        list->ListIndex = 2;
        for (int r = 0; r <= 3; ++r)
            list->Selected(r) = true;
        EXPECT_EQ(list->SelCount, 1);
        EXPECT_TRUE(list->Selected(0));
    }
    EXPECT_TRUE(Module1::artistChanged);
    EXPECT_TRUE(Module1::albumChanged);
}

TEST_F(ListController, AFailedTickShowsItsMessageAndIsTriedAgain)
{
    loadAndTick();
    // A table narrower than the list: copying a row fails.
    Module1::aSongs.Redim(Module1::aSongs.Ubound(1), 5);
    // The load's tick lowered both flags. They are raised again so that the next tick refills
    // ListBox1 from the table, which now ends at column 5 while the list needs column 19.
    Module1::needToBuildList = true;
    Module1::albumChanged = true;
    seam::expectMessageBox("iPod must be in Manual Mode. Please follow instructions in Read Me (OutOfBounds in List Timer)", 1);
    window->ListTimer_Action();
    // The flags stay up after the failure, which is what makes a later tick try again. Until one
    // succeeds, the full list stays hidden.
    EXPECT_TRUE(Module1::albumChanged);
    EXPECT_TRUE(Module1::needToBuildList);
    EXPECT_FALSE(window->ListBox1.Visible);
}

// Each tick fits the open drawer to the main window, its width within its limits of 212 and
// 500; while the user resizes the main window the drawer is left as it is. (A shown drawer also
// holds its limits itself, so a width set outside them ends at the nearer limit either way.)
TEST_F(ListController, FitsTheOpenDrawerToTheWindowWithinItsWidthLimitsWhenNotResizing)
{
    loadAndTick();
    PlaylistWindow& drawer = PlaylistWindow::instance();
    Module1::playlistWindowIsOpen = true;
    ASSERT_EQ(drawer.MinWidth, 212);
    ASSERT_EQ(drawer.MaxWidth, 500);
    ASSERT_NE(window->Height - 60, 320);
    struct Case {
        int width;
        int fitted;
    };
    for (const Case& c : {Case{100, 212}, Case{212, 212}, Case{350, 350}, Case{500, 500}, Case{900, 500}}) {
        SCOPED_TRACE(c.width);
        drawer.Width = c.width;
        drawer.Height = 320;
        drawer.Top = 40;
        drawer.Left = 30;
        window->ListTimer_Action();
        EXPECT_EQ(drawer.Width, c.fitted);
        EXPECT_EQ(drawer.Height, window->Height - 60);
        EXPECT_EQ(drawer.Top, 0);
        EXPECT_EQ(drawer.Left, 0);
    }

    window->isResizing = true;
    drawer.Width = 350;
    drawer.Height = 320;
    window->ListTimer_Action();
    EXPECT_EQ(drawer.Width, 350);
    EXPECT_EQ(drawer.Height, 320);
    window->isResizing = false;
    window->ListTimer_Action();
    EXPECT_EQ(drawer.Height, window->Height - 60);
}

// A filter change and a due search meet in one tick: the filter view is built and the search
// waits with its flag still set. Rebuilding the album list empties the search field, so the
// search starts only once the user types again, and then searches the view just built.
TEST_F(ListController, AFilterChangeMeetingADueSearchComesFirstAndTheSearchWaits)
{
    loadAndTick();
    window->ListBox2.ListIndex = 1; // Abba
    window->SearchField.Text = std::string("s");
    Module1::timeToSearch = true;
    ASSERT_TRUE(Module1::artistChanged);

    window->ListTimer_Action();
    EXPECT_TRUE(window->ListBox1b.Visible);
    EXPECT_EQ(titles(window->ListBox1b), (std::vector<std::string>{"S1", "S2"}));
    EXPECT_FALSE(Module1::artistChanged);
    EXPECT_FALSE(Module1::albumChanged);
    EXPECT_TRUE(Module1::timeToSearch);
    EXPECT_FALSE(Module1::SearchThreadIsRunning);
    EXPECT_FALSE(window->ListBox1c.Visible);
    EXPECT_EQ(std::string(window->SearchField.Text), "");

    window->ListTimer_Action();
    EXPECT_TRUE(Module1::timeToSearch);
    EXPECT_FALSE(Module1::SearchThreadIsRunning);
    EXPECT_TRUE(window->ListBox1b.Visible);

    window->SearchField.Text = std::string("s2");
    window->SearchField_KeyDown("2");
    window->ListTimer_Action();
    EXPECT_FALSE(Module1::timeToSearch);
    ASSERT_TRUE(seam::processUntil([] { return !Module1::SearchThreadIsRunning; }, 5000));
    EXPECT_TRUE(window->ListBox1c.Visible);
    EXPECT_EQ(titles(window->ListBox1c), std::vector<std::string>{"S2"});
}

// With nothing to do the list controller and the column sharing stop ticking; what gives them
// work (a filter chosen, a song selected, a column border moved, a playlist chosen in the
// drawer) is still acted on at their next beat.
TEST_F(ListController, AnIdleWindowsTimersRestAndWhatGivesThemWorkIsStillDoneOnTheBeat)
{
    loadAndTick();
    seam::SteppedClock clock;
    int listTicks = 0;
    int widthTicks = 0;
    const std::function<void()> listAction = window->ListTimer.Action;
    const std::function<void()> widthAction = window->ColWidthTimer.Action;
    window->ListTimer.Action = [&] {
        ++listTicks;
        listAction();
    };
    window->ColWidthTimer.Action = [&] {
        ++widthTicks;
        widthAction();
    };
    window->ListTimer.Mode = 2;
    window->ColWidthTimer.Mode = 2;
    auto idleTicks = [&](double ms) {
        listTicks = widthTicks = 0;
        clock.advance(ms);
        return std::pair(listTicks, widthTicks);
    };
    // Once to find nothing changed, once more if the first tick itself changed something.
    EXPECT_LE(idleTicks(3000).first, 2);
    EXPECT_LE(idleTicks(3000).first, 0);
    EXPECT_LE(idleTicks(3000).second, 0);
    EXPECT_TRUE(window->ListTimer.isParked());
    EXPECT_TRUE(window->ColWidthTimer.isParked());

    // A filter chosen: the next beat (at most a period away) shows its songs.
    window->ListBox2.ListIndex = 1; // Abba
    clock.advance(150);
    EXPECT_TRUE(window->ListBox1b.Visible);
    EXPECT_EQ(titles(window->ListBox1b), (std::vector<std::string>{"S1", "S2"}));
    EXPECT_LE(idleTicks(3000).first, 2);

    // A song selected: the count follows.
    window->ListBox1b.ListIndex = 1;
    clock.advance(150);
    EXPECT_NE(std::string(window->NumDisplayedStatic.Text).find("2 Songs Displayed, 1 Songs Selected"),
              std::string::npos)
        << std::string(window->NumDisplayedStatic.Text);

    // A column border moved in the list on show: within a second the others have its widths.
    const std::string widths = "40,90,90,90,90,90,90,90,90,40,40,40,40,40,40,110,110,110,90,0";
    window->ListBox1b.ColumnWidths = widths;
    clock.advance(1000);
    EXPECT_EQ(window->ListBox1.ColumnWidths.get(), window->ListBox1b.ColumnWidths.get());
    EXPECT_EQ(window->ListBox1d.ColumnWidths.get(), window->ListBox1b.ColumnWidths.get());
    EXPECT_LE(idleTicks(3000).second, 1);

    // A playlist chosen in the open drawer: its songs come at the next beat, and the drawer
    // keeps its place beside the window.
    window->PlayListButton_Action();
    ASSERT_TRUE(Module1::playlistWindowIsOpen);
    PlaylistWindow& drawer = PlaylistWindow::instance();
    clock.advance(300);
    EXPECT_EQ(drawer.Height, window->Height - 60);
    EXPECT_LE(idleTicks(3000).first, 2);
    ASSERT_GE(drawer.PlaylistBox.ListCount, 2);
    drawer.PlaylistBox.ListIndex = 1;
    clock.advance(150);
    EXPECT_TRUE(window->ListBox1d.Visible);
    EXPECT_LE(idleTicks(3000).first, 2);
    drawer.Height = 200;
    clock.advance(150);
    EXPECT_EQ(drawer.Height, window->Height - 60);
    window->PlayListButton_Action();
    EXPECT_FALSE(Module1::playlistWindowIsOpen);

    window->ListTimer.Mode = 0;
    window->ListTimer.Action = listAction;
    window->ColWidthTimer.Action = widthAction;
    window->ColWidthTimer.Mode = 2;
}
