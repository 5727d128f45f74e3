#pragma once

// What the notice and error sheets share: the program icon painted through its mask at the
// canvas's top-left corner at the picture's own size, and the placing of a designed control.

#include "platform/ui/Control.h"

namespace platform {
class Graphics;
}

namespace itunes {

void paintProgramIcon(platform::Graphics& g);

// Puts `control` at its design bounds; `lockRightBottom` anchors it to the right and bottom
// edges instead of the top and left ones.
void placeControl(platform::Control& control, int left, int top, int width, int height, bool lockRightBottom = false);

} // namespace itunes
