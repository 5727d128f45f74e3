// Stand-ins for the song list views, until they are built: the main window's handlers of the
// song and filter lists, the list controller and the column-width upkeep, the list methods that
// the toolbar and the reader call, and the playlist drawer.

#include "browser/PlaylistWindow.h"
#include "shell/MainWindow.h"

PlaylistWindow::PlaylistWindow()
{
    setKind(platform::WindowKind::Drawer);
    Width = 212;
    Height = 615;
    MinWidth = 212;
    MaxWidth = 500;
    MinHeight = 300;
    MaxHeight = 32000;
    Resizable = true;
    CloseButton = false;
    MinimizeButton = false;
    MaximizeButton = false;
    PlaylistBox.Left = 0;
    PlaylistBox.Top = 0;
    PlaylistBox.Width = 212;
    PlaylistBox.Height = 615;
    PlaylistBox.LockRight = true;
    PlaylistBox.LockBottom = true;
    PlaylistBox.ColumnCount = 1;
    PlaylistBox.SelectionType = 1;
    addControl("PlaylistBox", PlaylistBox);
    PlaylistBox.Change = [this] { PlaylistBox_Change(); };
}

PlaylistWindow::~PlaylistWindow() = default;

void PlaylistWindow::PlaylistBox_Change()
{
}

bool MainWindow::ListBox1d_CompareRows(int, int, int, int&) { return false; }
bool MainWindow::ListBox1d_CellClick(int, int, int, int) { return false; }
bool MainWindow::ListBox1d_CellBackgroundPaint(platform::Graphics&, int, int) { return false; }
bool MainWindow::ListBox1c_CompareRows(int, int, int, int&) { return false; }
void MainWindow::ListBox1c_Change() {}
bool MainWindow::ListBox1c_CellClick(int, int, int, int) { return false; }
bool MainWindow::ListBox1c_CellBackgroundPaint(platform::Graphics&, int, int) { return false; }
bool MainWindow::ListBox1b_CompareRows(int, int, int, int&) { return false; }
void MainWindow::ListBox1b_Change() {}
bool MainWindow::ListBox1b_CellClick(int, int, int, int) { return false; }
bool MainWindow::ListBox1b_CellBackgroundPaint(platform::Graphics&, int, int) { return false; }
bool MainWindow::ListBox2_KeyDown(const std::string&) { return false; }
void MainWindow::ListBox2_Change() {}
bool MainWindow::ListBox2_CellBackgroundPaint(platform::Graphics&, int, int) { return false; }
bool MainWindow::ListBox1_DragRow(platform::DragItem&, int) { return false; }
bool MainWindow::ListBox1_CellBackgroundPaint(platform::Graphics&, int, int) { return false; }
bool MainWindow::ListBox1_CellClick(int, int, int, int) { return false; }
bool MainWindow::ListBox1_CompareRows(int, int, int, int&) { return false; }
void MainWindow::ListTimer_Action() {}
void MainWindow::ColWidthTimer_Action() {}
bool MainWindow::ListBox3_KeyDown(const std::string&) { return false; }
void MainWindow::ListBox3_Change() {}
bool MainWindow::ListBox3_CellBackgroundPaint(platform::Graphics&, int, int) { return false; }

void MainWindow::BuildAlbumList(int) {}
void MainWindow::KeepColSizeCorrect() {}
void MainWindow::BuildPlaylists() {}
bool MainWindow::PaintRowBack(platform::Graphics&, int, int, int) { return false; }
void MainWindow::OpenMovie(const platform::FolderItemRef&) {}
