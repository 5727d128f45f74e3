#pragma once

// The one way the program drives the music library: AppleScript texts composed from fixed lines
// and encoded values, compiled and run on an AppleScriptMBS runner and judged by their result
// text. Every line ends with a carriage return, the last one too. Text values go in only as
// SongModule::utfDataString expressions (hex data, so no character of a value can change the
// script), dates between double quotes after Module1::ApplescriptDQuotes, numbers as decimal
// text.

#include "platform/core/Ref.h"

#include <cstdint>
#include <string>

namespace platform {
class AppleScriptMBS;
class Date;
class FolderItem;
class TextOutputStream;
}

// The optional desktop log of one add or clone run: UTF-16 with a leading byte-order mark.
struct ScriptLog {
    platform::Ref<platform::FolderItem> logFile;
    platform::Ref<platform::TextOutputStream> logStream;
    // True when logging was asked for but the file could not be created.
    bool failed = false;

    bool isOpen() const { return !logStream.isNil(); }
    // Writes `text` as UTF-16, when the log is open.
    void write(const std::string& text);
};

namespace iTunesScriptModule {

// The marker the probe's error branch returns, and how it arrives in a result.
inline constexpr const char* kFrozenMarker = "iTunesIsFrozenMsg1";

// The eight opening lines, with `probe` inside the 20-second time-out.
std::string ScriptHeader(const std::string& probe);
// Uses the user playlist of that name, or makes it, and reveals it.
std::string PlaylistScript(const std::string& name);
// Adds the file at `filePath` and puts it into the playlist; with Module1::preserveRatings the
// rating (stars, empty for none), last-played date text and play count go along, and with
// Module1::OverwriteTags too the name, artist and album.
std::string AddSongScript(const std::string& playlistName, const std::string& filePath, const std::string& rating,
                          const std::string& lastPlayed, const std::string& playCount, const std::string& songName,
                          const std::string& artist, const std::string& album);
// Deletes the user playlist of that name.
std::string DeletePlaylistScript(const std::string& name);

// Opens the run's log on the desktop when Module1::createLogFiles is on: prefix + the start
// time's stamp + ".txt". A log that was asked for and could not be created has `failed` set.
ScriptLog OpenLog(const std::string& prefix, const platform::Date& started);
// Compiles and executes `script` on `runner`, logs it, and, when `retryOnEmpty` is set and an
// execution that did not fail gave an empty result, executes it once more ("Take 2:"). A
// script that failed is logged and never run twice. Returns the final result.
std::string RunScript(platform::AppleScriptMBS& runner, const std::string& script, ScriptLog& log, bool retryOnEmpty);
// True for the frozen marker in double quotes, letter case ignored, and nothing else.
bool IsFrozenResult(const std::string& result);
void CloseLog(ScriptLog& log);

// The error a script gets when the library could not read its file whole and takes no change,
// and what the user is told then (the run adds nothing and stops).
inline constexpr int32_t kLibraryNotReadError = -39;
inline constexpr const char* kLibraryNotReadMessage =
    "iTunes could not read its library file whole, so nothing was added to it.\r\r"
    "The file is kept as it is. Please repair or replace iTunes Music Library.xml, then try again.";
// True, after telling the user and closing the progress window, when `runner`'s last script
// failed because the library could not read its file.
bool LibraryNotRead(const platform::AppleScriptMBS& runner);

// The frozen reaction: closes the progress window, shows AppleScriptErrorWindow as a sheet on the
// main window until it is closed, then brings the library application to the front.
void iTunesFrozen();

} // namespace iTunesScriptModule

namespace SongModule {
// The expression for a text value: its UTF-16 code units as hex data literals of at most 20
// units each (joined by " & " inside parentheses when there are several); the empty text gives
// the empty string literal "", so that a line with an empty value still compiles.
std::string utfDataString(const std::string& text);
}
