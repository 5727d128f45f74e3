/*
 * Turns the text of an AppleScript into a plain record and carries that record out on the
 * in-memory library. compileScript cuts the text into lines, picks a form from a telltale line,
 * and lets one compile function walk the lines once with a Cursor, decoding values through the
 * parse helpers. A mismatch at a required line gives nullopt, so a CompiledScript comes only from
 * a text matched from first line to last. executeScript then goes through test hook,
 * bring-to-front, frozen marker and damaged-file check before the work of the kind itself. State
 * that lasts between calls lives in MusicLibrary.
 */
#include "platform/musiclibrary/ScriptEngine.h"

#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "platform/core/Utf16.h"

#include <QString>

#include <cmath>
#include <string_view>
#include <vector>

namespace musiclibrary {

namespace {

// Spelt as UTF-8 bytes because scripts are handled as UTF-8 byte strings. Each chevron takes two
// bytes, so the positions in parsePiece count bytes, not characters.
const std::string kOpenChevron = "\xC2\xAB";  // «
const std::string kCloseChevron = "\xC2\xBB"; // »

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The length test must come first: with a suffix longer than the text the subtraction would wrap
// and compare would throw. An empty suffix matches every text, which Cursor::value needs for its
// default.
bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The lines of a script: every line ends with a carriage return, and nothing follows the last.
// The lines are views into `text`, which outlives them.
using Lines = std::vector<std::string_view>;
std::optional<Lines> splitLines(const std::string& text)
{
    // With the last character known to be a carriage return, the find in the loop below cannot
    // fail. A line feed or a null character refuses the whole text.
    if (text.empty() || text.back() != '\r' || text.find('\n') != std::string::npos || text.find('\0') != std::string::npos)
        return std::nullopt;
    Lines lines;
    // The longest form, the search, has 67 lines, so the vector does not have to grow for a script
    // that compiles.
    lines.reserve(80);
    const std::string_view all(text);
    size_t from = 0;
    // Two carriage returns in a row give an empty line, which the search form needs: "a\r\rb\r"
    // becomes "a", "" and "b".
    while (from < all.size()) {
        const size_t end = all.find('\r', from);
        lines.push_back(all.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// The value of a hex digit, or -1.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// One data literal, "(«data utxt" hex "» as Unicode text)", at `pos`; appends its code units.
bool parsePiece(const std::string& s, size_t& pos, std::u16string& units)
{
    // Built once, on the first call, since a script can hold many literals.
    static const std::string open = "(" + kOpenChevron + "data utxt";
    static const std::string close = kCloseChevron + " as Unicode text)";
    if (s.compare(pos, open.size(), open) != 0)
        return false;
    size_t p = pos + open.size();
    const size_t start = p;
    while (p < s.size() && hexValue(s[p]) >= 0)
        ++p;
    // Four hex digits make one UTF-16 code unit, so the digits must come in whole fours, and at
    // least one four: "00410042" is two units, "AB", while "004" is refused.
    if (p == start || (p - start) % 4 != 0 || s.compare(p, close.size(), close) != 0)
        return false;
    // The scan above let only hex digits through, so hexValue cannot give -1 here. "00E9" becomes
    // 0 | 0 | 14 << 4 | 9, which is 0x00E9.
    for (size_t i = start; i < p; i += 4)
        units.push_back(static_cast<char16_t>(hexValue(s[i]) << 12 | hexValue(s[i + 1]) << 8 |
                                              hexValue(s[i + 2]) << 4 | hexValue(s[i + 3])));
    // Position and units change only once the whole literal has matched. parseText counts on this
    // when it tries a single literal first and then starts again with the joined form.
    pos = p + close.size();
    return true;
}

// A whole text value: "" or one data literal or several joined by " & " inside parentheses.
std::optional<std::string> parseText(const std::string& s)
{
    // The empty text has this one spelling; a data literal without digits is refused by
    // parsePiece.
    if (s == "\"\"")
        return std::string();
    std::u16string units;
    size_t pos = 0;
    // Both forms begin with a parenthesis, but a lone literal has the chevron right after it and a
    // joined one has a second parenthesis. Trying the lone literal at position 0 therefore settles
    // which form it is.
    if (parsePiece(s, pos, units)) {
        if (pos != s.size())
            return std::nullopt;
    } else {
        if (s.empty() || s[0] != '(')
            return std::nullopt;
        pos = 1;
        int pieces = 0;
        while (true) {
            if (!parsePiece(s, pos, units))
                return std::nullopt;
            ++pieces;
            // The separator promises another literal, so after it the loop must find one or the
            // text is refused.
            if (s.compare(pos, 3, " & ") == 0) {
                pos += 3;
                continue;
            }
            break;
        }
        // A single literal in an extra pair of parentheses is refused, and the closing parenthesis
        // must be the very last character.
        if (pieces < 2 || pos + 1 != s.size() || s[pos] != ')')
            return std::nullopt;
    }
    // The units of all pieces are converted together, so a surrogate pair split between two
    // literals still stands side by side when it is converted.
    return platform::u16ToUtf8(units);
}

// Accepts decimal digits with an optional leading minus; a plus sign, a blank or a lone "-" gives
// nullopt.
std::optional<int64_t> parseInteger(const std::string& s)
{
    // Eighteen characters, sign included, always fit in 64 bits, so std::stoll below can neither
    // overflow nor throw.
    if (s.empty() || s.size() > 18)
        return std::nullopt;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size())
        return std::nullopt;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9')
            return std::nullopt;
    return std::stoll(s);
}

// `date "..."` with backslashes and double quotes escaped inside.
std::optional<std::string> parseDate(const std::string& s)
{
    // The opening `date "` is six characters long. The size test keeps its quote from also
    // counting as the closing one.
    if (!startsWith(s, "date \"") || s.size() < 7 || s.back() != '"')
        return std::nullopt;
    std::string out;
    for (size_t i = 6; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (c == '\\') {
            // Only a backslash or a quote may follow a backslash, and it must not be the closing
            // quote: in `date "a\"` the escape would swallow the end, so the text is refused.
            if (i + 2 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                return std::nullopt;
            // Steps onto the escaped character and keeps it without its backslash; the loop's own
            // step then moves past it.
            out += s[++i];
        } else if (c == '"') {
            // An unescaped quote inside would end the literal early and leave script text behind
            // it.
            return std::nullopt;
        } else {
            out += c;
        }
    }
    return out;
}

// "file track id N of library playlist id L of source id S of application "iTunes"", or the
// same of a user playlist: the forms this library hands out.
std::optional<int64_t> parseReference(const std::string& s)
{
    const std::string head = "file track id ";
    if (!startsWith(s, head))
        return std::nullopt;
    size_t p = head.size();
    size_t digitsEnd = p;
    while (digitsEnd < s.size() && s[digitsEnd] >= '0' && s[digitsEnd] <= '9')
        ++digitsEnd;
    // At most 15 digits, which keeps std::stoll in range. Whether a track has this id is checked
    // later, when the script runs.
    if (digitsEnd == p || digitsEnd - p > 15)
        return std::nullopt;
    const int64_t id = std::stoll(s.substr(p, digitsEnd - p));
    std::string rest = s.substr(digitsEnd);
    for (const char* playlist : {" of library playlist id ", " of user playlist id "}) {
        if (!startsWith(rest, playlist))
            continue;
        // The playlist id must be digits but is neither compared nor handed back, because Link
        // looks the track up in the whole library.
        size_t q = std::string(playlist).size();
        size_t e = q;
        while (e < rest.size() && rest[e] >= '0' && rest[e] <= '9')
            ++e;
        if (e == q)
            return std::nullopt;
        // The rest must match to its last character, with source id 41. So "file track id 1007 of
        // library playlist id 42 of source id 41 of application "iTunes"" gives 1007, and the same
        // text with anything after it gives nullopt.
        if (rest.substr(e) == " of source id " + std::to_string(kSourceId) + " of application \"iTunes\"")
            return id;
    }
    return std::nullopt;
}

// Reads lines in order; every check moves on only when it matches.
class Cursor {
public:
    // Keeps a reference, so the lines must outlive the cursor.
    explicit Cursor(const Lines& lines) : m_lines(lines) {}
    bool atEnd() const { return m_next == m_lines.size(); }
    // The comparison is exact, letter case and blanks included: "Try" matches where "try" would
    // not. On a mismatch the cursor stays put, so a caller can test the same line for another
    // form.
    bool line(std::string_view exact)
    {
        if (atEnd() || m_lines[m_next] != exact)
            return false;
        ++m_next;
        return true;
    }
    // A line made of `prefix`, a value and `suffix`; the value is handed back.
    std::optional<std::string> value(std::string_view prefix, std::string_view suffix = {})
    {
        if (atEnd())
            return std::nullopt;
        const std::string_view l = m_lines[m_next];
        // Without the length test a short line could match by letting prefix and suffix share
        // characters, and the length taken below would wrap.
        if (!startsWith(l, prefix) || !endsWith(l, suffix) || l.size() < prefix.size() + suffix.size())
            return std::nullopt;
        ++m_next;
        return std::string(l.substr(prefix.size(), l.size() - prefix.size() - suffix.size()));
    }
    // Leaves the cursor where it is; it serves to choose between forms and to find optional lines.
    bool peekStartsWith(std::string_view prefix) const { return !atEnd() && startsWith(m_lines[m_next], prefix); }

private:
    const Lines& m_lines;
    size_t m_next = 0;
};

// Matches the eight opening lines, of which only the probe differs between forms. The && chain
// tests them in script order and stops at the first mismatch.
bool header(Cursor& c, std::string_view probe)
{
    return c.line("tell application \"iTunes\"") && c.line("Try") && c.line("with timeout of 20 seconds") &&
           c.line(probe) && c.line("end timeout") && c.line("on error") &&
           c.line("return \"iTunesIsFrozenMsg1\" as Unicode text") && c.line("end try");
}

// Gives nullopt both when the line does not match and when its value does not decode. In the
// second case the cursor has already moved on, so callers must give up rather than try another
// form.
std::optional<std::string> textLine(Cursor& c, std::string_view prefix, std::string_view suffix = {})
{
    auto raw = c.value(prefix, suffix);
    return raw ? parseText(*raw) : std::nullopt;
}

// Two forms share the "activate" probe: deleting a playlist, which is one line, and using a
// playlist or making it when missing. The first line after the header decides.
std::optional<CompiledScript> compilePlaylist(const Lines& lines)
{
    Cursor c(lines);
    if (!header(c, "activate"))
        return std::nullopt;
    CompiledScript s;
    if (c.peekStartsWith("set iTunesList to delete user playlist ")) {
        auto name = textLine(c, "set iTunesList to delete user playlist ");
        if (!name || !c.line("end tell") || !c.atEnd())
            return std::nullopt;
        s.kind = CompiledScript::Kind::DeletePlaylist;
        s.playlistName = *name;
        return s;
    }
    auto n1 = textLine(c, "if exists (some user playlist whose name is ", ") then");
    // Each name is read only if the one before it was, so testing the last covers the earlier
    // ones. An empty name still counts as read, because the test is on the optional and not on its
    // text.
    auto n2 = n1 ? textLine(c, "set iTunesList to user playlist ") : std::nullopt;
    if (!n2 || !c.line("else"))
        return std::nullopt;
    auto n3 = textLine(c, "set iTunesList to make new user playlist with properties {name:", "}");
    if (!n3 || !c.line("end if") || !c.line("reveal iTunesList") || !c.line("end tell") || !c.atEnd())
        return std::nullopt;
    // The three names must be one name, or the script would test one playlist and use another.
    if (*n1 != *n2 || *n1 != *n3)
        return std::nullopt;
    s.kind = CompiledScript::Kind::Playlist;
    s.playlistName = *n1;
    return s;
}

// Both song forms name the playlist first. A line that sets new_track to a reference makes it a
// Link; otherwise it must be an AddSong that starts with the file's path.
std::optional<CompiledScript> compileSongScript(const Lines& lines)
{
    Cursor c(lines);
    if (!header(c, "set iTunesVer to version"))
        return std::nullopt;
    CompiledScript s;
    auto playlist = textLine(c, "set iTunesList to user playlist ");
    if (!playlist)
        return std::nullopt;
    s.playlistName = *playlist;

    if (c.peekStartsWith("set new_track to ") && !c.peekStartsWith("set new_track to add ")) {
        auto ref = c.value("set new_track to ");
        auto id = ref ? parseReference(*ref) : std::nullopt;
        if (!id || !c.line("duplicate new_track to iTunesList") || !c.line("end tell") || !c.atEnd())
            return std::nullopt;
        s.kind = CompiledScript::Kind::Link;
        s.trackId = *id;
        return s;
    }

    // The path arrives as a text value on its own line, and the add line that uses it is fixed, so
    // no path can change the shape of the script.
    auto path = textLine(c, "set filePath to ");
    if (!path || !c.line("set new_track to add ( POSIX file filePath as Unicode Text )"))
        return std::nullopt;
    s.kind = CompiledScript::Kind::AddSong;
    s.filePath = *path;
    // The next six lines may each be missing, but those present must come in this order: rating,
    // played date, played count, name, artist, album. A missing line leaves its optional empty,
    // and executeScript then leaves that field of the track alone.
    if (c.peekStartsWith("set new_track's rating to ")) {
        auto v = c.value("set new_track's rating to ");
        // The peek has just matched this prefix, so the value is there and may be dereferenced. A
        // number that does not parse refuses the whole script.
        if (!(s.rating = parseInteger(*v)))
            return std::nullopt;
    }
    if (c.peekStartsWith("set new_track's played date to ")) {
        auto v = c.value("set new_track's played date to ");
        if (!(s.playedDate = parseDate(*v)))
            return std::nullopt;
    }
    if (c.peekStartsWith("set new_track's played count to ")) {
        auto v = c.value("set new_track's played count to ");
        if (!(s.playedCount = parseInteger(*v)))
            return std::nullopt;
    }
    // A line with the value "" gives an optional holding an empty text, which sets the name to
    // empty; that differs from a missing line, which keeps it.
    if (c.peekStartsWith("set new_track's name to ") && !(s.name = textLine(c, "set new_track's name to ")))
        return std::nullopt;
    if (c.peekStartsWith("set new_track's artist to ") && !(s.artist = textLine(c, "set new_track's artist to ")))
        return std::nullopt;
    if (c.peekStartsWith("set new_track's album to ") && !(s.album = textLine(c, "set new_track's album to ")))
        return std::nullopt;
    // The closing lines are the same as in the Link form. An optional line out of order or written
    // twice also ends up here and is refused.
    if (!c.line("duplicate new_track to iTunesList") || !c.line("end tell") || !c.atEnd())
        return std::nullopt;
    return s;
}

// Lines 40 on of the search: the blank line and the trimming handler, as the program writes them.
const char* const kTrimHandler[] = {
    "",
    "on trim_line(this_text, trim_chars, trim_indicator)",
    "-- 0 = beginning, 1 = end, 2 = both",
    "set x to the length of the trim_chars",
    "-- TRIM BEGINNING",
    "if the trim_indicator is in {0, 2} then",
    "repeat while this_text begins with the trim_chars",
    "try",
    "set this_text to characters (x + 1) thru -1 of this_text as string",
    "on error",
    "-- the text contains nothing but the trim characters",
    "return \"\"",
    "end try",
    "end repeat",
    "end if",
    "-- TRIM ENDING",
    "if the trim_indicator is in {1, 2} then",
    "repeat while this_text ends with the trim_chars",
    "try",
    "set this_text to characters 1 thru -(x + 1) of this_text as string",
    "on error",
    "-- the text contains nothing but the trim characters",
    "return \"\"",
    "end try",
    "end repeat",
    "end if",
    "return this_text",
    "end trim_line",
};

// Reads the seven search values, then holds the rest of the script against fixed text. Only three
// places may vary, each recorded in a flag: whether an empty artist matches, whether an empty
// album matches, and what is returned for a match.
std::optional<CompiledScript> compileSearch(const Lines& lines)
{
    Cursor c(lines);
    CompiledScript s;
    s.kind = CompiledScript::Kind::Search;
    auto album = textLine(c, "set searchalbum to ");
    auto artist = album ? textLine(c, "set searchartist to ") : std::nullopt;
    auto song = artist ? textLine(c, "set searchsong to ") : std::nullopt;
    if (!song)
        return std::nullopt;
    auto track = c.value("set searchtrack to ");
    auto time = track ? c.value("set searchtime to ") : std::nullopt;
    auto rate = time ? c.value("set searchrate to ") : std::nullopt;
    if (!rate)
        return std::nullopt;
    auto kind = textLine(c, "set searchkind to ");
    // A rate that was read means track and time were read too, so all three may be dereferenced
    // here.
    auto trackN = parseInteger(*track), timeN = parseInteger(*time), rateN = parseInteger(*rate);
    if (!kind || !trackN || !timeN || !rateN)
        return std::nullopt;
    s.searchAlbum = *album;
    s.searchArtist = *artist;
    s.searchSong = *song;
    s.searchKind = *kind;
    s.searchTrack = *trackN;
    s.searchTime = *timeN;
    s.searchRate = *rateN;
    if (!c.line("set thematch to missing value") || !c.line("") || !header(c, "set versionNum to version"))
        return std::nullopt;
    // The fixed lines, spelt out once: a search is compiled for every song of a run.
#define ITEM "(item i of thematches)"
    if (!c.line("set thematches to search library playlist 1 for searchsong only songs") ||
        !c.line("repeat with i from 1 to (count thematches)") ||
        !c.line("if (name of " ITEM " is searchsong) or (my trim_line(name of " ITEM ", \" \", 2) is searchsong) then"))
        return std::nullopt;
    // A failed test does not move the cursor, so the strict form below is tried on the same line.
    // The same holds for the album line and the return line.
    if (c.line("if (artist of " ITEM " is searchartist) or (artist of " ITEM " is \"\") then"))
        s.permissiveArtist = true;
    else if (!c.line("if artist of " ITEM " is searchartist then"))
        return std::nullopt;
    if (c.line("if (album of " ITEM " is searchalbum) or (album of " ITEM " is \"\") then"))
        s.permissiveAlbum = true;
    else if (!c.line("if album of " ITEM " is searchalbum then"))
        return std::nullopt;
    if (!c.line("if track number of " ITEM " is searchtrack then") ||
        !c.line("if ((duration of " ITEM ") div 1 is searchtime) or ((duration of " ITEM
                ") div 1 is searchtime - 1) or ((duration of " ITEM ") div 1 is searchtime + 1) then") ||
        !c.line("if bit rate of " ITEM " is searchrate then") ||
        !c.line("if kind of " ITEM " is searchkind then") || !c.line("set thematch to " ITEM))
        return std::nullopt;
#undef ITEM
    if (c.line("return thematch"))
        s.returnsReference = true;
    else if (!c.line("return \"item found\""))
        return std::nullopt;
    if (!c.line("exit repeat"))
        return std::nullopt;
    // One "end if" for each condition opened above: name, artist, album, track number, duration,
    // bit rate and kind.
    for (int i = 0; i < 7; ++i)
        if (!c.line("end if"))
            return std::nullopt;
    if (!c.line("end repeat") || !c.line("end tell") || !c.line("return \"item not found\""))
        return std::nullopt;
    // The handler must match word for word because it is never run: executeScript relies on
    // tracksNamed to compare names with their blanks trimmed.
    for (const char* l : kTrimHandler)
        if (!c.line(l))
            return std::nullopt;
    if (!c.atEnd())
        return std::nullopt;
    return s;
}

// Escapes nothing, which is enough for the fixed answers passed to it here; a text that may hold
// quotes would need escaping first.
std::string quotedText(const std::string& s) { return "\"" + s + "\""; }

bool sameText(const std::string& a, const std::string& b) { return platform::textEquals(a, b); }

} // namespace

// parseReference reads this form back, so a search result can be put into a later Link script.
std::string trackReference(int64_t trackId)
{
    return "file track id " + std::to_string(trackId) + " of library playlist id " +
           std::to_string(kLibraryPlaylistId) + " of source id " + std::to_string(kSourceId) +
           " of application \"iTunes\"";
}

// The record owns copies of its values, so it does not depend on `text` after the call.
std::optional<CompiledScript> compileScript(const std::string& text)
{
    auto lines = splitLines(text);
    if (!lines)
        return std::nullopt;
    // This form has no probe and no values, so it is compared as a whole.
    if (*lines == Lines{"tell application \"System Events\"", "set frontmost of application process \"iTunes\" to true",
                        "end tell"}) {
        CompiledScript s;
        s.kind = CompiledScript::Kind::BringToFront;
        return s;
    }
    // In the playlist and song forms the probe is the fourth line, after "tell", "Try" and "with
    // timeout", so it tells them apart. The size test guards the index.
    if (lines->size() > 3 && (*lines)[3] == "activate")
        return compilePlaylist(*lines);
    if (lines->size() > 3 && (*lines)[3] == "set iTunesVer to version")
        return compileSongScript(*lines);
    // A search begins with its values and has its header further down, so its first line
    // identifies it.
    if (!lines->empty() && startsWith((*lines)[0], "set searchalbum to "))
        return compileSearch(*lines);
    return std::nullopt;
}

ScriptOutcome executeScript(const CompiledScript& script, MusicLibrary& library)
{
    using Kind = CompiledScript::Kind;
    // Called before the frozen state is looked at, so a test can freeze or thaw the library for
    // this very script.
    if (library.beforeScript)
        library.beforeScript(script);
    // Answered ahead of the frozen and damaged checks, since it has no probe and touches no
    // library data.
    if (script.kind == Kind::BringToFront) {
        ++library.frontRequests;
        return {};
    }
    // Every other script opens with the probe; a library that does not answer it makes the
    // script return the marker from the probe's error branch.
    const unsigned kindBit = 1u << static_cast<unsigned>(script.kind);
    // The count goes down only for the chosen kinds. With answersBeforeFrozen at 2, the first two
    // scripts see 2 and 1 and are answered; the third sees 0 and sets the bit in frozenKinds,
    // which keeps the kind frozen from then on.
    if ((library.frozenLaterKinds & kindBit) != 0 && library.answersBeforeFrozen-- <= 0)
        library.frozenKinds |= kindBit;
    if (library.frozen || (library.frozenKinds & kindBit) != 0)
        return {quotedText("iTunesIsFrozenMsg1"), kNoScriptError};

    // The call stands first so that a search, too, picks up a file that has been repaired. While
    // the file is still damaged a search goes on over the empty library and finds nothing; the
    // other kinds would change the library and are refused.
    if (!library.readAgainIfChanged() && script.kind != Kind::Search)
        return {std::string(), kLibraryNotRead};

    switch (script.kind) {
    case Kind::Playlist: {
        Playlist* p = library.userPlaylist(script.playlistName);
        if (!p)
            library.makeUserPlaylist(script.playlistName);
        // `reveal` gives no value, so the script returns nothing.
        return {};
    }
    case Kind::DeletePlaylist:
        if (!library.deleteUserPlaylist(script.playlistName))
            return {std::string(), kNoSuchObject};
        return {};
    case Kind::Link: {
        Playlist* p = library.userPlaylist(script.playlistName);
        // The track is looked up by id alone, whichever playlist the reference named.
        if (!p || !library.track(script.trackId))
            return {std::string(), kNoSuchObject};
        library.addToPlaylist(*p, script.trackId);
        return {trackReference(script.trackId), kNoScriptError};
    }
    case Kind::AddSong: {
        // Everything that can fail is checked before anything changes.
        Playlist* p = library.userPlaylist(script.playlistName);
        if (!p)
            return {std::string(), kNoSuchObject};
        std::optional<double> playDate;
        if (script.playedDate) {
            auto d = platform::Date::fromDisplayText(*script.playedDate);
            if (!d)
                return {std::string(), kBadDate};
            // Kept aside until the file has been added, so a date that cannot be read fails before
            // the library is touched.
            playDate = d->TotalSeconds();
        }
        // The range also makes the later cast to 32 bits exact.
        if (script.rating && (*script.rating < 0 || *script.rating > 100))
            return {std::string(), kNoSuchObject};
        // The last check: a file that is no regular file adds nothing.
        Track* t = library.addFile(script.filePath);
        if (!t)
            return {std::string(), kFileNotFound};
        const int64_t id = t->id;
        // The name index still holds the track under this name, so it has to be copied before the
        // name is overwritten.
        const std::string oldName = t->name;
        // For a file already in the library addFile gives the existing track, so the values
        // written in the script replace its old ones and the rest stay as they were.
        if (script.rating)
            t->rating = static_cast<int32_t>(*script.rating);
        if (playDate)
            t->playDate = playDate;
        if (script.playedCount)
            t->playCount = static_cast<int32_t>(*script.playedCount);
        if (script.name)
            t->name = *script.name;
        if (script.artist)
            t->artist = *script.artist;
        if (script.album)
            t->album = *script.album;
        // Comes after the name is set and runs even when it did not change. Without it a search
        // for the new name would miss the track.
        library.renamed(id, oldName);
        library.addToPlaylist(*p, id);
        // Names the user playlist rather than the library playlist; parseReference accepts this
        // form too, so a later Link can use it.
        return {"file track id " + std::to_string(id) + " of user playlist id " + std::to_string(p->id) +
                    " of source id " + std::to_string(kSourceId) + " of application \"iTunes\"",
                kNoScriptError};
    }
    case Kind::Search: {
        // Candidates come in library order and the first full match answers, as the script's loop
        // returns at its first hit.
        for (const Track* t : library.tracksNamed(script.searchSong)) {
            const bool artistOk = sameText(t->artist, script.searchArtist) || (script.permissiveArtist && t->artist.empty());
            const bool albumOk = sameText(t->album, script.searchAlbum) || (script.permissiveAlbum && t->album.empty());
            // Whole seconds, rounded down like the script's "div 1": 245900 ms counts as 245,
            // which matches a searchTime of 244, 245 or 246.
            const int64_t seconds = static_cast<int64_t>(std::floor(static_cast<double>(t->totalTimeMs) / 1000.0));
            if (artistOk && albumOk && t->trackNumber == script.searchTrack &&
                (seconds >= script.searchTime - 1 && seconds <= script.searchTime + 1) && t->bitRate == script.searchRate &&
                sameText(t->kind, script.searchKind)) {
                return {script.returnsReference ? trackReference(t->id) : quotedText("item found"), kNoScriptError};
            }
        }
        // Finding nothing is a normal answer, not an error.
        return {quotedText("item not found"), kNoScriptError};
    }
    // Already answered before the switch; the case keeps the list of kinds complete.
    case Kind::BringToFront:
        break;
    }
    return {};
}

} // namespace musiclibrary
