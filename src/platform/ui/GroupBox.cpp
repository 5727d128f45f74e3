/*
 * Wraps a QGroupBox as a control whose Caption is bound to the box's own title, converted from and
 * to UTF-8.
 */
#include "platform/ui/GroupBox.h"

#include <QGroupBox>

namespace platform {

GroupBox::GroupBox()
    : m_box(new QGroupBox)
{
    setWidget(m_box);
    bindTextStyle(m_box);
    Caption.bind([this] { return m_box->title().toStdString(); },
                 [this](const std::string& text) { m_box->setTitle(QString::fromStdString(text)); });
}

GroupBox::~GroupBox() = default;

} // namespace platform
