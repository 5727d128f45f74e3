#include "clone/CloneMultiThread.h"

#include "browser/NeighbourCalls.h"
#include "browser/PlaylistWindow.h"
#include "clone/CloneWindow.h"
#include "copy/CopyMessages.h"
#include "copy/cvFileModule.h"
#include "device/ReadPlaylistsThread.h"
#include "itunes/iTunesLibrary.h"
#include "itunes/iTunesScriptModule.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Volumes.h"
#include "platform/plugins/AppleScriptMBS.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/MsgBox.h"

#include <memory>
#include <utility>
#include <vector>

namespace {
bool g_cloneRunning = false;
}

bool CloneMultiThread::isRunActive()
{
    return g_cloneRunning;
}

void CloneMultiThread::iTunesFrozen()
{
    iTunesScriptModule::iTunesFrozen();
}

bool CloneMultiThread::tablesGone() const
{
    return ReadPlaylistsThread::currentGeneration() != m_tables;
}

platform::FolderItemRef CloneMultiThread::CreateiTunesFolders(const platform::FolderItemRef& root, int32_t)
{
    return itunes::datedFolder(root);
}

void CloneMultiThread::Event_Run()
{
    if (itunes::libraryJobBusy()) {
        platform::MsgBox(itunes::kLibraryBusy);
        return;
    }
    itunes::LibraryJobScope job(itunes::LibraryJob::Clone);
    struct Running {
        Running() { g_cloneRunning = true; }
        ~Running() { g_cloneRunning = false; }
    } running;
    runSteps();
}

namespace {

void showLocating(int32_t songTotal)
{
    ProgressWindow::instance().Show();
    ProgressWindow::instance().ProgressBar1.Maximum = songTotal;
    ProgressWindow::instance().CopyStatic.Text = "Locating iTunes...";
    ProgressWindow::instance().Refresh();
    MainWindow::instance().Refresh();
}

// The songs copied into the library's folder are flushed to its drive however the run ends (a
// frozen library included), as the copy run's are.
struct FlushAtEnd {
    const platform::FolderItemRef& folder;
    const bool& wrote;
    ~FlushAtEnd()
    {
        if (!wrote)
            return;
        const int error = cvFileModule::flushDrive(folder);
        if (error != 0)
            platform::MsgBox("The songs copied into \"" + folder->POSIXPath() + "\": " + copy::kReasonNotFlushed +
                             " (" + copy::writeFailure(error) + ").");
    }
};

} // namespace

std::vector<std::pair<int32_t, int32_t>> CloneMultiThread::choosePlaylists(int32_t& songTotal)
{
    // Row 0 is "Browse (All Songs)".
    std::vector<std::pair<int32_t, int32_t>> chosen;
    platform::Listbox& box = PlaylistWindow::instance().PlaylistBox;
    for (int32_t r = 1; !tablesGone() && r <= box.ListCount - 1; ++r) {
        if (box.Selected(r)) {
            const int32_t count = static_cast<int32_t>(platform::Val(std::string(Module1::aPlaylists(1, r - 1))));
            chosen.emplace_back(r, count);
            songTotal += count;
        }
        platform::Yield();
    }
    return chosen;
}

void CloneMultiThread::runSteps()
{
    const platform::Date started;
    ScriptLog log = iTunesScriptModule::OpenLog("Clone_Logfile_", started);
    Module1::CancelList = false;
    m_done = 0;
    m_notAdded = {};
    m_tables = ReadPlaylistsThread::currentGeneration();

    int32_t songTotal = 0;
    const std::vector<std::pair<int32_t, int32_t>> chosen = choosePlaylists(songTotal);
    if (CloneWindow::exists())
        CloneWindow::instance().Close();
    showLocating(songTotal);

    // Without a music folder no song the library lacks could be placed; say so before any
    // playlist is deleted.
    const platform::FolderItemRef root = itunes::rootFolder();
    if (root.isNil()) {
        ProgressWindow::instance().Close();
        platform::MsgBox("iTunes Music folder not found");
        Module1::CancelList = false;
        return;
    }
    m_wroteFiles = false;
    const FlushAtEnd flushAtEnd{root, m_wroteFiles};

    const platform::FolderItemRef deviceVolume = Module1::iPodFound ? Module1::searchedVolume(Module1::currentiPod) : nullptr;
    const platform::OpenFolderRef deviceRoot =
        deviceVolume.isNil() ? nullptr : platform::openFolder(deviceVolume->POSIXPath()).folder;
    // The slots done while the device was there; those after it left are counted as not added.
    int32_t slotsDone = 0;
    for (const auto& [drawerRow, count] : chosen) {
        // A cancel, or the device leaving, leaves the playlists not yet begun as they are,
        // rather than deleting them and making them again empty.
        if (Module1::CancelList || tablesGone())
            break;
        if (!clonePlaylist(drawerRow, count, root, deviceRoot, log, songTotal, slotsDone))
            return;
        platform::Yield();
    }
    if (tablesGone())
        m_notAdded.deviceLeft(songTotal - slotsDone, songTotal);

    ProgressWindow::instance().Close();
    Module1::CancelList = false;
    iTunesScriptModule::CloseLog(log);
    m_notAdded.show();
}

bool CloneMultiThread::clonePlaylist(int32_t drawerRow, int32_t count, const platform::FolderItemRef& root,
                                     const platform::OpenFolderRef& deviceRoot, ScriptLog& log, int32_t songTotal,
                                     int32_t& slotsDone)
{
    // The name goes to the library as it is: the hex form of a text needs no escaping.
    const std::string name = PlaylistWindow::instance().PlaylistBox.Cell(drawerRow, 0);
    platform::AppleScriptMBS runner;
    runner.UnicodeText = true;
    // The run's end comes while the runner is still held: it lets go of the library after.
    auto frozenEnd = [&] {
        iTunesFrozen();
        m_notAdded.show();
        return false;
    };
    if (iTunesScriptModule::IsFrozenResult(iTunesScriptModule::RunScript(
            runner, iTunesScriptModule::DeletePlaylistScript(name), log, /*retryOnEmpty=*/false)))
        return frozenEnd();
    if (iTunesScriptModule::IsFrozenResult(iTunesScriptModule::RunScript(
            runner, iTunesScriptModule::PlaylistScript(name), log, /*retryOnEmpty=*/true)))
        return frozenEnd();
    if (iTunesScriptModule::LibraryNotRead(runner)) {
        iTunesScriptModule::CloseLog(log);
        return false;
    }
    for (int32_t j = 1; j <= count && !tablesGone(); ++j) {
        const SlotEnd end = cloneSong(Slot{runner, name, drawerRow, j, root, deviceRoot, log, songTotal});
        if (!tablesGone())
            ++slotsDone;
        if (end == SlotEnd::Frozen)
            return frozenEnd();
        // The event loop gets its turn here whenever the thread's time slice is spent.
        platform::Yield();
    }
    return true;
}

void browser::startCloneMultiThread()
{
    std::make_shared<CloneMultiThread>()->Run();
}
