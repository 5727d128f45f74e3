#include "copy/cvFileModule.h"

#include "copy/FileMoves.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/runtime/Yield.h"

#include <cmath>

namespace cvFileModule {

namespace {

constexpr int64_t kReadBytes = 1048576;
constexpr int kReadsPerBatch = 10;

void hideFileBar()
{
    ProgressWindow::instance().ProgressBar2.Visible = false;
    ProgressWindow::instance().ProgressBar2.Refresh(true);
}

// Streams `source` into a fresh hidden file beside `destination` and moves it into place only
// once every byte has been written and flushed, so that neither a failure nor a cancel can leave
// a partial file under the destination's name, or spoil a file that was there before.
CopyOutcome streamCopy(const FolderItemRef& source, const FolderItemRef& destination, bool showProgress)
{
    FolderItemRef folder = destination->Parent();
    if (folder.isNil())
        return CopyOutcome::Failed;
    FolderItemRef partial = FileMoves::freeSibling(folder, FileMoves::kPartialName);
    if (partial.isNil())
        return CopyOutcome::Failed;

    platform::Ref<platform::BinaryStream> input = source->OpenAsBinaryFile(false);
    if (input.isNil())
        return CopyOutcome::Failed;
    platform::Ref<platform::BinaryStream> output = partial->CreateBinaryFile("");
    if (output.isNil()) {
        input->Close();
        return CopyOutcome::Failed;
    }

    if (showProgress) {
        ProgressWindow::instance().ProgressBar2.Maximum = ProgressWindow::instance().ProgressBar2.Width.get();
        ProgressWindow::instance().ProgressBar2.Value = 0;
        ProgressWindow::instance().ProgressBar2.Visible = true;
    }

    const int64_t sourceLength = input->Length();
    int64_t written = 0;
    bool failed = false;
    while (!input->EOF() && !Module1::CancelList && !failed) {
        for (int read = 0; read < kReadsPerBatch; ++read) {
            if (input->EOF())
                break;
            const std::string bytes = input->Read(kReadBytes);
            if (input->ReadError() || (bytes.empty() && !input->EOF())) {
                failed = true;
                break;
            }
            output->Write(bytes);
            if (output->WriteError()) {
                failed = true;
                break;
            }
            written += static_cast<int64_t>(bytes.size());
            platform::Yield();
        }
        if (showProgress && sourceLength > 0) {
            const int maximum = ProgressWindow::instance().ProgressBar2.Maximum;
            const double share = static_cast<double>(written) / static_cast<double>(sourceLength);
            ProgressWindow::instance().ProgressBar2.Value = static_cast<int>(std::floor(share * maximum));
            ProgressWindow::instance().ProgressBar2.Refresh(true);
        }
        platform::Yield();
    }
    if (showProgress)
        ProgressWindow::instance().ProgressBar2.Value = ProgressWindow::instance().ProgressBar2.Maximum.get();

    input->Close();
    output->Close();
    failed = failed || input->ReadError() || output->WriteError();

    if (failed) {
        partial->Delete();
        return CopyOutcome::Failed;
    }
    if (Module1::CancelList) {
        partial->Delete();
        return CopyOutcome::Cancelled;
    }
    // A source that ends early without reporting an error must not pass for a complete copy.
    if (written != sourceLength || partial->Length() != sourceLength || !FileMoves::moveOver(partial, destination)) {
        partial->Delete();
        return CopyOutcome::Failed;
    }
    return CopyOutcome::Copied;
}

} // namespace

CopyOutcome copyFileChecked(const FolderItemRef& source, FolderItemRef destination, bool showProgress,
                            int32_t wholeFileLimitMiB)
{
    if (source.isNil() || destination.isNil())
        return CopyOutcome::Failed;
    if (!source->Exists() || source->Directory())
        return CopyOutcome::Failed;
    if (destination->Directory()) {
        destination = destination->Child(source->Name());
        // Never write into or over a folder that stands where the file should go.
        if (destination.isNil() || destination->Directory())
            return CopyOutcome::Failed;
    }

    return copyCheckedFile(source, source->Length(), destination, showProgress, wholeFileLimitMiB);
}

CopyOutcome copyCheckedFile(const FolderItemRef& source, int64_t sourceLength, const FolderItemRef& destination,
                            bool showProgress, int32_t wholeFileLimitMiB)
{
    const int64_t limit = static_cast<int64_t>(wholeFileLimitMiB) * 1048576;
    if (sourceLength <= limit) {
        if (showProgress)
            hideFileBar();
        source->CopyFileTo(destination);
        return source->LastErrorCode() == platform::NoError ? CopyOutcome::Copied : CopyOutcome::Failed;
    }
    return streamCopy(source, destination, showProgress);
}

bool CopyFile(const FolderItemRef& source, FolderItemRef destination, bool showProgress, int32_t wholeFileLimitMiB)
{
    return copyFileChecked(source, std::move(destination), showProgress, wholeFileLimitMiB) != CopyOutcome::Failed;
}

} // namespace cvFileModule
