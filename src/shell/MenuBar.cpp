// The menu bar (File, Edit, Help) and the commands bound to its items: those of the main window,
// which act while it is the active window, and those of the application object, which act
// whatever window is active.

#include "shell/App.h"
#include "shell/Language.h"
#include "shell/MainWindow.h"
#include "shell/Menu.h"
#include "shell/Startup.h"

#include "help/AboutBox.h"
#include "help/TroubleshootingWindow.h"
#include "itunes/iTunesLibrary.h"
#include "recovery/SongExport.h"
#include "recovery/RecoverWindow.h"
#include "settings/SettingsWindow.h"
#include "settings/iPodiTunesSettingsWindow.h"

#include "platform/runtime/Yield.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"

#include <memory>
#include <string>

namespace {

// An item appended to the menu of that name in the bar.
template<class Item = platform::MenuItem>
void addItem(platform::MenuBar& bar, const char* menu, const char* name, const char* text, const char* shortcut,
             bool autoEnable)
{
    bar.Child(menu)->Append(platform::makeRef<Item>(name, text, shortcut, autoEnable));
}

void addMenu(platform::MenuBar& bar, const char* name, const char* text)
{
    bar.Append(platform::makeRef<platform::MenuItem>(name, text, "", /*autoEnable=*/false));
}

// The maker's site, a setting of the build: the web-site item shows it as a web address and
// opens its home page.
std::string makerSiteAddress()
{
    const std::string host = MELODRIFT_MAKER_SITE;
    return host.empty() ? std::string() : "http://" + host;
}

// A separate menu-handler table for the main window, which it registers under its own widget.
platform::MenuHandlers& mainWindowHandlers()
{
    static platform::MenuHandlers handlers;
    return handlers;
}

} // namespace

Menu& Menu::instance()
{
    static Menu* bar = new Menu();
    return *bar;
}

Menu::Menu()
{
    Untitled1();
    Untitled2();
    Untitled3();
}

void Menu::Untitled1()
{
    addMenu(*this, "UntitledMenu3", "File");
    addItem<platform::QuitMenuItem>(*this, "UntitledMenu3", "FileQuit", "Quit", "Cmd+Q", true);
    addItem(*this, "UntitledMenu3", "FileRefreshiPodList", "Find All iPods", "Cmd+I", true);
    addItem(*this, "UntitledMenu3", "FileRecoverSongs", "Recover Songs from Damaged iPod DB...", "", true);
    addItem<platform::PrefsMenuItem>(*this, "UntitledMenu3", "FilePreferences", "Preferences...", "", true);
    addItem(*this, "UntitledMenu3", "FileExportcurrentsonglist", "Export Song List", "Cmd+E", true);
}

void Menu::Untitled2()
{
    addMenu(*this, "UntitledMenu1", "Edit");
    addItem(*this, "UntitledMenu1", "EditUndo", "Undo", "Cmd+Z", false);
    addItem(*this, "UntitledMenu1", "UntitledMenu2", "-", "", false);
    addItem(*this, "UntitledMenu1", "EditCut", "Cut", "Cmd+X", false);
    addItem(*this, "UntitledMenu1", "EditCopy", "Copy", "Cmd+C", false);
    addItem(*this, "UntitledMenu1", "EditPaste", "Paste", "Cmd+V", false);
    addItem(*this, "UntitledMenu1", "EditClear", "Clear", "", false);
    addItem(*this, "UntitledMenu1", "EditSelectAll", "Select All", "Cmd+A", true);
    addItem(*this, "UntitledMenu1", "EditSelectAllnotiniTunes", "Show songs not in iTunes", "Cmd+D", true);
}

void Menu::Untitled3()
{
    addMenu(*this, "HelpMenu", "Help");
    addItem(*this, "HelpMenu", "HelpGeneralInstructions", "Instructions && Troubleshooting...", "", true);
    addItem(*this, "HelpMenu", "UntitledMenu0", "-", "", true);
    addItem(*this, "HelpMenu", "AdvancediPodSettings", "Advanced iPod Settings...", "", true);
    addItem(*this, "HelpMenu", "UntitledSeparator", "-", "", true);
    const std::string site = makerSiteAddress();
    addItem(*this, "HelpMenu", "HelpCorvane", site.c_str(), "", true);
    // A build that names no site has no web-site item to offer, rather than a blank one.
    Child("HelpMenu")->Child("HelpCorvane")->Visible = !site.empty();
    addItem<platform::AppleMenuItem>(*this, "HelpMenu", "AppleAboutMelodrift", "About Melodrift...", "", true);
}

void MainWindow::AddMenuHandlers()
{
    platform::MenuHandlers& h = mainWindowHandlers();
    h.clear();
    h.bind("EditSelectAll", [this] { return _EditSelectAll_Action(); });
    h.bind("FileRecoverSongs", [this] { return _FileRecoverSongs_Action(); });
    h.bind("AppleAboutMelodrift", [this] { return _AppleAboutMelodrift_Action(); });
    h.bind("HelpGeneralInstructions", [this] { return _HelpGeneralInstructions_Action(); });
    h.bind("FileRefreshiPodList", [this] { return _FileRefreshiPodList_Action(); });
    h.bind("HelpCorvane", [this] { return _HelpCorvane_Action(); });
    h.bind("FileExportcurrentsonglist", [this] { return _FileExportcurrentsonglist_Action(); });
    platform::registerWindowMenuHandlers(widget(), &h);
}

bool MainWindow::_EditSelectAll_Action()
{
    // Only the visible list's rows are selected; the list controller recounts the selection on
    // its next tick.
    for (platform::Listbox* list : songLists()) {
        if (!list->Visible)
            continue;
        for (int row = 0; row < list->ListCount; ++row) {
            list->Selected(row) = true;
            platform::Yield();
        }
        break;
    }
    return false;
}

bool MainWindow::_FileRecoverSongs_Action()
{
    RecoverWindow::instance().ShowWithin(*this);
    return false;
}

bool MainWindow::_AppleAboutMelodrift_Action()
{
    AboutBox::instance().ShowModal();
    return false;
}

bool MainWindow::_HelpGeneralInstructions_Action()
{
    TroubleshootingWindow::instance().ShowWithin(*this);
    return false;
}

bool MainWindow::_FileRefreshiPodList_Action()
{
    EraseInterface();
    return false;
}

bool MainWindow::_HelpCorvane_Action()
{
    const std::string site = makerSiteAddress();
    if (!site.empty())
        platform::ShowURL(site + "/index.html");
    return false;
}

bool MainWindow::_FileExportcurrentsonglist_Action()
{
    platform::MsgBox(Language::kExportMsgHeading() + "\r\r" + Language::kExportMsg());
    SongModule::ExportCurrentList();
    return false;
}

bool App::_FilePreferences_Action()
{
    SettingsWindow::instance().Show();
    return false;
}

bool App::_EditSelectAllnotiniTunes_Action()
{
    // The test is on the all-songs list whichever list is showing: no songs, no comparison.
    if (MainWindow::exists())
        itunes::showSongsNotInLibrary();
    return false;
}

bool App::_AdvancediPodSettings_Action()
{
    iPodiTunesSettingsWindow::instance().ShowWithin(MainWindow::instance());
    return false;
}

void shell::_ApplicationAddMenuHandlers()
{
    platform::MenuHandlers& h = platform::applicationMenuHandlers();
    h.bind("FilePreferences", &App::_FilePreferences_Action);
    h.bind("EditSelectAllnotiniTunes", &App::_EditSelectAllnotiniTunes_Action);
    h.bind("AdvancediPodSettings", &App::_AdvancediPodSettings_Action);
}
