// One song slot of a cloned playlist: link the library's track when it holds the song, else
// copy or fetch the song's file into the day's folder and add it with its metadata.

#include "clone/CloneMultiThread.h"
#include "copy/CopyMessages.h"
#include "copy/CopyNames.h"
#include "copy/cvFileModule.h"
#include "device/SongModule.h"
#include "itunes/LibrarySearch.h"
#include "itunes/NotAddedReport.h"
#include "itunes/iTunesLibrary.h"
#include "itunes/iTunesScriptModule.h"
#include "mobiledevice/MobileDevice.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SafeCopy.h"
#include "platform/plugins/AppleScriptMBS.h"

#include <optional>
#include <string_view>

namespace {
const std::string kCR = "\r";
}

// The playlist's name as its turn began: the drawer may be gone by now, with the device.
void CloneMultiThread::slotStatus(const std::string& playlistName, const std::string& action, int32_t number, int32_t total)
{
    ProgressWindow::instance().CopyStatic.Text = "Playlist: " + playlistName + ", " + action + platform::Str(number) + " of " +
                                                 platform::Str(total);
    ProgressWindow::instance().Refresh(true);
}

// Everything a slot needs of its song's row, read before the search, the fetch and the copy
// yield.
struct CloneMultiThread::SongRow {
    std::string location;
    std::string lastPlayed;
    std::string rating;
    std::string playCount;
    std::string title;
    std::string artist;
    std::string album;

    explicit SongRow(int32_t row) : location(std::string(Module1::aSongs(row, Module1::fldCol)))
    {
        if (!std::string_view(Module1::aSongs(row, SongModule::lastPlayedCol)).empty()) {
            const int32_t n = static_cast<int32_t>(platform::Val(std::string(Module1::aSongs(row, Module1::numCol))));
            const platform::Date played = platform::Date::fromTotalSeconds(SongModule::aSongDateAML(n, 2));
            lastPlayed = played.LongDate() + " " + played.LongTime();
        }
        rating = std::string(Module1::aSongs(row, Module1::ratingsCol));
        playCount = std::string(Module1::aSongs(row, SongModule::playCountCol));
        title = std::string(Module1::aSongs(row, Module1::songCol));
        artist = std::string(Module1::aSongs(row, Module1::artCol));
        album = std::string(Module1::aSongs(row, Module1::albCol));
    }

    // The file's name on the device: the last field of its Location.
    std::string deviceName() const
    {
        const size_t colon = location.rfind(':');
        return colon == std::string::npos ? location : location.substr(colon + 1);
    }
};

CloneMultiThread::SlotEnd CloneMultiThread::cloneSong(const Slot& s)
{
    if (Module1::CancelList || tablesGone())
        return SlotEnd::Done;
    const int32_t column = s.drawerRow - 1;
    const int32_t songID = static_cast<int32_t>(platform::Val(std::string(Module1::aPlaylists(s.slot + 1, column))));
    const int32_t row = SongModule::decodeSongID(songID);
    // The look-up yields: the device may have left meanwhile, taking the song table with it.
    if (Module1::CancelList || row == -1 || tablesGone())
        return SlotEnd::Done;

    const SongRow song(row);
    const std::string reference = isSongAlreadyIniTunesClone(row);
    // A library that stopped answering ends the run before any file is copied for it.
    if (itunes::lastSearchWasFrozen())
        return SlotEnd::Frozen;
    if (!reference.empty())
        return linkSong(s, reference, song);

    platform::FolderItemRef fileToAdd;
    const std::optional<SlotEnd> notCopied =
        MobileDevice::connected ? fetchFromPhone(s, row, song, fileToAdd) : copyFromDevice(s, row, song, fileToAdd);
    if (notCopied)
        return *notCopied;
    return addSongFile(s, fileToAdd, song);
}

// Every song that was meant to be placed and was not is said at the run's end. A song the device
// took with it is counted there instead, once.
CloneMultiThread::SlotEnd CloneMultiThread::notPlaced(const SongRow& song, const std::string& reason)
{
    if (!tablesGone())
        m_notAdded.add(song.artist, song.title, reason);
    return SlotEnd::Done;
}

// The library holds the song already: its track goes into the playlist.
CloneMultiThread::SlotEnd CloneMultiThread::linkSong(const Slot& s, const std::string& reference, const SongRow& song)
{
    ++m_done;
    ProgressWindow::instance().ProgressBar1.Value = m_done;
    slotStatus(s.playlistName, "Linking Song ", m_done, s.songTotal);
    const std::string script = iTunesScriptModule::ScriptHeader("set iTunesVer to version") +
        "set iTunesList to user playlist " + SongModule::utfDataString(s.playlistName) + kCR + "set new_track to " +
        reference + kCR + "duplicate new_track to iTunesList" + kCR + "end tell" + kCR;
    s.runner.UnicodeText = true;
    s.runner.Compile(script);
    s.runner.Execute();
    if (iTunesScriptModule::IsFrozenResult(s.runner.Result()))
        return SlotEnd::Frozen;
    if (s.runner.Lasterror() != 0)
        return notPlaced(
            song, std::string(itunes::kReasonNotLinked) + " (error " + platform::Str(s.runner.Lasterror()) + ")");
    m_notAdded.added();
    return SlotEnd::Done;
}

// Fetches the song from the phone into a free file of the day's folder. A Location that names no
// place on the phone is not asked for; a fetch that fails leaves no file, so the song is neither
// added nor counted.
std::optional<CloneMultiThread::SlotEnd>
CloneMultiThread::fetchFromPhone(const Slot& s, int32_t row, const SongRow& song, platform::FolderItemRef& fileToAdd)
{
    fileToAdd = itunes::freeChildForDeviceName(CreateiTunesFolders(s.root, row), song.deviceName());
    if (fileToAdd.isNil())
        return notPlaced(song, copy::kReasonNoFolder);
    const std::string devicePath = MobileDevice::devicePathFromLocation(song.location);
    if (devicePath.empty())
        return notPlaced(song, copy::kReasonSourceNotValid);
    slotStatus(s.playlistName, "Copying Song ", m_done + 1, s.songTotal);
    const bool fetched = MobileDevice::getFile(devicePath, fileToAdd, true);
    if (Module1::CancelList)
        return SlotEnd::Done;
    if (!fetched || !fileToAdd->Exists())
        return notPlaced(song, itunes::kReasonNotFetched);
    m_wroteFiles = true;
    return std::nullopt;
}

// Copies the song from the mounted device into a free file of the day's folder. The song's file
// is opened inside the device, following no link off it, and copied from what was opened; a copy
// that failed or was cancelled is neither added nor counted.
std::optional<CloneMultiThread::SlotEnd>
CloneMultiThread::copyFromDevice(const Slot& s, int32_t row, const SongRow& song, platform::FolderItemRef& fileToAdd)
{
    const std::string path = copy::pathOnDevice(song.location);
    if (!s.deviceRoot || path.empty())
        return notPlaced(song, copy::kReasonSourceNotValid);
    const platform::SourceResult opened = platform::openSourceBeneath(s.deviceRoot, path);
    if (!opened.file)
        return notPlaced(song, itunes::sourceFailure(opened));
    if (Module1::CancelList)
        return SlotEnd::Done;
    const platform::FolderItemRef dated = CreateiTunesFolders(s.root, row);
    const platform::OpenFolderRef folder = dated.isNil() ? nullptr : platform::openFolder(dated->POSIXPath()).folder;
    if (!folder)
        return notPlaced(song, copy::kReasonNoFolder);
    ProgressWindow::instance().ProgressBar1.Value = m_done + 1;
    slotStatus(s.playlistName, "Copying Song ", m_done + 1, s.songTotal);
    fileToAdd = itunes::freeChildForDeviceName(dated, song.deviceName());
    if (fileToAdd.isNil())
        return notPlaced(song, copy::kReasonNoFreeName);
    const platform::CopyResult copied =
        cvFileModule::copyOpenedFile(opened.file, folder, fileToAdd->Name(), platform::MoveRule::KeepExisting,
                                     /*flushBeforeMove=*/false, /*showProgress=*/true, 10);
    if (copied.status == platform::CopyStatus::Cancelled)
        return SlotEnd::Done;
    if (copied.status != platform::CopyStatus::Copied)
        return notPlaced(song, itunes::copyFailure(copied));
    m_wroteFiles = true;
    return std::nullopt;
}

// Adds the song's file to the library and into the playlist, with its metadata.
CloneMultiThread::SlotEnd CloneMultiThread::addSongFile(const Slot& s, const platform::FolderItemRef& fileToAdd,
                                                        const SongRow& song)
{
    ++m_done;
    ProgressWindow::instance().ProgressBar1.Value = m_done;
    slotStatus(s.playlistName, "Adding Song ", m_done, s.songTotal);

    const std::string script =
        iTunesScriptModule::AddSongScript(s.playlistName, fileToAdd->UnixpathMBS(), song.rating, song.lastPlayed,
                                          song.playCount, song.title, song.artist, song.album);
    const std::string result = iTunesScriptModule::RunScript(s.runner, script, s.log, /*retryOnEmpty=*/true);
    const bool frozen = iTunesScriptModule::IsFrozenResult(result);
    if (frozen || s.runner.Lasterror() != 0) {
        // The library never took the file: the day's folder holds no file that it lacks.
        fileToAdd->Delete();
        if (frozen)
            return SlotEnd::Frozen;
        return notPlaced(song, itunes::refusal(s.runner.Lasterror()));
    }
    m_notAdded.added();
    return SlotEnd::Done;
}
