// The add-to-library run of the copy thread: every gathered song that the library lacks is
// copied (from a mounted iPod) or fetched (from a phone) into the day's folder inside the music
// folder, added to the library with its rating, play data and tags, and put into the day's
// playlist "Additions <date>".

#include "copy/NewCopyThread.h"
#include "copy/CopyMessages.h"
#include "copy/cvFileModule.h"
#include "device/SongModule.h"
#include "itunes/AddtoiTunesWindow.h"
#include "itunes/LibrarySearch.h"
#include "itunes/iTunesLibrary.h"
#include "itunes/iTunesScriptModule.h"
#include "mobiledevice/MobileDevice.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Date.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Volumes.h"
#include "platform/plugins/AppleScriptMBS.h"
#include "platform/runtime/Ticks.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/MsgBox.h"

namespace {

const char* const kManualMode = "iPod must be in Manual Mode. Please follow instructions in Read Me (";

// Showing a status costs more than adding a small song (the bar repaints at once whenever it
// moves), so the window follows the run at most every 40 ms, and always for the first and the
// last song and for a cancel; in between the newest status waits for the next turn.
class RunStatus {
public:
    void show(const std::string& text, int32_t bar, bool now = false)
    {
        m_text = text;
        m_bar = bar;
        if (now || platform::Microseconds() - m_shownAt >= 40000.0)
            apply();
    }
    void apply()
    {
        ProgressWindow& progress = ProgressWindow::instance();
        progress.ProgressBar1.Value = m_bar;
        progress.CopyStatic.Text = m_text;
        progress.Refresh();
        m_shownAt = platform::Microseconds();
    }

private:
    std::string m_text;
    int32_t m_bar = 0;
    double m_shownAt = -1e12;
};

std::string lastField(const std::string& location)
{
    const size_t colon = location.rfind(':');
    return colon == std::string::npos ? location : location.substr(colon + 1);
}

} // namespace

void NewCopyThread::iTunesFrozen()
{
    iTunesScriptModule::iTunesFrozen();
}

void NewCopyThread::AddToItunesLibraryNew()
{
    try {
        const platform::Date started;
        ScriptLog log = iTunesScriptModule::OpenLog("AddToiTunes_Logfile_", started);
        if (log.failed)
            throw platform::NilObjectException("the desktop log cannot be created");
        if (AddtoiTunesWindow::exists())
            AddtoiTunesWindow::instance().Close();

        const int32_t m = copyListPointer;
        const std::string of = " of " + platform::Str(m) + ": ";
        ProgressWindow::instance().Show();
        ProgressWindow::instance().ProgressBar1.Maximum = m;
        ProgressWindow::instance().CopyStatic.Text = "Locating iTunes...";
        ProgressWindow::instance().Refresh();
        MainWindow::instance().Refresh();

        const std::string playlistName = "Additions " + started.ShortDate();
        platform::AppleScriptMBS runner;
        runner.UnicodeText = true;
        if (iTunesScriptModule::IsFrozenResult(
                iTunesScriptModule::RunScript(runner, iTunesScriptModule::PlaylistScript(playlistName), log, true))) {
            iTunesFrozen();
            return;
        }

        // Without a music folder no song could be placed; saying so beats a run that seems to
        // add songs and adds none.
        const FolderItemRef root = itunes::rootFolder();
        if (root.isNil()) {
            ProgressWindow::instance().Close();
            platform::MsgBox("iTunes Music folder not found");
            return;
        }

        RunStatus status;
        // However the run ends, the songs it copied are on the disk, not only in the page cache,
        // before it is over: a drive unplugged right after keeps them whole.
        FolderItemRef copiedInto;
        auto flushCopies = [&] {
            if (copiedInto.isNil())
                return;
            const int error = cvFileModule::flushDrive(copiedInto);
            if (error != 0)
                platform::MsgBox("The songs copied into \"" + copiedInto->POSIXPath() + "\": " +
                                 CopyMessages::kReasonNotFlushed + " (" + CopyMessages::writeFailure(error) + ").");
            copiedInto = nullptr;
        };
        const FolderItemRef deviceVolume = Module1::iPodFound ? platform::Volume(Module1::currentiPod) : nullptr;
        for (int32_t i = 0; i <= m - 1; ++i) {
            const std::string songName = aCopyList(i, kSongColumn);
            const std::string location = aCopyList(i, kLocationColumn);
            FolderItemRef f;
            const bool held = isSongAlreadyIniTunes(i);
            if (itunes::lastSearchWasFrozen()) {
                flushCopies();
                iTunesFrozen();
                return;
            }
            const bool edge = i == 0 || i == m - 1;
            if (held) {
                status.show("Skipping Song " + platform::Str(i + 1) + of + songName, i + 1, edge);
            } else if (MobileDevice::connected) {
                f = itunes::freeChildForDeviceName(CreateiTunesFolders(root, i), lastField(location));
                if (!f.isNil()) {
                    status.show("Copying Song " + platform::Str(i + 1) + of + songName, i + 1, edge);
                    // A Location that names no place on the phone is not asked for; a fetch that fails
                    // leaves no file, so the song is neither added nor counted.
                    const std::string devicePath = MobileDevice::devicePathFromLocation(location);
                    if (!devicePath.empty())
                        MobileDevice::getFile(devicePath, f, true);
                }
            } else if (Module1::iPodFound) {
                f = itunes::fileOnVolume(deviceVolume, location);
            }

            if (Module1::CancelList) {
                status.show("Canceling...", i + 1, true);
                Sleep(1);
                break;
            }
            // A length above 0 already says the file is there, which spares a look-up per song.
            const int64_t length = f.isNil() ? 0 : f->Length();
            if (!f.isNil() && (length > 0 || (f->Exists() && !f->Directory()))) {
                FolderItemRef fileToAdd;
                if (!MobileDevice::connected) {
                    // The dated folder is there, or could not be made and the copy into it fails.
                    FolderItemRef dest = CreateiTunesFolders(root, i);
                    if (!dest.isNil()) {
                        status.show("Copying Song " + platform::Str(i + 1) + of + songName, i + 1, edge);
                        dest = itunes::freeChildForDeviceName(dest, f->Name);
                        const cvFileModule::CopyOutcome outcome =
                            dest.isNil() ? cvFileModule::CopyOutcome::Failed
                                         : cvFileModule::copyFileChecked(f, dest, true, 10);
                        if (outcome == cvFileModule::CopyOutcome::Cancelled) {
                            status.show("Canceling...", i + 1, true);
                            Sleep(1);
                            break;
                        }
                        // Only a complete copy goes to the library.
                        if (outcome == cvFileModule::CopyOutcome::Copied) {
                            copiedInto = dest->Parent();
                            status.show("Adding Song " + platform::Str(i + 1) + of + songName, i + 1, edge);
                            fileToAdd = dest;
                        }
                    }
                } else {
                    copiedInto = f->Parent();
                    status.show("Adding Song " + platform::Str(i + 1) + of + songName, i + 1, edge);
                    fileToAdd = f;
                }
                if (!fileToAdd.isNil()) {
                    const std::string script = iTunesScriptModule::AddSongScript(
                        playlistName, fileToAdd->UnixpathMBS(), aCopyList(i, kRatingColumn), aCopyList(i, kLastPlayedColumn),
                        aCopyList(i, kPlayCountColumn), songName, aCopyList(i, kArtistColumn), aCopyList(i, kAlbumColumn));
                    if (iTunesScriptModule::IsFrozenResult(iTunesScriptModule::RunScript(runner, script, log, true))) {
                        flushCopies();
                        iTunesFrozen();
                        return;
                    }
                }
            }
            // The event loop gets its turn at this yield whenever the thread's time slice is
            // spent; a fixed pause per song would only make the run slower.
            platform::Yield();
        }

        flushCopies();
        iTunesScriptModule::CloseLog(log);
        ProgressWindow::instance().Close();
    } catch (const platform::NilObjectException&) {
        platform::MsgBox(std::string(kManualMode) + "NilObjectException in AddToiTunesLibrary)");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox(std::string(kManualMode) + "OutOfBoundsException in AddToiTunesLibrary)");
    }
}
