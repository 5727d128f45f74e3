/*
 * Shows a checkable tool button whose checked state is itself the value, so the two cannot drift
 * apart; the arrow is derived from that state and from Facing, and is set again after either
 * changes.
 */
#include "platform/ui/DisclosureTriangle.h"

#include "platform/ui/ControlSupport.h"

#include <QToolButton>

namespace platform {

DisclosureTriangle::DisclosureTriangle()
    : m_button(new QToolButton)
{
    m_button->setCheckable(true);
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::TabFocus);
    setWidget(m_button);
    Value.bind([this] { return m_button->isChecked(); },
               [this](const bool& open) { m_button->setChecked(open); });
    Facing.bind(nullptr, [this](const int&) { updateArrow(); });
    // toggled comes for clicks and for code alike, only when the value really changes.
    QObject::connect(m_button, &QToolButton::toggled, m_button, [this](bool) {
        updateArrow();
        ui::raise(Action, Name(), "Action");
    });
    // No toggled signal has come yet, so the closed arrow has to be set by hand.
    updateArrow();
}

DisclosureTriangle::~DisclosureTriangle() = default;

void DisclosureTriangle::updateArrow()
{
    if (m_button->isChecked())
        m_button->setArrowType(Qt::DownArrow);
    else
        m_button->setArrowType(Facing.stored() == 1 ? Qt::LeftArrow : Qt::RightArrow);
}

} // namespace platform
