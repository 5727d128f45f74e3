/*
 * Raises an item's Open event at most once and tells the controller when the item is destroyed.
 */
#include "platform/plugins/ESToolbarItem.h"

#include "platform/plugins/ESToolbarController.h"
#include "platform/ui/ControlSupport.h"

namespace platform {

ESToolbarItem::~ESToolbarItem()
{
    if (m_controller)
        m_controller->forget(this);
}

void ESToolbarItem::raiseOpen()
{
    if (m_opened)
        return;
    // Set before the call, so a handler that calls raiseOpen again returns at once.
    m_opened = true;
    ui::raise(Open, Name(), "Open");
}

} // namespace platform
