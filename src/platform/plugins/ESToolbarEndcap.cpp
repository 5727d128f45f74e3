/*
 * Builds the end cap as a bare widget whose expanding width policy claims the room the buttons
 * leave.
 */
#include "platform/plugins/ESToolbarEndcap.h"

#include <QSizePolicy>
#include <QWidget>

namespace platform {

ESToolbarEndcap::ESToolbarEndcap()
{
    auto* cap = new QWidget;
    cap->setFocusPolicy(Qt::NoFocus);
    cap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setWidget(cap);
}

ESToolbarEndcap::~ESToolbarEndcap() = default;

} // namespace platform
