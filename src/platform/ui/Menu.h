#pragma once

#include "platform/core/Property.h"
#include "platform/core/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace platform {

class MenuItem;
using MenuItemRef = Ref<MenuItem>;

// One menu or menu item. A top-level menu is a MenuItem appended to a MenuBar; items appended to
// a menu become its entries, and an item with entries of its own is a submenu. An item whose
// Text is "-" is a separator line. Items are reached by their Name (MenuBar::find).
//
// KeyboardShortcut is written as the framework writes it: "Cmd+Q", "Shift+Cmd+S", or a bare key
// ("Q"), which means the command key with it. The command key is Ctrl here. A shortcut works in
// every window of the program while the window carrying the bar is shown and no modal dialog
// blocks it; a text field keeps its own editing keys (copy, paste, select all) while it has the
// focus.
//
// Enabled starts as AutoEnable says: an auto-enabled item is enabled, any other item is
// disabled until code enables it (nothing in the program does, so such items stay greyed out).
// Text, shortcut and enabled state can be changed later and show at once in every window.
//
// Choosing an item runs, in order: the handler bound to its name by the active window, then (if
// none answered True) the one bound by the application, then (if still none answered True) the
// item's built-in behaviour, which only the QuitMenuItem has.
class MenuItem {
public:
    enum class Role { Plain, About, Preferences, Quit };

    explicit MenuItem(const std::string& name, const std::string& text = "",
                      const std::string& keyboardShortcut = "", bool autoEnable = true);
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const std::string& Name() const { return m_name; }
    Property<std::string> Text;
    Property<std::string> KeyboardShortcut;
    Property<bool> AutoEnable;
    Property<bool> Enabled;
    Property<bool> Checked{false};
    // A hidden item is not in its menu at all (and so cannot be chosen there).
    Property<bool> Visible{true};

    bool isSeparator() const { return Text.stored() == "-"; }

    void Append(const MenuItemRef& item);
    int Count() const { return static_cast<int>(m_children.size()); }
    // Entry `index` (from 0); OutOfBoundsException outside 0 ... Count() - 1.
    MenuItemRef Item(int index) const;
    // The entry of this menu called `name` (letter case ignored), or nil.
    MenuItemRef Child(const std::string& name) const;
    // The item called `name` here or in any submenu below, or nil.
    MenuItemRef find(const std::string& name) const;

    // Where the platform puts the item: the special items go to the application menu where the
    // desktop has one, and stay where they were built otherwise.
    virtual Role role() const { return Role::Plain; }
    // What choosing the item does when no handler answered True.
    virtual void builtInAction() {}

    // Platform internals: the Qt objects that show the item (built by MenuBar).
    QAction* action() const;
    QMenu* menu() const;

private:
    friend class MenuBar;
    void build(QMenu* into);
    void sync();

    std::string m_name;
    std::vector<MenuItemRef> m_children;
    struct QtParts;
    std::unique_ptr<QtParts> m_qt;
};

// "About <program>...": the application menu's about item (Help menu here).
class AppleMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    Role role() const override { return Role::About; }
};

// "Preferences...": the application menu's settings item (where it was built here).
class PrefsMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    Role role() const override { return Role::Preferences; }
};

// "Quit": the application menu's quit item (File menu here). Unless a handler answers True,
// choosing it closes every window (each runs its Close event) and quits the application.
class QuitMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    Role role() const override { return Role::Quit; }
    void builtInAction() override;
};

// A menu bar: the top-level menus from left to right. One bar may be shown by several windows;
// each shows the same items.
class MenuBar {
public:
    MenuBar();
    virtual ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    void Append(const MenuItemRef& menu);
    int Count() const { return static_cast<int>(m_menus.size()); }
    MenuItemRef Item(int index) const;
    // The top-level menu called `name` (letter case ignored), or nil.
    MenuItemRef Child(const std::string& name) const;
    // The menu or item called `name` anywhere in the bar, or nil.
    MenuItemRef find(const std::string& name) const;

    // Shows the bar in the window `topLevel`: for a QMainWindow as its menu bar, for a widget
    // with a layout as the layout's menu bar; otherwise the returned bar is a child of
    // `topLevel` that the caller places. Window::setMenuBar calls this.
    QMenuBar* installOn(QWidget* topLevel);

private:
    std::vector<MenuItemRef> m_menus;
    struct QtParts;
    std::unique_ptr<QtParts> m_qt;
};

// Menu handlers bound by item name. Names compare ignoring letter case. A handler answers True
// when it handled the command.
class MenuHandlers {
public:
    void bind(const std::string& itemName, std::function<bool()> handler);
    void unbind(const std::string& itemName);
    bool isBound(const std::string& itemName) const;
    // Runs the handler bound to `itemName` and returns its answer; false when none is bound.
    bool run(const std::string& itemName) const;
    void clear() { m_handlers.clear(); }

private:
    std::vector<std::pair<std::string, std::function<bool()>>> m_handlers;
};

// The handlers that work whatever window is active (the application object's).
MenuHandlers& applicationMenuHandlers();

// A window makes its handlers reachable while it is the active window by registering them under
// its top-level widget, and unregisters them before it goes away.
void registerWindowMenuHandlers(QWidget* topLevel, MenuHandlers* handlers);
void unregisterWindowMenuHandlers(QWidget* topLevel);

// Chooses the item called `name`, as a click on it does (see MenuItem for the order). Returns
// true when a handler answered True or a built-in behaviour ran.
bool chooseMenuItem(const MenuItem& item);
// True when the item's entry shows in the menus of a window that shows the bar.
bool isMenuItemShown(const MenuItem& item);

} // namespace platform
