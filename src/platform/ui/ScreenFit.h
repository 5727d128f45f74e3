#pragma once

// Keeping windows on the screen (Qt side only). A window's frame, not only its content, has to be
// on screen: under a window manager the title bar is what the user drags, and a window whose
// title bar lies above the screen cannot be moved back.

#include <QPoint>
#include <QRect>

namespace platform::detail {

// The top-left corner at which `frame` lies within `area`: moved left and up where it crosses the
// right or bottom edge, then right and down where it crosses the left or top edge, so that a frame
// larger than the area keeps its top-left corner (its title bar) on screen. A frame already inside
// keeps its place; an empty area changes nothing.
QPoint frameInside(const QRect& frame, const QRect& area);

// The left edge of a drawer's frame `drawerWidth` wide beside `parentFrame`, `gap` away from the
// chosen side (the left side when `onLeft`). Where that side has no room in `area` it goes to the
// other side; where neither has room it lies inside the area against the edge of the chosen side,
// over the parent's edge.
int drawerFrameLeft(const QRect& parentFrame, int drawerWidth, bool onLeft, int gap, const QRect& area);

// The available area of the screen that shows the largest part of `rect`, else of the screen
// under its centre, else of the primary screen; empty without screens.
QRect availableAreaFor(const QRect& rect);

} // namespace platform::detail
