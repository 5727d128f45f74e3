/*
 * Keeps a tree of menu entries that exists apart from Qt and mirrors it into QMenu and QAction
 * objects once a menu is appended to a bar. build() creates the Qt objects from the top down and
 * sync() copies an entry's properties onto them; until an entry is built, its property changes are
 * only stored. One set of QMenus serves the bars of all windows. A triggered command goes through
 * chooseMenuItem, which offers the entry's name to the active window's handlers, then to the
 * application's, then runs the entry's built-in action. Qt objects are tracked by QPointer, since
 * Qt may delete them first.
 */
#include "platform/ui/Menu.h"

#include "platform/core/Exceptions.h"
#include "platform/runtime/Application.h"
#include "platform/ui/ControlSupport.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <map>

namespace platform {

namespace {

// Names match without regard to letter case, so "FileQuit" and "filequit" are the same entry for
// lookups and for handlers.
bool sameName(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// "Cmd+Q", "Shift+Cmd+S", "Option+Cmd+X" or a bare "Q" in the framework's notation.
QKeySequence shortcutFor(const std::string& text)
{
    if (text.empty())
        return QKeySequence();
    // Empty parts are dropped, so a text of nothing but "+" yields no parts and therefore no
    // shortcut.
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QKeySequence();
    QStringList keys;
    bool modifier = false;
    // Every part but the last is read as a modifier, and an unknown one is skipped. "Shift+Cmd+S"
    // becomes "Shift+Ctrl+S"; Cmd and Ctrl both map to Qt's "Ctrl", which Qt treats as the Command
    // key on macOS.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QString m = parts[i].trimmed().toLower();
        if (m == QLatin1String("cmd") || m == QLatin1String("command") || m == QLatin1String("ctrl")
            || m == QLatin1String("control"))
            keys << QStringLiteral("Ctrl");
        else if (m == QLatin1String("shift"))
            keys << QStringLiteral("Shift");
        else if (m == QLatin1String("option") || m == QLatin1String("alt"))
            keys << QStringLiteral("Alt");
        else
            continue;
        modifier = true;
    }
    // A key without any recognised modifier gets Ctrl, so "Q" becomes "Ctrl+Q", while "Shift+F5"
    // stays as it is.
    if (!modifier)
        keys << QStringLiteral("Ctrl");
    keys << parts.last().trimmed();
    return QKeySequence(keys.join(QLatin1Char('+')), QKeySequence::PortableText);
}

// The explicit NoRole matters on macOS: Qt's default role guesses from an action's text and may
// move the entry into the application menu.
QAction::MenuRole qtRole(MenuItem::Role role)
{
    switch (role) {
    case MenuItem::Role::About: return QAction::AboutRole;
    case MenuItem::Role::Preferences: return QAction::PreferencesRole;
    case MenuItem::Role::Quit: return QAction::QuitRole;
    default: return QAction::NoRole;
    }
}

// The map owns neither side: a handlers object must stay alive until its window is unregistered or
// destroyed.
std::map<QWidget*, MenuHandlers*>& windowHandlers()
{
    // Never destroyed: a window that goes after the static destructors still unregisters here.
    static auto* table = new std::map<QWidget*, MenuHandlers*>();
    return *table;
}

} // namespace

struct MenuItem::QtParts {
    QPointer<QMenu> menu;     // for an item with entries (or a top-level menu)
    QPointer<QAction> action; // what shows it: the menu's own action, a command or a separator
    QPointer<QMenu> parent;   // the menu it stands in (null for top-level menus)
    // Set when the item owns its QMenu, which has no Qt parent; it also keeps the menu enabled in
    // sync().
    bool topLevel = false;
};

MenuItem::MenuItem(const std::string& name, const std::string& text, const std::string& keyboardShortcut,
                   bool autoEnable)
    : m_name(name)
    , m_qt(std::make_unique<QtParts>())
{
    Text.set(text);
    KeyboardShortcut.set(keyboardShortcut);
    AutoEnable.set(autoEnable);
    // AutoEnable gives the starting value of Enabled, so an entry created with it off starts
    // disabled.
    Enabled.set(autoEnable);
    Text.bind(nullptr, [this](const std::string&) { sync(); });
    KeyboardShortcut.bind(nullptr, [this](const std::string&) { sync(); });
    // Turning AutoEnable on also enables the entry; turning it off leaves Enabled as it stands.
    AutoEnable.bind(nullptr, [this](const bool& on) {
        if (on)
            Enabled = true;
    });
    Enabled.bind(nullptr, [this](const bool&) { sync(); });
    Checked.bind(nullptr, [this](const bool&) { sync(); });
    Visible.bind(nullptr, [this](const bool&) { sync(); });
}

// Deleting the QMenu in the destructor body takes the entries' actions with it before m_children
// is released, so no action is left holding a pointer to a freed entry.
MenuItem::~MenuItem()
{
    // The menu of a top-level item belongs to the item; the Qt objects of entries belong to the
    // menu they stand in.
    if (m_qt->topLevel && m_qt->menu)
        delete m_qt->menu;
}

QAction* MenuItem::action() const
{
    return m_qt->action;
}

QMenu* MenuItem::menu() const
{
    return m_qt->menu;
}

// There are three cases. An item that already has a QMenu builds just the new entry into it, a
// shown command is turned into a submenu, and an item not yet shown only stores the entry until
// build() or MenuBar::Append reaches it.
void MenuItem::Append(const MenuItemRef& item)
{
    if (!item)
        throw NilObjectException();
    m_children.push_back(item);
    if (m_qt->menu) {
        item->build(m_qt->menu);
    } else if (m_qt->action && m_qt->parent) {
        // A command that gains entries becomes a submenu in its place.
        QMenu* parent = m_qt->parent;
        QAction* old = m_qt->action;
        m_qt->action = nullptr;
        auto* menu = new QMenu(parent);
        // The submenu goes in before the old action is removed, because that action marks the
        // position to keep.
        parent->insertMenu(old, menu);
        parent->removeAction(old);
        delete old;
        m_qt->menu = menu;
        m_qt->action = menu->menuAction();
        // The new entry is already in m_children, so this loop builds it too.
        for (const MenuItemRef& child : m_children)
            child->build(menu);
        sync();
    }
}

MenuItemRef MenuItem::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw OutOfBoundsException();
    return m_children[std::size_t(index)];
}

MenuItemRef MenuItem::Child(const std::string& name) const
{
    for (const MenuItemRef& child : m_children)
        if (sameName(child->Name(), name))
            return child;
    return nullptr;
}

// Searches depth first: a child's whole subtree is searched before its next sibling, and the first
// match wins. The item itself is not tested.
MenuItemRef MenuItem::find(const std::string& name) const
{
    for (const MenuItemRef& child : m_children) {
        if (sameName(child->Name(), name))
            return child;
        if (MenuItemRef below = child->find(name))
            return below;
    }
    return nullptr;
}

void MenuItem::build(QMenu* into)
{
    // Remembered so that a later Append can replace this entry's action in the same menu.
    m_qt->parent = into;
    if (!m_children.empty()) {
        auto* menu = new QMenu(into);
        into->addMenu(menu);
        m_qt->menu = menu;
        m_qt->action = menu->menuAction();
        for (const MenuItemRef& child : m_children)
            child->build(menu);
    } else if (isSeparator()) {
        m_qt->action = into->addSeparator();
    } else {
        auto* action = new QAction(into);
        action->setMenuRole(qtRole(role()));
        // Like the framework's single menu bar, the commands answer their keys in every window.
        action->setShortcutContext(Qt::ApplicationShortcut);
        // The action is the connection's context, so the connection ends when the action is
        // deleted.
        QObject::connect(action, &QAction::triggered, action, [this] { chooseMenuItem(*this); });
        into->addAction(action);
        m_qt->action = action;
    }
    sync();
}

// Safe to call at any time: without an action it does nothing. A submenu takes its title and
// enabled state, a separator just its name and visibility, and a command everything.
void MenuItem::sync()
{
    QAction* action = m_qt->action;
    if (!action)
        return;
    action->setObjectName(QString::fromStdString(m_name));
    action->setVisible(Visible.stored());
    if (m_qt->menu) {
        m_qt->menu->setObjectName(QString::fromStdString(m_name));
        m_qt->menu->setTitle(QString::fromStdString(Text.stored()));
        action->setEnabled(Enabled.stored() || m_qt->topLevel);
        return;
    }
    if (action->isSeparator())
        return;
    action->setText(QString::fromStdString(Text.stored()));
    action->setShortcut(shortcutFor(KeyboardShortcut.stored()));
    action->setEnabled(Enabled.stored());
    // A command is checkable only while Checked is on, so an unchecked one shows no empty check
    // box.
    action->setCheckable(Checked.stored());
    action->setChecked(Checked.stored());
}

void QuitMenuItem::builtInAction()
{
    // The framework's Quit: every window is asked to close (running its Close event, where the
    // program saves what it keeps), and the application ends when they all have.
    if (QApplication::instance())
        QApplication::closeAllWindows();
    Quit(0);
}

struct MenuBar::QtParts {
    // Each bar belongs to its window, so an entry turns null when that window goes.
    std::vector<QPointer<QMenuBar>> bars;
};

MenuBar::MenuBar()
    : m_qt(std::make_unique<QtParts>())
{
}

MenuBar::~MenuBar()
{
    for (const QPointer<QMenuBar>& bar : m_qt->bars)
        if (bar)
            bar->clear();
}

// Guarantees that every item in m_menus has a QMenu, which installOn relies on. Bars already
// installed get the new menu at once.
void MenuBar::Append(const MenuItemRef& menu)
{
    if (!menu)
        throw NilObjectException();
    m_menus.push_back(menu);
    if (!menu->m_qt->menu) {
        // A top-level menu always is a menu, even before it has entries.
        menu->m_qt->topLevel = true;
        // Created without a parent, because several bars may show it; the item's destructor
        // deletes it.
        auto* qmenu = new QMenu;
        menu->m_qt->menu = qmenu;
        menu->m_qt->action = qmenu->menuAction();
        for (const MenuItemRef& child : menu->m_children)
            child->build(qmenu);
        menu->sync();
    }
    for (const QPointer<QMenuBar>& bar : m_qt->bars)
        if (bar)
            bar->addMenu(menu->m_qt->menu);
}

MenuItemRef MenuBar::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw OutOfBoundsException();
    return m_menus[std::size_t(index)];
}

MenuItemRef MenuBar::Child(const std::string& name) const
{
    for (const MenuItemRef& menu : m_menus)
        if (sameName(menu->Name(), name))
            return menu;
    return nullptr;
}

MenuItemRef MenuBar::find(const std::string& name) const
{
    for (const MenuItemRef& menu : m_menus) {
        if (sameName(menu->Name(), name))
            return menu;
        if (MenuItemRef below = menu->find(name))
            return below;
    }
    return nullptr;
}

// Creates a new bar on each call and returns it, owned by the window. Menus appended later reach
// it through the list of bars.
QMenuBar* MenuBar::installOn(QWidget* topLevel)
{
    if (!topLevel)
        throw NilObjectException();
    QMenuBar* bar = nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(topLevel)) {
        bar = new QMenuBar(main);
        main->setMenuBar(bar);
    } else {
        bar = new QMenuBar(topLevel);
        if (QLayout* layout = topLevel->layout())
            layout->setMenuBar(bar);
    }
    bar->setObjectName(QStringLiteral("MenuBar"));
    // The same menus stand in every window's bar; each menu's action may be shown in any number
    // of bars.
    for (const MenuItemRef& menu : m_menus)
        bar->addMenu(menu->m_qt->menu);
    // Drops bars whose windows are gone, so the list does not grow as windows come and go.
    m_qt->bars.erase(std::remove_if(m_qt->bars.begin(), m_qt->bars.end(),
                                    [](const QPointer<QMenuBar>& b) { return b.isNull(); }),
                     m_qt->bars.end());
    m_qt->bars.push_back(bar);
    return bar;
}

// Replaces an earlier handler for the same name, so a name has at most one; an empty handler just
// unbinds.
void MenuHandlers::bind(const std::string& itemName, std::function<bool()> handler)
{
    unbind(itemName);
    if (handler)
        m_handlers.emplace_back(itemName, std::move(handler));
}

void MenuHandlers::unbind(const std::string& itemName)
{
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                    [&](const auto& entry) { return sameName(entry.first, itemName); }),
                     m_handlers.end());
}

bool MenuHandlers::isBound(const std::string& itemName) const
{
    return std::any_of(m_handlers.begin(), m_handlers.end(),
                       [&](const auto& entry) { return sameName(entry.first, itemName); });
}

// The result is the handler's own answer: False, like having no handler, lets chooseMenuItem go on
// to the next place.
bool MenuHandlers::run(const std::string& itemName) const
{
    for (const auto& [name, handler] : m_handlers) {
        if (!sameName(name, itemName))
            continue;
        // Copied, so a handler that rebinds its own name does not pull the function from under
        // itself.
        const std::function<bool()> call = handler;
        return ui::raiseBool(call, name, "Action");
    }
    return false;
}

MenuHandlers& applicationMenuHandlers()
{
    static MenuHandlers handlers;
    return handlers;
}

void registerWindowMenuHandlers(QWidget* topLevel, MenuHandlers* handlers)
{
    if (!topLevel || !handlers)
        return;
    // The destroyed signal is connected only when the window has no entry yet; registering again
    // while it has one just swaps the handlers.
    const bool known = windowHandlers().count(topLevel) > 0;
    windowHandlers()[topLevel] = handlers;
    // A window that goes away without unregistering must not leave a dangling entry.
    if (!known)
        QObject::connect(topLevel, &QObject::destroyed, [topLevel] { windowHandlers().erase(topLevel); });
}

void unregisterWindowMenuHandlers(QWidget* topLevel)
{
    windowHandlers().erase(topLevel);
}

// Tells whether the entry is built and its action visible, not whether its menu is open on screen.
bool isMenuItemShown(const MenuItem& item)
{
    return item.action() && item.action()->isVisible();
}

bool chooseMenuItem(const MenuItem& item)
{
    const std::string& name = item.Name();
    if (QApplication::instance()) {
        if (QWidget* active = QApplication::activeWindow()) {
            // Only the active window itself is looked up, so an active dialog with no registered
            // handlers goes straight to the application's.
            const auto found = windowHandlers().find(active);
            if (found != windowHandlers().end() && found->second->run(name))
                return true;
        }
    }
    if (applicationMenuHandlers().run(name))
        return true;
    const_cast<MenuItem&>(item).builtInAction();
    // No handler took the command here, so the built-in action counts as handling it only for the
    // Quit role.
    return item.role() == MenuItem::Role::Quit;
}

} // namespace platform
