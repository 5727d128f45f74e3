#include "platform/ui/PushButton.h"

#include "platform/ui/ControlSupport.h"

#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

namespace platform {

struct PushButton::Keys {
    QPointer<QShortcut> returnKey;
    QPointer<QShortcut> enterKey;
    QPointer<QShortcut> escapeKey;
};

PushButton::PushButton()
    : m_button(new QPushButton)
    , m_keys(new Keys)
{
    // Return must not press whichever button has the focus: only the window's default button
    // answers it.
    m_button->setAutoDefault(false);
    setWidget(m_button);
    bindTextStyle(m_button);

    Caption.bind([this] { return m_button->text().toStdString(); },
                 [this](const std::string& text) { m_button->setText(QString::fromStdString(text)); });
    Default.bind(nullptr, [this](const bool& on) {
        m_button->setDefault(on);
        updateKeys();
    });
    Cancel.bind(nullptr, [this](const bool&) { updateKeys(); });

    QObject::connect(m_button, &QPushButton::clicked, m_button,
                     [this] { ui::raise(Action, Name(), "Action"); });
}

PushButton::~PushButton()
{
    delete m_keys;
}

void PushButton::Push()
{
    if (m_button->isEnabled())
        ui::raise(Action, Name(), "Action");
}

void PushButton::updateKeys()
{
    // The shortcuts live on the button, so they follow it into whatever window adopts it and
    // answer only while that window is active.
    auto make = [this](QPointer<QShortcut>& slot, bool wanted, int key) {
        if (wanted && !slot) {
            slot = new QShortcut(QKeySequence(key), m_button);
            slot->setContext(Qt::WindowShortcut);
            QObject::connect(slot, &QShortcut::activated, m_button, [this] {
                if (m_button->isVisible() && m_button->isEnabled())
                    m_button->click();
            });
        } else if (!wanted && slot) {
            delete slot;
        }
    };
    make(m_keys->returnKey, Default.stored(), Qt::Key_Return);
    make(m_keys->enterKey, Default.stored(), Qt::Key_Enter);
    make(m_keys->escapeKey, Cancel.stored(), Qt::Key_Escape);
}

} // namespace platform
