// The toolbar's Eject: unmounts the chosen iPod's volume and resets the main window; a phone
// cannot be ejected, and the user is told to disconnect it.

#include "device/ReadPlaylistsThread.h"
#include "device/RunningLoad.h"
#include "device/UnmountVolume.h"

#include "mobiledevice/MobileDevice.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Volumes.h"
#include "platform/plugins/UnmountVol.h"
#include "platform/ui/MsgBox.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

int32_t UnmountVolume::FSUnmountVolume(const platform::FolderItemRef& volume)
{
    try {
        // The classic name buffer: the length, then at most 63 bytes of the name. The volume
        // itself is picked by its reference number.
        std::array<unsigned char, 64> name{};
        const std::string text = volume->Name;
        const size_t length = std::min<size_t>(text.size(), 63);
        name[0] = static_cast<unsigned char>(length);
        std::memcpy(name.data() + 1, text.data(), length);
        const int32_t reference = volume->MacVRefNum();
        if (reference == 0)
            return platform::kNoSuchVolume;
        return platform::UnmountVol(name.data(), reference);
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in FSUnmountVolume2");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in FSUnmountVolume2");
    }
    // The volume was not unmounted; saying 0 here would reset the window as after an eject.
    return platform::kNoSuchVolume;
}

void MainWindow::EjectAction()
{
    // A load holds the database open, which would keep the volume from unmounting: the eject
    // comes once the load has stopped (RunningLoad.h).
    if (device::RunningLoad::defer(device::RunningLoad::Deferred::Eject))
        return;
    try {
        if (Module1::iPodFound) {
            MoviePlayer1.Movie = platform::MovieRef();
            // The volume the last search chose; when it has gone, no other volume takes its place.
            const platform::FolderItemRef volume =
                Module1::searchedVolume(Module1::aAvailableiPods(VolumePopup.ListIndex));
            if (volume.isNil()) {
                Module1::reportDeviceGone();
                return;
            }
            // A playlist read still running holds the database open, which would keep the volume
            // from unmounting: it ends first (should the unmount fail, the device's lists stay
            // unread until its next load).
            if (ReadPlaylistsThread::holdsDatabaseFile())
                ReadPlaylistsThread::startNewGeneration();
            const int32_t error = UnmountVolume::FSUnmountVolume(volume);
            if (error != 0)
                platform::MsgBox("Mac OS Error\r\rError number: " + std::to_string(error));
            else
                EraseInterface();
        } else if (MobileDevice::connected) {
            platform::MsgBox(
                "To eject an iPhone or iPod touch just disconnect the device when all operations are complete.");
        }
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Eject");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Eject");
    }
}
