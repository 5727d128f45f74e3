#include "copy/NewCopyThread.h"

#include "copy/CopyMessages.h"
#include "copy/CopyNames.h"
#include "copy/FileMoves.h"
#include "copy/SafeName.h"
#include "copy/cvFileModule.h"
#include "itunes/iTunesLibrary.h"
#include "mobiledevice/MobileDevice.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Date.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SafeCopy.h"
#include "platform/files/Shell.h"
#include "platform/files/Volumes.h"
#include "platform/runtime/Ticks.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <algorithm>
#include <cerrno>

namespace {

// The run under way, if any. A weak reference, so that a run object nobody holds any more
// cannot keep the engine busy; `finished` covers a run object someone still holds after its end.
std::weak_ptr<NewCopyThread> g_activeRun;
bool g_activeRunFinished = true;

} // namespace

NewCopyThread::NewCopyThread(bool addToLibrary) : m_addToLibrary(addToLibrary)
{
    aCopyList.Redim(-1, kCopyListColumns - 1);
}

NewCopyThread::~NewCopyThread() = default;

bool NewCopyThread::isRunActive()
{
    return !g_activeRunFinished && !g_activeRun.expired();
}

bool NewCopyThread::startRun(int32_t wholeFileLimitMiB)
{
    if (isRunActive())
        return false;
    auto run = std::make_shared<NewCopyThread>(Module1::needToAddToLibrary);
    run->wholeFileLimitMiB = wholeFileLimitMiB;
    g_activeRun = run;
    g_activeRunFinished = false;
    run->Run();
    return true;
}

namespace {

// Frees the engine for the next command.
void endRun(const NewCopyThread* run)
{
    Module1::needToAddToLibrary = false;
    if (g_activeRun.lock().get() == run)
        g_activeRunFinished = true;
}

} // namespace

void NewCopyThread::Event_Run()
{
    // Whichever way the run ends (its own end, a caught failure, any other exception, or the
    // thread being killed and unwound), the engine is free again afterwards and no add request
    // outlives the run it was made for.
    struct EndOfRun {
        NewCopyThread* run;
        ~EndOfRun() { endRun(run); }
    } endOfRun{this};

    auto failed = [](const char* what) {
        platform::MsgBox(copy::kManualModePrefix + std::string(what) + " in CopyThread)");
        // No progress sheet stays behind with stale text, and no cancel outlives the run.
        if (ProgressWindow::exists())
            ProgressWindow::instance().Close();
        Module1::CancelList = false;
        Module1::needToAddToLibrary = false;
    };
    try {
        runSteps();
    } catch (const platform::NilObjectException&) {
        failed("NilObjectException");
    } catch (const platform::OutOfBoundsException&) {
        failed("OutOfBoundsException");
    }
}

void NewCopyThread::runSteps()
{
    Priority = 100;
    copyListPointer = 0;
    // A Cancel pressed during an earlier job that never looked at the flag must not stop this run.
    Module1::CancelList = false;

    ProgressWindow::instance().Show();
    ProgressWindow::instance().ProgressBar1.Maximum = 0;
    ProgressWindow::instance().CopyStatic.Text = "Checking for Songs...";
    ProgressWindow::instance().CancelButton.Visible = false;
    ProgressWindow::instance().Height = ProgressWindow::instance().Height - 30;

    bool resetDisplay = false;
    bool closeWindow = false;
    if (!(Module1::selectedSongs > 0)) {
        platform::MsgBox("No Songs Selected");
        ProgressWindow::instance().Close();
    } else {
        FindSelectedSongs();
        ProgressWindow::instance().Close();
        closeWindow = true;

        if (!Module1::iPodFound && !MobileDevice::connected) {
            platform::MsgBox("No iPod Found");
        } else {
            resetDisplay = true;
            if (!(copyListPointer > 0)) {
                platform::MsgBox("No files Found to copy");
            } else if (m_addToLibrary) {
                Module1::needToAddToLibrary = false;
                AddToItunesLibraryNew();
            } else {
                FolderItemRef destination = platform::SelectFolder();
                if (destination.isNil()) {
                    // Cancelled: nothing to say.
                } else if (!destination->Exists()) {
                    platform::MsgBox("Destination folder does not exist");
                } else if (!Module1::isThereEnoughRoom(destination)) {
                    platform::MsgBox("There is not enough room on that volume to copy the selected songs.");
                } else {
                    ProgressWindow::instance().Show();
                    ProgressWindow::instance().ProgressBar1.Maximum = copyListPointer;
                    copySongs(destination);
                }
            }
        }
    }

    // The window was closed after the gathering; a reset is only for a window the loop showed.
    if (resetDisplay && ProgressWindow::exists()) {
        ProgressWindow::instance().ProgressBar1.Value = 0;
        ProgressWindow::instance().ProgressBar1.Maximum = 100;
        ProgressWindow::instance().CopyStatic.Text = "iPod Activity: Idle";
    }
    if (closeWindow && ProgressWindow::exists())
        ProgressWindow::instance().Close();

    reportNotCopied();

    Module1::CancelList = false;
    // The engine is free before the pause, so a command given right after a run is not refused.
    endRun(this);
    Sleep(500);
}

void NewCopyThread::copySongs(const FolderItemRef& destination)
{
    m_notCopied.clear();
    m_folderNames.clear();
    m_sourcesTaken.clear();
    m_copiedRows.clear();
    m_settled.assign(static_cast<size_t>(std::max(copyListPointer, 0)), false);
    m_deviceLeft = false;
    m_flushSeconds = 0;
    // The device's volume is looked up once: the volume list is read from the system on every
    // look-up, and a volume that went away mid-run must not be replaced by whichever volume then
    // takes its number.
    m_fromPhone = MobileDevice::connected;
    m_deviceRoot = m_fromPhone ? nullptr : Module1::searchedVolume(Module1::currentiPod);
    m_deviceMount = m_deviceRoot.isNil() ? platform::MountedVolume{}
                                         : Module1::searchedVolumes[static_cast<size_t>(Module1::currentiPod)];
    // A device unplugged before the copy began has no volume any more: that is said once, not
    // asked about for every song.
    if (!m_fromPhone && m_deviceRoot.isNil() && Module1::iPodFound)
        m_deviceLeft = true;
    // Every song's folder is opened from the chosen folder's handle, level by level, so nothing
    // that changes under a path during the run can lead a write elsewhere.
    m_destination = destination.isNil() ? nullptr : platform::openFolder(destination->POSIXPath()).folder;
    // Copies that nobody will wait for (the thread killed in the middle) stop at once.
    struct StopCopiesLeft {
        std::deque<CopyUnderWay>& underWay;
        ~StopCopiesLeft()
        {
            for (const CopyUnderWay& copy : underWay)
                copy.job->cancel();
            underWay.clear();
        }
    } stopCopiesLeft{m_underWay};
    m_bytesUnderWay = 0;
    for (int32_t row = 0; row <= copyListPointer - 1; ++row) {
        if (m_deviceLeft || Module1::CancelList)
            break;
        // A failure inside one song is that song's failure: the others are still copied.
        try {
            copyOneSong(row);
        } catch (const platform::NilObjectException&) {
            addNotCopied(row, copy::internalFailure("NilObjectException"));
        } catch (const platform::OutOfBoundsException&) {
            addNotCopied(row, copy::internalFailure("OutOfBoundsException"));
        }
        platform::Yield();
    }
    collectCopies(0, 0);

    // When there is a report, it counts every song not copied, also those a cancel stopped; a
    // device that left is always said, with the songs it took.
    if (m_deviceLeft || (Module1::CancelList && !m_notCopied.empty()))
        for (int32_t row = 0; row < static_cast<int32_t>(m_settled.size()); ++row)
            if (!m_settled[static_cast<size_t>(row)])
                addNotCopied(row, m_deviceLeft ? copy::kReasonDeviceGone : copy::kReasonCancelled);

    // The copies are on the disk, not only in the page cache, before the run says it is done: a
    // drive unplugged right after keeps them whole.
    if (m_destination && !m_copiedRows.empty()) {
        const double start = platform::Microseconds();
        const int error = platform::flushFileSystem(m_destination);
        m_flushSeconds = (platform::Microseconds() - start) / 1e6;
        if (error != 0)
            for (int32_t row : m_copiedRows)
                addNotCopied(row, copy::kReasonNotFlushed);
    }
    m_destination = nullptr;
    // Reasons come as the copies end; the report lists the songs in the copy list's order.
    std::stable_sort(m_notCopied.begin(), m_notCopied.end(),
                     [](const NotCopied& a, const NotCopied& b) { return a.row < b.row; });
}

void NewCopyThread::collectCopies(size_t files, int64_t bytes)
{
    while (!m_underWay.empty() &&
           (m_underWay.front().job->finished() || m_underWay.size() > files || m_bytesUnderWay > bytes)) {
        const CopyUnderWay copy = m_underWay.front();
        m_underWay.pop_front();
        m_bytesUnderWay -= copy.bytes;
        // A Cancel pressed while the copies go stops every one of them within a chunk.
        const platform::CopyResult result = copy.job->wait([this](int64_t) {
            if (!Module1::CancelList)
                return true;
            for (const CopyUnderWay& other : m_underWay)
                other.job->cancel();
            return false;
        });
        if (Module1::CancelList)
            for (const CopyUnderWay& other : m_underWay)
                other.job->cancel();
        takeResult(copy.row, result);
    }
}

namespace {

enum class Overwrite { Keep, Replace };

Overwrite overwriteRule(int64_t targetSeconds, const platform::SourceFileRef& source, bool phone)
{
    if (!Module1::copyOverOrig)
        return Overwrite::Keep;
    if (Module1::OnlyIfNewerModDate && !phone)
        return targetSeconds < source->modificationSeconds() ? Overwrite::Replace : Overwrite::Keep;
    return Overwrite::Replace;
}

// More songs than this sharing one name in one folder is no music library.
constexpr int kMaxNumberedNames = 9999;

// How far the preparing of songs may run ahead of their copies.
constexpr size_t kSongsAhead = 16;
constexpr int64_t kBytesAhead = 4 * 1048576;

} // namespace

void NewCopyThread::addNotCopied(int32_t row, const std::string& reason)
{
    settle(row);
    m_notCopied.push_back(NotCopied{row, reason});
}

void NewCopyThread::settle(int32_t row)
{
    if (row >= 0 && static_cast<size_t>(row) < m_settled.size())
        m_settled[static_cast<size_t>(row)] = true;
}

bool NewCopyThread::deviceLeft()
{
    if (m_deviceLeft)
        return true;
    if (m_fromPhone) {
        m_deviceLeft = !MobileDevice::connected;
    } else if (!m_deviceRoot.isNil()) {
        // Gone means the device's own mount is gone, whatever is mounted in its place now.
        m_deviceLeft = platform::rootIfStillMounted(m_deviceMount).isNil();
    }
    return m_deviceLeft;
}

platform::SourceFileRef NewCopyThread::openSongSource(int32_t row, const std::string& location)
{
    const std::string path = copy::pathOnDevice(location);
    if (m_deviceLeft)
        return nullptr;
    if (m_deviceRoot.isNil() || path.empty()) {
        addNotCopied(row, copy::kReasonSourceNotValid);
        askAboutMissingSource(row, /*notValid=*/true);
        return nullptr;
    }
    // Unplugged mid-run, the device's mount point is an empty folder or another volume's root:
    // what stands there now is not the iPod's, and nothing is read from it.
    if (deviceLeft())
        return nullptr;
    const platform::SourceResult opened = platform::openSourceBeneath(m_deviceRoot->POSIXPath(), path);
    switch (opened.outcome) {
    case platform::SourceOutcome::Opened: return opened.file;
    case platform::SourceOutcome::Missing:
        // A whole device gone is said once at the end, not asked about song by song.
        if (deviceLeft())
            return nullptr;
        addNotCopied(row, copy::kReasonSourceMissing);
        askAboutMissingSource(row, /*notValid=*/false);
        return nullptr;
    case platform::SourceOutcome::Outside:
        addNotCopied(row, copy::kReasonSourceOutside);
        askAboutMissingSource(row, /*notValid=*/true);
        return nullptr;
    case platform::SourceOutcome::NotAFile:
        addNotCopied(row, copy::kReasonSourceNotAFile);
        askAboutMissingSource(row, /*notValid=*/true);
        return nullptr;
    case platform::SourceOutcome::Unreadable: break;
    }
    if (deviceLeft())
        return nullptr;
    addNotCopied(row, copy::readFailure(opened.error));
    askAboutMissingSource(row, /*notValid=*/false);
    return nullptr;
}

platform::FolderResult NewCopyThread::openSongFolder(const platform::OpenFolderRef& root, int32_t row,
                                                     std::string& failedLevel)
{
    std::vector<int> levels;
    switch (Module1::CopyDestFolderType) {
    case 1: levels = {kArtistColumn}; break;
    case 2: levels = {kArtistColumn, kAlbumColumn}; break;
    case 3: levels = {kComposerColumn, kAlbumColumn}; break;
    case 4: levels = {kAlbumColumn}; break;
    default: break;
    }
    platform::FolderResult level{root, platform::FolderOutcome::Opened, 0};
    for (int column : levels) {
        // Tags can hold anything; each level is made one harmless name.
        const std::string name = copy::safeComponent(std::string(aCopyList(row, column)));
        platform::FolderResult next = platform::openSubfolder(level.folder, name, /*create=*/true);
        if (next.outcome != platform::FolderOutcome::Opened) {
            failedLevel = level.folder->path() + "/" + name;
            if (next.outcome == platform::FolderOutcome::NotAFolder &&
                platform::itemStatus(level.folder, name).kind == platform::ItemKind::Link)
                next.error = ELOOP;
            return next;
        }
        level = std::move(next);
    }
    return level;
}

NewCopyThread::FolderNames& NewCopyThread::namesIn(const platform::OpenFolderRef& folder)
{
    const auto key = std::make_pair(folder->device(), folder->inode());
    auto found = m_folderNames.find(key);
    if (found == m_folderNames.end()) {
        // Found out once per folder: a FAT or exFAT drive, or a folder of a case-insensitive
        // file system, takes "Song" and "song" for one file.
        found = m_folderNames.emplace(key, FolderNames{platform::probeNameComparison(folder), {}}).first;
    }
    return found->second;
}

// The folder of a song and its name there, with what stands under the name; no name when the
// song has none (it is then reported).
struct NewCopyThread::SongTarget {
    platform::OpenFolderRef folder;
    std::string name;
    platform::ItemStatus target;
};

void NewCopyThread::copyOneSong(int32_t row)
{
    if (Module1::CancelList)
        return;

    const std::string location(aCopyList(row, kLocationColumn));
    const bool phone = m_fromPhone;

    platform::SourceFileRef source;
    if (!phone) {
        source = openSongSource(row, location);
        if (!source)
            return;
    }
    if (!takeSource(row, location, source))
        return;

    const SongTarget song = findTarget(row, location);
    const std::string& name = song.name;
    const platform::ItemStatus& target = song.target;
    // What stands under the name (a file, or a link, dangling or not) is judged by itself: no
    // link is followed, written through or replaced unless the rules say replace.
    const bool targetExists = !name.empty() && target.kind != platform::ItemKind::Missing;
    bool copyIt = !name.empty();
    if (copyIt && targetExists)
        copyIt = phone ? Module1::copyOverOrig
                       : overwriteRule(target.modificationSeconds, source, phone) == Overwrite::Replace;

    showProgress(row);

    if (!copyIt) {
        // Kept: a file stays as it was. A link at the name is no song file of the user's, and
        // nothing is written through it, so the song is not copied and the report says why.
        if (targetExists && target.kind == platform::ItemKind::Link)
            addNotCopied(row, copy::kReasonTargetIsLink);
        else
            settle(row);
        return;
    }

    if (phone) {
        copyFromPhone(row, location, song.folder, name);
        return;
    }
    copyFromDevice(row, source, song.folder, name, targetExists);
}

// One source file is one copy within a run, however often the selection holds it (two playlists
// that share songs, a playlist that lists a song twice, a link to another song).
bool NewCopyThread::takeSource(int32_t row, const std::string& location, const platform::SourceFileRef& source)
{
    const std::string sourceKey = m_fromPhone
        ? "phone:" + MobileDevice::devicePathFromLocation(location)
        : std::to_string(source->device()) + ":" + std::to_string(source->inode());
    if (sourceKey != "phone:" && !m_sourcesTaken.insert(sourceKey).second) {
        settle(row);
        showProgress(row);
        return false;
    }
    return true;
}

NewCopyThread::SongTarget NewCopyThread::findTarget(int32_t row, const std::string& location)
{
    SongTarget song;
    if (!m_destination) {
        addNotCopied(row, copy::kReasonNoFolder);
        return song;
    }
    std::string failedLevel;
    const platform::FolderResult opened = openSongFolder(m_destination, row, failedLevel);
    if (opened.outcome != platform::FolderOutcome::Opened) {
        if (opened.error == ELOOP)
            addNotCopied(row, copy::kReasonLinkedFolder);
        else if (opened.outcome == platform::FolderOutcome::Failed && opened.error != 0 && opened.error != ENOENT)
            addNotCopied(row, std::string(copy::kReasonNoFolder) + ": " + copy::writeFailure(opened.error));
        else
            addNotCopied(row, copy::kReasonNoFolder);
        return song;
    }
    song.folder = opened.folder;
    song.name = freeName(row, song.folder, location, song.target);
    return song;
}

// A name in the folder that no earlier song of this run has been given. The k-th song of a group
// that would share a name is always numbered k, so running the same copy again meets the same
// names and replaces (or keeps) what the last run wrote, and numbering comes before any cut, so a
// numbered name fits as well as the plain one.
std::string NewCopyThread::freeName(int32_t row, const platform::OpenFolderRef& folder, const std::string& location,
                                    platform::ItemStatus& target)
{
    const std::string wanted =
        Module1::RenameSongsWhenCopied > 0 ? RenameFiles(location, row) : copy::deviceFileName(location);
    FolderNames& names = namesIn(folder);
    std::string name;
    for (int k = 0; k <= kMaxNumberedNames; ++k) {
        const std::string candidate = copy::safeComponent(k == 0 ? wanted : platform::Str(k) + "_" + wanted);
        if (names.given.count(platform::nameKey(candidate, names.comparison)) > 0)
            continue;
        target = platform::itemStatus(folder, candidate);
        // A folder in the file's place is nobody's song file.
        if (target.kind == platform::ItemKind::Folder)
            continue;
        name = candidate;
        break;
    }
    if (name.empty())
        addNotCopied(row, copy::kReasonNoFreeName);
    else
        names.given.insert(platform::nameKey(name, names.comparison));
    return name;
}

void NewCopyThread::copyFromDevice(int32_t row, const platform::SourceFileRef& source,
                                   const platform::OpenFolderRef& folder, const std::string& name, bool targetExists)
{
    // Where the rules keep an existing file, the move into place never replaces anything, not even
    // a file that appeared since the look-up.
    const platform::MoveRule rule = targetExists ? platform::MoveRule::Replace : platform::MoveRule::KeepExisting;
    const int64_t length = source->length();
    if (length <= static_cast<int64_t>(wholeFileLimitMiB) * 1048576) {
        // Small songs are copied while the next ones are made ready, a few ahead at most, so the
        // status line never runs far ahead of the copies.
        m_underWay.push_back(
            {row, length, cvFileModule::startWholeFileCopy(source, folder, name, rule, targetExists, true)});
        m_bytesUnderWay += length;
        collectCopies(kSongsAhead, kBytesAhead);
        return;
    }
    // A large song has the per-file bar to itself.
    collectCopies(0, 0);
    takeResult(row,
               cvFileModule::copyOpenedFile(source, folder, name, rule, /*flushBeforeMove=*/targetExists, true,
                                            wholeFileLimitMiB));
}

void NewCopyThread::takeResult(int32_t row, const platform::CopyResult& result)
{
    switch (result.status) {
    case platform::CopyStatus::Copied:
        settle(row);
        m_copiedRows.push_back(row);
        break;
    case platform::CopyStatus::Cancelled: break;
    case platform::CopyStatus::TargetTaken: settle(row); break;
    case platform::CopyStatus::SourceShort:
    case platform::CopyStatus::ReadFailed:
        // The song in flight when the device left is one of those it took.
        if (deviceLeft())
            break;
        addNotCopied(row, result.status == platform::CopyStatus::SourceShort ? std::string(copy::kReasonSourceShort)
                                                                             : copy::readFailure(result.error));
        break;
    case platform::CopyStatus::NameRefused: addNotCopied(row, copy::kReasonNameTooLong); break;
    case platform::CopyStatus::WriteFailed: addNotCopied(row, copy::writeFailure(result.error)); break;
    }
}

void NewCopyThread::copyFromPhone(int32_t row, const std::string& location, const platform::OpenFolderRef& folder,
                                  const std::string& name)
{
    const FolderItemRef target = platform::FolderItem::fromPath(folder->path() + "/" + name);
    bool copied = false;
    bool cancelled = false;
    // The fetch goes to a fresh file beside the target, which replaces the target only once the
    // whole song has arrived. A Location that names no place on the phone is not asked for.
    const std::string devicePath = MobileDevice::devicePathFromLocation(location);
    FolderItemRef fetched =
        target.isNil() ? nullptr : copy::freeSibling(target->Parent(), "NeedToRename_" + platform::Str(row));
    if (!fetched.isNil() && !devicePath.empty()) {
        const bool whole = MobileDevice::getFile(devicePath, fetched, true);
        if (Module1::CancelList) {
            cancelled = true;
        } else if (whole && fetched->Exists()) {
            copied = copy::moveOver(fetched, target);
        }
        if (!copied && fetched->Exists())
            fetched->Delete();
    }
    if (copied) {
        settle(row);
        m_copiedRows.push_back(row);
    } else if (!cancelled && !deviceLeft()) {
        addNotCopied(row, copy::kReasonCopyFailed);
    }
}

void NewCopyThread::showProgress(int32_t row)
{
    // The status line follows every song. The bar repaints itself at once whenever it moves a
    // pixel, which costs more than copying a small song, so it follows at most every 40 ms (and
    // always for the first and the last song); nobody can see the difference.
    const double now = platform::Microseconds();
    if (row == 0 || row == copyListPointer - 1 || now - m_barUpdatedAt >= 40000.0) {
        ProgressWindow::instance().ProgressBar1.Value = row + 1;
        m_barUpdatedAt = now;
    }
    ProgressWindow::instance().CopyStatic.Text =
        "iPod Activity: Copying #" + platform::Str(row + 1) + " of " + platform::Str(copyListPointer);
}

bool NewCopyThread::askAboutMissingSource(int32_t row, bool notValid)
{
    // The songs before this one are copied before anyone is asked: a Cancel here stops only the
    // songs after it.
    collectCopies(0, 0);
    const std::string cr = platform::Chr(13);
    const std::string title = notValid ? "Source not valid." : "Source does not exist.";
    const std::string sentence =
        notValid ? "The following source file path is not valid:" : "The following source file does not exists:";
    const std::string text = title + cr + cr + sentence + cr + cr + aCopyList(row, kLocationColumn) + cr +
                             aCopyList(row, kSongColumn) + cr + aCopyList(row, kArtistColumn) + cr +
                             aCopyList(row, kAlbumColumn);
    if (platform::MsgBox(text, 49, title) == 2) {
        Module1::CancelList = true;
        return false;
    }
    return true;
}

void NewCopyThread::reportNotCopied() const
{
    if (m_notCopied.empty())
        return;
    const std::string cr = platform::Chr(13);
    std::vector<copy::SongLine> lines;
    lines.reserve(m_notCopied.size());
    for (const NotCopied& song : m_notCopied) {
        // A row that failed because it lies outside the copy list has no names to show.
        const bool known = song.row >= 0 && song.row <= aCopyList.Ubound(1);
        lines.push_back({known ? std::string(aCopyList(song.row, kArtistColumn)) : std::string(),
                         known ? std::string(aCopyList(song.row, kSongColumn)) : std::string(), song.reason});
    }
    platform::MsgBox((m_deviceLeft ? std::string(copy::kDeviceGone) + cr + cr : std::string()) + copy::notCopiedReport(lines),
                     48, copy::kNotCopiedTitle);
}

void NewCopyThread::CopyFileShell(const FolderItemRef& source, const FolderItemRef& destination)
{
    platform::Shell shell;
    // An argument list, not a command line: no character of either path can change what runs.
    shell.Execute("cp", {source->UnixpathMBS(), destination->UnixpathMBS()});
}
