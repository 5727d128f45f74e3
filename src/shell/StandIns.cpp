// Stand-ins for the parts of the application shell that are not built yet: the preferences file
// and the menu bar with its commands. Until the preferences file is read, every start is a first
// start.

#include "shell/App.h"
#include "shell/MainWindow.h"
#include "shell/Menu.h"
#include "shell/Startup.h"

bool MainWindow::ReadPrefs() { return false; }
bool MainWindow::ReadPrefsOld() { return false; }
void MainWindow::WritePrefs() {}
void MainWindow::RestoreDefaults() {}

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

void Menu::Untitled1() {}
void Menu::Untitled2() {}
void Menu::Untitled3() {}

void MainWindow::AddMenuHandlers() {}
bool MainWindow::_EditSelectAll_Action() { return false; }
bool MainWindow::_FileRecoverSongs_Action() { return false; }
bool MainWindow::_AppleAboutMelodrift_Action() { return false; }
bool MainWindow::_HelpGeneralInstructions_Action() { return false; }
bool MainWindow::_FileRefreshiPodList_Action() { return false; }
bool MainWindow::_HelpCorvane_Action() { return false; }
bool MainWindow::_FileExportcurrentsonglist_Action() { return false; }

bool App::_FilePreferences_Action() { return false; }
bool App::_AdvancediPodSettings_Action() { return false; }

void Startup::_ApplicationAddMenuHandlers() {}
