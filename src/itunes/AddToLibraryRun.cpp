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

// The file of a song on a mounted iPod, or why there is none (an empty file and a reason).
struct Opened {
    platform::SourceFileRef file;
    std::string failure;
};

Opened openSource(const platform::OpenFolderRef& deviceRoot, const std::string& location)
{
    const std::string path = copy::pathOnDevice(location);
    if (!deviceRoot || path.empty())
        return {nullptr, copy::kReasonSourceNotValid};
    const platform::SourceResult opened = platform::openSourceBeneath(deviceRoot, path);
    if (!opened.file)
        return {nullptr, itunes::sourceFailure(opened)};
    return {opened.file, {}};
}

constexpr int64_t kWholeFileLimitBytes = static_cast<int64_t>(kWholeFileLimitMiB) * 1048576;

// What a run from a mounted iPod keeps from one song to the next. The small songs are copied a
// few ahead of their adds, on the copy worker, while the songs before them are searched and
// added; a song is still added only after a search made just before its add, so a song that an
// earlier one of the run has brought into the library meanwhile is skipped and its copy deleted.
struct FromIpod {
    FromIpod()
        : folders(SongModule::iTunesMusicFolder->POSIXPath()), ahead(folders),
          deviceVolume(Module1::iPodFound ? Module1::searchedVolume(Module1::currentiPod) : nullptr),
          deviceRoot(deviceVolume.isNil() ? nullptr : platform::openFolder(deviceVolume->POSIXPath()).folder)
    {
    }

    itunes::AddRunFolders folders;
    CopiesAhead ahead;
    const platform::FolderItemRef deviceVolume;
    const platform::OpenFolderRef deviceRoot; // opened once for the whole run

    // The songs from `nextToPlan` on have not been looked at yet. Looking ahead stops at a song
    // too large to be copied ahead until the run has reached it, and waits at one for which
    // there is no room yet.
    int32_t nextToPlan = 0;
    struct Waiting {
        int32_t song = -1;
        platform::SourceFileRef source;
    } waiting;
    bool frozen = false;
    // The current song's search, made while planning in this very pass: no add came between.
    int32_t searchedJustNow = -1;
    bool heldJustNow = false;
};

// One song's file from a mounted iPod, copied into the day's folder under `name`.
struct SongCopy {
    platform::CopyResult copied;
    platform::SourceFileRef source;
    platform::OpenFolderRef folder;
    std::string name;
};

} // namespace

// One add run, in the order it goes: the log and the progress window, the day's playlist, the
// music folder, then one step per song (fetched from a phone, or copied from a mounted iPod), and
// at the end the report of every song that was meant to be added and was not.
class NewCopyThread::AddRun {
public:
    explicit AddRun(NewCopyThread& thread) : m_thread(thread) {}

    void run();

private:
    // How one song's step ends: the run goes on with the next song, stops before it (a cancel, or
    // the device leaving; the report still comes), or ends because the library stopped answering.
    enum class SongEnd { Next, Stop, Frozen };
    enum class Added { Yes, Refused, Frozen };

    // Opens the run's log and shows the progress window.
    void open();
    bool makePlaylist();
    bool findMusicFolder();
    // The song loops; false when the run ended as frozen.
    bool addFromPhone();
    SongEnd songFromPhone(int32_t i);
    FolderItemRef fetchFromPhone(int32_t i, const std::string& location, bool edge, std::string& failure);
    bool addFromIpod();
    SongEnd songFromIpod(FromIpod& ipod, int32_t i);
    void planAhead(FromIpod& ipod, int32_t current);
    std::optional<SongEnd> copySong(FromIpod& ipod, int32_t i, CopiesAhead::Copy* copy, bool edge, SongCopy& made);
    SongEnd addCopy(FromIpod& ipod, int32_t i, const SongCopy& made, bool edge);
    Added addSong(int32_t i, const std::string& path);
    void report();

    const std::string& cell(int32_t i, int column) { return m_thread.aCopyList(i, column); }
    bool isEdge(int32_t i) const { return i == 0 || i == m_total - 1; }
    std::string statusOf(const char* what, int32_t i)
    {
        return what + platform::Str(i + 1) + m_of + cell(i, kSongColumn);
    }
    void showCancelling(int32_t i);
    // A device that leaves takes the song table with it (and a new load replaces it): the run
    // then stops before the next song, as on a cancel, keeping the songs it added.
    bool tablesGone() const { return ReadPlaylistsThread::currentGeneration() != m_tables; }
    SongEnd deviceLeftAt(int32_t i);
    void notAddedBecause(int32_t i, const std::string& reason);
    void flushCopies();
    void frozenEnd();

    NewCopyThread& m_thread;
    const platform::Date m_started;
    ScriptLog m_log;
    int32_t m_total = 0;
    std::string m_of;
    std::string m_playlistName;
    platform::AppleScriptMBS m_runner;
    FolderItemRef m_root;
    RunStatus m_status;
    uint64_t m_tables = 0;
    // However the run ends, the songs it copied are on the disk, not only in the page cache,
    // before it is over: a drive unplugged right after keeps them whole.
    platform::OpenFolderRef m_copiedInto;
    // Every song meant to be added that was not, said at the end in one window.
    itunes::NotAddedSongs m_notAdded;
};

void NewCopyThread::AddRun::run()
{
    open();
    if (!makePlaylist() || !findMusicFolder())
        return;
    m_tables = ReadPlaylistsThread::currentGeneration();
    const bool ended = MobileDevice::connected ? addFromPhone() : addFromIpod();
    if (ended)
        report();
}

void NewCopyThread::AddRun::open()
{
    m_log = iTunesScriptModule::OpenLog("AddToiTunes_Logfile_", m_started);
    if (m_log.failed)
        throw platform::NilObjectException("the desktop log cannot be created");
    if (AddtoiTunesWindow::exists())
        AddtoiTunesWindow::instance().Close();

    m_total = m_thread.copyListPointer;
    m_of = " of " + platform::Str(m_total) + ": ";
    ProgressWindow::instance().Show();
    ProgressWindow::instance().ProgressBar1.Maximum = m_total;
    ProgressWindow::instance().CopyStatic.Text = "Locating iTunes...";
    ProgressWindow::instance().Refresh();
    MainWindow::instance().Refresh();
}

// The day's playlist "Additions <date>", used when the library has it and made when not; false
// when the library stopped answering or could not read its file (the user is told).
bool NewCopyThread::AddRun::makePlaylist()
{
    m_playlistName = "Additions " + m_started.ShortDate();
    m_runner.UnicodeText = true;
    if (iTunesScriptModule::IsFrozenResult(
            iTunesScriptModule::RunScript(m_runner, iTunesScriptModule::PlaylistScript(m_playlistName), m_log, true))) {
        m_thread.iTunesFrozen();
        return false;
    }
    if (iTunesScriptModule::LibraryNotRead(m_runner)) {
        iTunesScriptModule::CloseLog(m_log);
        return false;
    }
    return true;
}

// Without a music folder no song could be placed; saying so beats a run that seems to add songs
// and adds none.
bool NewCopyThread::AddRun::findMusicFolder()
{
    m_root = itunes::rootFolder();
    if (m_root.isNil()) {
        ProgressWindow::instance().Close();
        platform::MsgBox("iTunes Music folder not found");
        return false;
    }
    return true;
}

void NewCopyThread::AddRun::report()
{
    flushCopies();
    iTunesScriptModule::CloseLog(m_log);
    ProgressWindow::instance().Close();
    m_notAdded.show();
}

void NewCopyThread::AddRun::showCancelling(int32_t i)
{
    m_status.show("Canceling...", i + 1, true);
    m_thread.Sleep(1);
}

NewCopyThread::AddRun::SongEnd NewCopyThread::AddRun::deviceLeftAt(int32_t i)
{
    m_notAdded.deviceLeft(m_total - i, m_total);
    return SongEnd::Stop;
}

void NewCopyThread::AddRun::notAddedBecause(int32_t i, const std::string& reason)
{
    m_notAdded.add(cell(i, kArtistColumn), cell(i, kSongColumn), reason);
}

void NewCopyThread::AddRun::flushCopies()
{
    if (!m_copiedInto)
        return;
    const int error = platform::flushFileSystem(m_copiedInto);
    if (error != 0)
        platform::MsgBox("The songs copied into \"" + m_copiedInto->path() + "\": " + copy::kReasonNotFlushed + " (" +
                         copy::writeFailure(error) + ").");
    m_copiedInto = nullptr;
}

void NewCopyThread::AddRun::frozenEnd()
{
    flushCopies();
    m_thread.iTunesFrozen();
    m_notAdded.show();
}

// Runs the add-song script for song i's file. A song the library refused is reported here; the
// caller deletes the file, which the library never took.
NewCopyThread::AddRun::Added NewCopyThread::AddRun::addSong(int32_t i, const std::string& path)
{
    const std::string script = iTunesScriptModule::AddSongScript(
        m_playlistName, path, cell(i, kRatingColumn), cell(i, kLastPlayedColumn), cell(i, kPlayCountColumn),
        cell(i, kSongColumn), cell(i, kArtistColumn), cell(i, kAlbumColumn));
    if (iTunesScriptModule::IsFrozenResult(iTunesScriptModule::RunScript(m_runner, script, m_log, true)))
        return Added::Frozen;
    if (m_runner.Lasterror() != 0) {
        notAddedBecause(i, itunes::refusal(m_runner.Lasterror()));
        return Added::Refused;
    }
    m_notAdded.added();
    return Added::Yes;
}

// From a phone, one song after the other: each is fetched into its file and added.
bool NewCopyThread::AddRun::addFromPhone()
{
    for (int32_t i = 0; i <= m_total - 1; ++i) {
        const SongEnd end = songFromPhone(i);
        if (end == SongEnd::Frozen) {
            frozenEnd();
            return false;
        }
        if (end == SongEnd::Stop)
            break;
        platform::Yield();
    }
    return true;
}

NewCopyThread::AddRun::SongEnd NewCopyThread::AddRun::songFromPhone(int32_t i)
{
    if (tablesGone())
        return deviceLeftAt(i);
    const std::string location = cell(i, kLocationColumn);
    FolderItemRef f;
    const bool held = m_thread.isSongAlreadyIniTunes(i);
    if (itunes::lastSearchWasFrozen())
        return SongEnd::Frozen;
    const bool edge = isEdge(i);
    std::string failure;
    if (held) {
        m_notAdded.added();
        m_status.show(statusOf("Skipping Song ", i), i + 1, edge);
    } else {
        f = fetchFromPhone(i, location, edge, failure);
    }
    if (Module1::CancelList) {
        showCancelling(i);
        return SongEnd::Stop;
    }
    if (held)
        return SongEnd::Next;
    if (f.isNil() || !f->Exists() || f->Directory()) {
        // The device may have left during the fetch: that is said once, at the end.
        if (tablesGone())
            return deviceLeftAt(i);
        notAddedBecause(i, failure.empty() ? std::string(itunes::kReasonNotFetched) : failure);
        return SongEnd::Next;
    }
    if (const std::string parent = f->Parent()->POSIXPath(); !m_copiedInto || m_copiedInto->path() != parent)
        m_copiedInto = platform::openFolder(parent).folder;
    m_status.show(statusOf("Adding Song ", i), i + 1, edge);
    const Added added = addSong(i, f->UnixpathMBS());
    if (added != Added::Yes)
        f->Delete(); // the library never took it
    return added == Added::Frozen ? SongEnd::Frozen : SongEnd::Next;
}

// Fetches song i into a free file of its folder. A Location that names no place on the phone is
// not asked for; a fetch that fails leaves no file, so the song is neither added nor counted.
// `failure` says why when there is a reason to give.
NewCopyThread::FolderItemRef NewCopyThread::AddRun::fetchFromPhone(int32_t i, const std::string& location, bool edge,
                                                                   std::string& failure)
{
    const FolderItemRef f =
        itunes::freeChildForDeviceName(m_thread.CreateiTunesFolders(m_root, i), lastField(location));
    const std::string devicePath = MobileDevice::devicePathFromLocation(location);
    if (f.isNil()) {
        failure = copy::kReasonNoFolder;
    } else if (devicePath.empty()) {
        failure = copy::kReasonSourceNotValid;
    } else {
        m_status.show(statusOf("Copying Song ", i), i + 1, edge);
        if (!MobileDevice::getFile(devicePath, f, true))
            failure = itunes::kReasonNotFetched;
    }
    return f;
}

bool NewCopyThread::AddRun::addFromIpod()
{
    FromIpod ipod;
    for (int32_t i = 0; i <= m_total - 1; ++i) {
        const SongEnd end = songFromIpod(ipod, i);
        if (end == SongEnd::Frozen) {
            ipod.ahead.dropAll();
            frozenEnd();
            return false;
        }
        if (end == SongEnd::Stop)
            break;
        // The event loop gets its turn at this yield whenever the thread's time slice is spent; a
        // fixed pause per song would only make the run slower.
        platform::Yield();
    }
    ipod.ahead.dropAll();
    return true;
}

NewCopyThread::AddRun::SongEnd NewCopyThread::AddRun::songFromIpod(FromIpod& ipod, int32_t i)
{
    if (tablesGone()) {
        ipod.ahead.dropAll();
        return deviceLeftAt(i);
    }
    ipod.searchedJustNow = -1;
    planAhead(ipod, i);
    bool held = false;
    if (!ipod.frozen) {
        if (ipod.searchedJustNow == i) {
            held = ipod.heldJustNow;
        } else {
            held = m_thread.isSongAlreadyIniTunes(i);
            ipod.frozen = itunes::lastSearchWasFrozen();
        }
    }
    if (ipod.frozen)
        return SongEnd::Frozen;
    CopiesAhead::Copy* copy = ipod.ahead.of(i);
    const bool edge = isEdge(i);
    if (held) {
        m_notAdded.added();
        if (copy) {
            ipod.ahead.drop(*copy);
            ipod.ahead.settled();
        }
        m_status.show(statusOf("Skipping Song ", i), i + 1, edge);
    }
    if (Module1::CancelList) {
        ipod.ahead.dropAll();
        showCancelling(i);
        return SongEnd::Stop;
    }
    if (held)
        return SongEnd::Next;
    SongCopy made;
    if (const std::optional<SongEnd> end = copySong(ipod, i, copy, edge, made))
        return *end;
    return addCopy(ipod, i, made, edge);
}

// Looks at the songs after the current one and starts the copies of the small ones, as many as
// there is room for.
void NewCopyThread::AddRun::planAhead(FromIpod& ipod, int32_t current)
{
    while (ipod.nextToPlan < m_total && ipod.nextToPlan <= current + static_cast<int32_t>(kSongsAhead)) {
        const int32_t j = ipod.nextToPlan;
        platform::SourceFileRef source;
        if (ipod.waiting.song == j && j != current) {
            source = ipod.waiting.source;
        } else {
            const bool held = m_thread.isSongAlreadyIniTunes(j);
            if (itunes::lastSearchWasFrozen()) {
                ipod.frozen = true;
                return;
            }
            if (j == current) {
                ipod.searchedJustNow = j;
                ipod.heldJustNow = held;
            }
            ipod.waiting = FromIpod::Waiting{};
            if (held) {
                ++ipod.nextToPlan;
                continue;
            }
            source = openSource(ipod.deviceRoot, cell(j, kLocationColumn)).file;
        }
        ipod.waiting = FromIpod::Waiting{};
        if (source && (source->length() > kWholeFileLimitBytes || !ipod.ahead.roomFor(source->length()))) {
            if (j == current)
                ++ipod.nextToPlan; // copied alone, in order
            else
                ipod.waiting = FromIpod::Waiting{j, source};
            return;
        }
        ++ipod.nextToPlan;
        if (!source)
            continue;
        const platform::OpenFolderRef folder = ipod.folders.datedFolder();
        const std::string name = ipod.folders.giveName(folder, lastField(cell(j, kLocationColumn)));
        if (name.empty())
            continue;
        ipod.ahead.add({j, source->length(), source, folder, name,
                        cvFileModule::startWholeFileCopy(source, folder, name, platform::MoveRule::KeepExisting,
                                                         /*flushBeforeMove=*/false, /*showProgress=*/true,
                                                         /*startWriteback=*/true)});
    }
}

// Song i's copy: made ahead, or made now (a large song, or one the look ahead found in the
// library and the search now does not). Nothing when `made` holds a complete copy for the
// library; else how the song's step ends, the song reported or the run stopped.
std::optional<NewCopyThread::AddRun::SongEnd>
NewCopyThread::AddRun::copySong(FromIpod& ipod, int32_t i, CopiesAhead::Copy* copy, bool edge, SongCopy& made)
{
    if (copy) {
        made.source = copy->source;
        made.folder = copy->folder;
        made.name = copy->name;
        m_status.show(statusOf("Copying Song ", i), i + 1, edge);
        // A Cancel pressed while the copy goes stops it and every copy after it.
        made.copied = copy->job->wait([&](int64_t) {
            if (!Module1::CancelList)
                return true;
            ipod.ahead.cancelAll();
            return false;
        });
    } else {
        const Opened opened = openSource(ipod.deviceRoot, cell(i, kLocationColumn));
        made.source = opened.file;
        made.folder = made.source ? ipod.folders.datedFolder() : nullptr;
        made.name = ipod.folders.giveName(made.folder, lastField(cell(i, kLocationColumn)));
        if (made.name.empty()) {
            // Nothing on the device to copy, or nowhere to put it.
            if (tablesGone())
                return deviceLeftAt(i);
            notAddedBecause(i,
                            !made.source       ? opened.failure
                                : !made.folder ? std::string(copy::kReasonNoFolder)
                                               : std::string(copy::kReasonNoFreeName));
            return SongEnd::Next;
        }
        const bool large = made.source->length() > kWholeFileLimitBytes;
        m_status.show(statusOf("Copying Song ", i), i + 1, edge || large);
        made.copied =
            cvFileModule::copyOpenedFile(made.source, made.folder, made.name, platform::MoveRule::KeepExisting,
                                         /*flushBeforeMove=*/false, /*showProgress=*/true, kWholeFileLimitMiB);
    }
    // A file that took the name after it was given: the next free name, as if it had been there
    // from the start.
    while (made.copied.status == platform::CopyStatus::TargetTaken) {
        ipod.folders.markTaken(made.folder, made.name);
        made.name = ipod.folders.giveName(made.folder, lastField(cell(i, kLocationColumn)));
        if (made.name.empty())
            break;
        made.copied =
            cvFileModule::copyOpenedFile(made.source, made.folder, made.name, platform::MoveRule::KeepExisting,
                                         /*flushBeforeMove=*/false, /*showProgress=*/true, kWholeFileLimitMiB);
    }
    if (made.copied.status == platform::CopyStatus::Cancelled) {
        ipod.ahead.dropAll();
        showCancelling(i);
        return SongEnd::Stop;
    }
    if (copy)
        ipod.ahead.settled();
    // Only a complete copy goes to the library.
    if (made.copied.status != platform::CopyStatus::Copied) {
        if (!made.name.empty())
            ipod.folders.takeBack(made.folder, made.name);
        if (tablesGone()) {
            ipod.ahead.dropAll();
            return deviceLeftAt(i);
        }
        notAddedBecause(i, itunes::copyFailure(made.copied));
        return SongEnd::Next;
    }
    return std::nullopt;
}

// Adds song i's complete copy to the library; a file the library did not take is deleted, so
// the day's folder holds no file that the library lacks.
NewCopyThread::AddRun::SongEnd NewCopyThread::AddRun::addCopy(FromIpod& ipod, int32_t i, const SongCopy& made,
                                                              bool edge)
{
    m_copiedInto = made.folder;
    m_status.show(statusOf("Adding Song ", i), i + 1, edge);
    const Added added = addSong(i, made.folder->path() + "/" + made.name);
    if (added != Added::Yes) {
        unlinkat(made.folder->fd(), made.name.c_str(), 0);
        ipod.folders.takeBack(made.folder, made.name);
    }
    return added == Added::Frozen ? SongEnd::Frozen : SongEnd::Next;
}

void NewCopyThread::iTunesFrozen() { iTunesScriptModule::iTunesFrozen(); }

void NewCopyThread::AddToItunesLibraryNew()
{
    try {
        AddRun run(*this);
        run.run();
    } catch (const platform::NilObjectException&) {
        platform::MsgBox(std::string(kManualMode) + "NilObjectException in AddToiTunesLibrary)");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox(std::string(kManualMode) + "OutOfBoundsException in AddToiTunesLibrary)");
    }
}
