#include "itunes/ProgramIcon.h"

#include "shell/Pictures.h"

#include "platform/ui/Graphics.h"

namespace itunes {

void paintProgramIcon(platform::Graphics& g)
{
    platform::PictureRef icon = iconback();
    platform::PictureRef mask = iconbackMask();
    if (icon.isNil())
        return;
    // The icon is shared by every window that paints it, so the mask drawn into it here is the
    // mask all of them see.
    if (!mask.isNil())
        icon->Mask()->Graphics().DrawPicture(*mask, 0, 0);
    g.DrawPicture(*icon, 0, 0);
}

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
