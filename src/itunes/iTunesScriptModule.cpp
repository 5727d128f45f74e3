/*
 * Builds the AppleScript texts that drive iTunes, runs them and records each run in an optional
 * log. The playlist and song scripts start with ScriptHeader, which opens a tell block and returns
 * a marker when its probe fails; the builder then adds its statements and closes the block. Names
 * and paths go in as hexadecimal literals from utfDataString, so quotes or line breaks in them
 * cannot alter a script. RunScript returns the result text, for IsFrozenResult to compare with the
 * marker, and leaves the error code in the runner, where LibraryNotRead looks for it.
 */
#include "itunes/iTunesScriptModule.h"

#include "itunes/AppleScriptErrorWindow.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "platform/core/Utf16.h"
#include "platform/files/FolderItem.h"
#include "platform/files/TextOutputStream.h"
#include "platform/plugins/AppleScriptMBS.h"
#include "platform/ui/MsgBox.h"

#include <algorithm>

namespace {

const std::string kCR = "\r";

// The quotes belong to the expected text: a result holding the bare marker would not match in
// IsFrozenResult.
std::string frozenResult() { return std::string("\"") + iTunesScriptModule::kFrozenMarker + "\""; }

} // namespace

// Without a stream this does nothing, so callers write without asking whether logging is on.
void ScriptLog::write(const std::string& text)
{
    if (!logStream.isNil())
        logStream->Write(platform::utf8ToUtf16(text, platform::ByteOrder::BigEndian));
}

namespace SongModule {

// "Hi" becomes one literal with the digits 00480069. A text of 25 units needs (25 + 19) / 20 = 2
// pieces, of 20 and 5 units, joined by "&" inside an outer pair of parentheses so that the whole
// still acts as one operand.
std::string utfDataString(const std::string& text)
{
    // Zero pieces would otherwise return nothing at all and leave the script line without its
    // operand.
    if (text.empty())
        return "\"\"";
    // Four upper-case hex digits per code unit, twenty units to a literal.
    static const char* const kHexDigits = "0123456789ABCDEF";
    constexpr size_t kUnitsPerPiece = 20;
    const std::u16string units = platform::utf8ToU16(text);
    const size_t pieces = (units.size() + kUnitsPerPiece - 1) / kUnitsPerPiece;
    std::string out;
    // A literal's fixed parts take 31 bytes and the joiner 3, so 40 per piece is enough to avoid
    // regrowing.
    out.reserve(units.size() * 4 + pieces * 40 + 2);
    if (pieces > 1)
        out += '(';
    for (size_t piece = 0; piece < pieces; ++piece) {
        if (piece > 0)
            out += " & ";
        // Written as two literals because the letters "da" are hex digits too and would be read as
        // part of the \xAB escape.
        out += "(\xC2\xAB" "data utxt";
        const size_t end = std::min(units.size(), (piece + 1) * kUnitsPerPiece);
        for (size_t k = piece * kUnitsPerPiece; k < end; ++k)
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHexDigits[(units[k] >> shift) & 0xF];
        out += "\xC2\xBB as Unicode text)";
    }
    if (pieces > 1)
        out += ')';
    return out;
}

} // namespace SongModule

namespace iTunesScriptModule {

// The timeout and the Try cover the probe alone; statements added afterwards report their failures
// as ordinary script errors. The tell block is left open, so each caller must append "end tell".
std::string ScriptHeader(const std::string& probe)
{
    return "tell application \"iTunes\"" + kCR + "Try" + kCR + "with timeout of 20 seconds" + kCR + probe + kCR +
           "end timeout" + kCR + "on error" + kCR + "return " + "\"" + kFrozenMarker + "\"" + " as Unicode text" + kCR +
           "end try" + kCR;
}

// A playlist of that name is reused when there is one, so running the script again does not create
// a second.
std::string PlaylistScript(const std::string& name)
{
    std::string s = ScriptHeader("activate");
    s += "if exists (some user playlist whose name is " + SongModule::utfDataString(name) + ") then" + kCR;
    s += "set iTunesList to user playlist " + SongModule::utfDataString(name) + kCR;
    s += "else" + kCR;
    s += "set iTunesList to make new user playlist with properties {name:" + SongModule::utfDataString(name) + "}" + kCR;
    s += "end if" + kCR;
    s += "reveal iTunesList" + kCR;
    s += "end tell" + kCR;
    return s;
}

std::string DeletePlaylistScript(const std::string& name)
{
    return ScriptHeader("activate") + "set iTunesList to delete user playlist " + SongModule::utfDataString(name) +
           kCR + "end tell" + kCR;
}

// The playlist has to exist already, as it does after PlaylistScript; this script only looks it
// up.
std::string AddSongScript(const std::string& playlistName, const std::string& filePath, const std::string& rating,
                          const std::string& lastPlayed, const std::string& playCount, const std::string& songName,
                          const std::string& artist, const std::string& album)
{
    std::string s = ScriptHeader("set iTunesVer to version");
    s += "set iTunesList to user playlist " + SongModule::utfDataString(playlistName) + kCR;
    s += "set filePath to " + SongModule::utfDataString(filePath) + kCR;
    s += "set new_track to add ( POSIX file filePath as Unicode Text )" + kCR;
    if (Module1::preserveRatings) {
        // The library rates from 0 to 100; a damaged rating byte on the device can read as more
        // than five stars, which is then five stars rather than a song the library refuses.
        const double stars = std::clamp(platform::Val(rating), 0.0, 5.0);
        // Twenty points a star: "3" gives 60, while "9" is first limited to 5 and gives 100.
        s += "set new_track's rating to " + platform::Str(static_cast<int64_t>(stars * 20)) + kCR;
        if (!lastPlayed.empty())
            s += "set new_track's played date to date \"" + Module1::ApplescriptDQuotes(lastPlayed) + "\"" + kCR;
        // The count goes in as the number it starts with, so that no other text can stand in
        // a line that takes a number.
        if (!playCount.empty())
            s += "set new_track's played count to " + platform::Str(static_cast<int64_t>(platform::Val(playCount))) + kCR;
        if (Module1::OverwriteTags) {
            s += "set new_track's name to " + SongModule::utfDataString(songName) + kCR;
            s += "set new_track's artist to " + SongModule::utfDataString(artist) + kCR;
            s += "set new_track's album to " + SongModule::utfDataString(album) + kCR;
        }
    }
    // The add above puts the track into the library; only this line puts it into the playlist, so
    // a failure here leaves a track that is in the library but not in the list.
    s += "duplicate new_track to iTunesList" + kCR;
    s += "end tell" + kCR;
    return s;
}

// Each early return hands back a log without a stream, which write and CloseLog accept. Only a
// file that could not be created sets failed; logging being switched off does not.
ScriptLog OpenLog(const std::string& prefix, const platform::Date& started)
{
    ScriptLog log;
    if (!Module1::createLogFiles)
        return log;
    platform::FolderItemRef desktop = platform::SpecialFolder::Desktop();
    if (desktop.isNil())
        return log;
    log.logFile = desktop->Child(prefix + Module1::DateTimeToString(platform::makeRef<platform::Date>(started)) + ".txt");
    if (log.logFile.isNil())
        return log;
    log.logStream = log.logFile->CreateTextFile();
    if (log.logStream.isNil()) {
        log.failed = true;
        return log;
    }
    log.write("\xEF\xBB\xBF"); // U+FEFF, the byte-order mark
    return log;
}

std::string RunScript(platform::AppleScriptMBS& runner, const std::string& script, ScriptLog& log, bool retryOnEmpty)
{
    // The runner takes the program's texts as they are: Unicode (UTF-8 in memory).
    runner.UnicodeText = true;
    runner.Compile(script);
    // Kept now because Execute can replace the error code, and the retry below must know that
    // compiling succeeded.
    const bool compiled = runner.Lasterror() == 0;
    if (compiled)
        runner.Execute();
    log.write(script);
    log.write("Result: " + runner.Result() + kCR);
    log.write("Error: " + platform::Str(runner.Lasterror()) + kCR + kCR);
    // An empty result is asked again only of a script that ran without an error: one that failed
    // may have done half its work, and running it again could do that half twice.
    if (retryOnEmpty && compiled && runner.Result().empty() && runner.Lasterror() == 0) {
        runner.Execute();
        log.write("Take 2:" + kCR + script);
        log.write("Result: " + runner.Result() + kCR);
        log.write("Error: " + platform::Str(runner.Lasterror()) + kCR + kCR);
    }
    return runner.Result();
}

bool IsFrozenResult(const std::string& result)
{
    return platform::textEquals(result, frozenResult());
}

// More than a test: on a match it also closes the progress window and shows a message. Ask before
// the runner is used again, since it reads the latest error.
bool LibraryNotRead(const platform::AppleScriptMBS& runner)
{
    if (runner.Lasterror() != kLibraryNotReadError)
        return false;
    if (ProgressWindow::exists())
        ProgressWindow::instance().Close();
    platform::MsgBox(kLibraryNotReadMessage);
    return true;
}

void CloseLog(ScriptLog& log)
{
    if (!log.logStream.isNil())
        log.logStream->Close();
}

void iTunesFrozen()
{
    if (ProgressWindow::exists())
        ProgressWindow::instance().Close();
    // The window is modal, so iTunes is brought to the front only after it has been dismissed.
    // That request goes to System Events, not to the program that has stopped answering.
    AppleScriptErrorWindow::instance().ShowModalWithin(MainWindow::instance());
    platform::AppleScriptMBS front;
    front.UnicodeText = true;
    front.Compile("tell application \"System Events\"" + kCR + "set frontmost of application process \"iTunes\" to true" +
                  kCR + "end tell" + kCR);
    front.Execute();
}

} // namespace iTunesScriptModule
