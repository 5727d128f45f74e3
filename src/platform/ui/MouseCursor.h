#pragma once

namespace platform {

// The framework's application-wide mouse cursors (App.MouseCursor).
enum MouseCursor { ArrowCursor, WatchCursor };

// Sets the cursor shown over every window of the program; ArrowCursor is the normal one.
void setApplicationMouseCursor(MouseCursor cursor);
// The cursor last set (ArrowCursor at the start).
MouseCursor applicationMouseCursor();

} // namespace platform
