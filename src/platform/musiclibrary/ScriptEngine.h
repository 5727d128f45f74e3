#pragma once

// The scripts the music library understands. This is no AppleScript interpreter: compileScript
// recognises exactly the script forms the program composes (header and probe, playlist
// create-or-reuse, add song, delete playlist, link song, library search, bring to front), line by
// line, with their values in the encodings the program writes (text as UTF-16 data literals or
// "", dates between escaped quotes, decimal numbers, track references in their display form).
// Every other text is a compile error, so no value a device supplies can make a script do
// anything but what its form says.

#include "platform/musiclibrary/MusicLibrary.h"

#include <cstdint>
#include <optional>
#include <string>

namespace musiclibrary {

struct CompiledScript {
    enum class Kind { BringToFront, Playlist, DeletePlaylist, AddSong, Link, Search };
    Kind kind = Kind::BringToFront;

    std::string playlistName;

    // Add song: the file, and the lines that were written.
    std::string filePath;
    std::optional<int64_t> rating;
    std::optional<std::string> playedDate;
    std::optional<int64_t> playedCount;
    std::optional<std::string> name, artist, album;

    // Link: the track the reference names.
    int64_t trackId = 0;

    // Search: the seven values and the forms of the variable lines.
    std::string searchAlbum, searchArtist, searchSong, searchKind;
    int64_t searchTrack = 0, searchTime = 0, searchRate = 0;
    bool permissiveArtist = false;
    bool permissiveAlbum = false;
    bool returnsReference = false; // `return thematch` rather than `return "item found"`
};

// Error numbers, as the runner reports them in Lasterror.
enum ScriptError : int32_t {
    kNoScriptError = 0,
    kCompileError = -2741,
    kNoSuchObject = -1728,
    kFileNotFound = -43,
    kBadDate = -30720,
    kNothingCompiled = -2753,
    // The library's file did not read whole, so the library takes no change.
    kLibraryNotRead = -39,
};

std::optional<CompiledScript> compileScript(const std::string& text);

struct ScriptOutcome {
    std::string result; // display form: texts in double quotes, references bare, nothing empty
    int32_t error = kNoScriptError;
};

// Runs a compiled script against the library. A script that fails changes nothing.
ScriptOutcome executeScript(const CompiledScript& script, MusicLibrary& library);

// The display form of a reference to a track of the library playlist.
std::string trackReference(int64_t trackId);

} // namespace musiclibrary
