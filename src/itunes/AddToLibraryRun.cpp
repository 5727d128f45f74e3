// The add-to-library run of the copy thread: every gathered song that the library lacks is
// copied (from a mounted iPod) or fetched (from a phone) into the day's folder inside the music
// folder, added to the library with its rating, play data and tags, and put into the day's
// playlist "Additions <date>".

#include "copy/NewCopyThread.h"
#include "copy/CopyMessages.h"
#include "copy/CopyNames.h"
#include "copy/cvFileModule.h"
#include "device/ReadPlaylistsThread.h"
#include "device/SongModule.h"
#include "itunes/AddRunFolders.h"
#include "itunes/AddtoiTunesWindow.h"
#include "itunes/LibrarySearch.h"
#include "itunes/NotAddedReport.h"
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
#include "platform/files/SafeCopy.h"
#include "platform/files/Volumes.h"
#include "platform/plugins/AppleScriptMBS.h"
#include "platform/runtime/Ticks.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/MsgBox.h"

#include <deque>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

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

// Songs up to this size are copied ahead of their adds, a few at a time, while the songs before
// them are searched and added; a larger song is copied alone, in order, with the per-file bar.
constexpr int32_t kWholeFileLimitMiB = 10;
constexpr size_t kSongsAhead = 16;
constexpr int64_t kBytesAhead = 8 * 1048576;

// The copies of a run from a mounted iPod that are started and not yet added. However the run
// ends (done, cancelled, frozen, an exception, the thread killed), the ones never added are
// stopped and their files deleted: the day's folder holds no file that the library lacks.
class CopiesAhead {
public:
    struct Copy {
        int32_t song = -1;
        int64_t bytes = 0;
        platform::SourceFileRef source;
        platform::OpenFolderRef folder;
        std::string name;
        platform::CopyJobRef job;
    };

    explicit CopiesAhead(itunes::AddRunFolders& folders) : m_folders(folders) {}
    ~CopiesAhead() { dropAll(); }
    CopiesAhead(const CopiesAhead&) = delete;
    CopiesAhead& operator=(const CopiesAhead&) = delete;

    bool roomFor(int64_t bytes) const
    {
        return m_copies.size() < kSongsAhead && (m_copies.empty() || m_bytes + bytes <= kBytesAhead);
    }
    void add(Copy copy)
    {
        m_bytes += copy.bytes;
        m_copies.push_back(std::move(copy));
    }
    // The copy of `song`, the oldest one, or null when the song has none ahead. It stays in the
    // list (and is dropped with the others should the run end) until added() says it is done.
    Copy* of(int32_t song)
    {
        return !m_copies.empty() && m_copies.front().song == song ? &m_copies.front() : nullptr;
    }
    // The oldest copy is in the library, or gone: it leaves the list as it is.
    void settled()
    {
        m_bytes -= m_copies.front().bytes;
        m_copies.pop_front();
    }
    // Stops a copy and deletes its file, and frees its name.
    void drop(const Copy& copy)
    {
        copy.job->discard();
        m_folders.takeBack(copy.folder, copy.name);
    }
    void dropAll()
    {
        for (const Copy& copy : m_copies)
            drop(copy);
        m_copies.clear();
        m_bytes = 0;
    }
    void cancelAll()
    {
        for (const Copy& copy : m_copies)
            copy.job->cancel();
    }

private:
    itunes::AddRunFolders& m_folders;
    std::deque<Copy> m_copies;
    int64_t m_bytes = 0;
};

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
        if (iTunesScriptModule::LibraryNotRead(runner)) {
            iTunesScriptModule::CloseLog(log);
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
        // A device that leaves takes the song table with it (and a new load replaces it): the
        // run then stops before the next song, as on a cancel, keeping the songs it added.
        const uint64_t tables = ReadPlaylistsThread::currentGeneration();
        auto tablesGone = [&] { return ReadPlaylistsThread::currentGeneration() != tables; };
        auto statusOf = [&](const char* what, int32_t i) {
            return what + platform::Str(i + 1) + of + aCopyList(i, kSongColumn);
        };
        // However the run ends, the songs it copied are on the disk, not only in the page cache,
        // before it is over: a drive unplugged right after keeps them whole.
        platform::OpenFolderRef copiedInto;
        auto flushCopies = [&] {
            if (!copiedInto)
                return;
            const int error = platform::flushFileSystem(copiedInto);
            if (error != 0)
                platform::MsgBox("The songs copied into \"" + copiedInto->path() + "\": " +
                                 copy::kReasonNotFlushed + " (" + copy::writeFailure(error) + ").");
            copiedInto = nullptr;
        };
        // Every song meant to be added that was not, said at the end in one window.
        itunes::NotAddedSongs notAdded;
        auto notAddedBecause = [&](int32_t i, const std::string& reason) {
            notAdded.add(aCopyList(i, kArtistColumn), aCopyList(i, kSongColumn), reason);
        };
        auto frozenEnd = [&] {
            flushCopies();
            iTunesFrozen();
            notAdded.show();
        };
        // Runs the add-song script for song i's file. A song the library refused is reported
        // here; its caller deletes the file, which the library never took.
        enum class Added { Yes, Refused, Frozen };
        auto addSong = [&](int32_t i, const std::string& path) {
            const std::string script = iTunesScriptModule::AddSongScript(
                playlistName, path, aCopyList(i, kRatingColumn), aCopyList(i, kLastPlayedColumn),
                aCopyList(i, kPlayCountColumn), aCopyList(i, kSongColumn), aCopyList(i, kArtistColumn),
                aCopyList(i, kAlbumColumn));
            if (iTunesScriptModule::IsFrozenResult(iTunesScriptModule::RunScript(runner, script, log, true)))
                return Added::Frozen;
            if (runner.Lasterror() != 0) {
                notAddedBecause(i, itunes::refusal(runner.Lasterror()));
                return Added::Refused;
            }
            notAdded.added();
            return Added::Yes;
        };

        if (MobileDevice::connected) {
            // From a phone, one song after the other: each is fetched into its file and added.
            for (int32_t i = 0; i <= m - 1; ++i) {
                if (tablesGone()) {
                    notAdded.deviceLeft(m - i, m);
                    break;
                }
                const std::string location = aCopyList(i, kLocationColumn);
                FolderItemRef f;
                const bool held = isSongAlreadyIniTunes(i);
                if (itunes::lastSearchWasFrozen()) {
                    frozenEnd();
                    return;
                }
                const bool edge = i == 0 || i == m - 1;
                std::string failure;
                if (held) {
                    notAdded.added();
                    status.show(statusOf("Skipping Song ", i), i + 1, edge);
                } else {
                    f = itunes::freeChildForDeviceName(CreateiTunesFolders(root, i), lastField(location));
                    // A Location that names no place on the phone is not asked for; a fetch
                    // that fails leaves no file, so the song is neither added nor counted.
                    const std::string devicePath = MobileDevice::devicePathFromLocation(location);
                    if (f.isNil()) {
                        failure = copy::kReasonNoFolder;
                    } else if (devicePath.empty()) {
                        failure = copy::kReasonSourceNotValid;
                    } else {
                        status.show(statusOf("Copying Song ", i), i + 1, edge);
                        if (!MobileDevice::getFile(devicePath, f, true))
                            failure = itunes::kReasonNotFetched;
                    }
                }
                if (Module1::CancelList) {
                    status.show("Canceling...", i + 1, true);
                    Sleep(1);
                    break;
                }
                if (!held && (f.isNil() || !f->Exists() || f->Directory())) {
                    // The device may have left during the fetch: that is said once, at the end.
                    if (tablesGone()) {
                        notAdded.deviceLeft(m - i, m);
                        break;
                    }
                    notAddedBecause(i, failure.empty() ? std::string(itunes::kReasonNotFetched) : failure);
                } else if (!held) {
                    if (const std::string parent = f->Parent()->POSIXPath(); !copiedInto || copiedInto->path() != parent)
                        copiedInto = platform::openFolder(parent).folder;
                    status.show(statusOf("Adding Song ", i), i + 1, edge);
                    const Added added = addSong(i, f->UnixpathMBS());
                    if (added != Added::Yes)
                        f->Delete(); // the library never took it
                    if (added == Added::Frozen) {
                        frozenEnd();
                        return;
                    }
                }
                platform::Yield();
            }
            flushCopies();
            iTunesScriptModule::CloseLog(log);
            ProgressWindow::instance().Close();
            notAdded.show();
            return;
        }

        // From a mounted iPod. The small songs are copied a few ahead of their adds, on the copy
        // worker, while the songs before them are searched and added here; a song is still added
        // only after a search made just before its add, so a song that an earlier one of the run
        // has brought into the library meanwhile is skipped and its copy deleted.
        itunes::AddRunFolders folders(SongModule::iTunesMusicFolder->POSIXPath());
        CopiesAhead ahead(folders);
        const FolderItemRef deviceVolume = Module1::iPodFound ? Module1::searchedVolume(Module1::currentiPod) : nullptr;
        const platform::OpenFolderRef deviceRoot =
            deviceVolume.isNil() ? nullptr : platform::openFolder(deviceVolume->POSIXPath()).folder;
        // The song's file on the device, or why there is none (an empty file and a reason).
        struct Opened {
            platform::SourceFileRef file;
            std::string failure;
        };
        auto openSource = [&](int32_t i) -> Opened {
            const std::string path = copy::pathOnDevice(std::string(aCopyList(i, kLocationColumn)));
            if (!deviceRoot || path.empty())
                return {nullptr, copy::kReasonSourceNotValid};
            const platform::SourceResult opened = platform::openSourceBeneath(deviceRoot, path);
            if (!opened.file)
                return {nullptr, itunes::sourceFailure(opened)};
            return {opened.file, {}};
        };
        const int64_t wholeFileLimit = static_cast<int64_t>(kWholeFileLimitMiB) * 1048576;

        // The songs from `nextToPlan` on have not been looked at yet. Looking ahead stops at a
        // song too large to be copied ahead until the run has reached it, and waits at one for
        // which there is no room yet.
        int32_t nextToPlan = 0;
        struct Waiting {
            int32_t song = -1;
            platform::SourceFileRef source;
        } waiting;
        bool frozen = false;
        // The current song's search, made while planning in this very pass: no add came between.
        int32_t searchedJustNow = -1;
        bool heldJustNow = false;
        auto planAhead = [&](int32_t current) {
            while (nextToPlan < m && nextToPlan <= current + static_cast<int32_t>(kSongsAhead)) {
                const int32_t j = nextToPlan;
                platform::SourceFileRef source;
                if (waiting.song == j && j != current) {
                    source = waiting.source;
                } else {
                    const bool held = isSongAlreadyIniTunes(j);
                    if (itunes::lastSearchWasFrozen()) {
                        frozen = true;
                        return;
                    }
                    if (j == current) {
                        searchedJustNow = j;
                        heldJustNow = held;
                    }
                    waiting = Waiting{};
                    if (held) {
                        ++nextToPlan;
                        continue;
                    }
                    source = openSource(j).file;
                }
                waiting = Waiting{};
                if (source && (source->length() > wholeFileLimit || !ahead.roomFor(source->length()))) {
                    if (j == current)
                        ++nextToPlan; // copied alone, in order
                    else
                        waiting = Waiting{j, source};
                    return;
                }
                ++nextToPlan;
                if (!source)
                    continue;
                const platform::OpenFolderRef folder = folders.datedFolder();
                const std::string name = folders.giveName(folder, lastField(aCopyList(j, kLocationColumn)));
                if (name.empty())
                    continue;
                ahead.add({j, source->length(), source, folder, name,
                           cvFileModule::startWholeFileCopy(source, folder, name, platform::MoveRule::KeepExisting,
                                                            /*flushBeforeMove=*/false, /*showProgress=*/true,
                                                            /*startWriteback=*/true)});
            }
        };

        for (int32_t i = 0; i <= m - 1; ++i) {
            if (tablesGone()) {
                ahead.dropAll();
                notAdded.deviceLeft(m - i, m);
                break;
            }
            searchedJustNow = -1;
            planAhead(i);
            bool held = false;
            if (!frozen) {
                if (searchedJustNow == i) {
                    held = heldJustNow;
                } else {
                    held = isSongAlreadyIniTunes(i);
                    frozen = itunes::lastSearchWasFrozen();
                }
            }
            if (frozen) {
                ahead.dropAll();
                frozenEnd();
                return;
            }
            CopiesAhead::Copy* copy = ahead.of(i);
            const bool edge = i == 0 || i == m - 1;
            if (held) {
                notAdded.added();
                if (copy) {
                    ahead.drop(*copy);
                    ahead.settled();
                }
                status.show(statusOf("Skipping Song ", i), i + 1, edge);
            }
            if (Module1::CancelList) {
                ahead.dropAll();
                status.show("Canceling...", i + 1, true);
                Sleep(1);
                break;
            }
            if (held) {
                platform::Yield();
                continue;
            }

            // The song's copy: made ahead, or made now (a large song, or one the look ahead found
            // in the library and the search now does not).
            platform::CopyResult copied;
            platform::SourceFileRef source;
            platform::OpenFolderRef folder;
            std::string name;
            if (copy) {
                source = copy->source;
                folder = copy->folder;
                name = copy->name;
                status.show(statusOf("Copying Song ", i), i + 1, edge);
                // A Cancel pressed while the copy goes stops it and every copy after it.
                copied = copy->job->wait([&](int64_t) {
                    if (!Module1::CancelList)
                        return true;
                    ahead.cancelAll();
                    return false;
                });
            } else {
                const Opened opened = openSource(i);
                source = opened.file;
                folder = source ? folders.datedFolder() : nullptr;
                name = folders.giveName(folder, lastField(aCopyList(i, kLocationColumn)));
                if (name.empty()) {
                    // Nothing on the device to copy, or nowhere to put it.
                    if (tablesGone()) {
                        notAdded.deviceLeft(m - i, m);
                        break;
                    }
                    notAddedBecause(i, !source ? opened.failure
                                               : !folder ? std::string(copy::kReasonNoFolder)
                                                         : std::string(copy::kReasonNoFreeName));
                    platform::Yield();
                    continue;
                }
                const bool large = source->length() > wholeFileLimit;
                status.show(statusOf("Copying Song ", i), i + 1, edge || large);
                copied = cvFileModule::copyOpenedFile(source, folder, name, platform::MoveRule::KeepExisting,
                                                      /*flushBeforeMove=*/false, /*showProgress=*/true,
                                                      kWholeFileLimitMiB);
            }
            // A file that took the name after it was given: the next free name, as if it had
            // been there from the start.
            while (copied.status == platform::CopyStatus::TargetTaken) {
                folders.markTaken(folder, name);
                name = folders.giveName(folder, lastField(aCopyList(i, kLocationColumn)));
                if (name.empty())
                    break;
                copied = cvFileModule::copyOpenedFile(source, folder, name, platform::MoveRule::KeepExisting,
                                                      /*flushBeforeMove=*/false, /*showProgress=*/true,
                                                      kWholeFileLimitMiB);
            }
            if (copied.status == platform::CopyStatus::Cancelled) {
                ahead.dropAll();
                status.show("Canceling...", i + 1, true);
                Sleep(1);
                break;
            }
            if (copy)
                ahead.settled();
            // Only a complete copy goes to the library.
            if (copied.status != platform::CopyStatus::Copied) {
                if (!name.empty())
                    folders.takeBack(folder, name);
                if (tablesGone()) {
                    ahead.dropAll();
                    notAdded.deviceLeft(m - i, m);
                    break;
                }
                notAddedBecause(i, itunes::copyFailure(copied));
                platform::Yield();
                continue;
            }
            copiedInto = folder;
            status.show(statusOf("Adding Song ", i), i + 1, edge);
            const Added added = addSong(i, folder->path() + "/" + name);
            if (added != Added::Yes) {
                // The library never took it: the day's folder holds no file that it lacks.
                unlinkat(folder->fd(), name.c_str(), 0);
                folders.takeBack(folder, name);
            }
            if (added == Added::Frozen) {
                ahead.dropAll();
                frozenEnd();
                return;
            }
            // The event loop gets its turn at this yield whenever the thread's time slice is
            // spent; a fixed pause per song would only make the run slower.
            platform::Yield();
        }

        ahead.dropAll();
        flushCopies();
        iTunesScriptModule::CloseLog(log);
        ProgressWindow::instance().Close();
        notAdded.show();
    } catch (const platform::NilObjectException&) {
        platform::MsgBox(std::string(kManualMode) + "NilObjectException in AddToiTunesLibrary)");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox(std::string(kManualMode) + "OutOfBoundsException in AddToiTunesLibrary)");
    }
}
