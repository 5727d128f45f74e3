/*
 * Reports the number of screens and the usable area of one, from the system seam's screen list
 * when it is set and from Qt otherwise. Both functions ask the seam first, so an index checked
 * against the count fits the list it is used on.
 */
#include "platform/ui/Screen.h"

#include "platform/files/Seams.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

int ScreenCount()
{
    if (const auto& screens = seams::systemSeam().screens)
        return static_cast<int>(screens->size());
    if (!QGuiApplication::instance())
        return 0;
    return static_cast<int>(QGuiApplication::screens().size());
}

ScreenArea Screen(int index)
{
    ScreenArea area;
    if (index < 0 || index >= ScreenCount())
        return area;
    if (const auto& screens = seams::systemSeam().screens) {
        // A seam entry is a width and a height only; left and top stay 0.
        area.AvailableWidth = (*screens)[static_cast<size_t>(index)].first;
        area.AvailableHeight = (*screens)[static_cast<size_t>(index)].second;
        return area;
    }
    const QRect available = QGuiApplication::screens().at(index)->availableGeometry();
    area.AvailableLeft = available.left();
    area.AvailableTop = available.top();
    area.AvailableWidth = available.width();
    area.AvailableHeight = available.height();
    return area;
}

} // namespace platform
