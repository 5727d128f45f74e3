/*
 * Waits for the version download to end, then turns its file into either a new-version window or
 * the start of the device poll. The socket's handlers and this thread share Module1's flags and
 * the file itself; MainWindow::CheckVersion raises StillDownloading before the thread runs. The
 * normal branches and both exception handlers lead to the poll, directly or through the window's
 * closing.
 */
#include "help/VersionThread.h"

#include "help/NewVersionWindow.h"
#include "help/VersionCheck.h"
#include "help/VersionFile.h"
#include "platform/core/Exceptions.h"
#include "platform/files/FolderItem.h"
#include "platform/files/TextInputStream.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Ticks.h"
#include "platform/runtime/Wait.h"
#include "platform/ui/MsgBox.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

namespace {

void startDevicePoll()
{
    MainWindow::instance().FindiPodTimer.Mode = 2;
}

// Waits for the socket to report the download's end. A download that takes longer than the
// limit is abandoned and counts as failed.
void waitForDownload()
{
    const double started = platform::Microseconds();
    // Microseconds against milliseconds: a limit of 20000 becomes 20,000,000. The factor is a
    // double, so a long limit does not overflow an int.
    auto timedOut = [started] { return platform::Microseconds() - started > help::downloadTimeLimitMs * 1000.0; };
    platform::waitUntil([&] { return !Module1::StillDownloading || timedOut(); }, help::downloadTimeLimitMs);
    // The flag is still up only when the time ran out. The partial file has to go, or Event_Run
    // would find it and read it as a version file.
    if (Module1::StillDownloading) {
        MainWindow::instance().TCPSocket1.Close();
        help::deleteVersionFile();
        Module1::StillDownloading = false;
    }
}

} // namespace

void VersionThread::Event_Run()
{
    try {
        waitForDownload();
        platform::FolderItemRef file = help::versionFileItem();
        if (Module1::TCPconnected && !file.isNil() && file->Exists()) {
            platform::Ref<platform::TextInputStream> in = file->OpenAsTextFile();
            const help::VersionFile lines = help::readVersionFile(*in);
            in->Close();
            file->Delete();
            if (!help::isUsable(lines)) {
                // An empty answer or a download page that is no web address: nothing to offer.
                startDevicePoll();
                return;
            }
            Module1::webVersion = lines.version;
            Module1::webAddress = lines.address;
            if (lines.hasFeatures)
                Module1::webFeatures = lines.features;
            const platform::Application* app = platform::Application::instance();
            // Without an application object the own version is empty, which differs from any
            // usable version text, so the window is shown.
            const std::string own = app ? app->ShortVersion() : std::string();
            if (help::isOtherVersion(own, Module1::webVersion))
                NewVersionWindow::instance().ShowModal(); // its closing starts the device poll
            else
                startDevicePoll();
        } else {
            help::deleteVersionFile();
            startDevicePoll();
        }
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Version Thread");
        startDevicePoll();
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Version Thread");
        startDevicePoll();
    }
}
