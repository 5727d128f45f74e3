// The second half of "Show songs not in iTunes": which device songs the library file holds, and
// the list of those it lacks.

#include "browser/PlaylistWindow.h"
#include "device/ReadPlaylistsThread.h"
#include "itunes/ParseiTunesXMLThread.h"
#include "itunes/iTunesLibrary.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Text.h"
#include "platform/runtime/Ticks.h"
#include "platform/runtime/Yield.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Indices 0 ... count - 1 in the order of their names' fold keys. The shared arrays stay in
// table order: other jobs index them by row while this one runs.
std::vector<int32_t> sortedByName(int32_t count, const std::vector<std::string>& keys)
{
    // A count of zero gives an empty order. The sort is not stable, so indices with equal keys may
    // come out in either order; callers must look at the whole run of equal keys.
    std::vector<int32_t> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return keys[a] < keys[b]; });
    return order;
}

// The placeholder works one way only: a device value of "Unnamed Artist" matches an empty library
// value, but an empty device value does not match "Unnamed Artist" in the library.
bool sameTrimmed(const std::string& device, const std::string& library, const char* unnamed)
{
    const std::string d = platform::Trim(device);
    const std::string l = platform::Trim(library);
    return platform::textEquals(d, l) || (platform::textEquals(d, unnamed) && l.empty());
}

// The library measures a song's bit rate from its own copy of the file (size over length, where
// the file says no better), while the device keeps the figure the song was first given: a song
// added from the device can come back a few per cent off. Rates that close are the same song's.
bool sameBitRate(double device, int32_t library)
{
    const double difference = device > library ? device - library : library - device;
    return difference <= std::max(2.0, device * 0.03);
}

// The six tests after an equal name, in their order, stopping at the first that fails.
bool sameTrack(int32_t row, int32_t j)
{
    using namespace SongModule;
    return sameTrimmed(std::string(Module1::aSongs(row, Module1::artCol)), aSongArtistiTunes(j), "Unnamed Artist") &&
           sameTrimmed(std::string(Module1::aSongs(row, Module1::albCol)), aSongAlbumiTunes(j), "Unnamed Album") &&
           platform::Val(std::string(Module1::aSongs(row, Module1::trackNumCol))) == static_cast<double>(aSongTrackNumiTunes(j)) &&
           static_cast<int64_t>(aSongTimesiTunes(j)) - 1000 < aSongsTime(row) &&
           aSongsTime(row) < static_cast<int64_t>(aSongTimesiTunes(j)) + 1000 &&
           sameBitRate(platform::Val(std::string(Module1::aSongs(row, Module1::brateCol))), aSongBitRateiTunes(j)) &&
           platform::textEquals(std::string(Module1::aSongs(row, Module1::typeCol)), aSongKindiTunes(j));
}

} // namespace

void ParseiTunesXMLThread::compareWithDevice(uint64_t tables)
{
    using namespace SongModule;
    // Every yield lets the device leave or another load begin: the walk then ends quietly, as
    // the add and clone runs do, rather than index tables that are gone or compare new ones.
    auto tablesGone = [tables] { return ReadPlaylistsThread::currentGeneration() != tables; };
    ProgressWindow::instance().CopyStatic.Text = "Sorting lists...";
    const int32_t libraryCount = aSongNamesiTunes.Count();
    std::vector<std::string> libraryKeys(static_cast<size_t>(libraryCount));
    for (int32_t j = 0; j < libraryCount; ++j)
        libraryKeys[j] = platform::textSortKey(aSongNamesiTunes(j));
    const std::vector<int32_t> library = sortedByName(libraryCount, libraryKeys);

    const int32_t deviceCount = aSongsName.Count();
    std::vector<std::string> deviceKeys(static_cast<size_t>(deviceCount));
    for (int32_t k = 0; k < deviceCount; ++k)
        deviceKeys[k] = platform::textSortKey(aSongsName(k));
    const std::vector<int32_t> device = sortedByName(deviceCount, deviceKeys);

    ProgressWindow::instance().ProgressBar1.Maximum = aSongsTime.Ubound();
    ProgressWindow::instance().CopyStatic.Text = "Comparing Songs...";

    // The device titles come in ascending order, so the first library name not below the
    // current title only moves forward; a title's equal names all lie from there on.
    size_t lowerBound = 0;
    double barMovedAt = 0;
    for (size_t i = 0; i < device.size(); ++i) {
        if (Module1::CancelList)
            break;
        const double now = platform::Microseconds();
        if (i == 0 || i + 1 == device.size() || now - barMovedAt >= 40000.0) {
            ProgressWindow::instance().ProgressBar1.Value = static_cast<int>(i);
            barMovedAt = now;
        }
        const int32_t row = device[i];
        const std::string& title = deviceKeys[row];
        isAlreadyIniTunes(row) = false;
        while (lowerBound < library.size() && libraryKeys[library[lowerBound]] < title)
            ++lowerBound;
        for (size_t j = lowerBound; j < library.size() && libraryKeys[library[j]] == title; ++j) {
            if (sameTrack(row, library[j])) {
                isAlreadyIniTunes(row) = true;
                break;
            }
            platform::Yield();
            if (tablesGone())
                return;
        }
        platform::Yield();
        if (tablesGone())
            return;
    }

    ProgressWindow::instance().CopyStatic.Text = "Selecting Songs...";
    if (Module1::CancelList || tablesGone())
        return;

    MainWindow& window = MainWindow::instance();
    if (window.ListBox1c.Top != window.ListBox1d.Top) {
        window.ListBox1c.Top = window.ListBox1d.Top.get();
        window.ListBox1c.Height = window.ListBox1d.Height.get();
    }
    if (Module1::playlistWindowIsOpen)
        PlaylistWindow::instance().PlaylistBox.ListIndex = -1;
    window.SearchField.Text = "Songs not in iTunes";
    window.SearchField.Enabled = false;
    Module1::timeToSearch = false;
    window.ListBox1c.DeleteAllRows();
    window.ListBox1.Visible = false;
    window.ListBox1b.Visible = false;
    window.ListBox1d.Visible = false;
    window.ListBox2.Visible = false;
    window.ListBox3.Visible = false;
    window.ListBox1c.Visible = true;

    const int columns = window.ListBox1c.ColumnCount;
    std::vector<std::string> cells(static_cast<size_t>(columns));
    for (int32_t r = 1; r <= Module1::aSongs.Ubound(1); ++r) {
        const int32_t k = static_cast<int32_t>(platform::Val(std::string(Module1::aSongs(r, Module1::numCol))));
        if (!isAlreadyIniTunes(k)) {
            for (int c = 0; c < columns; ++c)
                cells[c] = std::string(Module1::aSongs(r, c));
            window.ListBox1c.AddRow(cells);
        }
        platform::Yield();
        if (tablesGone()) {
            window.ListBox1c.DeleteAllRows();
            return;
        }
    }
}
