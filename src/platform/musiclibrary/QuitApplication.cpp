#include "platform/musiclibrary/QuitApplication.h"

namespace platform::musiclibrary {

namespace {
int s_quitRequests = 0;
}

void quitApplication()
{
    ++s_quitRequests;
}

int quitRequests()
{
    return s_quitRequests;
}

} // namespace platform::musiclibrary
