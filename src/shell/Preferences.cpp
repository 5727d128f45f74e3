// The preferences file: read once at start-up, written at quit, by the settings window's OK and
// by Restore Defaults. The bytes are handled by PrefsFile.h and the preference globals by the
// settings table (settings/SettingsTable.h); this file adds the main window's bounds and its four
// song lists' columns.

#include "shell/Preferences.h"

#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/PrefsFile.h"

#include "settings/SettingsTable.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SpecialFolder.h"
#include "platform/runtime/Application.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <limits>
#include <string>

namespace shell {

// Asks only for the folder, so the item handed back need not exist on disk. Callers that want to
// open it have to test Exists themselves. A folder lookup that throws for a nil object counts as
// not found.
platform::FolderItemRef defaultQuicktimeLocation()
{
    try {
        platform::FolderItemRef applications = platform::SpecialFolder::Applications();
        return applications.isNil() ? nullptr : applications->Child("QuickTime Player.app");
    } catch (const platform::NilObjectException&) {
        return nullptr;
    }
}

// Walks down from the Music folder without testing each step for nil: a missing step ends in the
// catch and comes back as nil. As with the player's location, nothing here checks that the file
// itself exists.
platform::FolderItemRef defaultLibraryLocation()
{
    try {
        platform::FolderItemRef location = platform::SpecialFolder::Music();
        location = location->Child("iTunes");
        return location->Child("iTunes Music Library.xml");
    } catch (const platform::NilObjectException&) {
        return nullptr;
    }
}

// Writing the same text to every list keeps them interchangeable, which WritePrefs relies on when
// it saves the widths of ListBox1 alone.
void setColumnWidths(MainWindow& window, const std::string& widths)
{
    for (platform::Listbox* list : window.songLists())
        list->ColumnWidths = widths;
}

// Keeps the global array and the lists in step. WritePrefs saves from the array and never asks the
// lists, so a change made directly on a list would not reach the file. The column must be a valid
// index of both.
void setColumnSizeable(MainWindow& window, int column, bool sizeable)
{
    Module1::columnIsSizeable(column) = sizeable;
    for (platform::Listbox* list : window.songLists())
        list->Column(column).UserResizable = sizeable;
}

// The loop stops before the last column: with 20 columns it sets 0 to 18. The song ID column is
// cleared after the loop, so it ends up fixed even if its index lies within that range.
void setDefaultColumnFlags(MainWindow& window)
{
    const int columns = window.ListBox1.ColumnCount;
    for (int i = 0; i <= columns - 2; ++i)
        setColumnSizeable(window, i, true);
    setColumnSizeable(window, Module1::songIDcol, false);
}

} // namespace shell

namespace {

// The preferences file is small; anything this large is not one.
constexpr int64_t kLargestPrefsFile = 1 << 20;

// The program keeps its files in a folder of its own inside the preferences folder, as desktop
// programs here do; writing makes that folder when it is missing.
platform::FolderItemRef prefsItem(const char* name, bool forWriting = false)
{
    // Finds an item in the program's own folder without requiring it to exist. Nil means there is
    // no preferences folder, and each caller tests for that first.
    platform::FolderItemRef folder = platform::PreferencesFolder();
    if (folder.isNil())
        return nullptr;
    platform::FolderItemRef own = folder->Child(shell::kPrefsFolderName);
    // Only a write creates the folder, so merely looking for preferences at start-up leaves the
    // disk untouched.
    if (forWriting && !own->Exists())
        own->CreateAsFolder();
    return own->Child(name);
}

// The whole file, or nothing when it cannot be read; `problem` then says why.
std::optional<std::string> readWhole(const platform::FolderItemRef& file, std::string& problem)
{
    // The length is tested before anything is opened or read, so a huge file under this name never
    // gets loaded into memory. The limit is 1 << 20, or 1,048,576 bytes; a file of exactly that
    // size still passes.
    if (file->Length() > kLargestPrefsFile) {
        problem = "it is " + std::to_string(file->Length()) + " bytes long, far more than a preferences file";
        return std::nullopt;
    }
    platform::Ref<platform::BinaryStream> in = file->OpenAsBinaryFile(false);
    if (in.isNil()) {
        problem = "it cannot be opened (error " + std::to_string(file->LastErrorCode()) + ")";
        return std::nullopt;
    }
    std::string bytes = in->Read(in->Length());
    // The error state is taken before the stream is closed, and the bytes are given up if it is
    // set, so a partial read never reaches the parser as if it were the whole file.
    const bool failed = in->ReadError();
    in->Close();
    if (failed) {
        problem = "reading it failed (error " + std::to_string(in->LastErrorCode()) + ")";
        return std::nullopt;
    }
    return bytes;
}

// Serves both kinds of failure: a file that could not be read from disk and one whose contents the
// parser refused. The problem text is set into the middle of a sentence, so it should start in
// lower case and carry no full stop.
void reportUnreadable(const char* kind, const char* fileName, const std::string& problem)
{
    platform::MsgBox(std::string(kind) + "\r\rThe preferences file \"" + fileName + "\" could not be read: " + problem +
                     ". Melodrift uses its default settings.");
}

// Window bounds and the column count are stored as 16-bit fields. Clamping keeps an outsized value
// at the nearest limit: 40000 becomes 32767, where a plain cast would wrap it to -25536.
int16_t toShort(int value)
{
    return static_cast<int16_t>(
        std::clamp<int>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

} // namespace

// Returns true only when a file was found, parsed and applied. A missing file gives false
// silently, while an unreadable one gives false after a message. The file is parsed completely
// before the first setting is touched, so a damaged one changes nothing.
bool MainWindow::ReadPrefs()
{
    try {
        const platform::FolderItemRef file = prefsItem(shell::kPrefsFileName);
        int screensWidth = 0;
        int screensHeight = 0;
        // Treats the screens as standing side by side: widths add up and the tallest height
        // counts. Screens 1440 and 1920 wide give 3360, so a saved left edge of 3000 is accepted;
        // with the second one gone the sum is 1440 and it is refused.
        for (int i = 0; i < platform::ScreenCount(); ++i) {
            const platform::ScreenArea screen = platform::Screen(i);
            screensWidth += screen.AvailableWidth;
            screensHeight = std::max(screensHeight, screen.AvailableHeight);
        }
        if (file.isNil() || !file->Exists())
            return false;

        std::string problem;
        const std::optional<std::string> bytes = readWhole(file, problem);
        const int columns = ListBox1.ColumnCount;
        shell::PrefsParse<shell::PrefsV4> parsed;
        if (bytes)
            parsed = shell::parsePrefsV4(*bytes, columns);
        else
            parsed.problem = problem;
        if (!parsed.prefs) {
            reportUnreadable("OutOfBounds in Read Prefs", shell::kPrefsFileName, parsed.problem);
            return false;
        }
        // The reference points into parsed, which must therefore stay alive and unmoved until the
        // last setting is applied.
        const shell::PrefsV4& p = *parsed.prefs;

        // Bounds that no longer fit the screens (a monitor was unplugged, the resolution went
        // down) leave the window where it opened; every other setting still applies.
        const bool boundsFit =
            p.left <= screensWidth && p.top <= screensHeight && p.width >= MinWidth && p.height >= MinHeight;
        if (boundsFit) {
            Left = p.left;
            Top = p.top;
            Width = p.width;
            Height = p.height;
        }

        settings::applyCurrentFile(p);

        // A file saved when the lists had fewer columns has too few widths. Each column beyond its
        // count gets 50: a count of 18 with 20 columns now appends ",50" twice. A count equal to
        // or above the present one adds nothing.
        std::string widths = p.columnWidths;
        for (int n = p.columnCount; n < columns; ++n)
            widths += ",50";
        shell::setColumnWidths(*this, widths);

        // One letter stands for each column, and anything but F means resizable. The parser has
        // already refused more flags than there are columns, so i is a valid column here. Columns
        // without a flag keep the state they had.
        for (int i = 0; i < static_cast<int>(p.columnFlags.size()); ++i) {
            const bool sizeable = !platform::textEquals(p.columnFlags.substr(static_cast<size_t>(i), 1), "F");
            shell::setColumnSizeable(*this, i, sizeable);
        }
        return true;
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Read Prefs");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Read Prefs");
    }
    return false;
}

// Follows the same steps as ReadPrefs for the older layout, with the same meaning of the result.
// That layout carries no column settings that are kept, so the lists are not touched.
bool MainWindow::ReadPrefsOld()
{
    try {
        const platform::FolderItemRef file = prefsItem(shell::kOldPrefsFileName);
        if (file.isNil() || !file->Exists())
            return false;
        std::string problem;
        const std::optional<std::string> bytes = readWhole(file, problem);
        shell::PrefsParse<shell::PrefsV2> parsed;
        if (bytes)
            parsed = shell::parsePrefsV2(*bytes);
        else
            parsed.problem = problem;
        if (!parsed.prefs) {
            reportUnreadable("OutOfBounds in Read Prefs Old", shell::kOldPrefsFileName, parsed.problem);
            return false;
        }
        const shell::PrefsV2& p = *parsed.prefs;
        Left = p.left;
        Top = p.top;
        Width = p.width;
        Height = p.height;
        settings::applyOlderFile(p);
        // The older file keeps the folder layout as three flags, applied in file order, and the
        // player as a path.
        if (p.layoutFlag2)
            Module1::CopyDestFolderType = 2;
        // The order decides when several flags are set, because a later assignment replaces an
        // earlier one: flags 2 and 3 together give 3, and flag 1 beats both. With none set the
        // layout type stays as it was. A flag absent from a shorter file counts as off.
        if (p.layoutFlag3.value_or(false))
            Module1::CopyDestFolderType = 3;
        if (p.layoutFlag1.value_or(false))
            Module1::CopyDestFolderType = 1;
        // The path may be absent from a short file or hold the marker for no location; in both
        // cases the present player location is kept.
        if (p.quicktimePath && !platform::textEquals(*p.quicktimePath, std::string(shell::kNoLocation)))
            Module1::QuicktimeLocation = platform::GetFolderItem(*p.quicktimePath);
        return true;
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Read Prefs Old");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Read Prefs Old");
    }
    return false;
}

// Collects the live state of the window and the globals, so whatever is to be saved must be in
// place before the call. The result is reported to the user only, not to the caller.
void MainWindow::WritePrefs()
{
    try {
        const platform::FolderItemRef file = prefsItem(shell::kPrefsFileName, /*forWriting=*/true);
        if (file.isNil())
            return;
        shell::PrefsV4 p;
        platform::Application* app = platform::Application::instance();
        p.version = app ? app->ShortVersion() : std::string();
        p.left = toShort(Left);
        p.top = toShort(Top);
        p.width = toShort(Width);
        p.height = toShort(Height);
        settings::fillCurrentFile(p);
        // The first list speaks for all of them. Its column count is stored beside the widths so
        // that a later ReadPrefs can tell how many columns to fill in.
        const int columns = ListBox1.ColumnCount;
        p.columnCount = toShort(columns);
        p.columnWidths = ListBox1.ColumnWidths;
        for (int i = 0; i < columns; ++i)
            p.columnFlags += Module1::columnIsSizeable(i) ? "T" : "F";

        // Written beside and renamed into place: a crash or a full disk mid-write leaves the
        // last good file, never a part of one.
        file->replaceContents(shell::serializePrefsV4(p));
        // The error code belongs to the replaceContents call just above, so no other operation on
        // this item may come between them.
        if (file->LastErrorCode() != 0)
            platform::MsgBox("NilObject in Write Prefs\r\rThe preferences file could not be saved (error " +
                             std::to_string(file->LastErrorCode()) + "); the one saved before is kept.");
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Write Prefs");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Write Prefs");
    }
}

// Sets the bounds, columns and settings first and calls WritePrefs last, since that saves whatever
// is current at that moment. Called earlier, it would store the old values again.
void MainWindow::RestoreDefaults()
{
    try {
        Top = 50;
        Left = 30;
        Width = 664;
        Height = 615;
        shell::setDefaultColumnFlags(*this);
        shell::setColumnWidths(*this, shell::kDefaultColumnWidths);
        settings::applyRestored();
        WritePrefs();
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Restore Defaults");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Restore Defaults");
    }
}
