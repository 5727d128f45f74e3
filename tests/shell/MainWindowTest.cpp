// The main window as built: its resize rules, the toolbar, the search field with its clear
// button, and the preview player with the space bar.

#include "shell/StartupTestSupport.h"

#include "browser/PlaylistWindow.h"
#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/testing/WindowInput.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/Pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The fixture reuses one main window across tests, so whatever a test changes on it or in
// Module1's static flags would leak into the next one. SetUp therefore clears the flags, and
// TearDown puts the window's size, search text and player back.
class MainWindowTest : public shelltest::StartupFixture {
protected:
    // The base fixture is set up first, and the window is opened only when none exists. A window
    // left by an earlier test is kept, which is why the flags are reset here instead of relying on
    // fresh state.
    void SetUp() override
    {
        StartupFixture::SetUp();
        if (!MainWindow::exists())
            openMainWindow();
        Module1::playlistWindowIsOpen = false;
        Module1::albumChanged = false;
        Module1::playListChanged = false;
        Module1::timeToSearch = false;
        Module1::QuicktimeSongToOpen = nullptr;
    }
    // The window is restored before the base fixture tears down, because these steps still need it
    // alive.
    void TearDown() override
    {
        MainWindow& w = MainWindow::instance();
        // Emptying the field can raise albumChanged or playListChanged. That does no harm here,
        // since SetUp clears both before the next test.
        w.SearchField.Text = "";
        // The player is stopped before its movie is dropped, so no movie is released while still
        // playing.
        w.MoviePlayer1.Stop();
        w.MoviePlayer1.Movie = nullptr;
        if (PlaylistWindow::exists())
            PlaylistWindow::instance().Close();
        Module1::playlistWindowIsOpen = false;
        // Several tests count from 664 by 615: the height of 700 is read as 85 more and the width
        // of 764 as 100 more. A test that leaves another size behind would break them.
        w.Width = 664;
        w.Height = 615;
        // Events are pumped so that work queued by the changes above runs while the window and the
        // fixture are still in place.
        platform::testing::processEventsFor(10);
        StartupFixture::TearDown();
    }
    static MainWindow& window() { return MainWindow::instance(); }

    // A tiny sound file: half a second of silence as 8 kHz mono PCM.
    static std::string writeSilence(const std::string& path)
    {
        // At 8000 samples a second, 4000 samples last half a second. Each sample is one byte, so
        // the same number also serves as the byte length of the data chunk.
        const uint32_t samples = 4000;
        std::ofstream out(path, std::ios::binary);
        // Both helpers write the value's bytes as they lie in memory. RIFF numbers are
        // little-endian, so the header comes out right on a little-endian host.
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, and with
        // 4000 data bytes the field holds 4036.
        u32(36 + samples);
        out.write("WAVEfmt ", 8);
        // The format chunk is 16 bytes long, the size for plain PCM. The next two values are the
        // format tag for PCM and the single channel.
        u32(16);
        u16(1);
        u16(1);
        // The sample rate and the byte rate are equal because one mono 8-bit sample takes exactly
        // one byte. The block size of 1 and the 8 bits that follow must agree with this.
        u32(8000);
        u32(8000);
        u16(1);
        u16(8);
        out.write("data", 4);
        u32(samples);
        // 8-bit WAV samples are unsigned, so silence is the middle value 0x80; zero bytes would be
        // the lowest level instead. The stream closes when the function returns, so the caller
        // gets the path of a complete file.
        out << std::string(samples, '\x80');
        return path;
    }
};

// Each filter list gets half of what is left after the margins, (width - 20 - 23) / 2. For 665
// that is 622 / 2 = 311, and the second list starts where the first ends, at 20 + 311 = 331.
TEST_F(MainWindowTest, FilterListsShareTheWidthOnResize)
{
    struct Case {
        int width;
        int listWidth;
        int albumLeft;
    };
    // All three widths are odd, so the space to share is even and the right edge comes out exactly
    // 23 short. An even width would miss it by one pixel.
    for (const Case& c : {Case{665, 311, 331}, Case{705, 331, 351}, Case{901, 429, 449}}) {
        SCOPED_TRACE(c.width);
        window().Width = c.width;
        EXPECT_EQ(window().ListBox2.Width.get(), c.listWidth);
        EXPECT_EQ(window().ListBox3.Left.get(), c.albumLeft);
        EXPECT_EQ(window().ListBox3.Width.get(), c.listWidth);
        EXPECT_EQ(window().ListBox2.Left.get(), 20);
        // Both filter lists end 23 short of the right edge, as the song lists do.
        EXPECT_EQ(window().ListBox3.Left + window().ListBox3.Width, c.width - 23);
        EXPECT_EQ(window().ListBox1.Left + window().ListBox1.Width, c.width - 23);
        // The flag must be down again once the width assignment returns, so the whole layout has
        // run within that assignment.
        EXPECT_FALSE(window().isResizing);
    }
    // The halving drops the half pixel of an odd width.
    window().Width = 664;
    // Here 664 - 43 = 621, and half of that is 310.5, which becomes 310.
    EXPECT_EQ(window().ListBox2.Width.get(), 310);
}

// Extra height goes to the song list alone. The filter lists keep their top and height, and the
// status text moves down by the full difference of 700 - 615 = 85.
TEST_F(MainWindowTest, ResizeKeepsFilterHeightsAndGrowsSongLists)
{
    window().Height = 700;
    EXPECT_EQ(window().ListBox2.Height.get(), 170);
    EXPECT_EQ(window().ListBox2.Top.get(), 97);
    EXPECT_EQ(window().ListBox3.Height.get(), 170);
    EXPECT_EQ(window().ListBox3.Top.get(), 97);
    EXPECT_EQ(window().ListBox1.Top + window().ListBox1.Height, 700 - 28);
    EXPECT_EQ(window().NumDisplayedStatic.Top.get(), 589 + 85);
    // The search and preview groups follow the right edge.
    window().Width = 764;
    EXPECT_EQ(window().SearchField.Left.get(), 477 + 100 + 4);
    EXPECT_EQ(window().MoviePlayer1.Left.get(), 470 + 100 + 4);
    // VolumePopup is the exception to the move: it keeps its distance from the left edge however
    // wide the window gets.
    EXPECT_EQ(window().VolumePopup.Left.get(), 20);
}

// Sizes below the minimum are raised to it and not refused: 500 becomes 664 and 300 becomes 400,
// each dimension on its own.
TEST_F(MainWindowTest, WindowHasAMinimumSize)
{
    window().Width = 500;
    window().Height = 300;
    EXPECT_EQ(window().Width.get(), 664);
    EXPECT_EQ(window().Height.get(), 400);
}

// The handlers are called directly as well as through the width change, since neither route may
// bring a drawer into being just by trying to fit it.
TEST_F(MainWindowTest, ResizeLeavesAClosedDrawerAlone)
{
    ASSERT_FALSE(PlaylistWindow::exists());
    window().Width = 700;
    window().Event_Resizing();
    window().Event_Resized();
    EXPECT_FALSE(PlaylistWindow::exists());
}

TEST_F(MainWindowTest, ResizeFitsAnOpenDrawer)
{
    window().PlayListButton.Action();
    ASSERT_TRUE(Module1::playlistWindowIsOpen);
    PlaylistWindow& drawer = PlaylistWindow::instance();
    // The drawer is moved out of place on purpose, so that the zero checked below can only come
    // from the resize putting it back.
    drawer.Top = 25;
    window().Height = 400;
    window().Event_Resizing();
    EXPECT_FALSE(window().isResizing);
    EXPECT_EQ(drawer.Top.get(), 0);
    EXPECT_EQ(drawer.Left.get(), 0);
    // The drawer is 60 lower than the main window: 400 - 60 = 340. The 400 is also the smallest
    // height the window accepts.
    EXPECT_EQ(drawer.Height.get(), 340);
    // The width is checked only against the drawer's own limits, so this test sets no exact value
    // for it.
    EXPECT_GE(drawer.Width.get(), drawer.MinWidth.get());
    EXPECT_LE(drawer.Width.get(), drawer.MaxWidth.get());
}

TEST_F(MainWindowTest, ToolbarButtonsInTheirPlaces)
{
    struct Case {
        platform::ESToolbarButton* button;
        const char* caption;
        const char* helpTag;
        int place;
        platform::PictureRef icon;
    };
    MainWindow& w = window();
    // The order of the rows matters: the loop at the end compares row i with the toolbar's item i,
    // so a new button must be inserted here at its place.
    const std::vector<Case> cases = {
        {&w.RefreshButton, "Refresh", "Refresh iPod song listing", 1, RefreshButtonIcon()},
        {&w.CopyButton, "Copy", "Copy Songs from iPod to Mac", 2, CopyButtonIcon()},
        {&w.BackupButton, "Backup", "Create a Full Backup of all Songs", 3, BkupButtonIcon()},
        {&w.AddButton, "Add to iTunes", "Add the selected songs to the iTunes Library", 4, AddButtonIcon()},
        {&w.SettingsButton, "Settings", "Show the Settings Panel", 5, SettingButtonIcon()},
        {&w.PlayListButton, "PlayLists", "Open/Close the PlayLists window", 6, PlaylistButtonIcon()},
        {&w.EjectButton, "Eject", "Eject/Unmount the current iPod", 7, EjectButtonIcon()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.button->caption.get(), c.caption);
        EXPECT_EQ(c.button->HelpTag.get(), c.helpTag);
        EXPECT_EQ(c.button->itemIndex.get(), c.place);
        // Icons are compared by object and not by their pixels, so each icon function has to hand
        // out the same picture on every call. The nil check after it keeps two missing icons from
        // passing as equal.
        EXPECT_EQ(c.button->icon.get().get(), c.icon.get());
        EXPECT_FALSE(c.icon.isNil());
        EXPECT_EQ(c.button->iconMask.get().get(), mask4all().get());
    }
    EXPECT_FALSE(w.ToolBarControl.showCM.get());
    EXPECT_EQ(w.ToolBarControl.viewMode(), 0);
    // The kit lays them out by place, the end cap last.
    const auto& items = w.ToolBarControl.items();
    // This is an assertion that stops the test, because the loop and the check after it index the
    // items without testing the range.
    ASSERT_EQ(items.size(), 8u);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(items[i], cases[i].button) << "place " << i + 1;
    EXPECT_EQ(items[7], &w.Canvas4);
}

TEST_F(MainWindowTest, PlayListsButtonTogglesTheDrawer)
{
    window().PlayListButton.Action();
    ASSERT_TRUE(PlaylistWindow::exists());
    EXPECT_TRUE(Module1::playlistWindowIsOpen);
    EXPECT_EQ(PlaylistWindow::instance().Top.get(), 0);
    // The expected 555 relies on the main window being at its usual height of 615 when the test
    // starts.
    EXPECT_EQ(PlaylistWindow::instance().Height.get(), 615 - 60);
    EXPECT_TRUE(PlaylistWindow::instance().Visible.get());

    // Checked before the list controller's next tick consumes the flag.
    window().PlayListButton.Action();
    EXPECT_FALSE(PlaylistWindow::exists());
    EXPECT_FALSE(Module1::playlistWindowIsOpen);
    EXPECT_TRUE(Module1::albumChanged);
    // Events run here so that the raised flag is dealt with before the drawer is opened again.
    platform::testing::processEventsFor(10);

    // The flag decides, not the last click: a drawer marked closed elsewhere opens again.
    window().PlayListButton.Action();
    EXPECT_TRUE(PlaylistWindow::exists());
    EXPECT_TRUE(Module1::playlistWindowIsOpen);
}

TEST_F(MainWindowTest, SearchFieldOnlySetsFlags)
{
    // False means the key is not taken, so it still reaches the field. The handler only notes that
    // a search is due.
    EXPECT_FALSE(window().SearchField_KeyDown("a"));
    EXPECT_TRUE(Module1::timeToSearch);

    // Putting text in leaves albumChanged down; only the change from some text to none raises it.
    // With no drawer open, the playlist flag stays down as well.
    window().SearchField.Text = "a";
    EXPECT_FALSE(Module1::albumChanged);
    window().SearchField.Text = "";
    EXPECT_TRUE(Module1::albumChanged);
    EXPECT_FALSE(Module1::playListChanged);

    // With the drawer open the emptied search goes back to the playlist view, unless the drawer
    // is on "Browse (All Songs)".
    window().PlayListButton.Action();
    PlaylistWindow& drawer = PlaylistWindow::instance();
    // The rows are replaced so that the indexes are known: row 0 is all songs and row 1 is a
    // playlist.
    drawer.PlaylistBox.DeleteAllRows();
    drawer.PlaylistBox.AddRow("Browse (All Songs)");
    drawer.PlaylistBox.AddRow("Party");
    struct Case {
        const char* name;
        int row;
        bool playlist;
    };
    for (const Case& c : {Case{"no row", -1, true}, Case{"a playlist", 1, true}, Case{"all songs", 0, false}}) {
        SCOPED_TRACE(c.name);
        // The row is chosen before the flags are cleared, so nothing the selection itself raises
        // is counted as the work of the search field.
        drawer.PlaylistBox.ListIndex = c.row;
        Module1::albumChanged = false;
        Module1::playListChanged = false;
        // The field is already empty after the previous pass, so text has to go in first for the
        // emptying to be a real change.
        window().SearchField.Text = "x";
        window().SearchField.Text = "";
        EXPECT_EQ(Module1::playListChanged, c.playlist);
        EXPECT_EQ(Module1::albumChanged, !c.playlist);
    }
}

// Both edges count as inside: 0 and 16 clear the text, while -1 and 17 do not. Releasing outside
// leaves the search as it was.
TEST_F(MainWindowTest, ClearButtonActsOnReleaseInsideIncludingEdges)
{
    EXPECT_TRUE(window().CancelSearchCanvas_MouseDown(8, 8));
    struct Case {
        int x;
        int y;
        bool clears;
    };
    for (const Case& c : {Case{17, 8, false}, Case{8, -1, false}, Case{-1, 8, false}, Case{8, 17, false},
                          Case{16, 16, true}, Case{0, 0, true}, Case{8, 8, true}}) {
        SCOPED_TRACE(platform::Str(c.x) + "," + platform::Str(c.y));
        window().SearchField.Text = "beatles";
        // The field is disabled first to show that clearing also enables it again, and that a
        // release outside leaves it disabled.
        window().SearchField.Enabled = false;
        window().CancelSearchCanvas_MouseUp(c.x, c.y);
        EXPECT_EQ(window().SearchField.Text.get().empty(), c.clears);
        EXPECT_EQ(window().SearchField.Enabled.get(), c.clears);
    }
}

// The clear button does more than emptying the field: it also moves the drawer from Party at row 1
// to row 0.
TEST_F(MainWindowTest, ClearButtonReturnsTheDrawerToAllSongs)
{
    window().PlayListButton.Action();
    PlaylistWindow& drawer = PlaylistWindow::instance();
    drawer.PlaylistBox.DeleteAllRows();
    drawer.PlaylistBox.AddRow("Browse (All Songs)");
    drawer.PlaylistBox.AddRow("Party");
    drawer.PlaylistBox.ListIndex = 1;
    window().SearchField.Text = "x";
    window().CancelSearchCanvas_MouseUp(4, 4);
    EXPECT_EQ(drawer.PlaylistBox.ListIndex.get(), 0);
    EXPECT_TRUE(window().SearchField.Text.get().empty());
}

TEST_F(MainWindowTest, ClearPictureShowsOnlyWithSearchText)
{
    auto paintedCentre = [&] {
        // Each call paints on a fresh picture, so nothing from the earlier call can show through.
        // An untouched pixel reads white, which is how the test tells that nothing was drawn.
        platform::Picture canvas(16, 16);
        window().CancelSearchCanvas_Paint(canvas.Graphics());
        return platform::testing::pixelRgb(canvas, 8, 3);
    };
    window().SearchField.Text = "";
    EXPECT_EQ(paintedCentre(), 0xFFFFFFu);
    window().SearchField.Text = "a";
    EXPECT_NE(paintedCentre(), 0xFFFFFFu);
    // Outside the round button the mask keeps the canvas as it was.
    platform::Picture canvas(16, 16);
    // The field still holds "a" here, so the picture is drawn, and a white corner can only be the
    // mask's doing.
    window().CancelSearchCanvas_Paint(canvas.Graphics());
    EXPECT_EQ(platform::testing::pixelRgb(canvas, 0, 0), 0xFFFFFFu);
}

TEST_F(MainWindowTest, PointerOverPlayerLoadsTheWaitingSongOnce)
{
    const std::string song = writeSilence(applicationFolder() + "/song.wav");
    const std::string missing = applicationFolder() + "/gone.wav";

    // The file was never written, so loading must fail without losing the request.
    Module1::QuicktimeSongToOpen = platform::FolderItem::fromPath(missing);
    window().MoviePlayer1_MouseEnter();
    EXPECT_TRUE(window().MoviePlayer1.Movie.get().isNil());
    EXPECT_FALSE(Module1::QuicktimeSongToOpen.isNil()) << "a song whose file is gone stays waiting";

    Module1::QuicktimeSongToOpen = platform::FolderItem::fromPath(song);
    window().MoviePlayer1_MouseEnter();
    platform::MovieRef loaded = window().MoviePlayer1.Movie;
    ASSERT_FALSE(loaded.isNil());
    EXPECT_EQ(loaded->path(), song);
    EXPECT_TRUE(Module1::QuicktimeSongToOpen.isNil());
    // With nothing waiting any more, a second entry must leave the player alone. Comparing the
    // movie objects shows that the song was not loaded a second time.
    window().MoviePlayer1_MouseEnter();
    EXPECT_EQ(window().MoviePlayer1.Movie.get().get(), loaded.get());
}

TEST_F(MainWindowTest, SpaceBarPlaysAndStopsThePreview)
{
    EXPECT_FALSE(window().Event_KeyDown("a"));
    // Taken even while the player holds nothing.
    EXPECT_TRUE(window().Event_KeyDown(" "));

    const std::string song = writeSilence(applicationFolder() + "/song.wav");
    Module1::QuicktimeSongToOpen = platform::FolderItem::fromPath(song);
    // One press loads the waiting song and starts it, without the pointer ever entering the
    // player. A rate of zero means stopped and any other rate means playing.
    EXPECT_TRUE(window().Event_KeyDown(" "));
    ASSERT_FALSE(window().MoviePlayer1.Movie.get().isNil());
    EXPECT_TRUE(Module1::QuicktimeSongToOpen.isNil());
    EXPECT_NE(window().MoviePlayer1.Rate.get(), 0.0);
    EXPECT_TRUE(window().Event_KeyDown(" "));
    EXPECT_EQ(window().MoviePlayer1.Rate.get(), 0.0);
    // Nothing is waiting on this press, so it restarts the movie that is already loaded.
    EXPECT_TRUE(window().Event_KeyDown(" "));
    EXPECT_NE(window().MoviePlayer1.Rate.get(), 0.0);
}

} // namespace

TEST_F(MainWindowTest, TheStatusLineAndTheSongTitleDoNotRunIntoEachOther)
{
    // The two labels overlap by design; their texts must not, whatever the desktop's font.
    MainWindow& w = window();
    // Pending events are handled before the texts are set, so that they do not overwrite the
    // labels between setting and measuring.
    platform::testing::processEventsFor(10);
    for (const char* status : {"300 songs loaded", "60000 songs loaded", "No Database Found"}) {
        SCOPED_TRACE(status);
        w.ConnectionStatic.Text = std::string(status);
        w.MovieText.Text = std::string("No Song Selected");
        // The status text starts at its label's left edge and the title ends at its label's right
        // edge. Only the widths actually drawn tell whether the two meet in the overlap.
        const int statusEnd = w.ConnectionStatic.Left + w.ConnectionStatic.shownTextWidth();
        const int titleStart = w.MovieText.Left + w.MovieText.Width - w.MovieText.shownTextWidth();
        EXPECT_LT(statusEnd, titleStart);
        // The status must be shown in full, or a shortened text could pass the check above.
        EXPECT_EQ(w.ConnectionStatic.shownText(), status);
    }
    // The window may outlive this test, so the made-up status is replaced.
    w.ConnectionStatic.Text = std::string("No iPod Found");
}
