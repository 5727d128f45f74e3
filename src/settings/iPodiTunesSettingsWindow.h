#pragma once

// The Advanced iPod Settings sheet: shows and changes two of the device's own settings, kept in
// its `iTunesPrefs` file: manual management (the byte at offset 10) and, on an iPod, disk use
// (offset 31). On an iPod the file is read and rewritten on the volume; on a phone a copy is
// fetched into the temporary folder and a changed copy put back. Every other byte of the file is
// kept, and nothing is written unless the user presses "Change" with a setting changed.

#include "platform/runtime/Timer.h"
#include "platform/files/FolderItemRef.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

#include <string>

class iPodiTunesSettingsWindow : public platform::WindowInstance<iPodiTunesSettingsWindow> {
public:
    // The bytes a rewrite needs: an iPod's record holds both settings, a phone's only the first.
    static constexpr size_t kIpodRecordBytes = 32;
    static constexpr size_t kPhoneRecordBytes = 11;

    iPodiTunesSettingsWindow();
    ~iPodiTunesSettingsWindow() override;

    platform::CheckBox ManuallyManageCheckbox;
    platform::CheckBox EnableDiskUseCheckbox;
    platform::PushButton OKButton;
    platform::PushButton CancelButton;
    platform::StaticText ShuffleText;
    platform::Timer Timer1;
    platform::Timer Timer2;

    // The settings file as read when the window opened (raw bytes); empty until read.
    std::string PrefData;
    bool ManuallyManageOld = false;
    bool EnableDiskOld = false;

    void Event_Open() override;
    void ReadiPodPrefs();
    void Timer1_Action();
    void Timer2_Action();
    void OKButton_Action();
    void CancelButton_Action();
    void WriteiPodPref();
    void WriteiPodPrefMD();

private:
    void createControls();
    // The `iPod_Control` folder of the device chosen in the main window's pop-up; nil when it
    // cannot be resolved (no row chosen, an index past the tables, a volume that has gone).
    platform::FolderItemRef chosenIpodControl() const;
    void reportDeviceGone();
    // Whether PrefData was read whole; says so (and nothing is written) when it was not.
    bool recordIsComplete(size_t neededBytes);
    // True once a settings file was found and read.
    bool m_fileWasRead = false;
};
