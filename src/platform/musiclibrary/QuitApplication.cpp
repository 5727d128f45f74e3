/*
 * Quitting only raises a process-wide counter, which tests can read back.
 */
#include "platform/musiclibrary/QuitApplication.h"

namespace platform {

namespace {
int s_quitRequests = 0;
}

void quitMusicApplication() { ++s_quitRequests; }

int musicApplicationQuitRequests() { return s_quitRequests; }

} // namespace platform
