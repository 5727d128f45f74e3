// The main window's Open event, which does the program's real start-up, and its Close event,
// which is the program's one way out.

#include "shell/MainWindow.h"

#include "device/SongModule.h"
#include "help/TroubleshootingWindow.h"
#include "mobiledevice/BufferWindow.h"
#include "mobiledevice/MobileDevice.h"
#include "platform/core/Exceptions.h"
#include "platform/files/FolderItem.h"
#include "platform/files/System.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Report.h"
#include "platform/ui/MsgBox.h"
#include "settings/SettingsTable.h"
#include "shell/Module1.h"
#include "shell/Preferences.h"
#include "shell/Startup.h"

#include <cstdint>

namespace {

constexpr int32_t kOldestSystem = 0x1039; // Mac OS X 10.3.9

const char* const kMobileDeviceLibrary = "/System/Library/PrivateFrameworks/MobileDevice.framework/MobileDevice";
const char* const kCarbonLibrary = "/System/Library/Frameworks/Carbon.framework/Carbon";

void appendToBuffer(const std::string& text)
{
    platform::EditField& field = BufferWindow::instance().BufferField;
    field.Text = field.Text.get() + text;
}

// True once the main window's Close has begun; the quit handler then has nothing more to do.
bool s_closing = false;

// From here on every Quit ends the program through the main window's Close, which deletes the
// temporary files and saves the preferences.
void installQuitHandlers()
{
    s_closing = false;
    platform::setQuitHandler([] {
        if (!s_closing && MainWindow::exists() && !MainWindow::instance().isClosed())
            MainWindow::instance().Close();
    });
    // The process ended under the program (the display went away): no window can be closed any
    // more, but what Close saves is saved.
    platform::setExitHandler([] {
        if (s_closing || !MainWindow::exists())
            return;
        s_closing = true;
        MainWindow& window = MainWindow::instance();
        window.DeleteTempFiles();
        window.WritePrefs();
    });
}

// Which column of the song table holds what.
void numberSongColumns()
{
    Module1::numCol = 0;
    Module1::songCol = 1;
    Module1::artCol = 2;
    Module1::albCol = 3;
    Module1::genCol = 4;
    Module1::typeCol = 5;
    Module1::fldCol = 6;
    Module1::compCol = 7;
    Module1::commCol = 8;
    Module1::sizCol = 9;
    Module1::timCol = 10;
    Module1::brateCol = 11;
    Module1::trackNumCol = 12;
    Module1::yearCol = 13;
    Module1::ratingsCol = 14;
    SongModule::addedCol = 15;
    SongModule::modCol = 16;
    SongModule::lastPlayedCol = 17;
    SongModule::playCountCol = 18;
    Module1::songIDcol = 19;
}

// The filter lists grow; the filtered list and the search results move up to the all-songs list,
// and the playlist songs cover the filter lists and the song list together. Every column may be
// resized but the hidden song ID.
void placeSongLists(MainWindow& window)
{
    window.ListBox2.Height = 170;
    window.ListBox3.Height = 170;
    window.ListBox1b.Top = window.ListBox1.Top.get();
    window.ListBox1c.Top = window.ListBox1.Top.get();
    window.ListBox1d.Top = window.ListBox2.Top.get();
    window.ListBox1d.Left = window.ListBox2.Left.get();
    window.ListBox1d.Height = window.ListBox1.Height + (window.ListBox1.Top - window.ListBox2.Top);

    Module1::columnIsSizeable.Redim(window.ListBox1.ColumnCount - 1);
    shell::setDefaultColumnFlags(window);
}

// A version file left by an earlier run must not pass for a fresh download.
void deleteStaleVersionFile()
{
    platform::FolderItemRef temporary = platform::TemporaryFolder();
    if (temporary.isNil())
        return;
    platform::FolderItemRef stale = temporary->Child("melodrift_version4.txt");
    if (!stale.isNil() && stale->Exists())
        stale->Delete();
}

// Registers for phones coming and going, where the device framework is there; the buffer window,
// when it is asked for, says how that went.
void registerMobileDevice()
{
    if (platform::System::IsFunctionAvailable("AFCFileRefOpen", kMobileDeviceLibrary) &&
        platform::System::IsFunctionAvailable("__CFStringMakeConstantString", kCarbonLibrary)) {
        const bool registered = MobileDevice::Register_Callback();
        if (MobileDevice::displayiPhoneBuffer)
            appendToBuffer(registered ? "Waiting for MobileDevice... " : "Problem registering main callback. ");
    } else if (MobileDevice::displayiPhoneBuffer) {
        appendToBuffer("The Mobile Device Framework could not be loaded. Please re-install the latest version of "
                       "iTunes and restart Melodrift. ");
        appendToBuffer("After installing iTunes please be sure to turn on iPhone support in the " + Module1::AppName +
                       " Preferences.");
    }
}

} // namespace

bool MainWindow::CheckForFileFlag(const std::string& name, bool& flag)
{
    platform::FolderItemRef item = platform::GetFolderItem(name);
    if (!item.isNil())
        flag = item->Exists();
    return false;
}

void MainWindow::Event_Open()
{
    try {
        int32_t systemVersion = 0;
        if (platform::System::Gestalt("sysv", systemVersion) && systemVersion < kOldestSystem) {
            platform::MsgBox("Melodrift requires Mac OS X 10.3.9 or higher to run.");
            // The program ends here: nothing of the start-up is worth doing on such a system.
            platform::Quit();
            return;
        }

        installQuitHandlers();

        Module1::EnableiPhoneSupport = true;

        CheckForFileFlag("displayiphonebuffer", MobileDevice::displayiPhoneBuffer);
        CheckForFileFlag("createlogfiles", Module1::createLogFiles);

        DeleteTempFiles();

        numberSongColumns();
        ToolBarControl.InitWithView(0);
        placeSongLists(*this);
        deleteStaleVersionFile();

        Module1::needToBuildList = true;
        // A missing folder gives no default location; the preferences file may still supply one.
        settings::applyFirstStart();

        bool prefsWereRead = ReadPrefs();
        if (!prefsWereRead)
            prefsWereRead = ReadPrefsOld();

        ListBox2.ColumnSortDirection(0) = 0;
        ListBox3.ColumnSortDirection(0) = 0;

        Module1::downloadSite = shell::versionFileAddress(shell::versionHost());

        // The version check starts the device poll itself once it has ended.
        if (Module1::AutoCheckVersion && Module1::IsInternetLive())
            CheckVersion();
        else
            FindiPodTimer.Mode = 2;

        if (!prefsWereRead) {
            // The main window comes up first, so the read-me stands over it; start-up goes on
            // once it is closed.
            Show();
            TroubleshootingWindow::instance().ShowModalWithin(*this);
        }

        Module1::EnableiPhoneSupport = true;

        registerMobileDevice();
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Open");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Open");
    }
}

void MainWindow::Event_Close()
{
    // Each step on its own: a failure in one is reported, the others still run, and the program
    // ends whatever happened, rather than going on with no window.
    auto step = [](const auto& work) {
        try {
            work();
        } catch (const platform::NilObjectException&) {
            platform::MsgBox("NilObject in Close");
        } catch (const platform::OutOfBoundsException&) {
            platform::MsgBox("OutOfBounds in Close");
        } catch (...) {
            if (platform::isRuntimeUnwind(std::current_exception()))
                throw;
            platform::reportUncaught(platform::describeCurrentException("MainWindow.Close"));
        }
    };
    s_closing = true;
    platform::setQuitHandler({});
    platform::setExitHandler({});
    step([this] { DeleteTempFiles(); });
    step([this] { WritePrefs(); });
    platform::Quit(0);
}
