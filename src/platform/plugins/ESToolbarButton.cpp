/*
 * Wraps a Qt tool button as a toolbar item. Property bindings pass caption changes straight to the
 * widget, while icon and mask changes both lead to updateIcon, which rebuilds the picture from the
 * two stored values, so they can be set in either order.
 */
#include "platform/plugins/ESToolbarButton.h"

#include "platform/ui/ControlSupport.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

namespace platform {

ESToolbarButton::ESToolbarButton()
    : m_button(new QToolButton)
{
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(true);
    m_button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setWidget(m_button);
    icon.bind(nullptr, [this](const PictureRef&) { updateIcon(); });
    iconMask.bind(nullptr, [this](const PictureRef&) { updateIcon(); });
    caption.bind(nullptr, [this](const std::string& text) { m_button->setText(QString::fromStdString(text)); });
    QObject::connect(m_button, &QToolButton::clicked, m_button, [this] { ui::raise(Action, Name(), "Action"); });
}

ESToolbarButton::~ESToolbarButton() = default;

void ESToolbarButton::updateIcon()
{
    const PictureRef picture = icon.stored();
    if (!picture) {
        m_button->setIcon(QIcon());
        return;
    }
    const PictureRef mask = iconMask.stored();
    const QImage shown = mask ? Picture::masked(picture->composed(), mask->image()) : picture->composed();
    m_button->setIcon(QIcon(QPixmap::fromImage(shown)));
    // Qt would otherwise scale a larger picture down to the style's default icon size; a 48 by 48
    // picture stays 48 by 48.
    m_button->setIconSize(shown.size());
}

} // namespace platform
