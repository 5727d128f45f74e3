// Device discovery: the 500 ms device poll, the search that lists the devices in the pop-up and
// starts the load of the chosen one, the pop-up's change handler, the reload and the reset.

#include "device/ImageSource.h"
#include "mobiledevice/MobileDevice.h"
#include "device/ReadPlaylistsThread.h"
#include "device/RunningLoad.h"
#include "device/TrackReader.h"

#include "browser/BrowserState.h"
#include "browser/PlaylistWindow.h"
#include "mobiledevice/MobileDevice.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Volumes.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/MsgBox.h"

#include <string>
#include <vector>

namespace {

// The pop-up row of a phone whose database copy carries no name.
const char* const kUnnamedPhone = "iPhone or iPod touch";

// A phone's search that failed is not pending any more: the device poll would only repeat the
// failure and its message every half second. The phone's next notification searches again.
void stopPhoneSearch()
{
    if (MobileDevice::connected)
        Module1::lookingForiPods = false;
}

} // namespace

void MainWindow::FindiPodTimer_Action()
{
    try {
        if (!Module1::iPodFound && !MobileDevice::connected && !Module1::listThreadActive)
            Module1::FindiPod();
        else if (MobileDevice::connected && Module1::lookingForiPods && !Module1::listThreadActive)
            Module1::FindiPod();
        else if (Module1::iPodFound && !MobileDevice::connected && !Module1::listThreadActive &&
                 !Module1::lookingForiPods && Module1::searchedVolume(Module1::currentiPod).isNil())
            // The loaded iPod was unplugged: the window lets its songs go, as after an eject, and
            // the search starts again.
            EraseInterface();
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Find iPod Timer");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Find iPod Timer");
    }
}

void Module1::FindiPod()
{
    // A search asked for while a load runs comes once that load has stopped (RunningLoad.h).
    if (device::RunningLoad::defer(device::RunningLoad::Deferred::Search))
        return;
    MainWindow& window = MainWindow::instance();
    try {
        lookingForiPods = true;
        // The mounted volumes as they are now. The platform reads the system's mount table for
        // every question about volumes, so the search asks once and walks that list: a volume
        // that comes or goes meanwhile is seen by the next search, half a second later. The list
        // is kept: the volume chosen here stays the one every later use of the device means.
        searchedVolumes = platform::mountedVolumes();
        const std::vector<platform::MountedVolume> volumes = searchedVolumes;
        // A reset or another search while the scan yields replaces what the scan has listed so
        // far; the scan then stops, leaving the pop-up to the newer search or to the poll.
        static uint64_t searches = 0;
        const uint64_t search = ++searches;
        const uint64_t tables = ReadPlaylistsThread::currentGeneration();
        aAvailableiPods = {};
        aAvailableiPods.Redim(static_cast<int>(volumes.size()));
        window.VolumePopup.DeleteAllRows();
        iPodFound = false;
        int found = 0;

        if (MobileDevice::connected && MobileDevice::databaseReady) {
            // The phone's database copy names it. Without the copy the pop-up stays empty and
            // the search stays pending until the device layer has fetched it.
            const platform::FolderItemRef copy = platform::TemporaryFolder()->Child("iTunesDB");
            if (copy->Exists()) {
                platform::Ref<platform::BinaryStream> stream = copy->OpenAsBinaryFile(false);
                device::ImageSource image(stream);
                const size_t playlist = device::indexTags(image).firstPlaylist;
                std::string name = playlist == device::ByteView::npos
                                       ? std::string()
                                       : ReadiPodName(image.bytes(playlist, device::kDeviceNameBytes).str());
                stream->Close();
                if (name.empty())
                    name = kUnnamedPhone;
                window.VolumePopup.AddRow(name);
                window.VolumePopup.ListIndex = 0;
                lookingForiPods = false;
            }
        } else {
            for (size_t i = 0; i < volumes.size(); ++i) {
                const platform::FolderItemRef volume = platform::FolderItem::fromPath(volumes[i].mountPoint);
                // A volume that went away since the list was read is simply not there.
                if (!volume.isNil() && volume->Child("iPod_Control")->Exists()) {
                    iPodFound = true;
                    currentiPod = static_cast<int32_t>(i);
                    window.VolumePopup.AddRow(volumes[i].name);
                    aAvailableiPods(found) = static_cast<int32_t>(i);
                    ++found;
                }
                platform::Yield();
                if (searches != search || ReadPlaylistsThread::currentGeneration() != tables)
                    return;
            }
            if (found > 0) {
                // Selecting the row runs the pop-up's change handler at once; its load ends
                // without reading, because the search is still marked as running.
                window.VolumePopup.ListIndex = 0;
                lookingForiPods = false;
                currentiPod = aAvailableiPods(0);
            }
        }

        if (iPodFound || MobileDevice::connected)
            window.BuildNewList();
    } catch (const platform::NilObjectException&) {
        stopPhoneSearch();
        platform::MsgBox("NilObject in FindiPod");
    } catch (const platform::OutOfBoundsException&) {
        stopPhoneSearch();
        platform::MsgBox("OutOfBounds in FindiPod");
    }
}

platform::FolderItemRef Module1::searchedVolume(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= searchedVolumes.size())
        return nullptr;
    return platform::rootIfStillMounted(searchedVolumes[static_cast<size_t>(index)]);
}

void Module1::reportDeviceGone()
{
    MainWindow& window = MainWindow::instance();
    platform::MsgBox("iPod (" + window.VolumePopup.Text() + ") no longer connected to computer.");
    window.EraseInterface();
}

void MainWindow::VolumePopup_Change()
{
    if (MobileDevice::connected || volPopLock)
        return;
    // Emptying the pop-up leaves no row selected; there is nothing to load then.
    const int row = VolumePopup.ListIndex;
    if (row < 0)
        return;
    Module1::currentiPod = Module1::aAvailableiPods(row);
    BuildNewList();
}

void MainWindow::ListAction()
{
    BuildNewList();
}

void MainWindow::EraseInterface()
{
    // A reset while a load runs comes once the load has stopped, so the load never fills the
    // tables emptied here (RunningLoad.h).
    if (device::RunningLoad::defer(device::RunningLoad::Deferred::Reset))
        return;
    VolumePopup.DeleteAllRows();
    ListBox1.DeleteAllRows();
    ListBox1b.DeleteAllRows();
    ListBox1c.DeleteAllRows();
    ListBox1d.DeleteAllRows();
    ListBox2.DeleteAllRows();
    ListBox3.DeleteAllRows();
    MoviePlayer1.Movie = platform::MovieRef();
    MovieText.Text = "No song Selected";
    OpenMovieButton.Visible = false;
    Module1::aSongs = platform::TextTable();
    Module1::mainListHoldsRecoveredRows = false;
    Module1::aPlaylists = {};
    Module1::numOfLists = 0;
    // A playlist read still running belongs to what was just cleared.
    ReadPlaylistsThread::startNewGeneration();
    Module1::aArtist = {};
    Module1::aAlbum = {};
    ConnectionStatic.Text = "No iPod found";
    if (Module1::playlistWindowIsOpen)
        PlaylistWindow::instance().Close();
    Module1::playlistWindowIsOpen = false;
    DeleteTempFiles();
    Refresh(true);
    Module1::iPodFound = false;
    FindiPodTimer.Mode = 2;
    if (MobileDevice::connected && Module1::EnableiPhoneSupport) {
        MobileDevice::getDatabase();
        Module1::FindiPod();
    }
}
