#pragma once

#include "platform/ui/Control.h"

namespace help {

// Gives a control its design bounds, in its window's content coordinates.
inline void place(platform::Control& c, int left, int top, int width, int height)
{
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = height;
}

} // namespace help
