/*
 * Shows two stored numbers on a Qt progress bar; the setters of both properties run update, which
 * works out range and position afresh from the pair.
 */
#include "platform/ui/ProgressBar.h"

#include <QProgressBar>

#include <algorithm>

namespace platform {

ProgressBar::ProgressBar()
    : m_bar(new QProgressBar)
{
    m_bar->setTextVisible(false);
    setWidget(m_bar);
    Value.bind(nullptr, [this](const int&) { update(); });
    Maximum.bind(nullptr, [this](const int&) { update(); });
    update();
}

ProgressBar::~ProgressBar() = default;

bool ProgressBar::isIndeterminate() const
{
    return Maximum.stored() <= 0;
}

void ProgressBar::update()
{
    const int maximum = Maximum.stored();
    if (maximum <= 0) {
        // Qt shows a busy bar for an empty range.
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, maximum);
    // QProgressBar ignores a value outside its range, so 150 of 100 is clamped to 100.
    m_bar->setValue(std::clamp(Value.stored(), 0, maximum));
}

} // namespace platform
