#include "platform/ui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace platform::detail {

QPoint frameInside(const QRect& frame, const QRect& area)
{
    if (area.isEmpty())
        return frame.topLeft();
    int x = frame.x();
    int y = frame.y();
    x = std::min(x, area.right() + 1 - frame.width());
    y = std::min(y, area.bottom() + 1 - frame.height());
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    return {x, y};
}

int drawerFrameLeft(const QRect& parentFrame, int drawerWidth, bool onLeft, int gap, const QRect& area)
{
    const int leftSide = parentFrame.left() - gap - drawerWidth;
    const int rightSide = parentFrame.right() + 1 + gap;
    if (area.isEmpty())
        return onLeft ? leftSide : rightSide;
    const auto fits = [&](int left) { return left >= area.left() && left + drawerWidth <= area.right() + 1; };
    const int chosen = onLeft ? leftSide : rightSide;
    const int other = onLeft ? rightSide : leftSide;
    if (fits(chosen))
        return chosen;
    if (fits(other))
        return other;
    // No room on either side: inside the screen, over the parent's edge on the chosen side.
    const int inside = onLeft ? area.left() : area.right() + 1 - drawerWidth;
    return std::max(area.left(), std::min(inside, area.right() + 1 - drawerWidth));
}

QRect availableAreaFor(const QRect& rect)
{
    QScreen* best = nullptr;
    long long bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(rect);
        const long long area = static_cast<long long>(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = QGuiApplication::screenAt(rect.center());
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

} // namespace platform::detail
