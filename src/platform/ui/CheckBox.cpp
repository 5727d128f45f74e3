/*
 * Maps Value and State onto the check state of one QCheckBox, which is the only store, so the two
 * properties cannot disagree. A change from either property or from a click comes back through
 * stateChanged, which runs Action.
 */
#include "platform/ui/CheckBox.h"

#include "platform/ui/ControlSupport.h"

#include <QCheckBox>

namespace platform {

CheckBox::CheckBox()
    : m_box(new QCheckBox)
{
    setWidget(m_box);
    bindTextStyle(m_box);
    Caption.bind([this] { return m_box->text().toStdString(); },
                 [this](const std::string& text) { m_box->setText(QString::fromStdString(text)); });
    // The mixed state reads as False here; only State tells it from unchecked.
    Value.bind([this] { return m_box->checkState() == Qt::Checked; },
               [this](const bool& on) { m_box->setCheckState(on ? Qt::Checked : Qt::Unchecked); });
    State.bind(
        [this] {
            switch (m_box->checkState()) {
            case Qt::Checked: return int(CheckedStateChecked);
            case Qt::PartiallyChecked: return int(CheckedStateIndeterminate);
            default: return int(CheckedStateUnchecked);
            }
        },
        [this](const int& state) {
            if (state == CheckedStateIndeterminate) {
                m_box->setTristate(true);
                m_box->setCheckState(Qt::PartiallyChecked);
            } else {
                // Any number other than 1 and 2 unchecks the box: after assigning 7, State reads
                // 0.
                m_box->setCheckState(state == CheckedStateChecked ? Qt::Checked : Qt::Unchecked);
            }
        });
    // stateChanged comes for clicks and for code alike, and only when the state really changes.
    QObject::connect(m_box, &QCheckBox::stateChanged, m_box, [this](int) {
        // A user click never leads back into the mixed state.
        if (m_box->checkState() != Qt::PartiallyChecked)
            m_box->setTristate(false);
        // Runs after the tristate setting is dropped, so an Action that assigns State 2 turns it
        // on again and the mixed state holds.
        ui::raise(Action, Name(), "Action");
    });
}

CheckBox::~CheckBox() = default;

} // namespace platform
