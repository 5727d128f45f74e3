#pragma once

#include "platform/ui/Control.h"

#include <functional>

namespace platform {

class Graphics;

// A control the program draws itself. Paint runs whenever the canvas must be drawn (after
// Refresh, when uncovered, when resized), with a Graphics the size of the canvas, its origin at
// the canvas's top-left corner and clipped to it.
//
// Mouse: MouseDown(x, y) runs on a press; when it answers True the canvas takes the press, and
// MouseUp(x, y) runs on the release, wherever the pointer then is (coordinates are the canvas's,
// so a release outside has x or y below 0 or beyond the size). When MouseDown answers False (or
// none is bound) the release is not reported, and the press goes on to the window (its
// Event_MouseDown).
class Canvas : public Control {
public:
    Canvas();
    ~Canvas() override;

    Property<bool> AcceptFocus{false};
    // The window's background shows behind whatever Paint draws; the setting is kept for the
    // design but the platform always composes the background first.
    Property<bool> EraseBackground{true};

    std::function<void(Graphics& g)> Paint;
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseUp;

private:
    class Widget;
    Widget* m_canvas;
};

} // namespace platform
