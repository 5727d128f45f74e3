// The playlist drawer: its design, the filling of its list when it opens, its selection
// handling and the two Clone buttons.

#include "browser/PlaylistWindow.h"

#include "browser/NeighbourCalls.h"
#include "itunes/iTunesLibrary.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/MsgBox.h"

// Sets the drawer up in a fixed order, then turns selections into flags and button presses into a
// cloning thread. MainWindow::BuildPlaylists fills the list from the names in row 0 of
// Module1::aPlaylists and selects the first row, which passes control to PlaylistBox_Change. That
// handler builds no song view; MainWindow::ListTimer_Action does so on a later tick. Both Clone
// buttons work through the list's selection, which must be complete before the thread starts.
PlaylistWindow::PlaylistWindow()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

PlaylistWindow::~PlaylistWindow() = default;

void PlaylistWindow::Layout()
{
    // The height holds only until a list timer tick finds the drawer open and the window not being
    // resized: it then sets the main window's height less 60, so 700 gives 640, and keeps the
    // width between the two limits.
    setDesign({.kind = platform::WindowKind::Drawer,
               .width = 212,
               .height = 615,
               .minWidth = 212,
               .maxWidth = 500,
               .minHeight = 300,
               .closeButton = false,
               .minimizeButton = false,
               .maximizeButton = false});
}

void PlaylistWindow::CreateControls()
{
    _CreateControls0();
}

void PlaylistWindow::_CreateControls0()
{
    StaticText1.Text = "Number of Playlists:";
    StaticText1.TextFont = "System";
    StaticText1.TextSize = 12;
    addControl(NAMED_CONTROL(StaticText1), {20, 580, 172, 20, {.top = false, .bottom = true}});

    PlaylistBox.ColumnCount = 1;
    PlaylistBox.HasHeading = false;
    PlaylistBox.SelectionType = 1;
    PlaylistBox.EnableDrag = false;
    PlaylistBox.ColumnsResizable = false;
    PlaylistBox.ScrollBarVertical = true;
    PlaylistBox.ScrollBarHorizontal = true;
    PlaylistBox.ScrollBarsAutoHide = true;
    PlaylistBox.Border = true;
    PlaylistBox.TextFont = "System";
    PlaylistBox.TextSize = 12;
    addControl(NAMED_CONTROL(PlaylistBox), {20, 61, 167, 507, platform::kAnchorAll});
    PlaylistBox.Change = [this] { PlaylistBox_Change(); };
    PlaylistBox.CellBackgroundPaint = [this](platform::Graphics& g, int r, int c) {
        return PlaylistBox_CellBackgroundPaint(g, r, c);
    };

    StaticText2.Text = "Playlists:";
    StaticText2.TextFont = "System";
    StaticText2.TextSize = 18;
    addControl(NAMED_CONTROL(StaticText2), {20, 3, 100, 20});

    CloneButton.Caption = "Clone";
    // Stays disabled until a tick has rebuilt the song view for a chosen playlist; row 0 or a
    // finished playlist search disables it again.
    CloneButton.Enabled = false;
    addControl(NAMED_CONTROL(CloneButton), {107, 31, 80, 20});
    CloneButton.Action = [this] { CloneButton_Action(); };

    CloneAllButton.Caption = "Clone All";
    CloneAllButton.Enabled = true;
    addControl(NAMED_CONTROL(CloneAllButton), {20, 30, 80, 20});
    CloneAllButton.Action = [this] { CloneAllButton_Action(); };
}

void PlaylistWindow::AddMenuHandlers()
{
}

void MainWindow::BuildPlaylists()
{
    try {
        PlaylistWindow& drawer = PlaylistWindow::instance();
        drawer.Show();
        // Raised once the drawer exists, because ticks that see the flag read the drawer's
        // selection and position it.
        Module1::playlistWindowIsOpen = true;
        drawer.PlaylistBox.DeleteAllRows();
        // The count is one less than numOfLists, and 0 must not become -1. With numOfLists at 5,
        // four playlists are counted and columns 0 to 3 fill drawer rows 1 to 4; with 0 or 1 only
        // the browse row is added.
        const int playlists = Module1::numOfLists == 0 ? 0 : Module1::numOfLists - 1;
        drawer.StaticText1.Text = "Number of Playlists: " + platform::Str(playlists);
        drawer.PlaylistBox.AddRow("Browse (All Songs)");
        for (int i = 0; i <= Module1::numOfLists - 2; ++i) {
            drawer.PlaylistBox.AddRow(std::string(Module1::aPlaylists(0, i)));
            platform::Yield();
        }
        // Runs the change handling, which empties the search: an opened drawer browses.
        drawer.PlaylistBox.ListIndex = 0;
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Build PlayLists");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Build PlayLists");
    }
}

void PlaylistWindow::PlaylistBox_Change()
{
    MainWindow& main = MainWindow::instance();
    if (PlaylistBox.ListIndex != 0) {
        Module1::playListChanged = true;
        main.ListBox1d.PressHeader(0);
    } else {
        // Row 0 browses all songs and stands for no playlist, so it is never chosen with one.
        // Each deselection raises this handler again, which finds row 0 still lowest and only
        // deselects what is left.
        for (int r = 1; r < PlaylistBox.ListCount; ++r) {
            PlaylistBox.Selected(r) = false;
            platform::Yield();
        }
    }
    // A tick builds the playlist view only while the search text is empty, so text left here would
    // hold the new choice back.
    main.SearchField.Text = "";
    main.SearchField.Enabled = true;
}

void PlaylistWindow::CloneButton_Action()
{
    if (!SongModule::findiTunesMusicFolder()) {
        platform::MsgBox("iTunes Music folder not found");
        return;
    }
    browser::startCloneMultiThread();
}

void PlaylistWindow::CloneAllButton_Action()
{
    if (!SongModule::findiTunesMusicFolder()) {
        platform::MsgBox("iTunes Music folder not found");
        return;
    }
    // Row 0 must go first: while it is selected, PlaylistBox_Change deselects every other row,
    // undoing the loop below.
    PlaylistBox.Selected(0) = false;
    for (int i = 1; i <= PlaylistBox.ListCount - 1; ++i) {
        PlaylistBox.Selected(i) = true;
        platform::Yield();
    }
    Refresh(true);
    MainWindow::instance().Refresh(true);
    browser::startCloneMultiThread();
}
