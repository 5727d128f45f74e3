#pragma once

#include "platform/ui/Control.h"

#include <functional>

namespace platform {

class ESToolbarController;

// Something the toolbar controller lays out: a button or the end cap. Items are controls of the
// same window as the controller; the controller takes them into its toolbar when it is laid out
// (ESToolbarController::InitWithView), ordered by itemIndex.
//
// Open runs once, before the item is first laid out (or earlier, when raiseOpen is called).
class ESToolbarItem : public Control {
public:
    ~ESToolbarItem() override;

    // The item's place in the toolbar, from 1.
    Property<int> itemIndex{0};

    std::function<void()> Open;
    // Runs Open unless it has run already.
    void raiseOpen();

    ESToolbarController* controller() const { return m_controller; }

protected:
    ESToolbarItem() = default;

private:
    friend class ESToolbarController;
    ESToolbarController* m_controller = nullptr;
    bool m_opened = false;
};

} // namespace platform
