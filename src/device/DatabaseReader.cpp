// The main window's database reader: loads the chosen device's iTunesDB into the song table,
// the companion arrays and the name lists, names the device in the pop-up and fills the artist
// list. The parsing itself is device::readTracks (TrackReader.h).

#include "device/DistinctNames.h"
#include "device/ImageSource.h"
#include "device/SongModule.h"
#include "device/TrackReader.h"

#include "browser/PlaylistWindow.h"
#include "mobiledevice/MobileDevice.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/runtime/Ticks.h"
#include "platform/ui/MsgBox.h"

#include <string>
#include <string_view>

namespace {

void refreshProgress()
{
    ProgressWindow::instance().Refresh(false);
}

// Clears Module1::listThreadActive however the load ends, so that the device poll is never
// held back by a load that failed in a way nobody caught.
struct LoadMark {
    LoadMark() { Module1::listThreadActive = true; }
    ~LoadMark() { Module1::listThreadActive = false; }
    LoadMark(const LoadMark&) = delete;
    LoadMark& operator=(const LoadMark&) = delete;
};

} // namespace

void MainWindow::BuildNewList()
{
    LoadMark loading;
    bool progressShown = false;
    try {
        // The database file of the chosen device.
        platform::FolderItemRef file;
        if (!Module1::iPodFound && !MobileDevice::connected) {
            // A search that finds a device loads it by calling this again.
            Module1::FindiPod();
            return;
        }
        if (MobileDevice::connected) {
            if (MobileDevice::databaseReady)
                file = platform::TemporaryFolder()->Child("iTunesDB");
        } else {
            const int volume = Module1::aAvailableiPods(VolumePopup.ListIndex);
            file = platform::Volume(volume)->Child("iPod_Control")->Child("iTunes")->Child("iTunesDB");
        }
        if (Module1::lookingForiPods || file.isNil())
            return;

        if (!file->Exists()) {
            ListBox1.DeleteAllRows();
            ListBox1b.DeleteAllRows();
            ListBox2.DeleteAllRows();
            ListBox3.DeleteAllRows();
            MoviePlayer1.Movie = platform::MovieRef();
            MovieText.Text = "No song Selected";
            Module1::aSongs = platform::TextTable();
            Module1::aArtist = {};
            Module1::aAlbum = {};
            ConnectionStatic.Text = "No Database Found";
            return;
        }

        ForceManualMode();

        ProgressWindow& progress = ProgressWindow::instance();
        progress.ShowWithin(*this);
        progressShown = true;
        progress.ProgressBar1.Maximum = 0;
        progress.ProgressBar1.Value = 0;
        progress.CopyStatic.Text = "Reading iPod. Please be patient...";
        refreshProgress();

        if (Module1::playlistWindowIsOpen)
            PlaylistWindow::instance().Close();
        Module1::playlistWindowIsOpen = false;

        Module1::timeToLoad = platform::Ticks();

        // The tables of the last load go before the file is read; the reader sizes them anew
        // from the number of track records it finds.
        Module1::aArtist = platform::Array<std::string>(0);
        Module1::aAlbum = {};
        Module1::aSongs = platform::TextTable();
        SongModule::aSongDateAML = {};
        SongModule::aSongsTime = {};
        SongModule::aSongsName = {};

        ListBox1.DeleteAllRows();
        ListBox2.DeleteAllRows();
        refreshProgress();

        // The file is read forward once, through a window, rather than whole into memory. A file
        // that cannot be opened gives a nil stream, which raises NilObjectException.
        platform::Ref<platform::BinaryStream> stream = file->OpenAsBinaryFile(false);
        device::ImageSource image(stream);

        // The preview works only for a mounted device.
        MoviePlayer1.Visible = !MobileDevice::connected;
        MovieText.Visible = !MobileDevice::connected;

        device::SongTables tables{Module1::aSongs,          SongModule::aSongsName, SongModule::aSongsTime,
                                  SongModule::aSongDateAML, SongModule::aSongsNum,  SongModule::isAlreadyIniTunes,
                                  Module1::aArtist,         Module1::aAlbum};
        device::TrackReadOptions options;
        options.columns = device::SongColumns::fromModules();
        options.composerFiltered = Module1::IsComposerFiltered;
        // The bar shows how far into the file the reader is. It moves every 100 tracks, but at
        // most every 50 ms: drawing it costs more than reading a hundred tracks.
        double lastDrawn = -1e9;
        options.progress = [&lastDrawn](size_t position, size_t size) {
            const double now = platform::Microseconds();
            if (now - lastDrawn < 50000)
                return;
            lastDrawn = now;
            ProgressWindow& p = ProgressWindow::instance();
            p.ProgressBar1.Maximum = static_cast<int>(size / 1024 + 1);
            p.ProgressBar1.Value = static_cast<int>(position / 1024);
            p.ProgressBar1.Refresh(false);
        };
        const device::TrackReadResult result = device::readTracks(image, tables, options);
        const size_t secondPlaylist = result.secondPlaylist;
        // A device that fails in the middle of the file leaves the reader with the bytes before
        // the failure: what they held is loaded, and the user is told that it is not all.
        bool incomplete = image.readError();
        size_t readUpTo = image.readError() ? image.readErrorAt() : image.size();

        // The device's own name in the pop-up, when the database carries one.
        if (result.firstPlaylist != device::ByteView::npos) {
            const std::string name = ReadiPodName(result.deviceNameBytes);
            if (!name.empty()) {
                if (MobileDevice::connected) {
                    VolumePopup.DeleteAllRows();
                    VolumePopup.AddRow(name);
                    VolumePopup.ListIndex = 0;
                } else if (Module1::aAvailableiPods(VolumePopup.ListIndex) != 0) {
                    volPopLock = true;
                    const int row = VolumePopup.ListIndex;
                    VolumePopup.RemoveRow(row);
                    VolumePopup.InsertRow(row, name);
                    VolumePopup.ListIndex = row;
                    volPopLock = false;
                }
            }
        }
        refreshProgress();

        // The artist (or composer) list, hidden until the list controller has built the album
        // list and the song list.
        ListBox1.Visible = false;
        ListBox2.Visible = false;
        ListBox3.Visible = false;
        for (const std::string& artist : Module1::aArtist)
            ListBox2.AddRow(artist);
        const std::string count = std::to_string(ListBox2.ListCount - 1);
        ListBox2.Cell(0, 0) = "All (" + count + (Module1::IsComposerFiltered ? " Composers)" : " Artists)");
        ListBox2.ListIndex = 0;
        ListBox2.ScrollPosition = 0;

        ConnectionStatic.Text =
            std::to_string(result.songs) + (incomplete ? " songs loaded (database not read whole)" : " songs loaded");
        Module1::needToBuildList = true;
        LoadTimeStatic.Text =
            "(Load Time = " + platform::Format((platform::Ticks() - Module1::timeToLoad) / 60.0, "#.0") + " secs)";
        refreshProgress();

        // The playlist reader gets the image from its second playlist record to the end.
        std::string playlists;
        if (secondPlaylist != device::ByteView::npos) {
            stream->Position = static_cast<int64_t>(secondPlaylist);
            playlists = stream->Read(static_cast<int64_t>(image.size() - secondPlaylist));
            if (stream->ReadError() && !incomplete) {
                incomplete = true;
                readUpTo = secondPlaylist + playlists.size();
            }
        }
        stream->Close();
        ReadPlayLists(playlists);
        ReadPlayCounts();
        ProgressWindow::instance().Close();
        if (incomplete)
            platform::MsgBox("The iPod's database could not be read whole: the device stopped answering after " +
                             std::to_string(readUpTo / 1024) + " KB of " + std::to_string(image.size() / 1024) +
                             " KB. The " + std::to_string(result.songs) +
                             " songs read before that are loaded; songs and playlists after it are missing. " +
                             "Reconnect the iPod and choose it again to reload.");
    } catch (const platform::NilObjectException&) {
        if (progressShown && ProgressWindow::exists())
            ProgressWindow::instance().Close();
        platform::MsgBox("NilObject in Build New List");
    } catch (const platform::OutOfBoundsException&) {
        if (progressShown && ProgressWindow::exists())
            ProgressWindow::instance().Close();
        platform::MsgBox("OutOfBounds in Build New List");
    }
}

void MainWindow::AddToAlbumList(const std::string& name)
{
    device::addDistinctName(Module1::aAlbum, name);
}

void MainWindow::AddToArtistList(const std::string& name)
{
    device::addDistinctName(Module1::aArtist, name);
}

std::string MainWindow::ReadiPodName(const std::string& image)
{
    return device::readDeviceName(device::ByteView(image));
}

std::string Module1::ReadiPodName(const std::string& image)
{
    return device::readDeviceName(device::ByteView(image));
}
