// Before every load: an iPod in automatic mode is offered manual mode, so that the music
// application does not update it while its songs are being taken off; a shuffle gets its notice.

#include "device/ManualMode.h"
#include "mobiledevice/MobileDevice.h"
#include "device/ShuffleAttachedWindow.h"

#include "mobiledevice/MobileDevice.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SpecialFolder.h"
#include "platform/files/Volumes.h"
#include "platform/musiclibrary/QuitApplication.h"
#include "platform/ui/MsgBox.h"

namespace device {

bool isAutomaticMode(const std::string& prefs)
{
    return prefs.size() > kUpdateModeAt && static_cast<unsigned char>(prefs[kUpdateModeAt]) == 1;
}

std::string manualModePrefs(std::string prefs, bool isPhone)
{
    if (prefs.size() > kUpdateModeAt)
        prefs[kUpdateModeAt] = 0;
    if (!isPhone && prefs.size() > kDiskUseAt)
        prefs[kDiskUseAt] = 1;
    return prefs;
}

} // namespace device

namespace {

// The settings file is a few hundred bytes; anything far larger is not one and is left alone.
constexpr int64_t kLargestPrefs = 1 << 20;

} // namespace

void MainWindow::ForceManualMode()
{
    const bool isPhone = MobileDevice::connected;
    platform::FolderItemRef prefs;
    if (isPhone) {
        prefs = platform::TemporaryFolder()->Child("iTunesPrefs");
    } else {
        const platform::FolderItemRef volume = Module1::searchedVolume(Module1::aAvailableiPods(VolumePopup.ListIndex));
        // A device that has gone has no mode to change; the load reports what it cannot read.
        if (volume.isNil())
            return;
        const platform::FolderItemRef itunes = volume->Child("iPod_Control")->Child("iTunes");
        if (itunes->Child("iTunesSD")->Exists()) {
            // A shuffle cannot be switched: the music application is stopped and the user told.
            platform::quitMusicApplication();
            ShuffleAttachedWindow::instance().Show();
            return;
        }
        prefs = itunes->Child("iTunesPrefs");
    }
    if (!prefs->Exists() || prefs->Directory() || prefs->Length() > kLargestPrefs)
        return;
    platform::Ref<platform::BinaryStream> in = prefs->OpenAsBinaryFile(false);
    if (in.isNil())
        return;
    const int64_t length = in->Length();
    const std::string bytes = in->Read(length);
    const bool readWhole = !in->ReadError() && static_cast<int64_t>(bytes.size()) == length;
    const int readError = in->LastErrorCode();
    in->Close();
    if (!readWhole) {
        // Part of the file is not settings to write back: the device keeps what it has.
        platform::MsgBox("The iPod's settings file could not be read (" + std::to_string(bytes.size()) + " of " +
                         std::to_string(length) + " bytes read, error " + std::to_string(readError) +
                         "), so its update mode was not checked and nothing was changed.");
        return;
    }
    if (!device::isAutomaticMode(bytes))
        return;

    platform::quitMusicApplication();
    const int answer = platform::MsgBox(
        "Set iPod to Manual Mode?\r\rYour iPod is set to Automatic mode and must be set to Manual Mode to work with "
        "Melodrift. Pressing Yes will change your iPod to Manual Mode. Pressing no will leave your iPod unchanged.",
        52, "Set iPod to Manual?");
    if (answer != 6)
        return;

    // Written beside and renamed into place: the device's settings are either the old ones or
    // the new ones, never a part, and nothing else on the device is written.
    prefs->replaceContents(device::manualModePrefs(bytes, isPhone));
    if (prefs->LastErrorCode() != 0) {
        platform::MsgBox("The iPod's settings file could not be changed (error " +
                         std::to_string(prefs->LastErrorCode()) + "). The iPod is still in Automatic mode.");
        return;
    }
    if (isPhone && !MobileDevice::putfile(prefs, "/iTunes_Control/iTunes/iTunesPrefs")) {
        // The copy no longer says what the device holds; the next fetch brings the device's own.
        prefs->Delete();
        platform::MsgBox("The new settings could not be written to the device, so it is still in Automatic mode.");
    }
}
