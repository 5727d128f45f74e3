// The playlist drawer and the playlist song view, driven through the drawer's list and the
// toolbar's PlayLists button, with the list controller's ticks run by hand.

#include "BrowserTestSupport.h"

#include "platform/musiclibrary/MusicLibrary.h"

#include <filesystem>

using namespace browsertest;

namespace {

class PlaylistDrawer : public BrowserTest {
protected:
    // Selects exactly the given drawer rows, as a user's clicks leave them.
    void choose(PlaylistWindow& drawer, std::initializer_list<int> rows)
    {
        bool first = true;
        for (int r : rows) {
            if (first)
                drawer.PlaylistBox.ListIndex = r;
            else
                drawer.PlaylistBox.Selected(r) = true;
            first = false;
        }
        window->ListTimer_Action();
    }
};

} // namespace

TEST_F(PlaylistDrawer, OpensOnBrowseWithTheTablesPlaylistsAndAnEmptySearch)
{
    struct Case {
        const char* caseName;
        std::vector<Playlist> lists;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"no playlist table read yet", {}, {"Browse (All Songs)"}},
        {"three playlists, the On-The-Go list last",
         {{"Road", "1", {"101"}}, {"Quiet", "1", {"103"}}, {"On-The-Go 1", "0", {}}},
         {"Browse (All Songs)", "Road", "Quiet", "On-The-Go 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        Module1::aPlaylists = {};
        Module1::numOfLists = 0;
        if (!c.lists.empty())
            setPlaylists(c.lists);
        window->SearchField.Text = std::string("abba");
        window->SearchField.Enabled = false;

        PlaylistWindow& drawer = openDrawer();
        EXPECT_EQ(std::string(drawer.StaticText1.Text), "Number of Playlists: " + std::to_string(c.rows.size() - 1));
        EXPECT_EQ(column(drawer.PlaylistBox, 0), c.rows);
        EXPECT_EQ(drawer.PlaylistBox.ListIndex, 0);
        EXPECT_EQ(drawer.PlaylistBox.SelCount, 1);
        EXPECT_FALSE(drawer.CloneButton.Enabled);
        EXPECT_TRUE(drawer.CloneAllButton.Enabled);
        EXPECT_EQ(std::string(window->SearchField.Text), "");
        EXPECT_TRUE(window->SearchField.Enabled);
        EXPECT_FALSE(Module1::playListChanged);

        // Closing sends the controller back to the filter view.
        window->PlayListButton_Action();
        EXPECT_FALSE(Module1::playlistWindowIsOpen);
        EXPECT_FALSE(PlaylistWindow::exists());
        EXPECT_TRUE(Module1::albumChanged);
        window->ListTimer_Action();
    }
}

TEST_F(PlaylistDrawer, ListsTheChosenPlaylistsSongsInPlaylistOrder)
{
    setPlaylists({
        {"Mixed", "3", {"103", "999", "101"}},        // the second song is not loaded
        {"Twice", "3", {"106", "106", "102"}},        // a song twice
        {"Empty", "0", {}},
        {"Short", "5", {"107", "104"}},               // promises more than it holds
        {"Damaged", "many", {"101"}},                 // a count that is not a number
    });
    PlaylistWindow& drawer = openDrawer();
    const int song = Module1::songCol;
    struct Case {
        const char* caseName;
        std::initializer_list<int> rows;
        std::vector<std::string> numbers;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"a missing song leaves its number out", {1}, {"1", "3"}, {"Yesterday", "Waterloo"}},
        {"two playlists: the upper one first, each numbered from 1",
         {2, 1},
         {"1", "3", "1", "2", "3"},
         {"Yesterday", "Waterloo", "Dancing Queen", "Dancing Queen", "Help!"}},
        {"an empty playlist", {3}, {}, {}},
        {"a short list shows what it holds, without a message", {4}, {"1", "2"}, {"Let It Be", "Jóga"}},
        {"a count that is not a number is 0", {5}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        choose(drawer, c.rows);
        EXPECT_TRUE(window->ListBox1d.Visible);
        for (platform::Listbox* hidden :
             {&window->ListBox1, &window->ListBox1b, &window->ListBox1c, &window->ListBox2, &window->ListBox3})
            EXPECT_FALSE(hidden->Visible) << hidden->Name();
        EXPECT_EQ(column(window->ListBox1d, 0), c.numbers);
        EXPECT_EQ(column(window->ListBox1d, song), c.titles);
        EXPECT_TRUE(drawer.CloneButton.Enabled);
        EXPECT_FALSE(Module1::playListChanged);
        EXPECT_TRUE(seam::shownMessageBoxes().empty());
    }

    // The rows carry the song's cells and its ID in the last column.
    choose(drawer, {1});
    for (int c = 1; c <= 19; ++c)
        EXPECT_EQ(window->ListBox1d.Cell(1, c), std::string(Module1::aSongs(1, c))) << c;

    // Back to row 0: Clone off, then the filter view on the next tick.
    choose(drawer, {0});
    EXPECT_FALSE(drawer.CloneButton.Enabled);
    window->ListTimer_Action();
    EXPECT_FALSE(window->ListBox1d.Visible);
    EXPECT_TRUE(window->ListBox1.Visible);
    EXPECT_TRUE(window->ListBox2.Visible);
}

TEST_F(PlaylistDrawer, ASelectionChangeRaisesTheFlagAndEmptiesTheSearch)
{
    setPlaylists({{"A", "1", {"101"}}, {"B", "1", {"102"}}, {"C", "0", {}}, {"D", "0", {}}, {"E", "1", {"105"}}});
    PlaylistWindow& drawer = openDrawer();
    window->ListBox1d.SortedColumn = -1;

    window->SearchField.Text = std::string("x");
    window->SearchField.Enabled = false;
    drawer.PlaylistBox.ListIndex = 2;
    drawer.PlaylistBox.Selected(5) = true;
    EXPECT_TRUE(Module1::playListChanged);
    EXPECT_EQ(window->ListBox1d.SortedColumn, 0); // heading 0 pressed
    EXPECT_EQ(std::string(window->SearchField.Text), "");
    EXPECT_TRUE(window->SearchField.Enabled);
    EXPECT_TRUE(drawer.PlaylistBox.Selected(2));
    EXPECT_TRUE(drawer.PlaylistBox.Selected(5));
    window->ListTimer_Action();
    EXPECT_EQ(column(window->ListBox1d, Module1::songCol), (std::vector<std::string>{"Help!", "Hunter"}));

    // Nothing selected counts as a playlist choice, and builds nothing yet.
    Module1::playListChanged = false;
    drawer.PlaylistBox.ListIndex = -1;
    EXPECT_TRUE(Module1::playListChanged);
    window->ListTimer_Action();
    EXPECT_TRUE(Module1::playListChanged);

    // Row 0 chosen with playlist rows collapses to row 0 alone and raises nothing.
    Module1::playListChanged = false;
    drawer.PlaylistBox.ListIndex = 3;
    drawer.PlaylistBox.Selected(4) = true;
    Module1::playListChanged = false;
    drawer.PlaylistBox.Selected(0) = true;
    EXPECT_EQ(drawer.PlaylistBox.SelCount, 1);
    EXPECT_TRUE(drawer.PlaylistBox.Selected(0));
    EXPECT_FALSE(Module1::playListChanged);
}

TEST_F(PlaylistDrawer, ClonesNothingWithoutTheMusicFolderAndLeavesTheSelection)
{
    setPlaylists({{"A", "1", {"101"}}, {"B", "1", {"102"}}});
    PlaylistWindow& drawer = openDrawer();
    choose(drawer, {2});
    ASSERT_TRUE(drawer.CloneButton.Enabled);
    // No library file is known, none is at the default place, and both dialogs are cancelled.
    std::filesystem::remove(musiclibrary::MusicLibrary::shared().libraryFilePath());
    SongModule::iTunesXMLLocation = nullptr;
    auto expectNoMusicFolder = [] {
        seam::expectMessageBox("The iTunes Music Library.XML file was not found.", 1);
        seam::expectDialogCancel(seam::DialogKind::Open);
        seam::expectMessageBox("The iTunes Music folder was not found.", 1);
        seam::expectDialogCancel(seam::DialogKind::SelectFolder);
        seam::expectMessageBox("iTunes Music folder not found", 1);
    };
    expectNoMusicFolder();
    drawer.CloneButton.Push();
    expectNoMusicFolder();
    drawer.CloneAllButton.Push();
    EXPECT_EQ(drawer.PlaylistBox.SelCount, 1);
    EXPECT_TRUE(drawer.PlaylistBox.Selected(2));
}

TEST_F(PlaylistDrawer, AReopenedDrawerIsFresh)
{
    setPlaylists({{"A", "1", {"101"}}});
    PlaylistWindow& first = openDrawer();
    choose(first, {1});
    ASSERT_TRUE(first.CloneButton.Enabled);
    window->PlayListButton_Action();
    window->ListTimer_Action();
    EXPECT_TRUE(window->ListBox1.Visible);
    EXPECT_FALSE(window->ListBox1d.Visible);

    PlaylistWindow& again = openDrawer();
    EXPECT_EQ(again.PlaylistBox.ListIndex, 0);
    EXPECT_EQ(again.PlaylistBox.SelCount, 1);
    EXPECT_FALSE(again.CloneButton.Enabled);
    EXPECT_EQ(again.Width, 212);
    EXPECT_EQ(again.Height, window->Height - 60);
}

TEST_F(PlaylistDrawer, PromisingMorePlaylistsThanTheTableHoldsKeepsTheRowsSoFar)
{
    setPlaylists({{"A", "1", {"101"}}});
    Module1::numOfLists = 3;
    seam::expectMessageBox("OutOfBounds in Build PlayLists", 1);
    PlaylistWindow& drawer = openDrawer();
    EXPECT_EQ(column(drawer.PlaylistBox, 0), (std::vector<std::string>{"Browse (All Songs)", "A"}));
    EXPECT_EQ(drawer.PlaylistBox.SelCount, 0);
    EXPECT_EQ(std::string(drawer.StaticText1.Text), "Number of Playlists: 2");
}

TEST_F(PlaylistDrawer, ARetriedFailureShowsItsMessageOnceUntilTheStateChanges)
{
    // A table narrower than the song lists: every tick that refills ListBox1 fails.
    Module1::aSongs.Redim(Module1::aSongs.Ubound(1), 5);
    Module1::needToBuildList = true;
    Module1::albumChanged = true;
    const std::string text = "iPod must be in Manual Mode. Please follow instructions in Read Me (OutOfBounds in List Timer)";
    seam::expectMessageBox(text, 1);
    for (int tick = 0; tick < 5; ++tick)
        window->ListTimer_Action();
    EXPECT_EQ(seam::shownMessageBoxes().size(), 1u);
    EXPECT_TRUE(Module1::albumChanged); // still retried

    // Another selection is another state: told again, once.
    seam::expectMessageBox(text, 1);
    window->ListBox2.ListIndex = 1;
    for (int tick = 0; tick < 3; ++tick)
        window->ListTimer_Action();
    EXPECT_EQ(seam::shownMessageBoxes().size(), 2u);
}

TEST_F(PlaylistDrawer, ADeviceLeavingWhileThePlaylistViewIsBuiltLeavesTheWindowAsItsResetDid)
{
    // A list long enough for the build to give the event loop several turns; most of its songs
    // are not loaded, so it takes time without filling rows.
    std::vector<std::string> ids(300000, "999");
    ids[0] = "101";
    ids[1] = "102";
    setPlaylists({{"Long", std::to_string(ids.size()), ids}});
    PlaylistWindow& drawer = openDrawer();
    bool left = false;
    platform::Timer leave;
    leave.Period = 1;
    leave.Action = [&] {
        left = true;
        window->EraseInterface();
    };
    leave.Mode = 1;
    drawer.PlaylistBox.ListIndex = 1;
    window->ListTimer_Action();
    leave.Mode = 0;
    ASSERT_TRUE(left) << "the build never gave the event loop a turn";
    EXPECT_FALSE(Module1::playlistWindowIsOpen);
    // No fresh, empty drawer was opened to enable its Clone button, and the playlist view is
    // not shown over the reset window.
    EXPECT_FALSE(PlaylistWindow::exists());
    EXPECT_FALSE(window->ListBox1d.Visible);
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
}
