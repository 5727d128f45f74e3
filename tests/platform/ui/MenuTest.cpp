// The menu bar: items found by name, their texts, shortcuts and enabled states as shown, and
// menu commands reaching the handler bound to their name in the active window or the
// application.

#include "platform/core/Exceptions.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Report.h"
#include "platform/ui/Menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform;

// A bar shaped like the program's: File with an application-menu Quit and Preferences, Edit
// with a separator and items that are not auto-enabled, Help with a submenu-free About.
class TestBar : public MenuBar {
public:
    // Each item is made from its name, its shown text, its shortcut and whether it is enabled
    // automatically. A top-level item must be appended before Child can find it and add to it.
    TestBar()
    {
        Append(makeRef<MenuItem>("UntitledMenu3", "File", "", false));
        Child("UntitledMenu3")->Append(makeRef<QuitMenuItem>("FileQuit", "Quit", "Cmd+Q", true));
        Child("UntitledMenu3")->Append(makeRef<MenuItem>("FileRefreshiPodList", "Find All iPods", "Cmd+I", true));
        Child("UntitledMenu3")->Append(makeRef<PrefsMenuItem>("FilePreferences", "Preferences...", "", true));
        Append(makeRef<MenuItem>("UntitledMenu1", "Edit", "", false));
        Child("UntitledMenu1")->Append(makeRef<MenuItem>("EditUndo", "Undo", "Cmd+Z", false));
        Child("UntitledMenu1")->Append(makeRef<MenuItem>("UntitledMenu2", "-", "", false));
        Child("UntitledMenu1")->Append(makeRef<MenuItem>("EditSelectAll", "Select All", "Cmd+A", true));
        Append(makeRef<MenuItem>("HelpMenu", "Help", "", false));
        // The doubled ampersand is there for the check of the shown text further down.
        Child("HelpMenu")->Append(makeRef<MenuItem>("HelpGeneralInstructions", "Instructions && Troubleshooting...", "", true));
        Child("HelpMenu")->Append(makeRef<AppleMenuItem>("AppleAboutMelodrift", "About Melodrift...", "", true));
    }
};

// Searches the menus directly under the bar and no deeper, matching case exactly, unlike MenuBar's
// find. The window must already have a bar installed, as value(0) gives null without one. Returns
// null if no item has the name.
QAction* actionNamed(QWidget* window, const char* name)
{
    // The menus are shared by every bar that shows them, so they are reached through the bar's
    // actions rather than as its children.
    for (QAction* top : window->findChildren<QMenuBar*>().value(0)->actions())
        if (QMenu* menu = top->menu())
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String(name))
                    return a;
    return nullptr;
}

// The window is declared after the bar and so is destroyed first, while the items it shows still
// exist.
class MenuTest : public ::testing::Test {
protected:
    TestBar bar;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    void TearDown() override
    {
        // These handlers are shared by the whole program and capture local variables of the test
        // that bound them. Clearing them keeps a later test from calling into variables that no
        // longer exist.
        applicationMenuHandlers().clear();
        // The window is still alive here, so its address can be used to remove its entry.
        unregisterWindowMenuHandlers(window.get());
    }
};

TEST_F(MenuTest, ItemsAreFoundByNameAtAnyDepth)
{
    EXPECT_EQ(bar.Count(), 3);
    EXPECT_EQ(bar.Item(0)->Text.get(), "File");
    ASSERT_TRUE(bar.find("FileQuit"));
    EXPECT_EQ(bar.find("FileQuit")->role(), MenuItem::Role::Quit);
    EXPECT_EQ(bar.find("filepreferences")->Name(), "FilePreferences") << "names ignore letter case";
    EXPECT_EQ(bar.find("HelpMenu")->Count(), 2);
    EXPECT_TRUE(bar.find("UntitledMenu2")->isSeparator());
    EXPECT_FALSE(bar.find("NoSuchItem"));
    // "FileQuit" exists, but one level down: find reaches it and Child does not.
    EXPECT_FALSE(bar.Child("FileQuit")) << "Child looks at the top level only";
    // The bar has three top-level items, so 2 is the last valid index.
    EXPECT_THROW(bar.Item(3), OutOfBoundsException);
}

TEST_F(MenuTest, TheBarShowsTextsShortcutsAndEnabledStates)
{
    QMenuBar* shown = bar.installOn(window.get());
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->actions().size(), 3);
    EXPECT_EQ(shown->actions()[1]->text(), QStringLiteral("Edit"));

    QAction* quit = actionNamed(window.get(), "FileQuit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->text(), QStringLiteral("Quit"));
    // Qt writes the Command key as "Ctrl", so "Cmd+Q" must arrive as "Ctrl+Q".
    EXPECT_EQ(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(quit->menuRole(), QAction::QuitRole);
    EXPECT_EQ(actionNamed(window.get(), "AppleAboutMelodrift")->menuRole(), QAction::AboutRole);
    EXPECT_EQ(actionNamed(window.get(), "FilePreferences")->menuRole(), QAction::PreferencesRole);
    // An ordinary item has no role, which keeps Qt from moving it to the application menu on
    // account of its text.
    EXPECT_EQ(actionNamed(window.get(), "FileRefreshiPodList")->menuRole(), QAction::NoRole);

    EXPECT_TRUE(actionNamed(window.get(), "EditSelectAll")->isEnabled());
    EXPECT_FALSE(actionNamed(window.get(), "EditUndo")->isEnabled()) << "not auto-enabled: greyed out";
    EXPECT_TRUE(actionNamed(window.get(), "UntitledMenu2")->isSeparator());
    // "&&" is how a menu text shows one ampersand (the shown text, without the trailing dots).
    EXPECT_EQ(actionNamed(window.get(), "HelpGeneralInstructions")->iconText().toStdString(),
              "Instructions & Troubleshooting");

    // Changes show at once.
    bar.find("FileRefreshiPodList")->Text = "Find iPods";
    bar.find("FileRefreshiPodList")->Enabled = false;
    // No events run between the change and this check, so the item must update its action
    // directly.
    EXPECT_EQ(actionNamed(window.get(), "FileRefreshiPodList")->text(), QStringLiteral("Find iPods"));
    EXPECT_FALSE(actionNamed(window.get(), "FileRefreshiPodList")->isEnabled());
}

TEST_F(MenuTest, ShortcutNotations)
{
    bar.installOn(window.get());
    MenuItemRef item = bar.find("FileRefreshiPodList");
    struct Case {
        const char* written;
        // A single letter implies the Command key, the order of the modifiers does not matter, and
        // Option becomes Alt. The cases reuse one item, so the empty text at the end also has to
        // remove the shortcut left by the case before it.
        const char* qt;
    } cases[] = {{"Cmd+I", "Ctrl+I"}, {"I", "Ctrl+I"}, {"Shift+Cmd+E", "Ctrl+Shift+E"}, {"Option+Cmd+X", "Ctrl+Alt+X"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        item->KeyboardShortcut = c.written;
        EXPECT_EQ(item->action()->shortcut(), QKeySequence(QString::fromLatin1(c.qt)));
    }
}

TEST_F(MenuTest, TheActiveWindowsHandlerRunsFirstThenTheApplications)
{
    bar.installOn(window.get());
    std::vector<std::string> ran;
    // Registered by address below, so it must outlive every command triggered in this test.
    MenuHandlers windowHandlers;
    // False means not handled, so the command goes on to the application, which has nothing bound
    // to this name.
    windowHandlers.bind("EditSelectAll", [&] { ran.push_back("window EditSelectAll"); return false; });
    // True means handled. The application binds the same name, and its absence from the results
    // shows that the command stopped here.
    windowHandlers.bind("HelpGeneralInstructions", [&] { ran.push_back("window Help"); return true; });
    registerWindowMenuHandlers(window.get(), &windowHandlers);
    applicationMenuHandlers().bind("FilePreferences", [&] { ran.push_back("app Preferences"); return false; });
    applicationMenuHandlers().bind("HelpGeneralInstructions", [&] { ran.push_back("app Help"); return false; });

    window->show();
    QApplication::setActiveWindow(window.get());
    // Which handlers run depends on the active window, so the test stops if activating it did not
    // work.
    ASSERT_EQ(QApplication::activeWindow(), window.get());

    actionNamed(window.get(), "EditSelectAll")->trigger();
    actionNamed(window.get(), "FilePreferences")->trigger();
    actionNamed(window.get(), "HelpGeneralInstructions")->trigger(); // handled: the app's does not run
    EXPECT_EQ(ran, (std::vector<std::string>{"window EditSelectAll", "app Preferences", "window Help"}));

    // Another window active: the main window's commands no longer reach it, the application's do.
    ran.clear();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // Only the first window has a handler for this command, so nothing runs while another window
    // is active, even though the action belongs to the first window's bar.
    actionNamed(window.get(), "EditSelectAll")->trigger();
    actionNamed(window.get(), "FilePreferences")->trigger();
    EXPECT_EQ(ran, (std::vector<std::string>{"app Preferences"}));
}

TEST_F(MenuTest, AHandlerThatAnswersTrueKeepsQuitFromQuitting)
{
    bar.installOn(window.get());
    int asked = 0;
    // Answering true takes the command before the item's own quitting begins, which is how a
    // program can refuse to quit.
    applicationMenuHandlers().bind("FileQuit", [&] { ++asked; return true; });
    EXPECT_TRUE(chooseMenuItem(*bar.find("FileQuit")));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Application::instance()->isQuitting());
}

TEST_F(MenuTest, AFailingHandlerIsReportedAndCountsAsNotHandled)
{
    bar.installOn(window.get());
    applicationMenuHandlers().bind("EditSelectAll", []() -> bool { throw OutOfBoundsException(); });
    std::string report;
    // The reporter is replaced for this one command. The previous one is put back straight after,
    // because the new one writes to a local variable.
    auto previous = setUncaughtReporter([&](const std::string& text) { report = text; });
    // The exception does not reach the caller: it goes to the reporter, and the command counts as
    // not handled.
    EXPECT_FALSE(chooseMenuItem(*bar.find("EditSelectAll")));
    setUncaughtReporter(previous);
    EXPECT_FALSE(report.empty());
}

TEST_F(MenuTest, OneBarInSeveralWindowsSharesItsItems)
{
    QWidget second;
    bar.installOn(window.get());
    bar.installOn(&second);
    // Added after both windows have the bar, so the new item must appear in each without
    // installing it again.
    bar.find("HelpMenu")->Append(makeRef<MenuItem>("HelpCorvane", "http://www.example.com", "", true));
    EXPECT_EQ(actionNamed(window.get(), "HelpCorvane"), actionNamed(&second, "HelpCorvane"))
        << "one action per item, so its shortcut is never ambiguous";
    // Needed beside the comparison above, which would also hold if the item were found in neither
    // window.
    EXPECT_NE(actionNamed(&second, "HelpCorvane"), nullptr);
}

} // namespace
