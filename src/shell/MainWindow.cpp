#include "shell/MainWindow.h"

#include "browser/PlaylistWindow.h"
#include "shell/Menu.h"
#include "shell/Module1.h"

#include <cmath>

namespace {

// The anchors the main window's controls use besides the framework's top-left default.
constexpr platform::Anchors kTopRight{.left = false, .right = true};
constexpr platform::Anchors kRight{.left = false, .top = false, .right = true};
constexpr platform::Anchors kAcross{.right = true};
constexpr platform::Anchors kBottomAcross{.top = false, .right = true, .bottom = true};
constexpr platform::Anchors kBottom{.left = false, .top = false, .bottom = true};

const char* const kSongHeadings[] = {"Num",        "Song",          "Artist",      "Album",      "Genre",
                                     "Type",       "Location",      "Composer",    "Comments",   "Size",
                                     "Time",       "Bit Rate",      "Track",       "Year",       "Rating",
                                     "Date Added", "Date Modified", "Last Played", "Play Count", "SongID"};
// Must match the number of headings above and of widths below, since designSongList reads that
// many headings. SettingsWindow::kColumnBoxes counts the same columns and has to change with it.
constexpr int kSongColumns = 20;
// The last width is 0, which keeps the SongID column in the rows without showing it. The widths
// add up to 1625, far more than the 617 of a list, so the song lists need their horizontal scroll
// bar.
const char* const kSongColumnWidths = "50,100,100,100,100,100,100,100,100,50,50,50,50,50,50,125,125,125,100,0";

// What all six lists share: border, no sorted column, multiple selection, the system font.
void designAnyList(platform::Listbox& list)
{
    list.Border = true;
    list.SortedColumn = -1;
    list.SelectionType = 1;
    list.TextFont = "System";
    list.TextSize = 12;
    list.EnableDrag = false;
}

// Gives the four song lists the same twenty columns, so a column number means the same in each of
// them. ListBox1 is the one created with `visible` true.
void designSongList(platform::Listbox& list, bool visible)
{
    list.Visible = visible;
    list.ColumnCount = kSongColumns;
    list.HasHeading = true;
    for (int c = 0; c < kSongColumns; ++c)
        list.Heading(c) = kSongHeadings[c];
    list.ColumnWidths = kSongColumnWidths;
    list.ColumnsResizable = true;
    list.ScrollBarVertical = true;
    list.ScrollBarHorizontal = true;
    list.ScrollBarsAutoHide = false;
    designAnyList(list);
}

void designFilterList(platform::Listbox& list, const char* heading)
{
    list.ColumnCount = 1;
    list.HasHeading = true;
    list.Heading(0) = heading;
    list.ColumnsResizable = false;
    list.ScrollBarVertical = true;
    list.ScrollBarHorizontal = false;
    list.ScrollBarsAutoHide = true;
    designAnyList(list);
}

void designLabel(platform::StaticText& label, const std::string& text, int align, bool multiline)
{
    label.Text = text;
    label.TextAlign = align;
    label.Multiline = multiline;
    label.TextColor = platform::Color(0, 0, 0);
    label.TextFont = "System";
    label.TextSize = 12;
}

} // namespace

MainWindow::MainWindow()
{
    // Layout comes first because it installs the menu bar; until then the menu accessors have
    // nothing to search and return null.
    Layout();
    CreateControls();
    AddMenuHandlers();
}

MainWindow::~MainWindow() = default;

void MainWindow::Layout()
{
    setMenuBar(&Menu::instance());
    // The minimum width is one more than the design width: the window opens at 664 wide unless
    // the preferences say otherwise.
    setDesign({.title = "Melodrift\u2122", .width = 660, .height = 615, .minWidth = 664, .minHeight = 400});
}

void MainWindow::CreateControls()
{
    _CreateControls0();
}

// Creation order is the design's stacking and tab order: the lists and the non-visual controls,
// then the toolbar with the search field, then the device line and the status texts.
void MainWindow::_CreateControls0()
{
    createListControls();
    createToolbarControls();
    createStatusControls();
}

void MainWindow::createListControls()
{
    using platform::DragItem;
    using platform::Graphics;

    designSongList(ListBox1d, false);
    addControl(NAMED_CONTROL(ListBox1d), {20, 225, 617, 308, platform::kAnchorAll});
    ListBox1d.SortKeys = [this](int c, std::vector<double>& keys) { return ListBox1d_CompareRows(c, keys); };
    ListBox1d.CellClick = [this](int r, int c, int x, int y) { return ListBox1d_CellClick(r, c, x, y); };
    ListBox1d.CellBackgroundPaint = [this](Graphics& g, int r, int c) { return ListBox1d_CellBackgroundPaint(g, r, c); };

    designSongList(ListBox1c, false);
    addControl(NAMED_CONTROL(ListBox1c), {20, 241, 617, 308, platform::kAnchorAll});
    ListBox1c.SortKeys = [this](int c, std::vector<double>& keys) { return ListBox1c_CompareRows(c, keys); };
    ListBox1c.Change = [this] { ListBox1c_Change(); };
    ListBox1c.CellClick = [this](int r, int c, int x, int y) { return ListBox1c_CellClick(r, c, x, y); };
    ListBox1c.CellBackgroundPaint = [this](Graphics& g, int r, int c) { return ListBox1c_CellBackgroundPaint(g, r, c); };

    designSongList(ListBox1b, false);
    addControl(NAMED_CONTROL(ListBox1b), {20, 261, 617, 308, platform::kAnchorAll});
    ListBox1b.SortKeys = [this](int c, std::vector<double>& keys) { return ListBox1b_CompareRows(c, keys); };
    ListBox1b.Change = [this] { ListBox1b_Change(); };
    ListBox1b.CellClick = [this](int r, int c, int x, int y) { return ListBox1b_CellClick(r, c, x, y); };
    ListBox1b.CellBackgroundPaint = [this](Graphics& g, int r, int c) { return ListBox1b_CellBackgroundPaint(g, r, c); };

    designFilterList(ListBox2, "Artist");
    addControl(NAMED_CONTROL(ListBox2), {20, 97, 309, 106, platform::kAnchorNone});
    ListBox2.KeyDown = [this](const std::string& key) { return ListBox2_KeyDown(key); };
    ListBox2.Change = [this] { ListBox2_Change(); };
    ListBox2.CellBackgroundPaint = [this](Graphics& g, int r, int c) { return ListBox2_CellBackgroundPaint(g, r, c); };

    designSongList(ListBox1, true);
    addControl(NAMED_CONTROL(ListBox1), {20, 279, 617, 308, platform::kAnchorAll});
    ListBox1.DragRow = [this](DragItem& d, int r) { return ListBox1_DragRow(d, r); };
    ListBox1.CellBackgroundPaint = [this](Graphics& g, int r, int c) { return ListBox1_CellBackgroundPaint(g, r, c); };
    ListBox1.CellClick = [this](int r, int c, int x, int y) { return ListBox1_CellClick(r, c, x, y); };
    ListBox1.SortKeys = [this](int c, std::vector<double>& keys) { return ListBox1_CompareRows(c, keys); };

    addControl(NAMED_CONTROL(ListTimer));
    ListTimer.Period = 150;
    ListTimer.Mode = 2;
    ListTimer.Action = [this] { ListTimer_Action(); };

    addControl(NAMED_CONTROL(FindiPodTimer));
    FindiPodTimer.Period = 500;
    FindiPodTimer.Mode = 0;
    FindiPodTimer.Action = [this] { FindiPodTimer_Action(); };

    TCPSocket1.Address = "";
    TCPSocket1.Port = 0;
    TCPSocket1.Yield = false;
    addControl(NAMED_CONTROL(TCPSocket1));
    TCPSocket1.Error = [this](int code) { TCPSocket1_Error(code); };
    TCPSocket1.Connected = [this] { TCPSocket1_Connected(); };
    TCPSocket1.DownloadComplete = [this](const std::string& url, int status, const platform::InternetHeadersRef& headers,
                                         const platform::FolderItemRef& file) {
        TCPSocket1_DownloadComplete(url, status, headers, file);
    };

    addControl(NAMED_CONTROL(ColWidthTimer));
    ColWidthTimer.Period = 1000;
    ColWidthTimer.Mode = 2;
    ColWidthTimer.Action = [this] { ColWidthTimer_Action(); };

    designFilterList(ListBox3, "Album");
    addControl(NAMED_CONTROL(ListBox3), {329, 97, 297, 106, platform::kAnchorNone});
    ListBox3.KeyDown = [this](const std::string& key) { return ListBox3_KeyDown(key); };
    ListBox3.Change = [this] { ListBox3_Change(); };
    ListBox3.CellBackgroundPaint = [this](Graphics& g, int r, int c) { return ListBox3_CellBackgroundPaint(g, r, c); };
}

void MainWindow::createToolbarControls()
{
    using platform::Graphics;

    addControl(NAMED_CONTROL(ToolBarControl), {0, 0, 664, 57, kAcross});
    ToolBarControl.Open = [this] { ToolBarControl_Open(); };
    ToolBarControl.raiseOpen();

    auto addButton = [this](const char* name, platform::ESToolbarButton& button, int left, void (MainWindow::*open)(),
                            void (MainWindow::*action)()) {
        addControl(name, button, {left, 0, 50, 50, platform::kAnchorNone});
        button.Open = [this, open] { (this->*open)(); };
        button.Action = [this, action] { (this->*action)(); };
        button.raiseOpen();
    };
    addButton(NAMED_CONTROL(RefreshButton), 0, &MainWindow::RefreshButton_Open, &MainWindow::RefreshButton_Action);
    addButton(NAMED_CONTROL(CopyButton), 53, &MainWindow::CopyButton_Open, &MainWindow::CopyButton_Action);
    addButton(NAMED_CONTROL(BackupButton), 103, &MainWindow::BackupButton_Open, &MainWindow::BackupButton_Action);
    addButton(NAMED_CONTROL(SettingsButton), 188, &MainWindow::SettingsButton_Open, &MainWindow::SettingsButton_Action);
    addButton(NAMED_CONTROL(EjectButton), 293, &MainWindow::EjectButton_Open, &MainWindow::EjectButton_Action);
    addButton(NAMED_CONTROL(PlayListButton), 242, &MainWindow::PlayListButton_Open, &MainWindow::PlayListButton_Action);

    addControl(NAMED_CONTROL(Canvas4), {347, 0, 50, 50, platform::kAnchorNone});

    SearchField.Multiline = false;
    SearchField.Border = true;
    SearchField.Styled = false;
    SearchField.Password = false;
    SearchField.ReadOnly = false;
    SearchField.LimitText = 0;
    SearchField.Alignment = platform::EditField::AlignLeft;
    SearchField.TextColor = platform::Color(0, 0, 0);
    SearchField.TextFont = "System";
    SearchField.TextSize = 12;
    SearchField.AcceptTabs = false;
    addControl(NAMED_CONTROL(SearchField), {477, 26, 160, 22, kTopRight});
    SearchField.TextChange = [this] { SearchField_TextChange(); };
    SearchField.KeyDown = [this](const std::string& key) { return SearchField_KeyDown(key); };

    designLabel(StaticText4, "Search:", platform::StaticText::AlignLeft, false);
    addControl(NAMED_CONTROL(StaticText4), {478, 3, 100, 20, kTopRight});

    CancelSearchCanvas.AcceptFocus = false;
    CancelSearchCanvas.EraseBackground = true;
    addControl(NAMED_CONTROL(CancelSearchCanvas), {527, 4, 16, 16, kTopRight});
    CancelSearchCanvas.Paint = [this](Graphics& g) { CancelSearchCanvas_Paint(g); };
    CancelSearchCanvas.MouseDown = [this](int x, int y) { return CancelSearchCanvas_MouseDown(x, y); };
    CancelSearchCanvas.MouseUp = [this](int x, int y) { CancelSearchCanvas_MouseUp(x, y); };

    addButton(NAMED_CONTROL(AddButton), 141, &MainWindow::AddButton_Open, &MainWindow::AddButton_Action);

    SearchProgressWheel.Visible = false;
    addControl(NAMED_CONTROL(SearchProgressWheel), {455, 29, 16, 16, kTopRight});
}

void MainWindow::createStatusControls()
{
    addControl(NAMED_CONTROL(VolumePopup), {20, 67, 163, 20, platform::kAnchorNone});
    VolumePopup.Change = [this] { VolumePopup_Change(); };

    designLabel(ConnectionStatic, "No iPod Found", platform::StaticText::AlignLeft, false);
    addControl(NAMED_CONTROL(ConnectionStatic), {191, 67, 163, 20, platform::kAnchorNone});

    MoviePlayer1.PlayerType = 1;
    MoviePlayer1.Controller = 2;
    MoviePlayer1.HasStep = true;
    MoviePlayer1.Speaker = true;
    MoviePlayer1.Border = true;
    MoviePlayer1.AutoResize = false;
    MoviePlayer1.AutoPlay = false;
    MoviePlayer1.Looping = false;
    MoviePlayer1.Palindrome = false;
    addControl(NAMED_CONTROL(MoviePlayer1), {470, 67, 163, 16, kRight});
    MoviePlayer1.MouseEnter = [this] { MoviePlayer1_MouseEnter(); };
    MoviePlayer1.Play = [this] { MoviePlayer1_Play(); };

    designLabel(MovieText, "No Song Selected", platform::StaticText::AlignRight, true);
    addControl(NAMED_CONTROL(MovieText), {301, 67, 163, 20, kRight});

    designLabel(NumDisplayedStatic, "0 Songs Displayed, 0 Songs Selected", platform::StaticText::AlignCenter, false);
    addControl(NAMED_CONTROL(NumDisplayedStatic), {20, 589, 617, 21, kBottomAcross});

    designLabel(LoadTimeStatic, "(Load Time = 0 secs)", platform::StaticText::AlignLeft, false);
    LoadTimeStatic.Visible = false;
    addControl(NAMED_CONTROL(LoadTimeStatic), {20, 589, 163, 20, kBottom});

    OpenMovieButton.Caption = "Open Movie";
    OpenMovieButton.Default = false;
    OpenMovieButton.Cancel = false;
    OpenMovieButton.Visible = false;
    addControl(NAMED_CONTROL(OpenMovieButton), {516, 64, 90, 20, kRight});
    OpenMovieButton.Action = [this] { OpenMovieButton_Action(); };
}

void MainWindow::applyResizeRules()
{
    // The filter lists share the width between them; the half pixel of an odd width is dropped.
    ListBox2.Width = static_cast<int>((static_cast<double>(Width) - 43) / 2);
    // Both lines build on the width just set, so that must come first. At a window width of 664 it
    // is 310 (621 / 2 = 310.5), so ListBox3 starts at 330, where ListBox2 ends, and reaches 640,
    // 24 short of the right edge.
    ListBox3.Left = ListBox2.Width + 20;
    ListBox3.Width = ListBox2.Width.get();
    // The flag is tested before instance() is called, so a closed drawer is left alone.
    if (Module1::playlistWindowIsOpen) {
        PlaylistWindow& drawer = PlaylistWindow::instance();
        drawer.Top = 0;
        drawer.Left = 0;
        drawer.Height = Height - 60;
        // The minimum is applied before the maximum, so the maximum wins if the two ever conflict.
        if (drawer.Width < drawer.MinWidth)
            drawer.Width = drawer.MinWidth.get();
        if (drawer.MaxWidth < drawer.Width)
            drawer.Width = drawer.MaxWidth.get();
    }
}

void MainWindow::Event_Resizing()
{
    // The flag is up just while the rules run, so code reached from them can tell that a resize is
    // in progress. Event_Resized applies the same rules without raising it.
    isResizing = true;
    applyResizeRules();
    isResizing = false;
}

void MainWindow::Event_Resized()
{
    // Repeating the rules at the final size does no harm: they work from the current Width and
    // Height and add nothing up, so a second run gives the same result.
    applyResizeRules();
}

// Menu-item accessors: the items of the window's menu bar, found by name.
namespace {
// Null has three causes: no menu bar, no item of that name, or an item whose class is not T.
// Callers have to test for it. The result is a plain pointer that owns nothing, so it is good for
// as long as the menu bar keeps the item.
template<class T>
T* menuItem(platform::MenuBar* bar, const char* name)
{
    return bar ? dynamic_cast<T*>(bar->find(name).get()) : nullptr;
}
} // namespace

platform::MenuItem* MainWindow::HelpMenu()
{
    return menuItem<platform::MenuItem>(menuBar(), "HelpMenu");
}

platform::AppleMenuItem* MainWindow::AppleAboutMelodrift()
{
    return menuItem<platform::AppleMenuItem>(menuBar(), "AppleAboutMelodrift");
}

platform::MenuItem* MainWindow::HelpCorvane()
{
    return menuItem<platform::MenuItem>(menuBar(), "HelpCorvane");
}

platform::MenuItem* MainWindow::UntitledSeparator()
{
    return menuItem<platform::MenuItem>(menuBar(), "UntitledSeparator");
}

platform::MenuItem* MainWindow::AdvancediPodSettings()
{
    return menuItem<platform::MenuItem>(menuBar(), "AdvancediPodSettings");
}

platform::MenuItem* MainWindow::UntitledMenu0()
{
    return menuItem<platform::MenuItem>(menuBar(), "UntitledMenu0");
}

platform::MenuItem* MainWindow::HelpGeneralInstructions()
{
    return menuItem<platform::MenuItem>(menuBar(), "HelpGeneralInstructions");
}

platform::MenuItem* MainWindow::UntitledMenu1()
{
    return menuItem<platform::MenuItem>(menuBar(), "UntitledMenu1");
}

platform::MenuItem* MainWindow::EditSelectAllnotiniTunes()
{
    // The name is matched at run time, so renaming the item in the menu bar without changing this
    // string still compiles and makes the accessor return null.
    return menuItem<platform::MenuItem>(menuBar(), "EditSelectAllnotiniTunes");
}

platform::MenuItem* MainWindow::EditSelectAll()
{
    return menuItem<platform::MenuItem>(menuBar(), "EditSelectAll");
}

platform::MenuItem* MainWindow::EditClear()
{
    return menuItem<platform::MenuItem>(menuBar(), "EditClear");
}

platform::MenuItem* MainWindow::EditPaste()
{
    return menuItem<platform::MenuItem>(menuBar(), "EditPaste");
}

platform::MenuItem* MainWindow::EditCopy()
{
    return menuItem<platform::MenuItem>(menuBar(), "EditCopy");
}

platform::MenuItem* MainWindow::EditCut()
{
    return menuItem<platform::MenuItem>(menuBar(), "EditCut");
}

platform::MenuItem* MainWindow::UntitledMenu2()
{
    return menuItem<platform::MenuItem>(menuBar(), "UntitledMenu2");
}

platform::MenuItem* MainWindow::EditUndo()
{
    return menuItem<platform::MenuItem>(menuBar(), "EditUndo");
}

platform::MenuItem* MainWindow::UntitledMenu3()
{
    return menuItem<platform::MenuItem>(menuBar(), "UntitledMenu3");
}

platform::MenuItem* MainWindow::FileExportcurrentsonglist()
{
    return menuItem<platform::MenuItem>(menuBar(), "FileExportcurrentsonglist");
}

// The cast asks for the special class: if the menu bar held a plain MenuItem under this name, the
// result would be null although the name was found. AppleAboutMelodrift depends on its class in
// the same way.
platform::PrefsMenuItem* MainWindow::FilePreferences()
{
    return menuItem<platform::PrefsMenuItem>(menuBar(), "FilePreferences");
}

platform::MenuItem* MainWindow::FileRecoverSongs()
{
    return menuItem<platform::MenuItem>(menuBar(), "FileRecoverSongs");
}

platform::MenuItem* MainWindow::FileRefreshiPodList()
{
    return menuItem<platform::MenuItem>(menuBar(), "FileRefreshiPodList");
}

// Needs a QuitMenuItem under this name, on the same terms as FilePreferences.
platform::QuitMenuItem* MainWindow::FileQuit()
{
    return menuItem<platform::QuitMenuItem>(menuBar(), "FileQuit");
}
