#pragma once

#include <cstdint>
#include <string>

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

// Makes `window` the active window, as a click on it would (offscreen, nothing activates a
// window by itself), so that the menu commands it binds reach it.
void activateWindow(const Window& window);

// The colour of the pixel at (x, y) of `picture`, as 0xRRGGBB (the alpha left out).
uint32_t pixelRgb(const Picture& picture, int x, int y);

// Clicks the window's close box, as the user closes a window from its frame.
void clickCloseBox(Window& window);

// Saves what the window's content shows as a PNG file; false when it cannot be written.
bool saveScreenshot(Window& window, const std::string& path);

} // namespace platform::testing
