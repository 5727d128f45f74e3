// The list controller: the 150 ms tick of ListTimer that decides which song list the main window
// shows and rebuilds it when a flag asks for it. The handlers of the filter lists, the drawer and
// the search field only raise flags; all list work happens here.

#include "browser/PlaylistWindow.h"
#include "browser/RepeatedMessage.h"
#include "browser/SearchThread.h"
#include "browser/SongViews.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/MsgBox.h"

#include <memory>

namespace {

const char* const kManualModeHint = "iPod must be in Manual Mode. Please follow instructions in Read Me (";

// What a tick's work depends on: the flags it acts on, the selections it reads, the search text
// and the loaded table.
std::string tickState(MainWindow& window)
{
    std::string state;
    for (bool flag : {Module1::lookingForiPods, Module1::artistChanged, Module1::albumChanged, Module1::playListChanged,
                      Module1::timeToSearch, Module1::needToBuildList, Module1::playlistWindowIsOpen,
                      Module1::SearchThreadIsRunning, Module1::IsComposerFiltered})
        state += flag ? '1' : '0';
    auto add = [&state](int value) { state += ',' + std::to_string(value); };
    add(window.ListBox2.ListIndex);
    add(window.ListBox2.SelCount);
    add(window.ListBox3.ListIndex);
    add(window.ListBox3.SelCount);
    add(Module1::aSongs.rowCount());
    add(Module1::aSongs.columnCount());
    add(Module1::aPlaylists.rowCount());
    add(Module1::aPlaylists.columnCount());
    if (Module1::playlistWindowIsOpen && PlaylistWindow::exists()) {
        add(PlaylistWindow::instance().PlaylistBox.ListIndex);
        add(PlaylistWindow::instance().PlaylistBox.SelCount);
    }
    return state + ',' + window.SearchField.Text.get();
}

browser::RepeatedMessage tickFailure;

} // namespace

void MainWindow::ListTimer_Action()
{
    try {
        const int filterColumn = Module1::IsComposerFiltered ? Module1::compCol : Module1::artCol;
        ListBox2.Heading(0) = Module1::IsComposerFiltered ? "Composer" : "Artist";

        // While a device search empties and refills the pop-up, the lists are left alone and no
        // flag is consumed.
        if (!Module1::lookingForiPods) {
            // The drawer is touched only while it is open: its accessor would create one.
            const bool drawerOpen = Module1::playlistWindowIsOpen;
            const int drawerRow = drawerOpen ? static_cast<int>(PlaylistWindow::instance().PlaylistBox.ListIndex) : -1;
            const bool filterViewDue =
                (Module1::albumChanged || Module1::artistChanged) && (!drawerOpen || drawerRow == 0);

            if (filterViewDue) {
                ListBox1d.Visible = false;
                ListBox2.Visible = true;
                ListBox3.Visible = true;
                if (Module1::artistChanged && ListBox2.ListCount >= 1)
                    BuildAlbumList(filterColumn);
                if (ListBox2.ListIndex == 0 && ListBox3.ListIndex == 0)
                    browser::buildAllSongsView(*this);
                else
                    browser::buildFilteredView(*this, filterColumn);
                // Also clears the album flag that the album list's own change raised just now.
                Module1::artistChanged = false;
                Module1::albumChanged = false;
            } else if (Module1::timeToSearch && !std::string(SearchField.Text).empty()) {
                if (!Module1::SearchThreadIsRunning) {
                    Module1::SearchThreadIsRunning = true;
                    Module1::timeToSearch = false;
                    std::make_shared<SearchThread>()->Run();
                } else {
                    // The running search stops at its next check and clears both flags; a later
                    // tick starts the new one.
                    Module1::KillSearchNow = true;
                }
            } else if (drawerOpen && drawerRow > 0 && std::string(SearchField.Text).empty()) {
                const bool rebuild = Module1::playListChanged;
                if (rebuild)
                    browser::buildPlaylistSongView(*this);
                // The build lets the event loop run: a device that left meanwhile closed the
                // drawer and reset the window, which then stays as the reset left it.
                if (Module1::playlistWindowIsOpen) {
                    if (rebuild)
                        PlaylistWindow::instance().CloneButton.Enabled = true;
                    ListBox1.Visible = false;
                    ListBox1b.Visible = false;
                    ListBox1c.Visible = false;
                    ListBox2.Visible = false;
                    ListBox3.Visible = false;
                    ListBox1d.Visible = true;
                    Module1::playListChanged = false;
                }
            } else if (drawerOpen && drawerRow == 0) {
                // Back to browsing: the next tick builds the filter view.
                PlaylistWindow::instance().CloneButton.Enabled = false;
                if (ListBox1d.Visible)
                    Module1::albumChanged = true;
            }
        }

        if (Module1::playlistWindowIsOpen && !isResizing) {
            PlaylistWindow& drawer = PlaylistWindow::instance();
            drawer.Top = 0;
            drawer.Left = 0;
            drawer.Height = Height - 60;
            if (drawer.Width < drawer.MinWidth)
                drawer.Width = static_cast<int>(drawer.MinWidth);
            if (drawer.MaxWidth < drawer.Width)
                drawer.Width = static_cast<int>(drawer.MaxWidth);
        }
        CountDisplayedSongs();
        tickFailure.succeeded();
    } catch (const platform::NilObjectException&) {
        tickFailure.show(std::string(kManualModeHint) + "NilObject in List Timer)", tickState(*this));
    } catch (const platform::OutOfBoundsException&) {
        tickFailure.show(std::string(kManualModeHint) + "OutOfBounds in List Timer)", tickState(*this));
    }
}
