#include "platform/ui/StaticText.h"

#include "platform/ui/ControlSupport.h"

#include <QLabel>
#include <QPalette>

namespace platform {

StaticText::StaticText()
    : m_label(new QLabel)
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    setWidget(m_label);
    bindTextStyle(m_label);

    Text.bind(nullptr, [this](const std::string& text) { m_label->setText(ui::toQtText(text)); });
    TextAlign.bind(nullptr, [this](const int&) { updateLook(); });
    Multiline.bind(nullptr, [this](const bool&) { updateLook(); });
    TextColor.bind(nullptr, [this](const Color&) { updateLook(); });
    Transparent.bind(nullptr, [this](const bool&) { updateLook(); });
    updateLook();
}

StaticText::~StaticText() = default;

void StaticText::updateLook()
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (TextAlign.stored() == AlignCenter)
        horizontal = Qt::AlignHCenter;
    else if (TextAlign.stored() == AlignRight)
        horizontal = Qt::AlignRight;
    m_label->setAlignment(horizontal | Qt::AlignTop);
    m_label->setWordWrap(Multiline.stored());
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, ui::toQColor(TextColor.stored()));
    m_label->setPalette(palette);
    m_label->setAutoFillBackground(!Transparent.stored());
}

} // namespace platform
