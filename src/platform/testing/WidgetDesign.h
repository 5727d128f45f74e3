#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {
class Control;
class Window;
} // namespace platform

// What the toolkit shows of a window's design, for tests that compare designs without reaching
// the toolkit themselves.
namespace platform::testing {

// The control's widget as the toolkit holds it, as (name, value) pairs: its class, whether it
// shows within its window, its accessible description, and every stored, writable property (what
// a design can set) in the toolkit's order. Properties of a top-level window and values with no
// text form (palettes, icons, cursors) are left out. Empty for a control that shows nothing.
std::vector<std::pair<std::string, std::string>> widgetDesign(const Control& control);

// The object names of the widgets in the window's content, in stacking order (the order the
// controls were added in, which is also their focus order).
std::vector<std::string> contentOrder(const Window& window);

} // namespace platform::testing
