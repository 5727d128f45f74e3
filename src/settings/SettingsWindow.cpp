#include "settings/SettingsWindow.h"

#include "mobiledevice/MobileDevice.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/System.h"
#include "platform/ui/MsgBox.h"
#include "settings/SettingsTable.h"
#include "shell/Language.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/Preferences.h"

#include <string>

namespace {

// The libraries that applyDeviceSupport probes for the functions phone support needs.
const char* const kMobileDeviceLibrary = "/System/Library/PrivateFrameworks/MobileDevice.framework/MobileDevice";
const char* const kCarbonLibrary = "/System/Library/Frameworks/Carbon.framework/Carbon";

// Indexed by list column, so the order must match the columns of the song lists. The first two
// entries are null because createColumnBoxes takes those captions from Language.
const char* const kColumnCaptions[SettingsWindow::kColumnBoxes] = {
    nullptr, nullptr, "Artist", "Album", "Genre", "Type", "Location", "Composer", "Comments", "Size",
    "Time", "Bit Rate", "Track", "Year", "Rating", "Date Added", "Date Modified", "Last Played", "Play Count",
    "Song ID"};

// Field `index` (from 1) of a column-widths string read as a width: its leading number, 0 for a
// field without one or a field that is not there.
int leadingWidth(const std::string& widths, int index)
{
    // The cast drops any fraction, so a field of "0.5" gives 0 and its column counts as hidden.
    return static_cast<int>(platform::Val(platform::NthField(widths, ",", index)));
}

// Sets text size 12 and an unchecked state; callers that need a smaller caption change TextSize
// afterwards, and Event_Open loads the real value.
void setUpCheckBox(platform::CheckBox& box, const std::string& caption, const std::string& helpTag)
{
    box.Caption = caption;
    box.HelpTag = helpTag;
    box.TextSize = 12;
    box.Value = false;
}

} // namespace

SettingsWindow::SettingsWindow()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

SettingsWindow::~SettingsWindow() = default;

// The check matters because callers index by the list's column count, not by kColumnBoxes. A list
// with more columns than boxes ends in an exception that Event_Open and PushButton1_Action catch,
// instead of a read past the array.
platform::CheckBox& SettingsWindow::ID3Checkbox(int index)
{
    if (index < 0 || index >= kColumnBoxes)
        throw platform::OutOfBoundsException("ID3Checkbox(" + std::to_string(index) + ")");
    return m_columnBoxes[static_cast<size_t>(index)];
}

void SettingsWindow::Layout()
{
    setDesign({.title = "Settings",
               .kind = platform::WindowKind::Modal,
               .placement = platform::WindowPlacement::MainScreenCentre,
               .width = 515,
               .height = 622});
}

void SettingsWindow::CreateControls()
{
    _CreateControls0();
}

void SettingsWindow::_CreateControls0()
{
    createColumnBoxes();
    createCopyGroup();
    createOtherGroups();
    createButtons();
}

void SettingsWindow::createColumnBoxes()
{
    GroupBox1.Caption = "ID3 Tag Display";
    addControl(NAMED_CONTROL(GroupBox1), {14, 10, 228, 282});
    for (int i = 0; i < kColumnBoxes; ++i) {
        platform::CheckBox& box = m_columnBoxes[static_cast<size_t>(i)];
        box.TextSize = 10;
        box.Value = false;
        if (i >= 2)
            box.Caption = kColumnCaptions[i];
        addControl("ID3Checkbox(" + std::to_string(i) + ")", box, {i < 10 ? 24 : 132, 36 + (i % 10) * 25, 106, 20});
    }
    m_columnBoxes[0].Caption = Language::kNumber();
    m_columnBoxes[1].Caption = Language::kSongTitle();
}

void SettingsWindow::createCopyGroup()
{
    GroupBox2.Caption = "Copy/Backup";
    addControl(NAMED_CONTROL(GroupBox2), {250, 10, 251, 282});

    StaticText2.Text = "Folder Structure:";
    StaticText2.TextSize = 12;
    addControl(NAMED_CONTROL(StaticText2), {260, 34, 236, 18});

    for (const char* row : {"None", "Artist", "Artist / Album", "Composer / Album", "Album"})
        DestPopup.AddRow(row);
    DestPopup.HelpTag = "This specifies what folders will be created when using the Copy or Backup function.";
    addControl(NAMED_CONTROL(DestPopup), {260, 54, 236, 22});

    setUpCheckBox(CopyOrigCheckbox, "Copy Over Originals",
                  "This option will force a file to be copied into a folder  even if it already exists. This "
                  "option should be unchecked for fast Backups.");
    addControl(NAMED_CONTROL(CopyOrigCheckbox), {260, 86, 236, 20});
    CopyOrigCheckbox.Action = [this] { CopyOrigCheckbox_Action(); };

    setUpCheckBox(NewModCheckbox, "Only If Newer",
                  "This option will only copy over original files if the modification dates are newer.");
    NewModCheckbox.Enabled = false;
    addControl(NAMED_CONTROL(NewModCheckbox), {280, 108, 216, 20});

    setUpCheckBox(ChangeCharsForPCCheckbox, "Remove Special Characters",
                  "This option will remove characters that can not be used on MS Windows formatted harddrives "
                  "and replace them with a underscore. ");
    addControl(NAMED_CONTROL(ChangeCharsForPCCheckbox), {260, 134, 236, 20});

    setUpCheckBox(FreeSpaceCheckbox, "Disable 'Free Space' Check",
                  "This option will disable the check for enough free space on the selected volume.");
    addControl(NAMED_CONTROL(FreeSpaceCheckbox), {260, 158, 236, 20});

    StaticText1.Text = "File Naming:";
    StaticText1.TextSize = 12;
    addControl(NAMED_CONTROL(StaticText1), {260, 192, 236, 18});

    for (const char* row : {"Do Not Change", "Song Name", "Track_Song Name", "Artist - Song Name",
                            "ID Number - Song Name", "Song Name - Artist - ID Number", "Track_Song Name_Artist"})
        RenameSongsPopup.AddRow(row);
    RenameSongsPopup.TextSize = 12;
    RenameSongsPopup.HelpTag =
        "This option allows you to specify how file names will appear after a copy or backup.";
    addControl(NAMED_CONTROL(RenameSongsPopup), {260, 212, 236, 22});
}

void SettingsWindow::createOtherGroups()
{
    GroupBox4.Caption = "Filtering";
    addControl(NAMED_CONTROL(GroupBox4), {14, 302, 228, 64});
    FilterPopup.AddRow("Artist/Album");
    FilterPopup.AddRow("Composer/Album");
    FilterPopup.TextSize = 12;
    addControl(NAMED_CONTROL(FilterPopup), {24, 328, 206, 22});

    GroupBox3.Caption = "Internet";
    addControl(NAMED_CONTROL(GroupBox3), {14, 376, 228, 60});
    setUpCheckBox(AutoCheckVersionCheckbox, "Auto-Check for Updates",
                  "Allows Melodrift to check the Internet for program updates.");
    addControl(NAMED_CONTROL(AutoCheckVersionCheckbox), {24, 402, 206, 20});

    GroupBox5.Caption = "Appearance";
    addControl(NAMED_CONTROL(GroupBox5), {14, 446, 228, 84});
    setUpCheckBox(PlaylistLeftCheckbox, "Playlist Window on left",
                  "Attaches the playlist window to the left of the main window.");
    addControl(NAMED_CONTROL(PlaylistLeftCheckbox), {24, 472, 206, 20});
    setUpCheckBox(DisableRowShadingCheckbox, "Disable Row Shading", "Disables Row shading in the main song list.");
    addControl(NAMED_CONTROL(DisableRowShadingCheckbox), {24, 496, 206, 20});

    GroupBox6.Caption = "iTunes Integration";
    addControl(NAMED_CONTROL(GroupBox6), {250, 302, 251, 158});
    setUpCheckBox(PreserveRatingsCheckbox, "Preserve MetaData",
                  "This option will transfer song ratings, play count and last played date from your iPod into "
                  "iTunes.");
    addControl(NAMED_CONTROL(PreserveRatingsCheckbox), {260, 328, 236, 20});
    PreserveRatingsCheckbox.Action = [this] { PreserveRatingsCheckbox_Action(); };
    setUpCheckBox(OverwriteTagsCheckbox, "Overwrite Tags",
                  "This option will overwrite the Song name, Artist name and Album name fields with what is "
                  "displayed in Melodrift when adding to iTunes. This is usefull for video files, WAV files, iFM "
                  "files and any file that does not contain ID3 tags. Preserve MetaData must be turned on.");
    addControl(NAMED_CONTROL(OverwriteTagsCheckbox), {280, 350, 216, 20});
    // The three long captions use a smaller size, so that they fit the group at any desktop font.
    setUpCheckBox(DontShowAddCheckbox, "Don't Show Add to iTunes Warning Dialog",
                  "This option will dismiss the standard warning dialog when using the Add To iTunes feature.");
    DontShowAddCheckbox.TextSize = 10;
    DontShowAddCheckbox.Enabled = false;
    addControl(NAMED_CONTROL(DontShowAddCheckbox), {260, 376, 236, 20});
    setUpCheckBox(DontShowCloneCheckbox, "Don't Show Clone iTunes Warning Dialog",
                  "This option will dismiss the standard warning dialog when using the Clone Playlist feature.");
    DontShowCloneCheckbox.TextSize = 10;
    DontShowCloneCheckbox.Enabled = false;
    addControl(NAMED_CONTROL(DontShowCloneCheckbox), {260, 400, 236, 20});
    setUpCheckBox(DontShowiPhoneCheckbox, "Don't Show iPhone Warning",
                  "This option will dismiss the standard warning dialog  and leave iTunes running when "
                  "connecting an iPhone.");
    addControl(NAMED_CONTROL(DontShowiPhoneCheckbox), {260, 424, 236, 20});

    GroupBox7.Caption = "Finding iPods";
    addControl(NAMED_CONTROL(GroupBox7), {250, 470, 251, 60});
    setUpCheckBox(EnableiPhoneSupportCheckbox, "Enable iPhone and iPod touch Support",
                  "This option will enable support for the iPhone and iPod touch.");
    EnableiPhoneSupportCheckbox.TextSize = 11;
    addControl(NAMED_CONTROL(EnableiPhoneSupportCheckbox), {260, 496, 236, 20});
}

void SettingsWindow::createButtons()
{
    PushButton2.Caption = "Restore Defaults";
    PushButton2.HelpTag = "Restores all program settings to their defaults.";
    addControl(NAMED_CONTROL(PushButton2), {14, 580, 140, 24, platform::kAnchorBottomRight});
    PushButton2.Action = [this] { PushButton2_Action(); };

    CancelButton.Caption = "Cancel";
    CancelButton.Default = false;
    CancelButton.Cancel = false;
    addControl(NAMED_CONTROL(CancelButton), {330, 580, 80, 24, platform::kAnchorBottomRight});
    CancelButton.Action = [this] { CancelButton_Action(); };

    PushButton1.Caption = "OK";
    PushButton1.Default = true;
    addControl(NAMED_CONTROL(PushButton1), {421, 580, 80, 24, platform::kAnchorBottomRight});
    PushButton1.Action = [this] { PushButton1_Action(); };
}

void SettingsWindow::AddMenuHandlers()
{
}

// Selects `row` if the popup has it; otherwise selects `defaultRow` and tells the user. The popup
// must already hold its rows, and `defaultRow` must be one of them. A saved folder type of 7, for
// example, is outside DestPopup's rows 0 to 4, so "Artist / Album" is shown. The stored setting
// itself changes only if OK is pressed.
void SettingsWindow::selectStoredRow(platform::PopupMenu& popup, int row, int defaultRow, const std::string& what)
{
    if (row >= 0 && row < popup.ListCount()) {
        popup.ListIndex = row;
        return;
    }
    popup.ListIndex = defaultRow;
    platform::MsgBox("The saved " + what + " setting (" + std::to_string(row) +
                     ") is not one of its choices, so the window shows \"" + popup.List(defaultRow) +
                     "\". Press OK to keep that, or choose another.");
}

template<class Option>
auto SettingsWindow::shownValue(const Option& option) const
{
    using T = std::decay_t<decltype(*option.global)>;
    if (option.box) {
        const bool checked = (this->*option.box).Value;
        if constexpr (std::is_same_v<T, bool>)
            return checked;
        else
            return checked ? option.checkedValue : option.restored;
    }
    return static_cast<T>((this->*option.popup).ListIndex.get());
}

template<class Option>
void SettingsWindow::loadControl(const Option& option)
{
    using T = std::decay_t<decltype(*option.global)>;
    const T value = *option.global;
    if (option.box) {
        if constexpr (std::is_same_v<T, bool>)
            (this->*option.box).Value = value;
        else
            (this->*option.box).Value = value == option.checkedValue;
    } else {
        selectStoredRow(this->*option.popup, static_cast<int>(value), static_cast<int>(option.restored), option.what);
    }
}

void SettingsWindow::storeControls(settings::OnOK when)
{
    settings::forEachOption([this, when](const auto& option) {
        if (option.onOK == when)
            *option.global = shownValue(option);
    });
}

void SettingsWindow::Event_Open()
{
    try {
        MainWindow& main = MainWindow::instance();
        const std::string widths = main.ListBox1.ColumnWidths;

        settings::forEachOption([this](const auto& option) { loadControl(option); });

        // The master boxes' Action handlers run only on a change, so the dependent boxes are set
        // here for either state.
        if (CopyOrigCheckbox.Value) {
            NewModCheckbox.Enabled = true;
        } else {
            NewModCheckbox.Value = false;
            NewModCheckbox.Enabled = false;
        }
        if (PreserveRatingsCheckbox.Value) {
            OverwriteTagsCheckbox.Enabled = true;
        } else {
            OverwriteTagsCheckbox.Value = false;
            OverwriteTagsCheckbox.Enabled = false;
        }

        const int columns = main.ListBox1.ColumnCount;
        for (int i = 0; i < columns; ++i) {
            if (leadingWidth(widths, i + 1) > 0)
                ID3Checkbox(i).Value = true;
        }
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in SettingsOpen");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in SettingsOpen");
    }
}

// Clearing the dependent box as well as disabling it keeps OK from storing "only if newer" without
// "copy over originals".
void SettingsWindow::CopyOrigCheckbox_Action()
{
    if (CopyOrigCheckbox.Value) {
        NewModCheckbox.Enabled = true;
    } else {
        NewModCheckbox.Enabled = false;
        NewModCheckbox.Value = false;
    }
}

// Follows the same rule as CopyOrigCheckbox_Action: OverwriteTags can be on only while
// PreserveRatings is. Checking the master again enables the dependent box but does not bring back
// its earlier check mark.
void SettingsWindow::PreserveRatingsCheckbox_Action()
{
    if (PreserveRatingsCheckbox.Value) {
        OverwriteTagsCheckbox.Enabled = true;
    } else {
        OverwriteTagsCheckbox.Enabled = false;
        OverwriteTagsCheckbox.Value = false;
    }
}

void SettingsWindow::PushButton1_Action()
{
    try {
        MainWindow& main = MainWindow::instance();
        const int columns = main.ListBox1.ColumnCount;
        const std::string current = main.ListBox1.ColumnWidths;

        // A shown column keeps its width text; one that was hidden opens at 100.
        std::string widths;
        for (int i = 0; i < columns; ++i) {
            if (ID3Checkbox(i).Value) {
                const std::string field = platform::NthField(current, ",", i + 1);
                widths += leadingWidth(current, i + 1) == 0 ? std::string("100,") : field + ",";
                Module1::columnIsSizeable(i) = true;
            } else {
                widths += "0,";
                Module1::columnIsSizeable(i) = false;
            }
        }
        shell::setColumnWidths(main, widths);

        const bool composerFiltered = shownValue(settings::kComposerFilter);
        if (composerFiltered != Module1::IsComposerFiltered) {
            Module1::IsComposerFiltered = composerFiltered;
            Module1::FilterColHasChanged = true;
        }

        for (int i = 0; i < columns; ++i)
            shell::setColumnSizeable(main, i, Module1::columnIsSizeable(i));

        storeControls(settings::OnOK::BeforeChecks);

        if (Module1::AutoCheckVersion && Module1::IsInternetLive())
            main.CheckVersion();

        if (Module1::FilterColHasChanged) {
            main.ListAction();
            Module1::FilterColHasChanged = false;
        }

        storeControls(settings::OnOK::AfterChecks);

        applyDeviceSupport();

        main.WritePrefs();
        Close();
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in SettingsOK");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in SettingsOK");
    }
}

void SettingsWindow::applyDeviceSupport()
{
    const bool wanted = shownValue(settings::kDeviceSupport);
    if (Module1::EnableiPhoneSupport || !wanted) {
        // Switching support off changes only the option: a registered callback stays.
        Module1::EnableiPhoneSupport = wanted;
        return;
    }
    const bool frameworkThere = platform::System::IsFunctionAvailable("AFCFileRefOpen", kMobileDeviceLibrary) &&
                                platform::System::IsFunctionAvailable("__CFStringMakeConstantString", kCarbonLibrary);
    if (frameworkThere) {
        Module1::EnableiPhoneSupport = true;
        if (!MobileDevice::connected) {
            const bool registered = MobileDevice::Register_Callback();
            MobileDevice::writeLog(registered ? "Waiting for MobileDevice... " : "Problem registering main callback. ");
        } else {
            MobileDevice::writeLog("Callback already registered... ");
        }
        return;
    }
    MobileDevice::writeLog("The Mobile Device Framework could not be loaded. Please re-install the latest version of "
                             "iTunes and restart Melodrift.");
    platform::MsgBox("iTunesMobileDevice.dll can not be found. Please install iTunes v7.3 or higher then re-install "
                     "Melodrift for the ability to use an iPhone or iPod touch with this computer.");
    Module1::EnableiPhoneSupport = false;
}

// Leaves the defaults to the main window and closes without reading the controls, so edits made in
// this window are dropped.
void SettingsWindow::PushButton2_Action()
{
    MainWindow::instance().RestoreDefaults();
    Close();
}

// Nothing needs undoing, since edits live only in the controls until OK copies them out.
void SettingsWindow::CancelButton_Action()
{
    Close();
}
