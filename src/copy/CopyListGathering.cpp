// Gathering the selected songs of the visible song list into the copy list, and cleaning their
// names for use as folder and file names.

#include "copy/CopyNames.h"
#include "copy/NewCopyThread.h"
#include "device/SongModule.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Text.h"
#include "platform/runtime/Yield.h"

#include <algorithm>

namespace {

// The copy list starts small and doubles, so a run costs memory for what it gathers, not for the
// largest device there could be, and no selection is too large for it.
constexpr int kFirstCopyListRows = 64;

} // namespace

void NewCopyThread::ensureCopyListRow(int32_t row)
{
    if (row <= aCopyList.Ubound(1))
        return;
    const int rows = std::max({kFirstCopyListRows, 2 * aCopyList.rowCount(), row + 1});
    aCopyList.Redim(rows - 1, kCopyListColumns - 1);
}

void NewCopyThread::FindSelectedSongs()
{
    MainWindow& window = MainWindow::instance();
    platform::Listbox* list = nullptr;
    bool rowsHoldSongNumbers = true;
    if (window.ListBox1.Visible) {
        list = &window.ListBox1;
    } else if (window.ListBox1b.Visible) {
        list = &window.ListBox1b;
    } else if (window.ListBox1c.Visible) {
        list = &window.ListBox1c;
        rowsHoldSongNumbers = false;
    } else if (window.ListBox1d.Visible) {
        list = &window.ListBox1d;
        rowsHoldSongNumbers = false;
    }

    if (list != nullptr) {
        // The count and the selection are read again at every row: the lists may change while
        // this thread yields.
        for (int row = 0; row <= list->ListCount - 1; ++row) {
            if (list->Selected(row)) {
                ensureCopyListRow(copyListPointer);
                const int r = copyListPointer;
                aCopyList(r, kLocationColumn) = list->Cell(row, Module1::fldCol).get();
                aCopyList(r, kArtistColumn) = list->Cell(row, Module1::artCol).get();
                aCopyList(r, kAlbumColumn) = list->Cell(row, Module1::albCol).get();
                aCopyList(r, kComposerColumn) = list->Cell(row, Module1::compCol).get();
                aCopyList(r, kSongColumn) = list->Cell(row, Module1::songCol).get();
                aCopyList(r, kTrackColumn) = list->Cell(row, Module1::trackNumCol).get();
                // A playlist row's first cell is its position in the playlist, and a search row may
                // come from a playlist, so for those the song is found by its ID.
                aCopyList(r, kIdNumberColumn) =
                    rowsHoldSongNumbers ? list->Cell(row, Module1::numCol).get()
                                        : platform::Str(SongModule::decodeSongID(list->Cell(row, Module1::songIDcol).get()));
                aCopyList(r, kRatingColumn) = list->Cell(row, Module1::ratingsCol).get();
                aCopyList(r, kLastPlayedColumn) = list->Cell(row, SongModule::lastPlayedCol).get();
                aCopyList(r, kPlayCountColumn) = list->Cell(row, SongModule::playCountCol).get();
                CheckCharacters();
                copyListPointer = copyListPointer + 1;
                if (copyListPointer == list->SelCount)
                    break;
            }
            platform::Yield();
        }
    }

    aCopyList.Redim(copyListPointer - 1, kCopyListColumns - 1);
}

void NewCopyThread::CheckCharacters()
{
    // iTunes gets the names exactly as the list shows them.
    if (m_addToLibrary)
        return;
    const int r = copyListPointer;
    for (int column = kArtistColumn; column <= kSongColumn; ++column) {
        aCopyList(r, column) = copy::basicClean(aCopyList(r, column));
        platform::Yield();
    }
    if (Module1::changeCharsForPC) {
        for (int column = kArtistColumn; column <= kSongColumn; ++column) {
            aCopyList(r, column) = copy::windowsClean(aCopyList(r, column));
            platform::Yield();
        }
    }
}

std::string NewCopyThread::RemovePeriod(const std::string& name)
{
    return copy::removePeriod(name);
}
