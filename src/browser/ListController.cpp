// The list controller: the 150 ms tick of ListTimer that decides which song list the main window
// shows and rebuilds it when a flag asks for it. The handlers of the filter lists, the drawer and
// the search field only raise flags; all list work happens here. A tick that leaves everything it
// reads as it found it would only repeat itself at the next one, so the timer rests then until
// something it reads changes, and ticks again on its own beat.

#include "browser/PlaylistWindow.h"
#include "browser/RepeatedMessage.h"
#include "browser/SearchThread.h"
#include "browser/SongViews.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/MsgBox.h"

#include <memory>
#include <string>
#include <vector>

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

// Everything a tick reads, and what it writes that other code may change too. A tick that finds
// these as the last one left them does what the last one did: nothing new.
struct TickInputs {
    std::vector<double> numbers;
    std::vector<std::string> texts;
    // Inputs that could not be read are like no others.
    bool read = true;
    bool operator==(const TickInputs& other) const
    {
        return read && other.read && numbers == other.numbers && texts == other.texts;
    }
};

TickInputs readTickInputs(MainWindow& window);

TickInputs tickInputs(MainWindow& window)
{
    try {
        return readTickInputs(window);
    } catch (const platform::RuntimeException&) {
        TickInputs unread;
        unread.read = false;
        return unread;
    }
}

TickInputs readTickInputs(MainWindow& window)
{
    TickInputs in;
    std::vector<double>& n = in.numbers;
    for (bool flag : {Module1::lookingForiPods, Module1::artistChanged, Module1::albumChanged, Module1::playListChanged,
                      Module1::timeToSearch, Module1::needToBuildList, Module1::playlistWindowIsOpen,
                      Module1::SearchThreadIsRunning, Module1::KillSearchNow, Module1::IsComposerFiltered,
                      window.isResizing})
        n.push_back(flag);
    for (platform::Listbox* list : {&window.ListBox1, &window.ListBox1b, &window.ListBox1c, &window.ListBox1d,
                                    &window.ListBox2, &window.ListBox3}) {
        n.push_back(list->Visible.get());
        n.push_back(list->ListCount.get());
        n.push_back(list->ListIndex.get());
        n.push_back(list->SelCount.get());
        n.push_back(static_cast<double>(list->contentVersion()));
        n.push_back(static_cast<double>(list->selectionVersion()));
    }
    // Rows shown from the song table read it as it is now.
    n.push_back(static_cast<double>(Module1::aSongs.version()));
    n.push_back(Module1::aSongs.rowCount());
    n.push_back(Module1::aSongs.columnCount());
    n.push_back(Module1::aPlaylists.rowCount());
    n.push_back(Module1::aPlaylists.columnCount());
    n.push_back(Module1::selectedSongs);
    n.push_back(Module1::SelectedSongsSize);
    n.push_back(window.Height.get());
    if (Module1::playlistWindowIsOpen && PlaylistWindow::exists()) {
        PlaylistWindow& drawer = PlaylistWindow::instance();
        for (int value : {drawer.PlaylistBox.ListIndex.get(), drawer.PlaylistBox.SelCount.get(),
                          static_cast<int>(drawer.CloneButton.Enabled.get()), drawer.Top.get(), drawer.Left.get(),
                          drawer.Height.get(), drawer.Width.get(), drawer.MinWidth.get(), drawer.MaxWidth.get()})
            n.push_back(value);
        n.push_back(static_cast<double>(drawer.PlaylistBox.selectionVersion()));
    }
    in.texts = {window.SearchField.Text.get(), window.ListBox2.Heading(0).get(), window.NumDisplayedStatic.Text.get()};
    return in;
}

} // namespace

void MainWindow::ListTimer_Action()
{
    const TickInputs before = tickInputs(*this);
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
        const bool counted = CountDisplayedSongs();
        tickFailure.succeeded();
        // A tick that failed tries again at the next one, as it always has.
        if (!counted)
            return;
        TickInputs after = tickInputs(*this);
        if (after == before)
            ListTimer.park([this, after = std::move(after)] { return !(tickInputs(*this) == after); });
    } catch (const platform::NilObjectException&) {
        tickFailure.show(std::string(kManualModeHint) + "NilObject in List Timer)", tickState(*this));
    } catch (const platform::OutOfBoundsException&) {
        tickFailure.show(std::string(kManualModeHint) + "OutOfBounds in List Timer)", tickState(*this));
    }
}
