#pragma once

namespace platform {

// Whether the user has pressed the cancel key combination (Escape, or Control and ".") since
// the last call. Cheap enough to ask once per byte of a long read.
bool UserCancelled();

// Test seam: the call after `polls` more calls answers True once (a negative count: never).
void cancelAfterPollsForTesting(int polls);

} // namespace platform
