#pragma once

#include <cstdint>

namespace platform {
class Picture;
class Window;
} // namespace platform

// What a user does to a window and what a test reads back from its pixels, for tests that must
// not reach the toolkit themselves.
namespace platform::testing {

enum class Key { Return, Enter, Escape, Tab };

// Presses and releases `key` on the window as the toolkit delivers a typed key (to the window, so
// its default and cancel buttons see it as they would), then lets the events run.
void pressKey(Window& window, Key key);

// The colour of the pixel at (x, y) of `picture`, as 0xRRGGBB (the alpha left out).
uint32_t pixelRgb(const Picture& picture, int x, int y);

} // namespace platform::testing
