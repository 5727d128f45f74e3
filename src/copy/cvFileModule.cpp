/*
 * Copies one song file from an opened source into an opened folder, keeps the progress window's
 * second bar in step, and turns the results into simple outcomes. The path-based calls check both
 * ends, open them and pass the handles to the waiting copy, which reports its byte count through a
 * callback that moves the bar and watches for a cancel. A second route starts a copy as a job and
 * returns at once, leaving the result and any cancel to its caller. The cancel flag is shared with
 * the rest of the program and is only read here, never cleared.
 */
#include "copy/cvFileModule.h"

#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/files/FolderItem.h"

#include <cerrno>
#include <cmath>

namespace cvFileModule {

namespace {

// The per-file bar moves once per ten MiB, as often as it is worth repainting.
constexpr int64_t kBarStepBytes = 10 * 1048576;

void hideFileBar()
{
    // Already hidden (a run of small songs): nothing to repaint.
    if (!ProgressWindow::instance().ProgressBar2.Visible.get())
        return;
    ProgressWindow::instance().ProgressBar2.Visible = false;
    ProgressWindow::instance().ProgressBar2.Refresh(true);
}

void showFileBar()
{
    // One unit of the bar is one unit of its width, so a step is never finer than the window can
    // draw. The value goes back to 0 before the bar appears, or the fill of the previous song
    // would show.
    ProgressWindow::instance().ProgressBar2.Maximum = ProgressWindow::instance().ProgressBar2.Width.get();
    ProgressWindow::instance().ProgressBar2.Value = 0;
    ProgressWindow::instance().ProgressBar2.Visible = true;
}

// With 10 of 40 MiB copied and a maximum of 300, the share is 0.25 and the bar stands at 75.
// `length` must not be zero, which holds because the one caller gets here only after ten MiB have
// been copied.
void moveFileBar(int64_t copied, int64_t length)
{
    const int maximum = ProgressWindow::instance().ProgressBar2.Maximum;
    const double share = static_cast<double>(copied) / static_cast<double>(length);
    ProgressWindow::instance().ProgressBar2.Value = static_cast<int>(std::floor(share * maximum));
    ProgressWindow::instance().ProgressBar2.Refresh(true);
}

} // namespace

platform::CopyResult copyOpenedFile(const platform::SourceFileRef& source, const platform::OpenFolderRef& folder,
                                    const std::string& name, platform::MoveRule rule, bool flushBeforeMove,
                                    bool showProgress, int32_t wholeFileLimitMiB)
{
    const int64_t length = source->length();
    // The limit is widened before multiplying, since 2048 MiB would already overflow 32 bits. A
    // limit of 10 gives 10485760 bytes, and a file of exactly that size still counts as small.
    const bool aboveLimit = length > static_cast<int64_t>(wholeFileLimitMiB) * 1048576;
    // A cancel that was already set stops only a copy above the limit; one pressed while any copy
    // runs stops it within a MiB.
    if (aboveLimit && Module1::CancelList) {
        if (showProgress) {
            showFileBar();
            ProgressWindow::instance().ProgressBar2.Value = ProgressWindow::instance().ProgressBar2.Maximum.get();
        }
        return {platform::CopyStatus::Cancelled, 0, 0};
    }
    // The flag stays set after a cancel, so without this snapshot the callback would stop a small
    // song at its first report.
    const bool cancelAtStart = Module1::CancelList;
    if (showProgress) {
        if (aboveLimit)
            showFileBar();
        else
            hideFileBar();
    }

    // Byte count at the last bar move. For a 25 MiB song reported in steps of one MiB, the bar
    // moves at 10 and 20, and the fill after the copy covers the rest.
    int64_t barAt = 0;
    platform::CopyRequest request{source, folder, name, rule, flushBeforeMove};
    const platform::CopyResult result = platform::copyFile(request, [&](int64_t copied) {
        if (Module1::CancelList && !cancelAtStart)
            return false;
        if (showProgress && aboveLimit && copied - barAt >= kBarStepBytes) {
            barAt = copied;
            moveFileBar(copied, length);
        }
        return true;
    });
    // The bar is filled whatever the status, so a full bar does not mean that the song was copied.
    if (showProgress && aboveLimit)
        ProgressWindow::instance().ProgressBar2.Value = ProgressWindow::instance().ProgressBar2.Maximum.get();
    return result;
}

platform::CopyJobRef startWholeFileCopy(const platform::SourceFileRef& source, const platform::OpenFolderRef& folder,
                                        const std::string& name, platform::MoveRule rule, bool flushBeforeMove,
                                        bool showProgress, bool startWriteback)
{
    if (showProgress)
        hideFileBar();
    // No size check and no callback here: the caller must pick sources up to the limit and collect
    // the result from the job.
    return platform::CopyJob::start({source, folder, name, rule, flushBeforeMove, startWriteback});
}

CopyOutcome copyFileChecked(const FolderItemRef& source, FolderItemRef destination, bool showProgress,
                            int32_t wholeFileLimitMiB)
{
    if (source.isNil() || destination.isNil())
        return CopyOutcome::Failed;
    if (!source->Exists() || source->Directory())
        return CopyOutcome::Failed;
    // A folder as destination means "into it, under the source's name", so `destination` is
    // replaced by that child and the steps below see only a file path.
    if (destination->Directory()) {
        destination = destination->Child(source->Name());
        // Never write into or over a folder that stands where the file should go.
        if (destination.isNil() || destination->Directory())
            return CopyOutcome::Failed;
    }
    FolderItemRef parent = destination->Parent();
    if (parent.isNil())
        return CopyOutcome::Failed;

    const platform::SourceResult opened = platform::openSource(source->POSIXPath());
    if (opened.outcome != platform::SourceOutcome::Opened)
        return CopyOutcome::Failed;
    const platform::FolderResult folder = platform::openFolder(parent->POSIXPath());
    if (folder.outcome != platform::FolderOutcome::Opened)
        return CopyOutcome::Failed;
    const std::string name = destination->Name();
    // Anything but Missing counts as replacing. The new bytes are then flushed before the move
    // takes the name from the old file, while a fresh name is spared that wait.
    const bool replacing = platform::itemStatus(folder.folder, name).kind != platform::ItemKind::Missing;

    const platform::CopyResult result = copyOpenedFile(opened.file, folder.folder, name, platform::MoveRule::Replace,
                                                       replacing, showProgress, wholeFileLimitMiB);
    switch (result.status) {
    case platform::CopyStatus::Copied: return CopyOutcome::Copied;
    case platform::CopyStatus::Cancelled: return CopyOutcome::Cancelled;
    default: return CopyOutcome::Failed;
    }
}

int flushDrive(const FolderItemRef& folder)
{
    if (folder.isNil())
        return EINVAL;
    const platform::FolderResult opened = platform::openFolder(folder->POSIXPath());
    // An open that fails without an error number must not return 0, which callers read as a
    // successful flush.
    if (opened.outcome != platform::FolderOutcome::Opened)
        return opened.error != 0 ? opened.error : ENOTDIR;
    return platform::flushFileSystem(opened.folder);
}

bool CopyFile(const FolderItemRef& source, FolderItemRef destination, bool showProgress, int32_t wholeFileLimitMiB)
{
    return copyFileChecked(source, std::move(destination), showProgress, wholeFileLimitMiB) != CopyOutcome::Failed;
}

} // namespace cvFileModule
