#pragma once

// What the notice and error sheets share: the placing of a designed control.

#include "platform/ui/Control.h"

namespace itunes {

// Puts `control` at its design bounds; `lockRightBottom` anchors it to the right and bottom
// edges instead of the top and left ones.
void placeControl(platform::Control& control, int left, int top, int width, int height, bool lockRightBottom = false);

} // namespace itunes
