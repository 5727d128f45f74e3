#pragma once

// The program's settings, one row each: the global that holds it, its field in the current and in
// the older preferences file, its value at the first start and after Restore Defaults, and the
// settings window's control that shows it. Start-up, reading and writing the file, Restore
// Defaults and the settings window's load and OK all run over these rows, so a setting is added
// or changed here and nowhere else. The main window's bounds and the song lists' column widths
// and flags belong to the main window and are handled there.

#include "device/SongModule.h"
#include "settings/SettingsWindow.h"
#include "shell/Module1.h"
#include "shell/Preferences.h"
#include "shell/PrefsFile.h"

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

namespace settings {

using shell::PrefsV2;
using shell::PrefsV4;
using FileGroup = PrefsV4::Group;

// How the files keep an option: a Boolean byte, or a Short for an Int32.
template<class T>
using Stored = std::conditional_t<std::is_same_v<T, bool>, bool, int16_t>;

// When the settings window's OK stores an option. The version check reads AutoCheckVersion, so it
// and the copy options go in before the check and the filter reload; the rest after them. Two
// options take a step of their own: a new filter choice reloads the list, and switching device
// support on first looks for the framework.
enum class OnOK { BeforeChecks, AfterChecks, OwnStep };

// An option the settings window edits: a Boolean or an Int32.
template<class T>
struct Option {
    T* global = nullptr;
    Stored<T> PrefsV4::*current = nullptr;
    FileGroup group = FileGroup::Required;
    // Its field in the older file; nullptr when that file does not hold it as a field of its own.
    std::optional<Stored<T>> PrefsV2::*older = nullptr;
    T firstStart{};
    T restored{};
    // The control, exactly one of the two: a check box, or a popup menu whose row is the value.
    platform::CheckBox SettingsWindow::*box = nullptr;
    platform::PopupMenu SettingsWindow::*popup = nullptr;
    // An Int32 shown by a check box: the value that checks it; unchecked, OK stores `restored`.
    T checkedValue{};
    // For a popup: the option's name in the message shown when the stored row is not one of its rows.
    const char* what = "";
    OnOK onOK = OnOK::AfterChecks;
};

// A location the program keeps: no control, chosen through a file dialog where it is used.
struct Location {
    platform::FolderItemRef* global = nullptr;
    std::string PrefsV4::*current = nullptr;
    platform::FolderItemRef (*firstStart)() = nullptr;
    // nullptr: Restore Defaults keeps the location.
    platform::FolderItemRef (*restored)() = nullptr;
};

// A row to a setting reads better than a field to a line.
// clang-format off
// The two options that OK stores in steps of their own.
inline constexpr Option<bool> kComposerFilter{
    .global = &Module1::IsComposerFiltered, .current = &PrefsV4::isComposerFiltered,
    .older = &PrefsV2::isComposerFiltered, .popup = &SettingsWindow::FilterPopup, .what = "Filtering",
    .onOK = OnOK::OwnStep};
inline constexpr Option<bool> kDeviceSupport{
    .global = &Module1::EnableiPhoneSupport, .current = &PrefsV4::enableSupport, .group = FileGroup::Phone,
    .firstStart = true, .restored = true, .box = &SettingsWindow::EnableiPhoneSupportCheckbox,
    .onOK = OnOK::OwnStep};

// In the order the settings window loads its controls.
inline constexpr auto kSettings = std::make_tuple(
    Option<int32_t>{.global = &Module1::CopyDestFolderType, .current = &PrefsV4::copyDestFolderType,
                    .firstStart = 2, .restored = 2, .popup = &SettingsWindow::DestPopup,
                    .what = "Folder Structure", .onOK = OnOK::BeforeChecks},
    Option<bool>{.global = &Module1::AutoCheckVersion, .current = &PrefsV4::autoCheckVersion,
                 .older = &PrefsV2::autoCheckVersion, .firstStart = true, .restored = true,
                 .box = &SettingsWindow::AutoCheckVersionCheckbox, .onOK = OnOK::BeforeChecks},
    Option<bool>{.global = &Module1::preserveRatings, .current = &PrefsV4::preserveRatings,
                 .older = &PrefsV2::preserveRatings, .firstStart = true, .restored = true,
                 .box = &SettingsWindow::PreserveRatingsCheckbox},
    Option<bool>{.global = &Module1::OverwriteTags, .current = &PrefsV4::overwriteTags,
                 .older = &PrefsV2::overwriteTags, .firstStart = true, .restored = true,
                 .box = &SettingsWindow::OverwriteTagsCheckbox},
    Option<bool>{.global = &Module1::copyOverOrig, .current = &PrefsV4::copyOverOrig,
                 .older = &PrefsV2::copyOverOrig, .box = &SettingsWindow::CopyOrigCheckbox,
                 .onOK = OnOK::BeforeChecks},
    Option<bool>{.global = &Module1::OnlyIfNewerModDate, .current = &PrefsV4::onlyIfNewerModDate,
                 .older = &PrefsV2::onlyIfNewerModDate, .box = &SettingsWindow::NewModCheckbox,
                 .onOK = OnOK::BeforeChecks},
    kComposerFilter,
    Option<int32_t>{.global = &Module1::PlayListSide, .current = &PrefsV4::playListSide,
                    .older = &PrefsV2::playListSide, .firstStart = 2, .restored = 2,
                    .box = &SettingsWindow::PlaylistLeftCheckbox, .checkedValue = 3},
    Option<bool>{.global = &Module1::DisableRowShading, .current = &PrefsV4::disableRowShading,
                 .older = &PrefsV2::disableRowShading, .box = &SettingsWindow::DisableRowShadingCheckbox},
    // The one option whose default differs: a first start removes the characters, Restore
    // Defaults does not.
    Option<bool>{.global = &Module1::changeCharsForPC, .current = &PrefsV4::changeCharsForPC,
                 .older = &PrefsV2::changeCharsForPC, .firstStart = true, .restored = false,
                 .box = &SettingsWindow::ChangeCharsForPCCheckbox},
    Option<int32_t>{.global = &Module1::RenameSongsWhenCopied, .current = &PrefsV4::renameSongsWhenCopied,
                    .older = &PrefsV2::renameSongsWhenCopied, .firstStart = 2, .restored = 2,
                    .popup = &SettingsWindow::RenameSongsPopup, .what = "File Naming"},
    Option<bool>{.global = &Module1::DisableFreeSpaceCheck, .current = &PrefsV4::disableFreeSpaceCheck,
                 .older = &PrefsV2::disableFreeSpaceCheck, .box = &SettingsWindow::FreeSpaceCheckbox,
                 .onOK = OnOK::BeforeChecks},
    Option<bool>{.global = &SongModule::DontShowAddDialog, .current = &PrefsV4::dontShowAdd,
                 .group = FileGroup::Dialogs, .box = &SettingsWindow::DontShowAddCheckbox},
    Option<bool>{.global = &SongModule::DontShowCloneDialog, .current = &PrefsV4::dontShowClone,
                 .group = FileGroup::Dialogs, .box = &SettingsWindow::DontShowCloneCheckbox},
    kDeviceSupport,
    Option<bool>{.global = &SongModule::DontShowiPhoneWarning, .current = &PrefsV4::dontShowWarning,
                 .group = FileGroup::Phone, .box = &SettingsWindow::DontShowiPhoneCheckbox},
    Location{.global = &Module1::QuicktimeLocation, .current = &PrefsV4::quicktimeLocation,
             .firstStart = shell::defaultQuicktimeLocation, .restored = shell::defaultQuicktimeLocation},
    Location{.global = &SongModule::iTunesXMLLocation, .current = &PrefsV4::libraryLocation,
             .firstStart = shell::defaultLibraryLocation});
// clang-format on

// Every option has its one control: a check box or a popup menu, not both.
static_assert(std::apply(
    [](const auto&... row) {
        auto hasOneControl = [](const auto& r) {
            if constexpr (std::is_same_v<std::decay_t<decltype(r)>, Location>)
                return true;
            else
                return (r.box != nullptr) != (r.popup != nullptr);
        };
        return (hasOneControl(row) && ...);
    },
    kSettings));

// Calls `f` with every row of the table, in its order.
template<class F>
void forEachSetting(F&& f)
{
    std::apply([&f](const auto&... row) { (f(row), ...); }, kSettings);
}

// Calls `f` with every option row, in the table's order.
template<class F>
void forEachOption(F&& f)
{
    forEachSetting([&f](const auto& row) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(row)>, Location>)
            f(row);
    });
}

// Every setting at its first-start value.
void applyFirstStart();
// Every setting at its value after Restore Defaults; a location without one is kept.
void applyRestored();
// The settings of a read current file; an optional group the file does not hold keeps its
// settings, and a location stored as "nil" keeps the current one.
void applyCurrentFile(const PrefsV4& prefs);
// The settings that the older file holds as fields of their own.
void applyOlderFile(const PrefsV2& prefs);
// The current file's fields of every setting.
void fillCurrentFile(PrefsV4& prefs);

} // namespace settings
