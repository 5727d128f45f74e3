// The start of a version check and the socket's events, which tell the check's thread how the
// download ended.

#include "help/VersionCheck.h"

#include "help/VersionThread.h"
#include "platform/core/Exceptions.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SpecialFolder.h"
#include "platform/ui/MsgBox.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include <memory>

namespace help {

int downloadTimeLimitMs = 20000;

platform::FolderItemRef versionFileItem()
{
    platform::FolderItemRef temporary = platform::TemporaryFolder();
    if (temporary.isNil())
        return nullptr;
    return temporary->Child("melodrift_version.txt");
}

void deleteVersionFile()
{
    platform::FolderItemRef file = versionFileItem();
    if (!file.isNil() && file->Exists())
        file->Delete();
}

} // namespace help

void MainWindow::CheckVersion()
{
    try {
        platform::FolderItemRef file = help::versionFileItem();
        if (!file.isNil()) {
            // Set before the request starts and before the thread exists, so the thread never
            // finds it False while the request is under way.
            Module1::StillDownloading = true;
            TCPSocket1.Get(Module1::downloadSite, file);
        }
        std::make_shared<VersionThread>()->Run();
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Check Version");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Check Version");
    }
}

void MainWindow::TCPSocket1_Connected()
{
    Module1::TCPconnected = true;
}

void MainWindow::TCPSocket1_DownloadComplete(const std::string&, int httpStatus, const platform::InternetHeadersRef&,
                                             const platform::FolderItemRef&)
{
    // Only a success answer is a version file; an error page that arrived as a download is
    // dropped as any failed download is.
    if (httpStatus < 200 || httpStatus > 299)
        help::deleteVersionFile();
    Module1::StillDownloading = false;
}

void MainWindow::TCPSocket1_Error(int)
{
    try {
        help::deleteVersionFile();
        Module1::StillDownloading = false;
    } catch (const platform::NilObjectException&) {
        Module1::StillDownloading = false;
        platform::MsgBox("NilObject in TCP Error");
    } catch (const platform::OutOfBoundsException&) {
        Module1::StillDownloading = false;
        platform::MsgBox("OutOfBounds in TCP Error");
    }
}
