#include "copy/NewCopyThread.h"

#include "copy/CopyMessages.h"
#include "copy/CopyNames.h"
#include "copy/FileMoves.h"
#include "copy/SafeName.h"
#include "copy/cvFileModule.h"
#include "copy/NeighbourCalls.h"
#include "mobiledevice/MobileDevice.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Date.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Volumes.h"
#include "platform/files/Shell.h"
#include "platform/runtime/Ticks.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

namespace {

// The run under way, if any. A weak reference, so that a run object nobody holds any more
// cannot keep the engine busy; `finished` covers a run object someone still holds after its end.
std::weak_ptr<NewCopyThread> g_activeRun;
bool g_activeRunFinished = true;

constexpr int kWholeFileLimitMiB = 10;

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

bool NewCopyThread::startRun()
{
    if (isRunActive())
        return false;
    auto run = std::make_shared<NewCopyThread>(Module1::needToAddToLibrary);
    g_activeRun = run;
    g_activeRunFinished = false;
    run->Run();
    return true;
}

void NewCopyThread::Event_Run()
{
    // Whichever way the run ends (its own end, a caught failure, any other exception, or the
    // thread being killed and unwound), the engine is free again afterwards and no add request
    // outlives the run it was made for.
    struct EndOfRun {
        NewCopyThread* run;
        ~EndOfRun()
        {
            Module1::needToAddToLibrary = false;
            if (g_activeRun.lock().get() == run)
                g_activeRunFinished = true;
        }
    } endOfRun{this};

    try {
        runSteps();
    } catch (const platform::NilObjectException&) {
        platform::MsgBox(CopyMessages::kManualModePrefix + std::string("NilObjectException in CopyThread)"));
        Module1::needToAddToLibrary = false;
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox(CopyMessages::kManualModePrefix + std::string("OutOfBoundsException in CopyThread)"));
        Module1::needToAddToLibrary = false;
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
    Module1::needToAddToLibrary = false;
    Sleep(500);
}

void NewCopyThread::copySongs(const FolderItemRef& destination)
{
    m_notCopied.clear();
    m_writtenPaths.clear();
    m_foldersInside.clear();
    // The device's volume is looked up once: the volume list is read from the system on every
    // look-up, and a volume that went away mid-run must not be replaced by whichever volume then
    // takes its number.
    m_deviceRoot = MobileDevice::connected ? nullptr : platform::Volume(Module1::currentiPod);
    for (int32_t row = 0; row <= copyListPointer - 1; ++row) {
        copyOneSong(destination, row);
        platform::Yield();
    }
}

namespace {

enum class Overwrite { Keep, Replace };

Overwrite overwriteRule(const platform::FolderItemRef& target, const platform::FolderItemRef& source, bool phone)
{
    if (!Module1::copyOverOrig)
        return Overwrite::Keep;
    if (Module1::OnlyIfNewerModDate && !phone) {
        const double targetSeconds = target->ModificationDate()->TotalSeconds();
        const double sourceSeconds = source->ModificationDate()->TotalSeconds();
        return targetSeconds < sourceSeconds ? Overwrite::Replace : Overwrite::Keep;
    }
    return Overwrite::Replace;
}

} // namespace

void NewCopyThread::copyOneSong(const FolderItemRef& destination, int32_t row)
{
    if (Module1::CancelList)
        return;

    const std::string location = aCopyList(row, kLocationColumn);
    auto notCopied = [&](const std::string& reason) { m_notCopied.push_back(NotCopied{row, reason}); };

    FolderItemRef source;
    int64_t sourceLength = 0;
    if (!MobileDevice::connected) {
        source = sourceOnDevice(location);
        if (source.isNil()) {
            notCopied(CopyMessages::kReasonSourceNotValid);
            askAboutMissingSource(row, /*notValid=*/true);
            return;
        }
        // A length above 0 already says the file is there, which spares a look-up per song.
        sourceLength = source->Length();
        if (sourceLength == 0 && !source->Exists()) {
            notCopied(CopyMessages::kReasonSourceMissing);
            askAboutMissingSource(row, /*notValid=*/false);
            return;
        }
    }

    FolderItemRef target;
    FolderItemRef folder = CreateEnclosingFolderStructure(destination, row);
    const FolderCheck check = folder.isNil() ? FolderCheck::NotAFolder : checkFolder(destination, folder);
    if (check == FolderCheck::NotAFolder) {
        notCopied(CopyMessages::kReasonNoFolder);
    } else if (check == FolderCheck::Outside) {
        notCopied(CopyMessages::kReasonOutside);
    } else {
        const std::string name = Module1::RenameSongsWhenCopied > 0 ? RenameFiles(location, row)
                                                                     : CopyNames::deviceFileName(location);
        // A child's name is one component (Child refuses "/", "." and ".."), so the file lies
        // directly in the folder just checked; the copy replaces a link there, never its target.
        target = folder->Child(SafeName::safeComponent(name));
        if (target.isNil())
            notCopied(CopyMessages::kReasonOutside);
    }

    // A path this run has already written belongs to an earlier song, and a folder in the file's
    // place is nobody's song file: either way this song takes the first free numbered name.
    bool targetExists = !target.isNil() && target->Exists();
    if (!target.isNil() && (m_writtenPaths.count(target->POSIXPath()) > 0 || (targetExists && target->Directory()))) {
        // The numbered name is one that nothing bears yet.
        target = Module1::prefixFileName(target);
        targetExists = false;
        if (target.isNil())
            notCopied(CopyMessages::kReasonCopyFailed);
    }

    bool copyIt = !target.isNil();
    if (copyIt && targetExists)
        copyIt = overwriteRule(target, source, MobileDevice::connected) == Overwrite::Replace;

    showProgress(row);

    if (!copyIt)
        return;

    bool copied = false;
    bool cancelled = false;
    if (!MobileDevice::connected) {
        const cvFileModule::CopyOutcome outcome =
            cvFileModule::copyCheckedFile(source, sourceLength, target, true, kWholeFileLimitMiB);
        copied = outcome == cvFileModule::CopyOutcome::Copied;
        cancelled = outcome == cvFileModule::CopyOutcome::Cancelled;
    } else {
        // The fetch goes to a fresh file beside the target, which replaces the target only once
        // the whole song has arrived. A Location that names no place on the phone is not asked for.
        const std::string devicePath = MobileDevice::devicePathFromLocation(location);
        FolderItemRef fetched = FileMoves::freeSibling(target->Parent(), "NeedToRename_" + platform::Str(row));
        if (!fetched.isNil() && !devicePath.empty()) {
            const bool whole = MobileDevice::getFile(devicePath, fetched, true);
            if (Module1::CancelList) {
                cancelled = true;
            } else if (whole && fetched->Exists()) {
                copied = FileMoves::moveOver(fetched, target);
            }
            if (!copied && fetched->Exists())
                fetched->Delete();
        }
    }

    if (copied)
        m_writtenPaths.insert(target->POSIXPath());
    else if (!cancelled)
        notCopied(CopyMessages::kReasonCopyFailed);
}

NewCopyThread::FolderItemRef NewCopyThread::sourceOnDevice(const std::string& location) const
{
    // The location's fields after the first, empty one name the path from the volume's root.
    // Child gives nil for a field that is empty, "." or "..", or holds "/", so no location can
    // lead off the device.
    FolderItemRef item = m_deviceRoot;
    size_t from = location.find(':');
    while (from != std::string::npos) {
        if (item.isNil())
            return nullptr;
        const size_t next = location.find(':', from + 1);
        item = item->Child(location.substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1));
        from = next;
    }
    return item;
}

NewCopyThread::FolderCheck NewCopyThread::checkFolder(const FolderItemRef& destination, const FolderItemRef& folder)
{
    // Songs share their folders, and resolving links costs a system call per path component, so
    // each folder of a run is checked once. One that goes away later fails its copies, which are
    // then reported.
    const std::string path = folder->POSIXPath();
    if (m_foldersInside.count(path) > 0)
        return FolderCheck::Inside;
    if (!folder->Directory())
        return FolderCheck::NotAFolder;
    if (path != destination->POSIXPath() && !SafeName::isInsideFolder(destination->POSIXPath(), path))
        return FolderCheck::Outside;
    m_foldersInside.insert(path);
    return FolderCheck::Inside;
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
    std::vector<CopyMessages::SongLine> lines;
    lines.reserve(m_notCopied.size());
    for (const NotCopied& song : m_notCopied)
        lines.push_back({aCopyList(song.row, kArtistColumn), aCopyList(song.row, kSongColumn), song.reason});
    platform::MsgBox(CopyMessages::notCopiedReport(lines), 48, CopyMessages::kNotCopiedTitle);
}

void NewCopyThread::CopyFileShell(const FolderItemRef& source, const FolderItemRef& destination)
{
    platform::Shell shell;
    // An argument list, not a command line: no character of either path can change what runs.
    shell.Execute("cp", {source->UnixpathMBS(), destination->UnixpathMBS()});
}
