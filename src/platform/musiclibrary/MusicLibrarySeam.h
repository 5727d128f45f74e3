#pragma once

// Test seam of the music library: a frozen library (its probe never answers, so every script
// but the bring-to-front one returns the frozen marker), a count of bring-to-front requests, and
// a fresh start from the library file.

#include "platform/musiclibrary/MusicLibrary.h"
#include "platform/musiclibrary/ScriptEngine.h"

namespace musiclibrary::testing {

inline void setFrozen(bool frozen) { MusicLibrary::shared().frozen = frozen; }
// Frozen for scripts of one kind only (the others answer), so a run can meet it at any step.
inline void setFrozenFor(CompiledScript::Kind kind)
{
    MusicLibrary::shared().frozenKinds = 1u << static_cast<unsigned>(kind);
}
// Frozen for scripts of one kind once `answered` of them have been answered: a run meets it in
// the middle.
inline void setFrozenFor(CompiledScript::Kind kind, int answered)
{
    MusicLibrary::shared().frozenLaterKinds = 1u << static_cast<unsigned>(kind);
    MusicLibrary::shared().answersBeforeFrozen = answered;
}
inline void thaw()
{
    MusicLibrary::shared().frozen = false;
    MusicLibrary::shared().frozenKinds = 0;
    MusicLibrary::shared().frozenLaterKinds = 0;
    MusicLibrary::shared().beforeScript = nullptr;
}
inline int frontRequests() { return MusicLibrary::shared().frontRequests; }
// Calls `watch` as each script is about to be answered (an empty function stops it).
inline void watchScripts(std::function<void(const CompiledScript&)> watch)
{
    MusicLibrary::shared().beforeScript = std::move(watch);
}
// Forgets the library and deletes its file and music folder: the next use starts empty.
void startEmpty();
// Writes what is pending and forgets the library; the next use loads it from its file again.
inline void reload()
{
    MusicLibrary::shared().flush();
    MusicLibrary::forget();
}

} // namespace musiclibrary::testing
