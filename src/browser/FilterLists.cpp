// The artist (or composer) list ListBox2 and the album list ListBox3: the album list's builder,
// the type-ahead of both lists and their selection-change handling, which only raises a flag for
// the list controller.

#include "browser/SongViews.h"
#include "device/DistinctNames.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/MsgBox.h"

namespace {

// The code of the first character of `text` lower-cased; 0 for the empty text.
uint32_t firstLowerCode(const std::string& text)
{
    return text.empty() ? 0 : platform::Asc(platform::Lowercase(platform::Left(text, 1)));
}

// Selects row `row` of `list` alone, after deselecting every row, and scrolls it to the top.
void selectAlone(platform::Listbox& list, int row)
{
    list.ListIndex = -1;
    list.ListIndex = row;
    list.ScrollPosition = row;
}

// Keeps the All row alone when it is selected, raises the list's flag and empties the search.
void filterListChanged(MainWindow& window, platform::Listbox& list, bool& changed)
{
    // Selecting row 0 through ListIndex selects it alone; the change event that this raises
    // runs this handler once more and finds nothing else selected.
    if (list.ListIndex == 0 && list.SelCount > 1)
        list.ListIndex = 0;
    changed = true;
    window.SearchField.Text = std::string();
}

} // namespace

void MainWindow::BuildAlbumList(int filterColumn)
{
    try {
        ListBox3.DeleteAllRows();
        ListBox3.AddRow("All Albums");
        if (ListBox2.ListIndex != 0) {
            // The albums of the chosen artists, each once, in the order in which their first song
            // comes in the song table. Row 0 is the All row, not an album: an album that happens
            // to be called "All Albums" is listed all the same.
            const browser::ChosenNames artists = browser::selectedNames(*this, /*albumList=*/false);
            platform::Array<std::string> listed;
            device::DistinctNames albums(listed);
            if (!artists.empty()) {
                for (int row = 1; row <= Module1::aSongs.Ubound(1); ++row) {
                    if (artists.contains(Module1::aSongs(row, filterColumn))) {
                        const std::string album(Module1::aSongs(row, Module1::albCol));
                        if (albums.add(album))
                            ListBox3.AddRow(album);
                    }
                    platform::Yield();
                }
            }
        } else {
            // The sorted names' texts lie in memory in the order the load met them; asking for
            // the ones a few rows ahead lets their memory waits overlap (on tens of thousands of
            // albums the waits are most of filling the list).
            const platform::Array<std::string>& albums = Module1::aAlbum;
            constexpr int kAhead = 8;
            for (int i = 0; i <= albums.Ubound(); ++i) {
                if (i + kAhead <= albums.Ubound()) {
                    const std::string& later = albums(i + kAhead);
                    __builtin_prefetch(later.data());
                    __builtin_prefetch(later.data() + later.size() - 1);
                }
                ListBox3.AddRow(albums(i));
                platform::Yield();
            }
        }
        const int albums = ListBox3.ListCount - 1;
        ListBox3.Cell(0, 0) = "All (" + std::to_string(albums) + (albums > 1 ? " Albums)" : " Album)");
        ListBox3.ListIndex = 0;
        ListBox2.Visible = true;
        ListBox3.Visible = true;
        ListBox3.ScrollPosition = 0;
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Build Album List");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Build Album List");
    }
}

bool MainWindow::ListBox2_KeyDown(const std::string& key)
{
    try {
        const uint32_t wanted = firstLowerCode(key);
        for (int i = 0; wanted != 0 && i <= Module1::aArtist.Ubound(); ++i) {
            if (firstLowerCode(Module1::aArtist(i)) == wanted) {
                selectAlone(ListBox2, i);
                break;
            }
            platform::Yield();
        }
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Listbox 2 KeyDown");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Listbox 2 KeyDown");
    }
    return false;
}

bool MainWindow::ListBox3_KeyDown(const std::string& key)
{
    // The album list's own rows after its All row are searched: while every album is listed they
    // are the entries of Module1::aAlbum in order, and while only the chosen artists' albums are
    // listed the typed letter still lands on a row that is there.
    try {
        const uint32_t wanted = firstLowerCode(key);
        for (int row = 1; wanted != 0 && row < ListBox3.ListCount; ++row) {
            if (firstLowerCode(ListBox3.Cell(row, 0)) == wanted) {
                selectAlone(ListBox3, row);
                break;
            }
            platform::Yield();
        }
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Listbox 3 KeyDown");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Listbox 3 KeyDown");
    }
    return false;
}

void MainWindow::ListBox2_Change()
{
    filterListChanged(*this, ListBox2, Module1::artistChanged);
}

void MainWindow::ListBox3_Change()
{
    filterListChanged(*this, ListBox3, Module1::albumChanged);
}
