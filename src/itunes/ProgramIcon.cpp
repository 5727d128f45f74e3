/*
 * Sets a control's bounds and anchors it to one corner: the left and top locks are the opposite of
 * the right and bottom ones.
 */
#include "itunes/ProgramIcon.h"


namespace itunes {

void placeControl(platform::Control& control, int left, int top, int width, int height, bool lockRightBottom)
{
    control.Left = left;
    control.Top = top;
    control.Width = width;
    control.Height = height;
    control.LockLeft = !lockRightBottom;
    control.LockTop = !lockRightBottom;
    control.LockRight = lockRightBottom;
    control.LockBottom = lockRightBottom;
}

} // namespace itunes
