// One song slot of a cloned playlist: link the library's track when it holds the song, else
// copy or fetch the song's file into the day's folder and add it with its metadata.

#include "clone/CloneMultiThread.h"
#include "copy/cvFileModule.h"
#include "device/SongModule.h"
#include "itunes/LibrarySearch.h"
#include "itunes/iTunesLibrary.h"
#include "itunes/iTunesScriptModule.h"
#include "mobiledevice/MobileDevice.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/plugins/AppleScriptMBS.h"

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

    // Everything the slot needs of the song's row is read now, before the search, the fetch and
    // the copy yield.
    const std::string location = std::string(Module1::aSongs(row, Module1::fldCol));
    std::string lastPlayed;
    if (!std::string_view(Module1::aSongs(row, SongModule::lastPlayedCol)).empty()) {
        const int32_t n = static_cast<int32_t>(platform::Val(std::string(Module1::aSongs(row, Module1::numCol))));
        const platform::Date played = platform::Date::fromTotalSeconds(SongModule::aSongDateAML(n, 2));
        lastPlayed = played.LongDate() + " " + played.LongTime();
    }
    const std::string rating = std::string(Module1::aSongs(row, Module1::ratingsCol));
    const std::string playCount = std::string(Module1::aSongs(row, SongModule::playCountCol));
    const std::string title = std::string(Module1::aSongs(row, Module1::songCol));
    const std::string artist = std::string(Module1::aSongs(row, Module1::artCol));
    const std::string album = std::string(Module1::aSongs(row, Module1::albCol));

    platform::FolderItemRef songFile;
    const std::string reference = isSongAlreadyIniTunesClone(row);
    // A library that stopped answering ends the run before any file is copied for it.
    if (itunes::lastSearchWasFrozen())
        return SlotEnd::Frozen;

    if (!reference.empty()) {
        ++m_done;
        ProgressWindow::instance().ProgressBar1.Value = m_done;
        slotStatus(s.playlistName, "Linking Song ", m_done, s.songTotal);
        const std::string script = iTunesScriptModule::ScriptHeader("set iTunesVer to version") +
                                   "set iTunesList to user playlist " + SongModule::utfDataString(s.playlistName) + kCR +
                                   "set new_track to " + reference + kCR + "duplicate new_track to iTunesList" + kCR +
                                   "end tell" + kCR;
        s.runner.UnicodeText = true;
        s.runner.Compile(script);
        s.runner.Execute();
        return iTunesScriptModule::IsFrozenResult(s.runner.Result()) ? SlotEnd::Frozen : SlotEnd::Done;
    }

    if (MobileDevice::connected) {
        const size_t colon = location.rfind(':');
        songFile = itunes::freeChildForDeviceName(CreateiTunesFolders(s.root, row),
                                                  colon == std::string::npos ? location : location.substr(colon + 1));
        if (!songFile.isNil()) {
            slotStatus(s.playlistName, "Copying Song ", m_done + 1, s.songTotal);
            // A Location that names no place on the phone is not asked for; a fetch that fails
            // leaves no file, so the song is neither added nor counted.
            const std::string devicePath = MobileDevice::devicePathFromLocation(location);
            if (!devicePath.empty() && MobileDevice::getFile(devicePath, songFile, true))
                m_wroteFiles = true;
        }
    } else if (Module1::iPodFound) {
        songFile = itunes::fileOnVolume(s.deviceVolume, location);
    }
    if (songFile.isNil() || !songFile->Exists() || Module1::CancelList)
        return SlotEnd::Done;

    platform::FolderItemRef fileToAdd;
    if (!MobileDevice::connected) {
        platform::FolderItemRef dated = CreateiTunesFolders(s.root, row);
        if (dated.isNil() || !dated->Exists())
            return SlotEnd::Done;
        ProgressWindow::instance().ProgressBar1.Value = m_done + 1;
        slotStatus(s.playlistName, "Copying Song ", m_done + 1, s.songTotal);
        platform::FolderItemRef copy = itunes::freeChildForDeviceName(dated, songFile->Name);
        // A copy that failed or was cancelled is neither added nor counted.
        if (cvFileModule::copyFileChecked(songFile, copy, true, 10) != cvFileModule::CopyOutcome::Copied || !copy->Exists())
            return SlotEnd::Done;
        m_wroteFiles = true;
        fileToAdd = copy;
    } else {
        fileToAdd = songFile;
    }

    ++m_done;
    ProgressWindow::instance().ProgressBar1.Value = m_done;
    slotStatus(s.playlistName, "Adding Song ", m_done, s.songTotal);

    const std::string script = iTunesScriptModule::AddSongScript(s.playlistName, fileToAdd->UnixpathMBS(), rating, lastPlayed,
                                                                 playCount, title, artist, album);
    const std::string result = iTunesScriptModule::RunScript(s.runner, script, s.log, /*retryOnEmpty=*/true);
    return iTunesScriptModule::IsFrozenResult(result) ? SlotEnd::Frozen : SlotEnd::Done;
}
