/*
 * Adds up the bytes of the selected songs and tests them, plus a fixed margin, against the free
 * space of the chosen volume. NewCopyThread::runSteps asks isThereEnoughRoom before copySongs, and
 * a false answer means no song is copied. The sum is read from the list on screen, not from the
 * run's aCopyList.
 */
#include "copy/FreeSpace.h"

#include "browser/SongIndex.h"
#include "device/SongModule.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/runtime/Yield.h"

#include <cmath>
#include <unordered_set>

namespace copy {

namespace {

constexpr double kMB = 1048576.0;

} // namespace

bool hasRoomFor(double neededBytes, double freeBytes)
{
    // Written so that a NaN on either side answers false.
    return neededBytes + kFreeSpaceMarginBytes <= freeBytes;
}

double selectedSongBytes(MainWindow& window)
{
    platform::Listbox* list = nullptr;
    for (platform::Listbox* candidate : window.songLists())
        if (candidate->Visible) {
            list = candidate;
            break;
        }
    // With nothing selected the room test still demands the margin, 7340032 bytes.
    if (list == nullptr || list->SelCount <= 0)
        return 0;
    // The main list and the artist and album view hold the song-table row in their Num cell;
    // search results and playlist rows find their song by its ID.
    const bool numberCells = list == &window.ListBox1 || list == &window.ListBox1b;
    const platform::Array<int64_t>& sizes = SongModule::aSongsSize;
    std::unordered_set<int> counted;
    double bytes = 0;
    for (int row = 0; row <= list->ListCount - 1; ++row) {
        if (list->Selected(row)) {
            int songRow = -1;
            if (numberCells) {
                const double n = platform::Val(list->Cell(row, Module1::numCol).get());
                // The range check comes before the cast because converting an out-of-range double
                // to int is undefined; -1 sends the row to the Size cell below.
                songRow = std::isfinite(n) && std::fabs(n) < 2147483647.0 ? static_cast<int>(n) : -1;
            } else {
                songRow = browser::SongIndex::ofSongTable().rowOf(list->Cell(row, Module1::songIDcol).get());
            }
            // Row 0 and rows past the end of either table fall through to the Size cell.
            if (songRow >= 1 && songRow <= sizes.Ubound() && songRow <= Module1::aSongs.Ubound(1)) {
                if (counted.insert(songRow).second)
                    bytes += static_cast<double>(sizes(songRow));
            } else {
                const double mb = platform::Val(list->Cell(row, Module1::sizCol).get());
                // A cell reading 3.4 counts as 3.45 * 1048576 = 3617587.2 bytes.
                if (std::isfinite(mb) && mb > 0)
                    bytes += (mb + 0.05) * kMB;
            }
        }
        platform::Yield();
    }
    return bytes;
}

} // namespace copy

namespace Module1 {

// Unless the check is disabled, `destination` must not be nil; runSteps rules that out first.
bool isThereEnoughRoom(const FolderItemRef& destination)
{
    if (DisableFreeSpaceCheck)
        return true;
    MainWindow& window = MainWindow::instance();
    window.CountDisplayedSongs();
    return copy::hasRoomFor(copy::selectedSongBytes(window), destination->VolumeFreeSizeMBS());
}

} // namespace Module1
