#include "settings/iPodiTunesSettingsWindow.h"

#include "mobiledevice/MobileDevice.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SpecialFolder.h"
#include "platform/files/Volumes.h"
#include "platform/ui/MsgBox.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

namespace {

const char* const kPhonePrefsPath = "/iTunes_Control/iTunes/iTunesPrefs";
const char* const kPrefsName = "iTunesPrefs";

// An offset must lie below the matching record length in the header: offset 31 needs 32 bytes
// (kIpodRecordBytes) and offset 10 needs 11 (kPhoneRecordBytes). Move one without the other and
// the write methods could index past the end of the record.
constexpr size_t kManualOffset = 10;
constexpr size_t kDiskOffset = 31;

// Event_Open, ReadiPodPrefs and WriteiPodPrefMD must agree on where the phone's local copy lies,
// so each asks here. Nil when there is no temporary folder.
platform::FolderItemRef temporaryPrefs()
{
    platform::FolderItemRef temp = platform::SpecialFolder::Temporary();
    if (temp.isNil())
        return nullptr;
    return temp->Child(kPrefsName);
}

// The whole file as raw bytes; false when it could not be read whole.
bool readWhole(const platform::FolderItemRef& file, std::string& bytes)
{
    platform::Ref<platform::BinaryStream> in = file->OpenAsBinaryFile(false);
    if (in.isNil())
        return false;
    bytes = in->Read(in->Length());
    // A short read counts as a failure even without an error, because a truncated record written
    // back later would cut the device's file.
    const bool ok = !in->ReadError() && static_cast<int64_t>(bytes.size()) == in->Length();
    in->Close();
    return ok;
}

// Writes `record` as the file's whole content, beside it and renamed over it, so a failed write
// leaves the old file as it was.
void replaceWith(const platform::FolderItemRef& file, const std::string& record)
{
    file->replaceContents(record);
    if (file->LastErrorCode() != 0)
        platform::MsgBox("Error writting file : " + std::to_string(file->LastErrorCode()));
}

} // namespace

iPodiTunesSettingsWindow::iPodiTunesSettingsWindow()
{
    setDesign({.title = "Advanced iPod Settings",
               .kind = platform::WindowKind::Sheet,
               .width = 382,
               .height = 145,
               .resizable = false,
               .closeButton = false,
               .minimizeButton = false,
               .maximizeButton = false});
    createControls();
}

iPodiTunesSettingsWindow::~iPodiTunesSettingsWindow() = default;

void iPodiTunesSettingsWindow::createControls()
{
    ManuallyManageCheckbox.Caption = "Manually Manage Music and Videos";
    addControl(NAMED_CONTROL(ManuallyManageCheckbox), {20, 20, 342, 20});

    EnableDiskUseCheckbox.Caption = "Enable Disk Use";
    addControl(NAMED_CONTROL(EnableDiskUseCheckbox), {20, 46, 342, 20});

    ShuffleText.Text = "iPod Shuffle Detected\rCannot change settings";
    ShuffleText.Multiline = true;
    ShuffleText.Visible = false;
    addControl(NAMED_CONTROL(ShuffleText), {20, 72, 220, 36});

    CancelButton.Caption = "Cancel";
    CancelButton.Cancel = false;
    addControl(NAMED_CONTROL(CancelButton), {198, 110, 80, 24});
    CancelButton.Action = [this] { CancelButton_Action(); };

    OKButton.Caption = "Change";
    OKButton.Default = true;
    addControl(NAMED_CONTROL(OKButton), {288, 110, 80, 24});
    OKButton.Action = [this] { OKButton_Action(); };

    addControl(NAMED_CONTROL(Timer1));
    Timer1.Period = 250;
    Timer1.Action = [this] { Timer1_Action(); };
    Timer1.Mode = 1;
    addControl(NAMED_CONTROL(Timer2));
    Timer2.Period = 100;
    Timer2.Action = [this] { Timer2_Action(); };
}

platform::FolderItemRef iPodiTunesSettingsWindow::chosenIpodControl() const
{
    const int row = MainWindow::instance().VolumePopup.ListIndex;
    if (row < 0 || row > Module1::aAvailableiPods.Ubound())
        return nullptr;
    platform::FolderItemRef volume = Module1::searchedVolume(Module1::aAvailableiPods(row));
    if (volume.isNil())
        return nullptr;
    platform::FolderItemRef control = volume->Child("iPod_Control");
    if (control.isNil() || !control->Exists())
        return nullptr;
    return control;
}

void iPodiTunesSettingsWindow::reportDeviceGone()
{
    platform::MsgBox("iPod (" + MainWindow::instance().VolumePopup.Text() + ") no longer connected to computer.");
    Close();
}

void iPodiTunesSettingsWindow::Event_Open()
{
    if (Module1::iPodFound) {
        ReadiPodPrefs();
    } else if (MobileDevice::connected) {
        platform::FolderItemRef copy = temporaryPrefs();
        if (copy.isNil())
            return;
        // A copy left from an earlier opening goes first. ReadiPodPrefs judges the fetch by
        // whether the file exists, so a leftover would pass for this phone's settings.
        if (copy->Exists())
            copy->Delete();
        MobileDevice::getFile(kPhonePrefsPath, copy, /*showProgress=*/false);
        ReadiPodPrefs();
    } else {
        platform::MsgBox("No iPod Attached");
        Close();
    }
}

void iPodiTunesSettingsWindow::ReadiPodPrefs()
{
    platform::FolderItemRef file;
    if (MobileDevice::connected) {
        file = temporaryPrefs();
    } else {
        platform::FolderItemRef control = chosenIpodControl();
        if (control.isNil()) {
            reportDeviceGone();
            return;
        }
        platform::FolderItemRef folder = control->Child("iTunes");
        platform::FolderItemRef shuffleMarker = folder.isNil() ? nullptr : folder->Child("iTunesSD");
        if (!shuffleMarker.isNil() && shuffleMarker->Exists()) {
            ShuffleText.Visible = true;
            ManuallyManageCheckbox.Enabled = false;
            EnableDiskUseCheckbox.Enabled = false;
            OKButton.Enabled = false;
            return;
        }
        file = folder.isNil() ? nullptr : folder->Child(kPrefsName);
    }
    // No message at this point: m_fileWasRead stays false, and recordIsComplete reports the
    // missing file if the user tries to save a change.
    if (file.isNil() || !file->Exists() || file->Directory())
        return;

    std::string bytes;
    if (!readWhole(file, bytes)) {
        platform::MsgBox("The iPod's settings file could not be read, so its settings are not shown and "
                         "nothing will be changed.");
        return;
    }
    PrefData = bytes;
    m_fileWasRead = true;
    // A byte past the end of a short file reads as 0, as the framework reads it; such a file is
    // shown but never rewritten (see recordIsComplete).
    auto byteAt = [this](size_t offset) -> uint8_t {
        return offset < PrefData.size() ? static_cast<uint8_t>(PrefData[offset]) : 0;
    };
    // The manual byte is inverted: 1 clears the box, and anything else, such as 0, ticks it. The
    // write methods keep the same sense, 0 for ticked and 1 for clear.
    ManuallyManageOld = byteAt(kManualOffset) != 1;
    ManuallyManageCheckbox.Value = ManuallyManageOld;
    // For a phone the disk byte is not read, so EnableDiskOld keeps its initial false;
    // WriteiPodPrefMD neither compares nor writes that setting.
    if (!MobileDevice::connected) {
        EnableDiskOld = byteAt(kDiskOffset) != 0;
        EnableDiskUseCheckbox.Value = EnableDiskOld;
    }
}

void iPodiTunesSettingsWindow::Timer1_Action()
{
    // Manual management without disk use is the contradiction: a 0 at offset 10 ticks the first
    // box and a 0 at offset 31 clears the second. Ticking the disk box here makes it differ from
    // EnableDiskOld, so WriteiPodPref sees a change when the user presses Change.
    if (ManuallyManageCheckbox.Value && !EnableDiskUseCheckbox.Value && !MobileDevice::connected) {
        platform::MsgBox("An error was found with your iPod Settings.\r\rPressing the 'Change' button will correct "
                         "this issue.");
        EnableDiskUseCheckbox.Value = true;
        OKButton.Default = true;
    }
    Timer2.Mode = 2;
}

void iPodiTunesSettingsWindow::Timer2_Action()
{
    if (MobileDevice::connected) {
        EnableDiskUseCheckbox.Value = false;
        EnableDiskUseCheckbox.Enabled = false;
    } else if (ManuallyManageCheckbox.Value) {
        // Manual management implies disk use, so the box is ticked and locked. Clearing the manual
        // box unlocks it at the next tick but leaves it ticked, and the user may then clear it.
        EnableDiskUseCheckbox.Value = true;
        EnableDiskUseCheckbox.Enabled = false;
    } else {
        EnableDiskUseCheckbox.Enabled = true;
    }
}

void iPodiTunesSettingsWindow::OKButton_Action()
{
    if (MobileDevice::connected)
        WriteiPodPrefMD();
    else
        WriteiPodPref();
    Close();
}

void iPodiTunesSettingsWindow::CancelButton_Action()
{
    Close();
}

bool iPodiTunesSettingsWindow::recordIsComplete(size_t neededBytes)
{
    if (m_fileWasRead && PrefData.size() >= neededBytes)
        return true;
    if (!m_fileWasRead)
        platform::MsgBox("The iPod's settings file was not found or could not be read, so nothing was changed.");
    else
        platform::MsgBox("The iPod's settings file is only " + std::to_string(PrefData.size()) + " bytes long (" +
                         std::to_string(neededBytes) + " are needed), so nothing was changed.");
    return false;
}

void iPodiTunesSettingsWindow::WriteiPodPref()
{
    platform::FolderItemRef control = chosenIpodControl();
    if (control.isNil()) {
        platform::MsgBox("iPod (" + MainWindow::instance().VolumePopup.Text() + ") no longer connected to computer.");
        return;
    }
    // Compared before the record is checked, so pressing Change with nothing changed brings no
    // message about an unread or short file.
    if (EnableDiskUseCheckbox.Value == EnableDiskOld && ManuallyManageCheckbox.Value == ManuallyManageOld)
        return;
    platform::FolderItemRef folder = control->Child("iTunes");
    platform::FolderItemRef shuffleMarker = folder.isNil() ? nullptr : folder->Child("iTunesSD");
    if (!shuffleMarker.isNil() && shuffleMarker->Exists()) {
        platform::MsgBox("Cannot change prefs on an iPod Shuffle");
        return;
    }
    if (!recordIsComplete(kIpodRecordBytes))
        return;
    platform::FolderItemRef file = folder.isNil() ? nullptr : folder->Child(kPrefsName);
    if (file.isNil())
        return;

    // Patching a copy of the whole record keeps the bytes this sheet does not know, and
    // recordIsComplete has already made sure that both indexes exist. With both boxes ticked,
    // offset 10 becomes 0 and offset 31 becomes 1.
    std::string record = PrefData;
    record[kManualOffset] = ManuallyManageCheckbox.Value ? '\0' : '\1';
    record[kDiskOffset] = EnableDiskUseCheckbox.Value ? '\1' : '\0';
    replaceWith(file, record);
}

void iPodiTunesSettingsWindow::WriteiPodPrefMD()
{
    if (!MobileDevice::connected)
        return;
    platform::FolderItemRef copy = temporaryPrefs();
    if (copy.isNil())
        return;
    // The copy made at opening is stale from here on, whatever happens next.
    if (copy->Exists())
        copy->Delete();
    if (ManuallyManageCheckbox.Value == ManuallyManageOld)
        return;
    if (!recordIsComplete(kPhoneRecordBytes))
        return;

    std::string record = PrefData;
    record[kManualOffset] = ManuallyManageCheckbox.Value ? '\0' : '\1';
    platform::Ref<platform::BinaryStream> out = copy->CreateBinaryFile("text");
    if (out.isNil())
        return;
    out->Write(record);
    out->Close();
    if (out->WriteError()) {
        // A partly written copy is removed instead of being sent, so the phone keeps its old file.
        copy->Delete();
        return;
    }
    if (!MobileDevice::putfile(copy, kPhonePrefsPath))
        platform::MsgBox("The new settings could not be written to the device, so its settings are unchanged.");
}
