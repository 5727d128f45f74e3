// The menu bar: its menus and items as the user sees them, and what each command does when it
// is chosen while the main window is active, or from any window for the application's commands.

#include "shell/StartupTestSupport.h"

#include "help/AboutBox.h"
#include "recovery/RecoverWindow.h"
#include "settings/SettingsWindow.h"
#include "settings/iPodiTunesSettingsWindow.h"
#include "shell/Menu.h"
#include "shell/Startup.h"

#include "platform/testing/WindowInput.h"
#include "platform/ui/Launch.h"
#include "platform/ui/Menu.h"

#include <gtest/gtest.h>

#include <map>

namespace seam = platform::testing;

namespace {

class MenuBar : public shelltest::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        if (!MainWindow::exists())
            openMainWindow();
        MainWindow& w = MainWindow::instance();
        w.FindiPodTimer.Mode = 0;
        w.ListTimer.Mode = 0;
        shell::_ApplicationAddMenuHandlers(); // as start-up does, before the main window
        seam::activateWindow(w);
    }
    void TearDown() override
    {
        if (SettingsWindow::exists())
            SettingsWindow::instance().Close();
        if (RecoverWindow::exists())
            RecoverWindow::instance().Close();
        if (iPodiTunesSettingsWindow::exists())
            iPodiTunesSettingsWindow::instance().Close();
        seam::processEventsFor(5);
        EXPECT_TRUE(seam::pendingExpectations().empty());
        StartupFixture::TearDown();
    }

    // The result is the one the menu command returned. A name that is not found also gives false,
    // but it records a test failure too, so the two cases can be told apart in the report.
    static bool choose(const char* name)
    {
        const platform::MenuItemRef item = Menu::instance().find(name);
        EXPECT_FALSE(item.isNil()) << name;
        return !item.isNil() && platform::chooseMenuItem(*item);
    }
};

} // namespace

TEST_F(MenuBar, MenusItemsShortcutsAndKinds)
{
    struct Item {
        const char* menu;
        const char* name;
        const char* text;
        const char* shortcut;
        bool autoEnable;
        platform::MenuItem::Role role;
    };
    using R = platform::MenuItem::Role;
    // The rows of one menu must stand in the order in which the menu shows them, because the
    // position is counted while reading the table. A null text means that the caption is not
    // checked.
    const Item items[] = {
        {"UntitledMenu3", "FileQuit", "Quit", "Cmd+Q", true, R::Quit},
        {"UntitledMenu3", "FileRefreshiPodList", "Find All iPods", "Cmd+I", true, R::Plain},
        {"UntitledMenu3", "FileRecoverSongs", "Recover Songs from Damaged iPod DB...", "", true, R::Plain},
        {"UntitledMenu3", "FilePreferences", "Preferences...", "", true, R::Preferences},
        {"UntitledMenu3", "FileExportcurrentsonglist", "Export Song List", "Cmd+E", true, R::Plain},
        {"UntitledMenu1", "EditUndo", "Undo", "Cmd+Z", false, R::Plain},
        {"UntitledMenu1", "UntitledMenu2", "-", "", false, R::Plain},
        {"UntitledMenu1", "EditCut", "Cut", "Cmd+X", false, R::Plain},
        {"UntitledMenu1", "EditCopy", "Copy", "Cmd+C", false, R::Plain},
        {"UntitledMenu1", "EditPaste", "Paste", "Cmd+V", false, R::Plain},
        {"UntitledMenu1", "EditClear", "Clear", "", false, R::Plain},
        {"UntitledMenu1", "EditSelectAll", "Select All", "Cmd+A", true, R::Plain},
        {"UntitledMenu1", "EditSelectAllnotiniTunes", "Show songs not in iTunes", "Cmd+D", true, R::Plain},
        {"HelpMenu", "HelpGeneralInstructions", "Instructions && Troubleshooting...", "", true, R::Plain},
        {"HelpMenu", "UntitledMenu0", "-", "", true, R::Plain},
        {"HelpMenu", "AdvancediPodSettings", "Advanced iPod Settings...", "", true, R::Plain},
        {"HelpMenu", "UntitledSeparator", "-", "", true, R::Plain},
        {"HelpMenu", "HelpCorvane", nullptr, "", true, R::Plain}, // the site of the build's setting
        {"HelpMenu", "AppleAboutMelodrift", "About Melodrift...", "", true, R::About},
    };
    Menu& bar = Menu::instance();
    ASSERT_EQ(bar.Count(), 3);
    EXPECT_EQ(std::string(bar.Item(0)->Text), "File");
    EXPECT_EQ(bar.Item(0)->Name(), "UntitledMenu3");
    EXPECT_EQ(std::string(bar.Item(1)->Text), "Edit");
    EXPECT_EQ(std::string(bar.Item(2)->Text), "Help");
    // A menu not seen yet starts at 0, so FileQuit is looked up at position 0 of its menu and
    // FileRefreshiPodList at position 1, whatever rows of other menus lie between them.
    std::map<std::string, int> position;
    for (const Item& i : items) {
        SCOPED_TRACE(i.name);
        const platform::MenuItemRef menu = bar.Child(i.menu);
        ASSERT_FALSE(menu.isNil());
        // This is the flag of the menu itself, which is off for all three. The items carry their
        // own flag, checked against the table below.
        EXPECT_FALSE(menu->AutoEnable);
        const int at = position[i.menu]++;
        // The test stops here if the menu is shorter than the table, before an item past its end
        // is asked for.
        ASSERT_LT(at, menu->Count());
        const platform::MenuItemRef item = menu->Item(at);
        EXPECT_EQ(item->Name(), i.name);
        if (i.text) {
            EXPECT_EQ(std::string(item->Text), i.text);
        }
        EXPECT_EQ(std::string(item->KeyboardShortcut), i.shortcut);
        EXPECT_EQ(item->AutoEnable.get(), i.autoEnable);
        EXPECT_EQ(item->role(), i.role);
    }
    // The counters now hold the number of rows for each menu: 5 for File, 8 for Edit and 6 for
    // Help. Comparing them with the real counts catches an extra item at the end, which the loop
    // above would never visit.
    for (const auto& [menu, count] : position)
        EXPECT_EQ(bar.Child(menu)->Count(), count);
    EXPECT_EQ(MainWindow::instance().menuBar(), &bar);
}

// Commands come in two groups: those bound to the application, which work with any window in
// front, and those that only the main window answers. The test checks the bindings first and then
// tries one of each group from the settings window.
TEST_F(MenuBar, CommandsBoundToTheApplicationWorkFromAnyWindow)
{
    EXPECT_TRUE(platform::applicationMenuHandlers().isBound("FilePreferences"));
    EXPECT_TRUE(platform::applicationMenuHandlers().isBound("EditSelectAllnotiniTunes"));
    EXPECT_TRUE(platform::applicationMenuHandlers().isBound("AdvancediPodSettings"));
    for (const char* windowOnly :
         {"EditSelectAll", "FileRecoverSongs", "AppleAboutMelodrift", "HelpGeneralInstructions", "FileRefreshiPodList",
          "HelpCorvane", "FileExportcurrentsonglist"})
        EXPECT_FALSE(platform::applicationMenuHandlers().isBound(windowOnly)) << windowOnly;

    // Preferences shows the settings window and returns at once.
    EXPECT_FALSE(choose("FilePreferences"));
    ASSERT_TRUE(SettingsWindow::exists());
    EXPECT_TRUE(SettingsWindow::instance().Visible);
    // From the settings window, the advanced settings still open; the main window's commands
    // do not reach it.
    // With no device the sheet says so and closes again.
    seam::activateWindow(SettingsWindow::instance());
    // The expectation has to be in place before the command is chosen, because the box is answered
    // while the command is still running.
    seam::expectMessageBox("No iPod Attached", 1);
    EXPECT_FALSE(choose("AdvancediPodSettings"));
    EXPECT_TRUE(seam::pendingExpectations().empty());
    // The text is a marker: had the command reached the main window, it would have been replaced
    // by the "No iPod found" message.
    MainWindow::instance().ConnectionStatic.Text = std::string("kept");
    choose("FileRefreshiPodList");
    EXPECT_EQ(std::string(MainWindow::instance().ConnectionStatic.Text), "kept");
}

// Both song lists are filled alike and only one is shown, so visibility is the only thing that can
// decide which of them gets selected.
TEST_F(MenuBar, SelectAllSelectsTheVisibleListOnly)
{
    // Select All is bound to the window, so with another window in front the checks below would
    // fail for the wrong reason.
    ASSERT_EQ(platform::frontmostWindow(), &MainWindow::instance());
    MainWindow& w = MainWindow::instance();
    w.ListBox1.DeleteAllRows();
    w.ListBox1b.DeleteAllRows();
    for (int i = 0; i < 5; ++i) {
        w.ListBox1.AddRow("song " + std::to_string(i));
        w.ListBox1b.AddRow("filtered " + std::to_string(i));
    }
    w.ListBox1.Visible = false;
    w.ListBox1b.Visible = true;
    // The count is set to a known value, so the later check can show that the command itself
    // leaves it alone.
    Module1::selectedSongs = 0;
    choose("EditSelectAll");
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(w.ListBox1b.Selected(i)) << i;
        EXPECT_FALSE(w.ListBox1.Selected(i)) << i;
    }
    EXPECT_EQ(Module1::selectedSongs, 0); // the list controller's next tick counts them
    w.ListBox1b.DeleteAllRows();
    choose("EditSelectAll"); // an empty list: nothing to do
    // The lists are put back as they were, because the main window can be reused by the next test.
    w.ListBox1b.Visible = false;
    w.ListBox1.Visible = true;
    w.ListBox1.DeleteAllRows();
}

TEST_F(MenuBar, TheMainWindowsCommands)
{
    ASSERT_EQ(platform::frontmostWindow(), &MainWindow::instance());
    MainWindow& w = MainWindow::instance();

    // Export explains itself first, whatever the list holds.
    seam::expectMessageBox("Tab Seperated List Export\r\rThis function will export", 1);
    choose("FileExportcurrentsonglist");

    // Find All iPods resets the window even with nothing attached, and starts the poll.
    w.ConnectionStatic.Text = std::string("3 songs loaded");
    choose("FileRefreshiPodList");
    EXPECT_EQ(std::string(w.ConnectionStatic.Text), "No iPod found");
    EXPECT_EQ(w.FindiPodTimer.Mode, 2);
    w.FindiPodTimer.Mode = 0;

    choose("FileRecoverSongs");
    EXPECT_TRUE(RecoverWindow::exists());
    RecoverWindow::instance().Close();

    // The instructions open as a sheet of the main window (the fixture closes it once shown).
    const int shownBefore = troubleshootingShown();
    choose("HelpGeneralInstructions");
    seam::processUntil([&] { return troubleshootingShown() > shownBefore; }, 2000);
    EXPECT_EQ(troubleshootingShown(), shownBefore + 1);
    seam::activateWindow(w);

    // The web-site item opens the site's home page; while the build names no site it is not in
    // the menu at all, rather than a blank entry.
    const platform::MenuItemRef siteItem = Menu::instance().find("HelpCorvane");
    const std::string site = siteItem->Text;
    EXPECT_EQ(platform::isMenuItemShown(*siteItem), !site.empty());
    EXPECT_TRUE(platform::isMenuItemShown(*Menu::instance().find("AppleAboutMelodrift")));
    std::vector<std::string> opened;
    platform::setLaunchHandlerForTesting([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    choose("HelpCorvane");
    platform::setLaunchHandlerForTesting({});
    EXPECT_EQ(opened, std::vector<std::string>(site.empty() ? 0 : 1, site + "/index.html"));

    // About waits until the box closes.
    platform::Timer closer;
    closer.Period = 10;
    closer.Mode = 2;
    bool aboutWasShown = false;
    closer.Action = [&] {
        if (AboutBox::exists() && AboutBox::instance().Visible) {
            aboutWasShown = true;
            AboutBox::instance().Close();
        }
    };
    choose("AppleAboutMelodrift");
    EXPECT_TRUE(aboutWasShown);
    EXPECT_FALSE(AboutBox::exists());
}
