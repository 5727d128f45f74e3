// The main window's database reader: loads the chosen device's iTunesDB into the song table,
// the companion arrays and the name lists, names the device in the pop-up and fills the artist
// list. The parsing itself is device::readTracks (TrackReader.h).

#include "device/DistinctNames.h"
#include "device/ImageSource.h"
#include "device/RunningLoad.h"
#include "device/SongModule.h"
#include "device/TrackReader.h"

#include "browser/BrowserState.h"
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
#include "platform/runtime/Yield.h"
#include "platform/ui/MsgBox.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The progress sheet of a load. It appears once the load has run for kShowAfterMicroseconds:
// a small database is read before a sheet could be seen, and building, showing and painting one
// costs several times what reading such a database does. Until then the sheet's settings are
// kept and given to it when it appears.
class LoadProgress {
public:
    static constexpr double kShowAfterMicroseconds = 150000;

    explicit LoadProgress(MainWindow& window) : m_window(window), m_start(platform::Microseconds()) {}

    bool shown() const { return m_shown; }

    // Redraws the sheet, showing it first once its time has come.
    void refresh()
    {
        if (!m_shown && platform::Microseconds() - m_start >= kShowAfterMicroseconds)
            show();
        if (m_shown && ProgressWindow::exists())
            ProgressWindow::instance().Refresh(false);
    }

    void setBar(int maximum, int value)
    {
        m_maximum = maximum;
        m_value = value;
        if (!m_shown && platform::Microseconds() - m_start >= kShowAfterMicroseconds)
            show();
        if (m_shown && ProgressWindow::exists()) {
            ProgressWindow& p = ProgressWindow::instance();
            p.ProgressBar1.Maximum = m_maximum;
            p.ProgressBar1.Value = m_value;
            p.ProgressBar1.Refresh(false);
        }
    }

    void close()
    {
        if (m_shown && ProgressWindow::exists())
            ProgressWindow::instance().Close();
        m_shown = false;
    }

private:
    void show()
    {
        ProgressWindow& progress = ProgressWindow::instance();
        progress.ShowWithin(m_window);
        m_shown = true;
        progress.ProgressBar1.Maximum = m_maximum;
        progress.ProgressBar1.Value = m_value;
        progress.CopyStatic.Text = "Reading iPod. Please be patient...";
        // The read cannot be stopped halfway without leaving the tables half-filled, so it
        // offers no Cancel: a Cancel that did nothing would leave the flag set for the next job.
        progress.CancelButton.Visible = false;
    }

    MainWindow& m_window;
    double m_start;
    bool m_shown = false;
    int m_maximum = 0;
    int m_value = 0;
};

// Clears Module1::listThreadActive however the load ends, so that the device poll is never
// held back by a load that failed in a way nobody caught.
struct LoadMark {
    LoadMark() { Module1::listThreadActive = true; }
    ~LoadMark() { Module1::listThreadActive = false; }
    LoadMark(const LoadMark&) = delete;
    LoadMark& operator=(const LoadMark&) = delete;
};

// Why the database file that exists cannot be read, in words for the message; empty when it can
// be opened. Only a regular file is opened: anything else under the name would hold the load
// or give bytes that are no database.
std::string whyNotReadable(const platform::FolderItemRef& file)
{
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(file->POSIXPath(), error).type();
    switch (type) {
    case std::filesystem::file_type::directory:
        return "it is a folder, not a file";
    case std::filesystem::file_type::fifo:
        return "it is a named pipe (FIFO), not a file";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
        return "it is a device, not a file";
    case std::filesystem::file_type::socket:
        return "it is a socket, not a file";
    case std::filesystem::file_type::regular:
        break;
    default:
        if (!error)
            return "it is not a regular file";
        break;
    }
    const platform::Ref<platform::BinaryStream> probe = file->OpenAsBinaryFile(false);
    if (!probe.isNil()) {
        probe->Close();
        return {};
    }
    switch (file->LastErrorCode()) {
    case platform::AccessDenied:
        return "permission to read it was denied";
    case platform::FileNotFound:
        return "it was removed while it was being opened";
    case platform::IOError:
        return "the device reported an input/output error";
    default:
        return "it could not be opened (error " + std::to_string(file->LastErrorCode()) + ")";
    }
}

// The database file of the chosen device; nil when there is none to load now. With no device
// known a search starts, and a search that finds one loads it by calling the load again.
platform::FolderItemRef chosenDatabase(MainWindow& window)
{
    platform::FolderItemRef file;
    if (!Module1::iPodFound && !MobileDevice::connected) {
        Module1::FindiPod();
        return nullptr;
    }
    if (MobileDevice::connected) {
        if (MobileDevice::databaseReady)
            file = platform::TemporaryFolder()->Child("iTunesDB");
    } else {
        // The volume the last search chose, never whichever volume now has its place.
        const platform::FolderItemRef volume =
            Module1::searchedVolume(Module1::aAvailableiPods(window.VolumePopup.ListIndex));
        if (!volume.isNil())
            file = volume->Child("iPod_Control")->Child("iTunes")->Child("iTunesDB");
        else if (!Module1::lookingForiPods) {
            Module1::reportDeviceGone();
            return nullptr;
        }
    }
    if (Module1::lookingForiPods)
        return nullptr;
    return file;
}

// True when the database file is there and can be read; else the lists and tables are emptied
// and the user is told which it is.
bool databaseReadable(MainWindow& window, const platform::FolderItemRef& file)
{
    const std::string notReadable = file->Exists() ? whyNotReadable(file) : std::string();
    if (file->Exists() && notReadable.empty())
        return true;
    window.ListBox1.DeleteAllRows();
    window.ListBox1b.DeleteAllRows();
    window.ListBox2.DeleteAllRows();
    window.ListBox3.DeleteAllRows();
    window.MoviePlayer1.Movie = platform::MovieRef();
    window.MovieText.Text = "No song Selected";
    Module1::aSongs = platform::TextTable();
    Module1::aArtist = {};
    Module1::aAlbum = {};
    if (notReadable.empty()) {
        window.ConnectionStatic.Text = "No Database Found";
    } else {
        window.ConnectionStatic.Text = "Database could not be read";
        platform::MsgBox("The database " + file->POSIXPath() + " could not be read: " + notReadable + ".");
    }
    return false;
}

// The tables of the last load go before the file is read; the reader sizes them anew from the
// number of track records it finds.
void clearLastLoad(MainWindow& window, LoadProgress& progress)
{
    if (Module1::playlistWindowIsOpen)
        PlaylistWindow::instance().Close();
    Module1::playlistWindowIsOpen = false;

    Module1::timeToLoad = platform::Ticks();

    Module1::aArtist = platform::Array<std::string>(0);
    Module1::aAlbum = {};
    Module1::aSongs = platform::TextTable();
    SongModule::aSongDateAML = {};
    SongModule::aSongsTime = {};
    SongModule::aSongsSize = {};
    Module1::mainListHoldsRecoveredRows = false;
    SongModule::aSongsName = {};

    window.ListBox1.DeleteAllRows();
    window.ListBox2.DeleteAllRows();
    progress.refresh();
}

// Reads the track records of `image` into the song table, the companion arrays and the name
// lists.
device::TrackReadResult readSongs(MainWindow& window, device::ImageSource& image, LoadProgress& progress)
{
    // The preview works only for a mounted device.
    window.MoviePlayer1.Visible = !MobileDevice::connected;
    window.MovieText.Visible = !MobileDevice::connected;

    device::SongTables tables{Module1::aSongs,          SongModule::aSongsName, SongModule::aSongsTime,
                              SongModule::aSongDateAML, SongModule::aSongsNum,  SongModule::isAlreadyIniTunes,
                              Module1::aArtist,         Module1::aAlbum,        &SongModule::aSongsSize};
    device::TrackReadOptions options;
    options.columns = device::SongColumns::fromModules();
    options.composerFiltered = Module1::IsComposerFiltered;
    // Timers, the cooperative threads and user events run during the load.
    options.yield = &device::RunningLoad::yield;
    // The bar shows how far into the file the reader is. It moves every 100 tracks, but at most
    // every 50 ms: drawing it costs more than reading a hundred tracks.
    double lastDrawn = -1e9;
    options.progress = [&lastDrawn, &progress](size_t position, size_t size) {
        const double now = platform::Microseconds();
        if (now - lastDrawn < 50000)
            return;
        lastDrawn = now;
        progress.setBar(static_cast<int>(size / 1024 + 1), static_cast<int>(position / 1024));
    };
    return device::readTracks(image, tables, options);
}

// The device's own name in the pop-up, when the database carries one.
void nameDevice(MainWindow& window, const device::TrackReadResult& result)
{
    if (result.firstPlaylist == device::ByteView::npos)
        return;
    const std::string name = window.ReadiPodName(result.deviceNameBytes);
    if (name.empty())
        return;
    platform::PopupMenu& popup = window.VolumePopup;
    if (MobileDevice::connected) {
        popup.DeleteAllRows();
        popup.AddRow(name);
        popup.ListIndex = 0;
    } else if (Module1::aAvailableiPods(popup.ListIndex) != 0) {
        window.volPopLock = true;
        const int row = popup.ListIndex;
        popup.RemoveRow(row);
        popup.InsertRow(row, name);
        popup.ListIndex = row;
        window.volPopLock = false;
    }
}

// The artist (or composer) list, hidden until the list controller has built the album list and
// the song list, and the status texts of the load.
void fillLists(MainWindow& window, const device::TrackReadResult& result, bool incomplete)
{
    window.ListBox1.Visible = false;
    window.ListBox2.Visible = false;
    window.ListBox3.Visible = false;
    for (const std::string& artist : Module1::aArtist)
        window.ListBox2.AddRow(artist);
    const std::string count = std::to_string(window.ListBox2.ListCount - 1);
    window.ListBox2.Cell(0, 0) = "All (" + count + (Module1::IsComposerFiltered ? " Composers)" : " Artists)");
    window.ListBox2.ListIndex = 0;
    window.ListBox2.ScrollPosition = 0;

    window.ConnectionStatic.Text =
        std::to_string(result.songs) + (incomplete ? " songs loaded (database not read whole)" : " songs loaded");
    Module1::needToBuildList = true;
    window.LoadTimeStatic.Text =
        "(Load Time = " + platform::Format((platform::Ticks() - Module1::timeToLoad) / 60.0, "#.0") + " secs)";
}

// The playlist reader gets the image from its second playlist record to the end: a range of the
// open file, read by it as it goes, not a copy (on a large collection the playlists are more than
// half of the file). A device read without a page cache kept them in memory instead, as the load
// read them.
void readPlaylists(MainWindow& window, const platform::Ref<platform::BinaryStream>& stream, device::ImageSource& image,
                   size_t secondPlaylist)
{
    platform::FileRange playlists;
    std::optional<std::string> kept;
    if (secondPlaylist != device::ByteView::npos)
        kept = image.takeTail(secondPlaylist);
    if (kept) {
        stream->Close();
        const auto length = static_cast<int64_t>(kept->size());
        playlists = platform::FileRange{platform::BinaryStream::fromBytes(std::move(*kept)), 0, length};
    } else if (secondPlaylist != device::ByteView::npos) {
        playlists = platform::FileRange{stream, static_cast<int64_t>(secondPlaylist),
                                        static_cast<int64_t>(image.size() - secondPlaylist)};
    } else {
        stream->Close();
    }
    window.ReadPlayLists(playlists);
}

} // namespace

void MainWindow::BuildNewList()
{
    // A load asked for while one runs replaces it once it has stopped (RunningLoad.h).
    if (device::RunningLoad::defer(device::RunningLoad::Deferred::Reload))
        return;
    // Declared first, so that the deferred command runs after the load has closed its sheet and
    // cleared its mark.
    device::RunningLoad load;
    LoadMark loading;
    LoadProgress progress(*this);
    try {
        const platform::FolderItemRef file = chosenDatabase(*this);
        if (file.isNil())
            return;

        // A new load: the previous device's playlists go with its songs, so the drawer never shows
        // them over this device's, and older loads and playlist reads become stale.
        Module1::aPlaylists = {};
        Module1::numOfLists = 0;
        load.start();
        if (!databaseReadable(*this, file))
            return;

        ForceManualMode();
        load.check();
        // The sheet (indeterminate until the bar has a maximum) appears if the load lasts.
        progress.refresh();
        clearLastLoad(*this, progress);

        // The file is read forward once, through a window, rather than whole into memory. A file
        // that cannot be opened gives a nil stream, which raises NilObjectException.
        const platform::Ref<platform::BinaryStream> stream = file->OpenAsBinaryFile(false);
        device::ImageSource image(stream);
        const device::TrackReadResult result = readSongs(*this, image, progress);
        load.check();
        // A device that fails in the middle of the file leaves the reader with the bytes before
        // the failure: what they held is loaded, and the user is told that it is not all.
        const bool incomplete = image.readError();
        const size_t readUpTo = image.readError() ? image.readErrorAt() : image.size();

        nameDevice(*this, result);
        progress.refresh();
        // The device's play counts, ratings and last-played times go into the table before any
        // list is built from it, so no list ever shows the values from before the merge.
        ReadPlayCounts();
        load.check();
        fillLists(*this, result, incomplete);
        progress.refresh();

        readPlaylists(*this, stream, image, result.secondPlaylist);
        // The playlist read just started belongs to this load.
        load.adoptGeneration();
        progress.close();
        if (incomplete)
            platform::MsgBox("The iPod's database could not be read whole: the device stopped answering after " +
                             std::to_string(readUpTo / 1024) + " KB of " + std::to_string(image.size() / 1024) +
                             " KB. The " + std::to_string(result.songs) +
                             " songs read before that are loaded; songs and playlists after it are missing. " +
                             "Reconnect the iPod and choose it again to reload.");
    } catch (const device::RunningLoad::Stopped&) {
        // Whatever stopped the load replaces what it left (RunningLoad's end runs it).
        progress.close();
    } catch (const platform::NilObjectException&) {
        progress.close();
        platform::MsgBox("NilObject in Build New List");
    } catch (const platform::OutOfBoundsException&) {
        progress.close();
        platform::MsgBox("OutOfBounds in Build New List");
    }
}

device::SongColumns device::SongColumns::fromModules()
{
    device::SongColumns c;
    c.num = Module1::numCol;
    c.song = Module1::songCol;
    c.artist = Module1::artCol;
    c.album = Module1::albCol;
    c.genre = Module1::genCol;
    c.type = Module1::typeCol;
    c.location = Module1::fldCol;
    c.composer = Module1::compCol;
    c.comments = Module1::commCol;
    c.size = Module1::sizCol;
    c.time = Module1::timCol;
    c.bitRate = Module1::brateCol;
    c.track = Module1::trackNumCol;
    c.year = Module1::yearCol;
    c.rating = Module1::ratingsCol;
    c.added = SongModule::addedCol;
    c.modified = SongModule::modCol;
    c.lastPlayed = SongModule::lastPlayedCol;
    c.playCount = SongModule::playCountCol;
    c.songID = Module1::songIDcol;
    return c;
}

void MainWindow::AddToAlbumList(const std::string& name)
{
    device::addDistinctName(Module1::aAlbum, name, &platform::Yield);
}

void MainWindow::AddToArtistList(const std::string& name)
{
    device::addDistinctName(Module1::aArtist, name, &platform::Yield);
}

std::string MainWindow::ReadiPodName(const std::string& image)
{
    return device::readDeviceName(device::ByteView(image));
}

std::string Module1::ReadiPodName(const std::string& image)
{
    return device::readDeviceName(device::ByteView(image));
}
