// The main window's command strip and its two small media controls: the toolbar buttons, the
// search field with its clear button, the preview player and the space bar.

#include "shell/MainWindow.h"

#include "browser/PlaylistWindow.h"
#include "platform/core/Exceptions.h"
#include "platform/files/FolderItem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/MsgBox.h"
#include "settings/SettingsWindow.h"
#include "shell/Language.h"
#include "shell/Module1.h"
#include "shell/Pictures.h"

namespace {

// Every button gets its look in the same order: icon, mask, caption, help tag, place.
void openButton(platform::ESToolbarButton& button, const platform::PictureRef& icon, const std::string& caption,
                const std::string& helpTag, int place)
{
    button.icon = icon;
    button.iconMask = mask4all();
    button.caption = caption;
    button.HelpTag = helpTag;
    button.itemIndex = place;
}

} // namespace

void MainWindow::ToolBarControl_Open()
{
    // The kit's own view menu would let the user change the toolbar's mode or hide it.
    ToolBarControl.showCM = false;
}

void MainWindow::RefreshButton_Open()
{
    openButton(RefreshButton, RefreshButtonIcon(), "Refresh", "Refresh iPod song listing", 1);
}

void MainWindow::CopyButton_Open()
{
    openButton(CopyButton, CopyButtonIcon(), Language::kCopyButtonText(), Language::kCopyButtonHelp(), 2);
}

void MainWindow::BackupButton_Open()
{
    openButton(BackupButton, BkupButtonIcon(), "Backup", "Create a Full Backup of all Songs", 3);
}

void MainWindow::AddButton_Open()
{
    openButton(AddButton, AddButtonIcon(), Language::kAddButtonText(), Language::kAddButtonHelp(), 4);
}

void MainWindow::SettingsButton_Open()
{
    openButton(SettingsButton, SettingButtonIcon(), "Settings", "Show the Settings Panel", 5);
}

void MainWindow::PlayListButton_Open()
{
    openButton(PlayListButton, PlaylistButtonIcon(), "PlayLists", "Open/Close the PlayLists window", 6);
}

void MainWindow::EjectButton_Open()
{
    openButton(EjectButton, EjectButtonIcon(), "Eject", "Eject/Unmount the current iPod", 7);
}

void MainWindow::RefreshButton_Action()
{
    EraseInterface();
}

void MainWindow::CopyButton_Action()
{
    if (Module1::selectedSongs != 0) {
        CopyAction();
        return;
    }
    if (SelectAllVisible(false))
        CopyAction();
}

void MainWindow::BackupButton_Action()
{
    BackupAction();
}

void MainWindow::AddButton_Action()
{
    if (Module1::selectedSongs != 0) {
        AddToiTunesLibrary();
        return;
    }
    if (SelectAllVisible(true))
        AddToiTunesLibrary();
}

void MainWindow::SettingsButton_Action()
{
    SettingsWindow::instance().ShowModal();
}

void MainWindow::PlayListButton_Action()
{
    try {
        if (Module1::playlistWindowIsOpen) {
            PlaylistWindow::instance().Close();
            Module1::playlistWindowIsOpen = false;
            Module1::albumChanged = true;
        } else {
            PlaylistWindow& drawer = PlaylistWindow::instance();
            drawer.Top = 0;
            drawer.Height = Height - 60;
            drawer.ShowWithin(*this, Module1::PlayListSide);
            BuildPlaylists();
            Module1::playlistWindowIsOpen = true;
        }
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in PlayList Action");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Playlist Action");
    }
}

void MainWindow::EjectButton_Action()
{
    EjectAction();
}

bool MainWindow::SearchField_KeyDown(const std::string&)
{
    try {
        // The search itself runs on the list controller's next tick, not per key.
        Module1::timeToSearch = true;
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in SearchField KeyDown");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in SearchField KeyDown");
    }
    return false;
}

void MainWindow::SearchField_TextChange()
{
    if (SearchField.Text.get().empty()) {
        // Show again what the search results stood in for: the playlist view while the drawer
        // is on a playlist (or on no row), else the filtered or all-songs list.
        if (Module1::playlistWindowIsOpen && PlaylistWindow::instance().PlaylistBox.ListIndex != 0)
            Module1::playListChanged = true;
        else
            Module1::albumChanged = true;
    }
    CancelSearchCanvas.Refresh(true);
}

void MainWindow::CancelSearchCanvas_Paint(platform::Graphics& g)
{
    if (SearchField.Text.get().empty())
        return;
    platform::PictureRef picture = close_16();
    platform::PictureRef mask = close_16_mask();
    if (picture.isNil())
        return;
    if (!mask.isNil())
        picture->Mask()->Graphics().DrawPicture(*mask, 0, 0);
    g.DrawPicture(*picture, 0, 0);
}

bool MainWindow::CancelSearchCanvas_MouseDown(int, int)
{
    return true;
}

void MainWindow::CancelSearchCanvas_MouseUp(int x, int y)
{
    // A release outside the button is how the user takes the press back; the edges count as
    // inside.
    if (x < 0 || x > CancelSearchCanvas.Width || y < 0 || y > CancelSearchCanvas.Height)
        return;
    SearchField.Text = "";
    SearchField.Enabled = true;
    CancelSearchCanvas.Refresh(true);
    if (Module1::playlistWindowIsOpen)
        PlaylistWindow::instance().PlaylistBox.ListIndex = 0;
}

void MainWindow::loadWaitingSong()
{
    const platform::FolderItemRef& waiting = Module1::QuicktimeSongToOpen;
    // A waiting song whose file has gone stays waiting: it may come back (a device remounted).
    if (waiting.isNil() || !waiting->Exists())
        return;
    MoviePlayer1.Movie = waiting->OpenAsMovie();
    Module1::QuicktimeSongToOpen = nullptr;
}

void MainWindow::MoviePlayer1_MouseEnter()
{
    loadWaitingSong();
}

void MainWindow::MoviePlayer1_Play()
{
}

void MainWindow::OpenMovieButton_Action()
{
    OpenMovie(Module1::QuicktimeMovieToOpen);
}

bool MainWindow::Event_KeyDown(const std::string& key)
{
    if (key != " ")
        return false;
    if (MoviePlayer1.Rate != 0) {
        MoviePlayer1.Stop();
    } else {
        loadWaitingSong();
        MoviePlayer1.Play();
    }
    return true;
}
