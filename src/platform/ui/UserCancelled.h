#pragma once

namespace platform {

// Whether the user has pressed the cancel key combination (Escape, or Control and ".") since
// the last call, while the program was busy: a press that the event loop handled while it was
// waiting for the user (Escape closing a dialog) is not kept for a later job. Cheap enough to ask
// once per byte of a long read.
bool UserCancelled();

// Test seam: the call after `polls` more calls answers True once (a negative count: never).
void cancelAfterPollsForTesting(int polls);

} // namespace platform
