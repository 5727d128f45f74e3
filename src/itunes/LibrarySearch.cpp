/*
 * Looks for a device song in the music library by composing an AppleScript, running it and reading
 * its result text. A script is seven lines of values, a fixed body built once, artist and album
 * tests chosen per song, and a return line chosen by the twin. Both isSongAlreadyIniTunes and
 * isSongAlreadyIniTunesClone go through runSearch, which also stores whether the answer was the
 * frozen marker. That mark is shared by both twins and lasts until the next search, so it must be
 * read before another one runs.
 */
#include "itunes/LibrarySearch.h"

#include "clone/CloneMultiThread.h"
#include "copy/NewCopyThread.h"
#include "device/SongModule.h"
#include "itunes/iTunesScriptModule.h"
#include "shell/Module1.h"

#include "platform/core/Text.h"
#include "platform/plugins/AppleScriptMBS.h"

namespace itunes {

namespace {

const std::string kCR = "\r";
bool g_lastFrozen = false;

// The text goes through a number and back, so the script receives an integer where the tag may
// have held other characters.
std::string leadingInteger(const std::string& text)
{
    return platform::Str(static_cast<int64_t>(platform::Val(text)));
}

} // namespace

namespace {

// The lines after the seven values, up to the artist test; between the tests and the twin's
// return; and from there to the end. They never change, and a search is composed for every song
// of a run, so they are composed once.
struct SearchScriptParts {
    // The artist and album tests come in two forms because their choice depends on the song; the
    // other parts are the same for all songs, apart from the twin's return.
    std::string head, artistStrict, artistPermissive, albumStrict, albumPermissive, middle, returnFound,
        returnMatch, tail;
};

const SearchScriptParts& searchScriptParts()
{
    // The lambda runs on the first call only, and the language makes that initialisation safe when
    // threads meet here.
    static const SearchScriptParts parts = [] {
        const std::string item = "(item i of thematches)";
        SearchScriptParts p;
        p.head += "set thematch to missing value" + kCR;
        p.head += kCR;
        // The header has to open the tell block, since the tail closes one and no line here opens
        // it.
        p.head += iTunesScriptModule::ScriptHeader("set versionNum to version");
        p.head += "set thematches to search library playlist 1 for searchsong only songs" + kCR;
        p.head += "repeat with i from 1 to (count thematches)" + kCR;
        // The name counts as equal as it stands or with blanks trimmed from both ends. Inside a
        // tell block "my" is needed, or the call would go to the application instead of this
        // script's handler.
        p.head += "if (name of " + item + " is searchsong) or (my trim_line(name of " + item + ", \" \", 2) is searchsong) then" + kCR;
        p.artistPermissive = "if (artist of " + item + " is searchartist) or (artist of " + item + " is \"\") then" + kCR;
        p.artistStrict = "if artist of " + item + " is searchartist then" + kCR;
        p.albumPermissive = "if (album of " + item + " is searchalbum) or (album of " + item + " is \"\") then" + kCR;
        p.albumStrict = "if album of " + item + " is searchalbum then" + kCR;
        p.middle += "if track number of " + item + " is searchtrack then" + kCR;
        // Dividing by 1 with div drops the fraction of a second. With searchtime 200, durations
        // from 199 up to but not including 202 seconds pass.
        p.middle += "if ((duration of " + item + ") div 1 is searchtime) or ((duration of " + item +
                    ") div 1 is searchtime - 1) or ((duration of " + item + ") div 1 is searchtime + 1) then" + kCR;
        p.middle += "if bit rate of " + item + " is searchrate then" + kCR;
        p.middle += "if kind of " + item + " is searchkind then" + kCR;
        p.middle += "set thematch to " + item + kCR;
        p.returnFound = "return \"item found\"" + kCR;
        p.returnMatch = "return thematch" + kCR;
        std::string& s = p.tail;
        s += "exit repeat" + kCR;
        // One end for each open test: name, artist, album, track number, duration, bit rate and
        // kind. A test added to or taken from the parts above must change this count.
        for (int i = 0; i < 7; ++i)
            s += "end if" + kCR;
        s += "end repeat" + kCR;
        s += "end tell" + kCR;
        s += "return \"item not found\"" + kCR;
        s += kCR;
        s += "on trim_line(this_text, trim_chars, trim_indicator)" + kCR;
        s += "-- 0 = beginning, 1 = end, 2 = both" + kCR;
        s += "set x to the length of the trim_chars" + kCR;
        s += "-- TRIM BEGINNING" + kCR;
        s += "if the trim_indicator is in {0, 2} then" + kCR;
        s += "repeat while this_text begins with the trim_chars" + kCR;
        s += "try" + kCR;
        // With one trim character x is 1, so " ab" becomes characters 2 thru -1, "ab". If the text
        // is a single blank, that range does not exist; the error branch then returns an empty
        // text and ends the loop.
        s += "set this_text to characters (x + 1) thru -1 of this_text as string" + kCR;
        s += "on error" + kCR;
        s += "-- the text contains nothing but the trim characters" + kCR;
        s += "return \"\"" + kCR;
        s += "end try" + kCR;
        s += "end repeat" + kCR;
        s += "end if" + kCR;
        s += "-- TRIM ENDING" + kCR;
        s += "if the trim_indicator is in {1, 2} then" + kCR;
        s += "repeat while this_text ends with the trim_chars" + kCR;
        s += "try" + kCR;
        // The mirror case: "ab " becomes characters 1 thru -2, "ab".
        s += "set this_text to characters 1 thru -(x + 1) of this_text as string" + kCR;
        s += "on error" + kCR;
        s += "-- the text contains nothing but the trim characters" + kCR;
        s += "return \"\"" + kCR;
        s += "end try" + kCR;
        s += "end repeat" + kCR;
        s += "end if" + kCR;
        s += "return this_text" + kCR;
        s += "end trim_line" + kCR;
        return p;
    }();
    return parts;
}

} // namespace

std::string searchScript(const SearchValues& v, SearchTwin twin)
{
    const SearchScriptParts& parts = searchScriptParts();
    std::string s;
    s.reserve(parts.head.size() + parts.middle.size() + parts.tail.size() + 1024);
    // The value lines must precede the head, which already uses searchsong in its search command.
    s += "set searchalbum to " + SongModule::utfDataString(v.album) + kCR;
    s += "set searchartist to " + SongModule::utfDataString(v.artist) + kCR;
    s += "set searchsong to " + SongModule::utfDataString(v.song) + kCR;
    s += "set searchtrack to " + leadingInteger(v.track) + kCR;
    // Whole seconds, cut and not rounded: 200999 ms gives 200. The script's tolerance of one
    // second absorbs the difference.
    s += "set searchtime to " + platform::Str(v.timeMs / 1000) + kCR;
    s += "set searchrate to " + leadingInteger(v.bitRate) + kCR;
    s += "set searchkind to " + SongModule::utfDataString(v.kind) + kCR;
    s += parts.head;
    // A placeholder artist on the device also accepts a track whose artist is empty in the
    // library; a real name must match. The album follows the same rule.
    s += platform::textEquals(v.artist, "Unnamed Artist") ? parts.artistPermissive : parts.artistStrict;
    s += platform::textEquals(v.album, "Unnamed Album") ? parts.albumPermissive : parts.albumStrict;
    s += parts.middle;
    s += twin == SearchTwin::Add ? parts.returnFound : parts.returnMatch;
    s += parts.tail;
    return s;
}

SearchAnswer runSearch(const SearchValues& values, SearchTwin twin)
{
    platform::AppleScriptMBS runner;
    runner.UnicodeText = true;
    runner.Compile(searchScript(values, twin));
    runner.Execute();
    SearchAnswer answer{runner.Result(), iTunesScriptModule::IsFrozenResult(runner.Result())};
    // Written after each completed search, so one that was answered clears the mark left by an
    // earlier frozen one.
    g_lastFrozen = answer.frozen;
    return answer;
}

bool lastSearchWasFrozen()
{
    return g_lastFrozen;
}

} // namespace itunes

namespace {

// The values of song-table row `row`, as the clone searches for them.
itunes::SearchValues valuesOfSongRow(int32_t row)
{
    itunes::SearchValues v;
    v.album = std::string(Module1::aSongs(row, Module1::albCol));
    v.artist = std::string(Module1::aSongs(row, Module1::artCol));
    v.song = std::string(Module1::aSongs(row, Module1::songCol));
    v.track = std::string(Module1::aSongs(row, Module1::trackNumCol));
    v.timeMs = SongModule::aSongsTime(row);
    v.bitRate = std::string(Module1::aSongs(row, Module1::brateCol));
    v.kind = std::string(Module1::aSongs(row, Module1::typeCol));
    return v;
}

} // namespace

// Index i is a copy-list row; its kIdNumberColumn gives the song-table row. A frozen search
// returns false just like a missing song, so a caller that must tell them apart asks
// lastSearchWasFrozen. The quotation marks in the comparison belong to the result text.
bool NewCopyThread::isSongAlreadyIniTunes(int32_t i)
{
    // The time, bit rate and kind come from the song's row; the names as the copy list has them.
    itunes::SearchValues v = valuesOfSongRow(static_cast<int32_t>(platform::Val(aCopyList(i, kIdNumberColumn))));
    v.album = aCopyList(i, kAlbumColumn);
    v.artist = aCopyList(i, kArtistColumn);
    v.song = aCopyList(i, kSongColumn);
    v.track = aCopyList(i, kTrackColumn);
    return platform::textEquals(itunes::runSearch(v, itunes::SearchTwin::Add).result, "\"item found\"");
}

// Here i is a song-table row. An empty return stands for no match and also for a result that is
// not a track reference, such as an error text.
std::string CloneMultiThread::isSongAlreadyIniTunesClone(int32_t i)
{
    const std::string result = itunes::runSearch(valuesOfSongRow(i), itunes::SearchTwin::Clone).result;
    if (platform::textEquals(result, "\"item not found\""))
        return std::string();
    // A reference is pasted into the link script, so only the one form a track reference takes
    // is accepted: no line break can come along with it.
    if (platform::StrComp(platform::Left(result, 13), "file track id", platform::kStrCompText) != 0 ||
        result.find_first_of("\r\n") != std::string::npos)
        return std::string();
    return result;
}
