#pragma once

// The program's settings window. The toolbar's Settings button shows it modally; the
// Preferences menu command shows it without waiting. Nothing is applied while it is open (only
// the two dependent check boxes follow their master boxes): OK applies every option in one pass,
// writes the preferences file and closes; Restore Defaults resets everything through the main
// window; Cancel and the close box keep nothing. The controls are the window's only state, so
// every opening loads them from the globals again.

#include "platform/ui/CheckBox.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

#include <array>
#include <string>

namespace settings {
enum class OnOK;
}

class SettingsWindow : public platform::WindowInstance<SettingsWindow> {
public:
    // One box per song-list column, in column order.
    static constexpr int kColumnBoxes = 20;

    SettingsWindow();
    ~SettingsWindow() override;

    platform::GroupBox GroupBox1; // "ID3 Tag Display"
    platform::GroupBox GroupBox2; // "Copy/Backup"
    platform::GroupBox GroupBox3; // "Internet"
    platform::GroupBox GroupBox4; // "Filtering"
    platform::GroupBox GroupBox5; // "Appearance"
    platform::GroupBox GroupBox6; // "iTunes Integration"
    platform::GroupBox GroupBox7; // "Finding iPods"
    platform::StaticText StaticText2;
    platform::PopupMenu DestPopup;
    platform::CheckBox CopyOrigCheckbox;
    platform::CheckBox NewModCheckbox;
    platform::CheckBox ChangeCharsForPCCheckbox;
    platform::CheckBox FreeSpaceCheckbox;
    platform::StaticText StaticText1;
    platform::PopupMenu RenameSongsPopup;
    platform::PopupMenu FilterPopup;
    platform::CheckBox AutoCheckVersionCheckbox;
    platform::CheckBox PlaylistLeftCheckbox;
    platform::CheckBox DisableRowShadingCheckbox;
    platform::CheckBox PreserveRatingsCheckbox;
    platform::CheckBox OverwriteTagsCheckbox;
    platform::CheckBox DontShowAddCheckbox;
    platform::CheckBox DontShowCloneCheckbox;
    platform::CheckBox DontShowiPhoneCheckbox;
    platform::CheckBox EnableiPhoneSupportCheckbox;
    platform::PushButton PushButton1; // OK
    platform::PushButton PushButton2; // Restore Defaults
    platform::PushButton CancelButton;

    // Member `index` (0 ... 19) of the column check boxes; OutOfBoundsException outside.
    platform::CheckBox& ID3Checkbox(int index);

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void PushButton1_Action();
    void CopyOrigCheckbox_Action();
    void PushButton2_Action();
    void CancelButton_Action();
    void PreserveRatingsCheckbox_Action();
    void AddMenuHandlers();
    void Event_Open() override;

private:
    void createColumnBoxes();
    void createCopyGroup();
    void createOtherGroups();
    void createButtons();
    // Selects `row` of `popup`, or the default row when `row` is not one of its rows (a value
    // from a hand-edited or damaged preferences file), and says so.
    void selectStoredRow(platform::PopupMenu& popup, int row, int defaultRow, const std::string& what);
    void applyDeviceSupport();
    // An option's control loaded from its global, the value the control shows, and every option
    // that OK stores at `when` stored from its control.
    template<class Option>
    void loadControl(const Option& option);
    template<class Option>
    auto shownValue(const Option& option) const;
    void storeControls(settings::OnOK when);

    std::array<platform::CheckBox, kColumnBoxes> m_columnBoxes;
};
