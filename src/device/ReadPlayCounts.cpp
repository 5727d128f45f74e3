// The main window's Play Counts step of a load: the device's counts, ratings and last-played
// times recorded since the last sync, merged into the song table (PlayCounts.h reads them).

#include "device/PlayCounts.h"
#include "device/RunningLoad.h"
#include "device/SongModule.h"

#include "mobiledevice/MobileDevice.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SpecialFolder.h"
#include "platform/files/Volumes.h"
#include "platform/runtime/Yield.h"

namespace {

// A Play Counts file holds a few dozen bytes per song; anything far larger is not one.
constexpr int64_t kLargestPlayCounts = 256 << 20;

} // namespace

void MainWindow::ReadPlayCounts()
{
    platform::FolderItemRef file;
    if (Module1::iPodFound) {
        const platform::FolderItemRef volume = Module1::searchedVolume(Module1::aAvailableiPods(VolumePopup.ListIndex));
        if (!volume.isNil())
            file = volume->Child("iPod_Control")->Child("iTunes")->Child("Play Counts");
    } else if (MobileDevice::connected) {
        const platform::FolderItemRef temporary = platform::TemporaryFolder();
        if (!temporary.isNil())
            file = temporary->Child("Play Counts");
    }
    if (file.isNil() || !file->Exists() || file->Directory() || file->Length() > kLargestPlayCounts)
        return;
    platform::Ref<platform::BinaryStream> in = file->OpenAsBinaryFile(false);
    if (in.isNil())
        return;
    const std::string bytes = in->Read(in->Length());
    in->Close();
    if (bytes.empty())
        return;
    const std::vector<device::PlayCountEntry> entries = device::readPlayCounts(device::ByteView(bytes));
    device::applyPlayCounts(entries, Module1::aSongs, SongModule::aSongDateAML, device::SongColumns::fromModules(),
                            [] { device::RunningLoad::yield(); });
}
