#pragma once

// Test seam of the music library: a frozen library (its probe never answers, so every script
// but the bring-to-front one returns the frozen marker), a count of bring-to-front requests, and
// a fresh start from the library file.

#include "platform/musiclibrary/MusicLibrary.h"

namespace musiclibrary::testing {

inline void setFrozen(bool frozen) { MusicLibrary::shared().frozen = frozen; }
inline int frontRequests() { return MusicLibrary::shared().frontRequests; }
// Writes what is pending and forgets the library; the next use loads it from its file again.
inline void reload()
{
    MusicLibrary::shared().flush();
    MusicLibrary::forget();
}

} // namespace musiclibrary::testing
