#pragma once

#include "platform/plugins/ESToolbarItem.h"
#include "platform/ui/Picture.h"

#include <functional>
#include <string>

class QToolButton;

namespace platform {

// A toolbar button: its icon (shown through iconMask, where given: black shows, white hides),
// its caption, and its help tag (the control's HelpTag, shown as a tool tip). Action runs when
// the user clicks it. The button never takes the keyboard focus.
class ESToolbarButton : public ESToolbarItem {
public:
    ESToolbarButton();
    ~ESToolbarButton() override;

    Property<PictureRef> icon;
    Property<PictureRef> iconMask;
    Property<std::string> caption;

    std::function<void()> Action;

    // Platform internals: the Qt button that shows it.
    QToolButton* button() const { return m_button; }

private:
    void updateIcon();

    QToolButton* m_button;
};

} // namespace platform
