// Stand-ins for the parts of the song list views that are not built yet: the song lists' own
// events (sorting, clicks, shading, dragging), the column-width upkeep, the playlist drawer and
// the playlist song view, the search thread and the preview's movie opener. Each goes when its
// owner builds the real one.

#include "browser/NeighbourCalls.h"
#include "browser/PlaylistWindow.h"
#include "browser/SearchThread.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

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
    CloneButton.Left = 107;
    CloneButton.Top = 31;
    CloneButton.Width = 80;
    CloneButton.Height = 20;
    CloneButton.Caption = "Clone";
    CloneButton.Enabled = false;
    addControl("CloneButton", CloneButton);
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
bool MainWindow::ListBox2_CellBackgroundPaint(platform::Graphics&, int, int) { return false; }
bool MainWindow::ListBox1_DragRow(platform::DragItem&, int) { return false; }
bool MainWindow::ListBox1_CellBackgroundPaint(platform::Graphics&, int, int) { return false; }
bool MainWindow::ListBox1_CellClick(int, int, int, int) { return false; }
bool MainWindow::ListBox1_CompareRows(int, int, int, int&) { return false; }
void MainWindow::ColWidthTimer_Action() {}
bool MainWindow::ListBox3_CellBackgroundPaint(platform::Graphics&, int, int) { return false; }

void MainWindow::KeepColSizeCorrect() {}
void MainWindow::BuildPlaylists() {}
bool MainWindow::PaintRowBack(platform::Graphics&, int, int, int) { return false; }
void MainWindow::OpenMovie(const platform::FolderItemRef&) {}

// No playlist song view yet: ListBox1d stays as it is.
void browser::buildPlaylistSongView(MainWindow&) {}

// No search yet. The thread still ends the way a search ends, clearing both search flags, so
// that the list controller can start the next one.
void SearchThread::Event_Run()
{
    Module1::SearchThreadIsRunning = false;
    Module1::KillSearchNow = false;
}
