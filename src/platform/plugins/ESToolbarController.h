#pragma once

#include "platform/ui/Control.h"

#include <functional>
#include <vector>

class QPoint;
class QToolBar;

namespace platform {

class ESToolbarItem;

// The toolbar across the top of a window. Its buttons and end cap are controls of the same
// window (ESToolbarButton, ESToolbarEndcap); InitWithView takes them in, lays them out by
// itemIndex (ties keep the order in which they were added to the window), the end cap after
// the buttons, and shows the toolbar.
//
// View modes: 0 icon and caption, 1 icon only, 2 caption only.
//
// showCM: while True (as the kit starts out) a right click on the toolbar offers the view modes
// and hiding the toolbar; False offers no menu at all.
//
// Open runs once, before the first layout and before the items' own Open events (or earlier,
// when raiseOpen is called). The toolbar never takes the keyboard focus.
class ESToolbarController : public Control {
public:
    enum : int { ViewIconAndCaption = 0, ViewIconOnly = 1, ViewCaptionOnly = 2 };

    ESToolbarController();
    ~ESToolbarController() override;

    Property<bool> showCM{true};

    std::function<void()> Open;
    void raiseOpen();

    void InitWithView(int mode);

    // The items in the order they stand, once laid out.
    const std::vector<ESToolbarItem*>& items() const { return m_items; }
    int viewMode() const { return m_mode; }

    // Platform internals: the Qt toolbar.
    QToolBar* toolBar() const { return m_toolbar; }

private:
    friend class ESToolbarItem;
    void forget(ESToolbarItem* item);
    void applyMode();
    void showContextMenu(const QPoint& at);

    QToolBar* m_toolbar;
    std::vector<ESToolbarItem*> m_items;
    int m_mode = ViewIconAndCaption;
    bool m_opened = false;
};

} // namespace platform
