/*
 * Gathers a window's toolbar items into one Qt toolbar and switches how their buttons look.
 * InitWithView collects the items, raises the Open events, sorts, and then rebuilds the toolbar;
 * applyMode passes the current mode to the buttons, both there and when the user picks a mode from
 * the context menu. Each item taken in points back to its controller, and those pointers are kept
 * in step with m_items.
 */
#include "platform/plugins/ESToolbarController.h"

#include "platform/plugins/ESToolbarButton.h"
#include "platform/plugins/ESToolbarEndcap.h"
#include "platform/plugins/ESToolbarItem.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Window.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace platform {

ESToolbarController::ESToolbarController()
    : m_toolbar(new QToolBar)
{
    m_toolbar->setFocusPolicy(Qt::NoFocus);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    setWidget(m_toolbar);
    auto policy = [this](const bool& offered) {
        // Without the menu the right click must not fall through to the window either.
        m_toolbar->setContextMenuPolicy(offered ? Qt::CustomContextMenu : Qt::PreventContextMenu);
    };
    showCM.bind(nullptr, policy);
    // The binding handles later changes; this call applies the initial value.
    policy(showCM.stored());
    QObject::connect(m_toolbar, &QToolBar::customContextMenuRequested, m_toolbar,
                     [this](const QPoint& at) { showContextMenu(at); });
}

// Clears the back pointers so that no item is left pointing to a destroyed controller.
ESToolbarController::~ESToolbarController()
{
    for (ESToolbarItem* item : m_items)
        item->m_controller = nullptr;
}

void ESToolbarController::raiseOpen()
{
    if (m_opened)
        return;
    // Set before the event, so an Open handler that calls InitWithView does not raise Open a
    // second time.
    m_opened = true;
    ui::raise(Open, Name(), "Open");
}

void ESToolbarController::forget(ESToolbarItem* item)
{
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
}

void ESToolbarController::InitWithView(int mode)
{
    // An unknown mode falls back to icon and caption.
    m_mode = (mode == ViewIconOnly || mode == ViewCaptionOnly) ? mode : ViewIconAndCaption;

    // The items are the toolbar controls of this window, in the order they were added; the
    // controller opens first, then each item (in that order), and the items' Open handlers set
    // their places before they are laid out.
    std::vector<ESToolbarItem*> found;
    if (Window* owner = window()) {
        for (Control* control : owner->controls()) {
            auto* item = dynamic_cast<ESToolbarItem*>(control);
            // Items held by another controller are left alone; this one's own are accepted again,
            // so a repeated call can rebuild the toolbar.
            if (item && (!item->m_controller || item->m_controller == this))
                found.push_back(item);
        }
    }
    raiseOpen();
    for (ESToolbarItem* item : found)
        item->raiseOpen();

    // Endcaps after every button; buttons by place; equal places keep their order.
    std::stable_sort(found.begin(), found.end(), [](ESToolbarItem* a, ESToolbarItem* b) {
        const bool capA = dynamic_cast<ESToolbarEndcap*>(a) != nullptr;
        const bool capB = dynamic_cast<ESToolbarEndcap*>(b) != nullptr;
        // When just one of the two is an endcap, the other goes first. An endcap at place 0 with
        // buttons at 2 and 1 gives button 1, button 2, endcap.
        if (capA != capB)
            return capB;
        return a->itemIndex.get() < b->itemIndex.get();
    });

    m_toolbar->clear();
    // The old items are released before the new ones are claimed; the other way round, items in
    // both lists would lose their controller.
    for (ESToolbarItem* old : m_items)
        old->m_controller = nullptr;
    m_items = found;
    for (ESToolbarItem* item : m_items) {
        item->m_controller = this;
        QWidget* w = item->widget();
        // An item without a widget stays in m_items but takes no room in the toolbar.
        if (!w)
            continue;
        QAction* action = m_toolbar->addWidget(w);
        action->setVisible(item->Visible.stored());
        // Inside a toolbar a widget is shown and hidden through its action.
        item->Visible.bind(nullptr, [action](const bool& visible) { action->setVisible(visible); });
    }
    applyMode();
    m_toolbar->setVisible(Visible.stored() && window());
}

void ESToolbarController::applyMode()
{
    Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon;
    if (m_mode == ViewIconOnly)
        style = Qt::ToolButtonIconOnly;
    else if (m_mode == ViewCaptionOnly)
        style = Qt::ToolButtonTextOnly;
    m_toolbar->setToolButtonStyle(style);
    // Buttons added with addWidget do not follow the toolbar's style by themselves, so each is set
    // directly.
    for (ESToolbarItem* item : m_items)
        if (auto* button = dynamic_cast<ESToolbarButton*>(item))
            button->button()->setToolButtonStyle(style);
}

void ESToolbarController::showContextMenu(const QPoint& at)
{
    if (!showCM.stored())
        return;
    auto* menu = new QMenu(m_toolbar);
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The group is exclusive, so one mode is checked at a time.
    auto* modes = new QActionGroup(menu);
    const struct {
        int mode;
        const char* text;
    } choices[] = {{ViewIconAndCaption, "Icon && Text"}, {ViewIconOnly, "Icon Only"}, {ViewCaptionOnly, "Text Only"}};
    for (const auto& choice : choices) {
        QAction* action = menu->addAction(QString::fromUtf8(choice.text));
        action->setCheckable(true);
        action->setChecked(m_mode == choice.mode);
        modes->addAction(action);
        // Copied for the lambda, because the choices array is gone by the time the user picks an
        // entry.
        const int mode = choice.mode;
        QObject::connect(action, &QAction::triggered, m_toolbar, [this, mode] {
            m_mode = mode;
            applyMode();
        });
    }
    menu->addSeparator();
    QObject::connect(menu->addAction(QStringLiteral("Hide Toolbar")), &QAction::triggered, m_toolbar,
                     [this] { Visible = false; });
    // The signal gives the point in toolbar coordinates, while popup expects screen coordinates.
    menu->popup(m_toolbar->mapToGlobal(at));
}

} // namespace platform
