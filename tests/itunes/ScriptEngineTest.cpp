// The script recogniser and the library behind it: every form the program composes compiles and
// does what it says; any other text, however close, is a compile error that changes nothing.

#include "clone/CloneMultiThread.h"
#include "itunes/LibrarySearch.h"
#include "itunes/iTunesScriptModule.h"
#include "shell/Module1.h"

#include "platform/musiclibrary/MusicLibrary.h"
#include "platform/musiclibrary/MusicLibrarySeam.h"
#include "platform/musiclibrary/ScriptEngine.h"
#include "platform/plugins/AppleScriptMBS.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>

namespace lib = musiclibrary;
namespace fs = std::filesystem;
using Kind = lib::CompiledScript::Kind;

namespace {

// Composes scripts with the program's own functions, compiles and executes them through a runner,
// and compares the result, the error code and the state of the music library afterwards. The
// library is one shared object backed by a file under HOME; tests empty it, freeze it, drop it or
// read it again from that file, so the order of those calls decides what a check sees. Scripts
// that differ slightly from a composed one must fail to compile and leave the library alone. The
// later tests turn to the file itself: what it holds after a reload, what happens when it is
// damaged, and whether another reader accepts it.
struct Ran {
    std::string result;
    int32_t error;
};

// Compiles and executes a script with a runner of its own, so nothing but the library carries over
// between calls. A compile error returns before Execute, which keeps that error apart from one
// raised while running.
Ran run(const std::string& script)
{
    platform::AppleScriptMBS runner;
    runner.UnicodeText = true;
    runner.Compile(script);
    if (runner.Lasterror() != 0)
        return {runner.Result(), runner.Lasterror()};
    runner.Execute();
    return {runner.Result(), runner.Lasterror()};
}

class ScriptEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library is shared by all tests in the process, so each begins with an empty one that
        // answers.
        lib::testing::startEmpty();
        lib::testing::thaw();
        Module1::preserveRatings = true;
        // With this on, the name, artist and album given to AddSongScript end up on the track; the
        // test that wants the file's own tags turns it off.
        Module1::OverwriteTags = true;
    }
    // A test that stops early while the library is frozen must not leave it so for the next.
    void TearDown() override { lib::testing::thaw(); }

    // A real file (a few bytes; its tags give nothing, so its name comes from the file name).
    std::string makeFile(const std::string& name)
    {
        const fs::path path = scratch / name;
        std::ofstream(path) << "not really audio";
        return path.string();
    }

    // Asks for the shared library at each use; a reference kept by the fixture would not survive
    // the tests' calls to forget() and reload().
    lib::MusicLibrary& library() { return lib::MusicLibrary::shared(); }

    testsupport::ScratchFolder scratch{"scriptengine"};
};

} // namespace

TEST_F(ScriptEngine, EveryComposedFormCompiles)
{
    // The order is album, artist, title, track number, bit rate, kind and length in milliseconds.
    itunes::SearchValues v{"Album", "Unnamed Artist", "Song", "07", "128", "MPEG audio file", 215999};
    const std::pair<std::string, Kind> forms[] = {
        {iTunesScriptModule::PlaylistScript("Additions 1/2/08"), Kind::Playlist},
        {iTunesScriptModule::DeletePlaylistScript("List"), Kind::DeletePlaylist},
        {iTunesScriptModule::AddSongScript("L", "/tmp/a.mp3", "3", "1/31/08  3:04 PM", "12", "n", "a", "b"), Kind::AddSong},
        {iTunesScriptModule::AddSongScript("", "", "", "", "", "", "", ""), Kind::AddSong},
        {itunes::searchScript(v, itunes::SearchTwin::Add), Kind::Search},
        {itunes::searchScript(v, itunes::SearchTwin::Clone), Kind::Search},
        {"tell application \"System Events\"\rset frontmost of application process \"iTunes\" to true\rend tell\r",
         Kind::BringToFront},
    };
    for (const auto& [text, kind] : forms) {
        SCOPED_TRACE(text.substr(0, 200));
        auto compiled = lib::compileScript(text);
        // Stops the test here, because the next line reads through the optional.
        ASSERT_TRUE(compiled.has_value());
        EXPECT_EQ(compiled->kind, kind);
    }
    // The text values arrive as numbers: "07" becomes 7, and 215999 ms becomes 215, the fraction
    // of a second being cut off and not rounded. "Unnamed Artist" makes the artist test
    // permissive, while "Album" is an ordinary name. The Add twin reports just that a track was
    // found, so it returns no reference.
    auto search = lib::compileScript(itunes::searchScript(v, itunes::SearchTwin::Add));
    EXPECT_EQ(search->searchTrack, 7);
    EXPECT_EQ(search->searchTime, 215);
    EXPECT_EQ(search->searchRate, 128);
    EXPECT_TRUE(search->permissiveArtist);
    EXPECT_FALSE(search->permissiveAlbum);
    EXPECT_FALSE(search->returnsReference);
}

TEST_F(ScriptEngine, RefusesEveryOtherTextAndChangesNothing)
{
    const std::string playlist = iTunesScriptModule::PlaylistScript("P");
    const std::string add = iTunesScriptModule::AddSongScript("P", makeFile("a.mp3"), "3", "", "", "n", "a", "b");
    itunes::SearchValues v{"Al", "Ar", "S", "1", "128", "K", 1000};
    const std::string search = itunes::searchScript(v, itunes::SearchTwin::Add);
    // Changes the first occurrence only. When the text is missing it returns a marker, because an
    // unchanged or empty script would make a case prove nothing.
    auto replaced = [](std::string s, const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        return at == std::string::npos ? std::string("no such text: " + from) : s.replace(at, from.size(), to);
    };
    // Each case departs from a valid script in one respect. The bytes C2 AB and C2 BB are the
    // UTF-8 guillemets around the data; the literal is broken after AB because the "da" of "data"
    // would otherwise be read as more hex digits of the escape. 0050 is "P" in UTF-16, so
    // "utxt050" lacks a digit and 0051 names another playlist.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"no final carriage return", playlist.substr(0, playlist.size() - 1)},
        {"line feeds", replaced(playlist, "\r", "\n")},
        {"a line added", replaced(playlist, "reveal iTunesList\r", "reveal iTunesList\rdo shell script \"rm -rf ~\"\r")},
        {"text after the end", playlist + "delete every track\r"},
        {"a plain string literal", replaced(playlist, "(\xC2\xAB" "data utxt0050\xC2\xBB as Unicode text)", "\"P\"")},
        {"odd hex digits", replaced(playlist, "utxt0050", "utxt050")},
        {"the three names differ", replaced(playlist, "{name:(\xC2\xAB" "data utxt0050", "{name:(\xC2\xAB" "data utxt0051")},
        {"another probe", replaced(playlist, "activate\r", "set iTunesVer to version\r")},
        {"letter case of a keyword", replaced(playlist, "Try\r", "try\r")},
        {"a number line with text", replaced(add, "rating to 60", "rating to 60 & (do shell script \"x\")")},
        {"a changed search test", replaced(search, "if bit rate of", "if bit rate is")},
        {"a changed trim handler", replaced(search, "return this_text\r", "return \"x\"\r")},
        {"a date with a bare quote", replaced(iTunesScriptModule::AddSongScript("P", "/x", "", "1/1/08", "", "", "", ""),
                                              "1/1/08", "1/1/08\" & \"")},
        {"a link to a made-up reference",
         iTunesScriptModule::ScriptHeader("set iTunesVer to version") + "set iTunesList to user playlist " +
             SongModule::utfDataString("P") + "\rset new_track to some track\rduplicate new_track to iTunesList\rend tell\r"},
    };
    for (const auto& [caseName, text] : cases) {
        SCOPED_TRACE(caseName);
        // Catches a case whose search text the composer no longer writes; it would fail to compile
        // for the wrong reason and pass.
        ASSERT_EQ(text.rfind("no such text", 0), std::string::npos) << text;
        const Ran ran = run(text);
        EXPECT_EQ(ran.result, "");
        EXPECT_EQ(ran.error, lib::kCompileError);
    }
    // Several cases begin with a complete, valid script for the playlist "P". That no playlist
    // exists shows that the text is judged as a whole before any of it runs.
    EXPECT_TRUE(library().playlists().empty());
    EXPECT_TRUE(library().tracks().empty());
}

TEST_F(ScriptEngine, TextValuesArriveExactly)
{
    // The clef and the emoji lie outside the 16-bit range and take two UTF-16 units each; the
    // others bring an empty name, quotes, a backslash, long runs, a tab and a line break.
    const std::string names[] = {"", "Say \"Hello\" \\ 'World'", std::string(21, 'x'), std::string(41, 'y'),
                                 "𝄞 Clef 😀 " + std::string(19, 'z'), "é\tü\r\nend"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run(iTunesScriptModule::PlaylistScript(name)).error, 0);
        ASSERT_NE(library().userPlaylist(name), nullptr);
        // Reuse ignores letter case, so the stored spelling is compared as well as the lookup.
        EXPECT_EQ(library().userPlaylist(name)->name, name);
    }
    // Create-or-reuse: the same name again makes no second playlist, whatever its letter case.
    run(iTunesScriptModule::PlaylistScript("SAY \"hello\" \\ 'world'"));
    // Six names were added, and the seventh script found the second of them again.
    EXPECT_EQ(library().playlists().size(), std::size(names));
}

TEST_F(ScriptEngine, AnAddThatFailsChangesNothing)
{
    run(iTunesScriptModule::PlaylistScript("P"));
    const std::string file = makeFile("song.mp3");
    const std::string fifo = (scratch / "pipe.mp3").string();
    // Opening a FIFO for reading blocks until a writer comes, and none ever does here, so the add
    // has to refuse it without such an open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* caseName;
        std::string script;
        int32_t error;
    };
    // In the last case both playlist and file are good and only the date fails, so the checks
    // below show that no half-made track or playlist entry remains.
    const Case cases[] = {
        {"no such playlist", iTunesScriptModule::AddSongScript("Q", file, "", "", "", "", "", ""), lib::kNoSuchObject},
        {"no such file", iTunesScriptModule::AddSongScript("P", file + ".gone", "", "", "", "", "", ""), lib::kFileNotFound},
        {"a folder", iTunesScriptModule::AddSongScript("P", scratch.path().string(), "", "", "", "", "", ""), lib::kFileNotFound},
        {"a FIFO, which must not stall the library", iTunesScriptModule::AddSongScript("P", fifo, "", "", "", "", "", ""),
         lib::kFileNotFound},
        {"a date that is none", iTunesScriptModule::AddSongScript("P", file, "", "someday", "", "", "", ""), lib::kBadDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        const Ran ran = run(c.script);
        EXPECT_EQ(ran.result, "");
        EXPECT_EQ(ran.error, c.error);
        EXPECT_TRUE(library().tracks().empty());
        // The playlist itself must still be there: just its contents are expected to be empty.
        EXPECT_TRUE(library().userPlaylist("P")->trackIds.empty());
    }

    // A file added twice is one track, in the playlist twice; the result is never empty.
    const std::string script = iTunesScriptModule::AddSongScript("P", file, "4", "", "7", "Name", "Artist", "Album");
    // rfind from position 0 tests for a prefix; the track's number after it is not fixed.
    EXPECT_EQ(run(script).result.rfind("file track id ", 0), 0u);
    EXPECT_EQ(run(script).error, 0);
    ASSERT_EQ(library().tracks().size(), 1u);
    EXPECT_EQ(library().userPlaylist("P")->trackIds.size(), 2u);
    const lib::Track& t = library().tracks()[0];
    // Four stars are stored as 4 * 20 = 80.
    EXPECT_EQ(t.rating, 80);
    // The script ran twice, yet the count is 7 and not 14: the value is set, not added to what the
    // track had.
    EXPECT_EQ(t.playCount, 7);
    EXPECT_EQ(t.name, "Name");
    EXPECT_EQ(t.artist, "Artist");
    EXPECT_EQ(t.album, "Album");
}

TEST_F(ScriptEngine, SearchMatchesAsTheScriptTestsSay)
{
    run(iTunesScriptModule::PlaylistScript("P"));
    // Tracks whose tags come from the add script; their durations and kinds are set here, as
    // their files would give them.
    struct Made {
        std::string name, artist, album;
        int64_t ms;
    };
    // The third track differs from the first in length alone. The second has blanks around its
    // title and no artist or album, for the trimming and the "Unnamed" cases.
    const Made made[] = {{"Song", "Band", "Record", 214200}, {"  song  ", "", "", 215900}, {"Song", "Band", "Record", 217000}};
    std::vector<int64_t> ids;
    for (size_t k = 0; k < std::size(made); ++k) {
        run(iTunesScriptModule::AddSongScript("P", makeFile("f" + std::to_string(k) + ".mp3"), "", "", "", made[k].name,
                                              made[k].artist, made[k].album));
        // The track just added is the last one. Its kind is not set here; the searches rely on the
        // kind the add gave to an .mp3 file.
        lib::Track* t = library().mutableTrack(library().tracks().back().id);
        t->totalTimeMs = made[k].ms;
        t->trackNumber = 7;
        t->bitRate = 128;
        ids.push_back(t->id);
    }
    struct Case {
        const char* caseName;
        itunes::SearchValues v;
        std::string expected; // the clone twin's result
    };
    const std::string notFound = "\"item not found\"";
    // Lengths are compared with some slack around whole seconds: the first track's 214.2 s is met
    // by 215999 ms (215) and by 214999 ms (214), but not by 212000 ms. In the case with artist
    // "Band" and "Unnamed Album", the first track fails on its album and the second on its empty
    // artist.
    const Case cases[] = {
        {"215,999 ms meets 214.2 s", {"Record", "Band", "Song", "07", "128", "MPEG audio file", 215999}, lib::trackReference(ids[0])},
        {"letter case ignored", {"RECORD", "band", "SONG", "7", "128", "mpeg audio file", 215999}, lib::trackReference(ids[0])},
        {"217.0 s is too long", {"Record", "Band", "Song", "07", "128", "MPEG audio file", 215000 - 1}, lib::trackReference(ids[0])},
        {"another track number", {"Record", "Band", "Song", "08", "128", "MPEG audio file", 215999}, notFound},
        {"another bit rate", {"Record", "Band", "Song", "07", "192", "MPEG audio file", 215999}, notFound},
        {"another kind", {"Record", "Band", "Song", "07", "128", "AAC audio file", 215999}, notFound},
        {"an empty artist needs Unnamed Artist", {"Unnamed Album", "Band", "song", "07", "128", "MPEG audio file", 215999},
         notFound},
        {"Unnamed matches empty, blanks trimmed", {"Unnamed Album", "Unnamed Artist", "song", "07", "128", "MPEG audio file", 215999},
         lib::trackReference(ids[1])},
        {"213.9 s is too short", {"Record", "Band", "Song", "07", "128", "MPEG audio file", 212000}, notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        EXPECT_EQ(itunes::runSearch(c.v, itunes::SearchTwin::Clone).result, c.expected);
        // Both twins must agree on whether there is a match; they differ in what they return for
        // one, a reference or the bare words.
        EXPECT_EQ(itunes::runSearch(c.v, itunes::SearchTwin::Add).result, c.expected == notFound ? notFound : "\"item found\"");
    }
    // 217.0 s: only the first track, not the third, meets 215 s.
    library().removeTrack(ids[0]);
    // While the first track was there, it could have answered for the third. With it gone, a wrong
    // match on 217.0 s would show.
    EXPECT_EQ(itunes::runSearch({"Record", "Band", "Song", "07", "128", "MPEG audio file", 215999}, itunes::SearchTwin::Add).result,
              notFound);
}

TEST_F(ScriptEngine, AFrozenLibraryAnswersOnlyWithTheMarker)
{
    lib::testing::setFrozen(true);
    // The quotes are part of the result, as they are in "item found".
    const std::string marker = "\"iTunesIsFrozenMsg1\"";
    EXPECT_EQ(run(iTunesScriptModule::PlaylistScript("P")).result, marker);
    EXPECT_EQ(run(iTunesScriptModule::DeletePlaylistScript("P")).result, marker);
    EXPECT_EQ(itunes::runSearch({"a", "b", "c", "1", "1", "k", 1}, itunes::SearchTwin::Add).result, marker);
    EXPECT_TRUE(library().playlists().empty());
    // The counter is compared with its value before, since other requests may have been counted
    // already.
    const int before = lib::testing::frontRequests();
    run("tell application \"System Events\"\rset frontmost of application process \"iTunes\" to true\rend tell\r");
    // Bringing the program to the front works even while the library is frozen.
    EXPECT_EQ(lib::testing::frontRequests(), before + 1);
    lib::testing::thaw();
    // Once thawed, the same kind of script gets a real answer again, here an error because no such
    // list exists.
    EXPECT_EQ(run(iTunesScriptModule::DeletePlaylistScript("none")).error, lib::kNoSuchObject);
}

TEST_F(ScriptEngine, TheLibraryFileHoldsWhatTheLibraryHeld)
{
    // One runner for the run, as the add run keeps it.
    {
        platform::AppleScriptMBS runner;
        ScriptLog noLog;
        iTunesScriptModule::RunScript(runner, iTunesScriptModule::PlaylistScript("<A & B> \"quoted\""), noLog, false);
        // Read after the playlist was made, so that a save for the playlist is not counted among
        // those of the adds.
        const int before = library().saveCount();
        for (int k = 0; k < 50; ++k)
            iTunesScriptModule::RunScript(
                runner,
                iTunesScriptModule::AddSongScript("<A & B> \"quoted\"", makeFile("s&" + std::to_string(k) + " é.mp3"), "2",
                                                  "1/31/08  3:04 PM", "3", "Name <" + std::to_string(k) + "> & co", "Art", "Alb"),
                noLog, false);
        // Fifty changes in well under a second are written at most once while they come in.
        EXPECT_LE(library().saveCount() - before, 1);
    }
    // A copy, because the reload below replaces the library these tracks belong to.
    const std::vector<lib::Track> before = library().tracks();
    const std::string file = library().libraryFilePath();
    // At most one save happened during the adds, so changes may still be waiting; they have to
    // reach the file before it is read again, or the counts below fall short.
    lib::testing::reload();
    const lib::MusicLibrary& again = lib::MusicLibrary::shared();
    EXPECT_EQ(again.libraryFilePath(), file);
    ASSERT_EQ(again.tracks().size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(again.tracks()[k].name, before[k].name);
        EXPECT_EQ(again.tracks()[k].path, before[k].path);
        // Each song was added with two stars, 2 * 20 = 40.
        EXPECT_EQ(again.tracks()[k].rating, 40);
        EXPECT_EQ(again.tracks()[k].playDate, before[k].playDate);
    }
    ASSERT_EQ(again.playlists().size(), 1u);
    EXPECT_EQ(again.playlists()[0].name, "<A & B> \"quoted\"");
    EXPECT_EQ(again.playlists()[0].trackIds.size(), 50u);
    // Nothing is left beside the file but the file itself and the music folder.
    std::set<std::string> beside;
    for (const auto& e : fs::directory_iterator(fs::path(file).parent_path()))
        beside.insert(e.path().filename().string());
    // Comparing the whole set also catches a temporary file that a save left behind.
    EXPECT_EQ(beside, (std::set<std::string>{"iTunes Music Library.xml", "iTunes Music"}));
}

TEST_F(ScriptEngine, AnAddedFileGivesTheTagsAndPropertiesTagLibReadsFromIt)
{
    // A WAV song with an ID3 tag, and one of an MP3's frames with none (its name from its file).
    const fs::path wav = scratch / "tagged.wav";
    {
        std::string out;
        // Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
        auto u32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k)); };
        auto u16 = [&](uint16_t v) { out += static_cast<char>(v); out += static_cast<char>(v >> 8); };
        // Three seconds of sound: 8000 samples a second, 2 channels and 2 bytes each make 32000
        // bytes a second. The RIFF size is 36 more than the data, the header's 44 bytes less the
        // first 8.
        const uint32_t dataBytes = 3 * 32000;
        out += "RIFF"; u32(36 + dataBytes); out += "WAVEfmt "; u32(16); u16(1); u16(2); u32(8000); u32(32000); u16(4); u16(16);
        out += "data"; u32(dataBytes); out += std::string(dataBytes, '\x01');
        std::ofstream(wav, std::ios::binary) << out;
        TagLib::FileRef tagged(wav.c_str());
        ASSERT_FALSE(tagged.isNull());
        // TagLib takes a plain narrow string as Latin-1, so the encoding is named to keep the "ï"
        // whole.
        tagged.tag()->setTitle(TagLib::String("Tïtle", TagLib::String::UTF8));
        tagged.tag()->setArtist("Artist");
        tagged.tag()->setAlbum("Album");
        tagged.tag()->setTrack(9);
        // The tag must be on the disk before the library reads the file; the block then closes the
        // handle.
        ASSERT_TRUE(tagged.save());
    }
    const fs::path mp3 = scratch / "untagged.mp3";
    {
        // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417-byte frames.
        std::string frame("\xFF\xFB\x90\x00", 4);
        // 144 * 128000 / 44100 is 417.96, cut to 417 bytes for a frame without padding. The
        // explicit length 4 above keeps the header's last byte, which is zero.
        frame.resize(417, '\0');
        std::string out;
        // 200 frames of 1152 samples at 44.1 kHz last about 5.2 seconds.
        for (int k = 0; k < 200; ++k)
            out += frame;
        std::ofstream(mp3, std::ios::binary) << out;
    }
    // Set before the scripts are composed; the empty name, artist and album passed below must not
    // replace what the file's tags say.
    Module1::OverwriteTags = false;
    run(iTunesScriptModule::PlaylistScript("P"));
    for (const fs::path& path : {wav, mp3}) {
        SCOPED_TRACE(path.filename().string());
        ASSERT_EQ(run(iTunesScriptModule::AddSongScript("P", path.string(), "", "", "", "", "", "")).error, 0);
        const lib::Track& t = library().tracks().back();
        // Reads the same file directly with TagLib, so the expected values come from the file and
        // not from numbers repeated here.
        TagLib::FileRef expected(path.c_str(), true, TagLib::AudioProperties::Accurate);
        ASSERT_FALSE(expected.isNull());
        const std::string title = expected.tag()->title().to8Bit(true);
        // Without a title the name is the file's name less its extension, "untagged" for the MP3.
        EXPECT_EQ(t.name, title.empty() ? path.stem().string() : title);
        EXPECT_EQ(t.artist, expected.tag()->artist().to8Bit(true));
        EXPECT_EQ(t.album, expected.tag()->album().to8Bit(true));
        EXPECT_EQ(t.trackNumber, static_cast<int32_t>(expected.tag()->track()));
        EXPECT_EQ(t.totalTimeMs, expected.audioProperties()->lengthInMilliseconds());
        EXPECT_EQ(t.bitRate, expected.audioProperties()->bitrate());
        // Two zeros would be equal too, so the values must also be real ones.
        EXPECT_GT(t.totalTimeMs, 0);
        EXPECT_GT(t.bitRate, 0);
    }
    // The WAV was added first and the MP3 last. These fixed values do not depend on what TagLib
    // reports.
    EXPECT_EQ(library().tracks().front().name, "Tïtle");
    EXPECT_EQ(library().tracks().front().trackNumber, 9);
    EXPECT_EQ(library().tracks().front().kind, "WAV audio file");
    EXPECT_EQ(library().tracks().back().kind, "MPEG audio file");
}

namespace {

// Returns the file's bytes unchanged; a file that cannot be opened gives an empty string.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file, and has closed it by the time it returns, so the library can read it at
// once.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

TEST_F(ScriptEngine, ALibraryFileThatDoesNotReadWholeIsNeverWrittenOver)
{
    // Ten tracks and a playlist, as the library writes them.
    run(iTunesScriptModule::PlaylistScript("Mix"));
    for (int k = 0; k < 10; ++k)
        ASSERT_EQ(run(iTunesScriptModule::AddSongScript("Mix", makeFile("s" + std::to_string(k) + ".mp3"), "", "", "", "T" +
                                                            std::to_string(k), "A", "B"))
                      .error,
                  0);
    // Gets the ten tracks into the file and reads them back, so the text taken next is a complete
    // file known to load.
    lib::testing::reload();
    const std::string file = library().libraryFilePath();
    const std::string good = readText(file);
    ASSERT_EQ(library().tracks().size(), 10u);
    ASSERT_TRUE(library().readWhole());

    // Damages a copy of the good text at the first match; a missing match fails the test, since
    // the case would then be testing an undamaged file.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string firstId = std::to_string(library().tracks()[0].id);
    const std::string playlistId = std::to_string(library().playlists()[0].id);
    // 9223372036854775807 is the largest 64-bit signed integer, a number that parses but has no
    // successor for the next id. "12x" begins like a number and must not be taken as 12.
    const struct {
        const char* caseName;
        std::string text;
    } cases[] = {
        {"a bare & in a name", replaced("<string>T2</string>", "<string>T2 & co</string>")},
        {"cut off in the middle", good.substr(0, good.size() / 2)},
        {"no property list", "just text"},
        {"a track id that overflows", replaced("<integer>" + firstId + "</integer>", "<integer>9223372036854775807</integer>")},
        {"a playlist id that overflows",
         replaced("<key>Playlist ID</key><integer>" + playlistId + "</integer>",
                  "<key>Playlist ID</key><integer>9223372036854775807</integer>")},
        {"a track id that is no number", replaced("<integer>" + firstId + "</integer>", "<integer>12x</integer>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        // The library in memory goes first, so that the next call to library() reads the text
        // written here.
        lib::MusicLibrary::forget();
        writeText(file, c.text);
        EXPECT_FALSE(library().readWhole());
        EXPECT_TRUE(library().tracks().empty()) << "no part of a damaged file is taken for the library";
        // Every change is refused, and the file stays as it is, whatever is written.
        EXPECT_EQ(run(iTunesScriptModule::PlaylistScript("Mix")).error, lib::kLibraryNotRead);
        EXPECT_EQ(run(iTunesScriptModule::AddSongScript("Mix", makeFile("new.mp3"), "", "", "", "", "", "")).error,
                  lib::kLibraryNotRead);
        EXPECT_EQ(run(iTunesScriptModule::DeletePlaylistScript("Mix")).error, lib::kLibraryNotRead);
        // A reload is a point at which waiting changes reach the file, so a change wrongly
        // accepted above would show in the comparison that follows.
        lib::testing::reload();
        EXPECT_EQ(readText(file), c.text);
    }

    // Mended while the library runs, it is read again at the next change, and takes it.
    lib::MusicLibrary::forget();
    writeText(file, cases[0].text);
    // The damaged text has to be met first; this call makes the library read it, so that the
    // mending happens under a library that has already refused the file.
    ASSERT_FALSE(library().readWhole());
    writeText(file, good);
    EXPECT_EQ(run(iTunesScriptModule::PlaylistScript("Other")).error, 0);
    EXPECT_TRUE(library().readWhole());
    EXPECT_EQ(library().tracks().size(), 10u);
    // "Mix" came back from the mended file and "Other" was added to it; had the change been
    // applied to the empty library, "Mix" would be lost.
    EXPECT_EQ(library().playlists().size(), 2u);
}

TEST_F(ScriptEngine, TheLibraryFileIsAPropertyListThatOtherReadersTake)
{
    run(iTunesScriptModule::PlaylistScript("P"));
    ASSERT_EQ(run(iTunesScriptModule::AddSongScript("P", makeFile("a & b.mp3"), "3", "1/31/08  3:04 PM", "2", "Név & co",
                                                    "Art", "Alb"))
                  .error,
              0);
    // Kept from before the reload, to be compared with what comes back through the file's text
    // form.
    const std::optional<double> played = library().tracks().back().playDate;
    lib::testing::reload();
    const std::string file = library().libraryFilePath();
    const std::string text = readText(file);

    // Every date in the property-list form: YYYY-MM-DDTHH:MM:SSZ.
    const std::regex date("<date>([^<]*)</date>");
    const std::regex plistDate("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z");
    int dates = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), date); it != std::sregex_iterator(); ++it, ++dates)
        EXPECT_TRUE(std::regex_match((*it)[1].str(), plistDate)) << (*it)[1].str();
    // The count keeps the loop above from passing on a file in which no date was found.
    EXPECT_EQ(dates, 2) << "the date added and the play date";
    EXPECT_EQ(library().tracks().back().playDate, played);

    // A file an earlier version wrote with numeric offsets reads the same.
    lib::MusicLibrary::forget();
    // "Z" and "+00:00" mean the same instant, so the play date must come out equal.
    writeText(file, std::regex_replace(text, std::regex("Z</date>"), "+00:00</date>"));
    ASSERT_TRUE(library().readWhole());
    EXPECT_EQ(library().tracks().back().playDate, played);
    lib::MusicLibrary::forget();
    // Puts back the library's own text, so that the reader below judges that and not the variant
    // with offsets.
    writeText(file, text);

    // An independent reader of the format, where there is one.
    if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3 with plistlib here";
    // The program stands in single quotes for the shell and so uses double quotes inside; the
    // file's path is its first argument. The "é" is spelled as a Python escape, which keeps the
    // command free of non-ASCII letters. A failed assert or a load error ends with a status other
    // than 0.
    const std::string check = "python3 -c 'import plistlib,sys,datetime\n"
                              "d=plistlib.load(open(sys.argv[1],\"rb\"))\n"
                              "t=list(d[\"Tracks\"].values())[0]\n"
                              "assert isinstance(t[\"Play Date UTC\"],datetime.datetime)\n"
                              "assert t[\"Name\"]==\"N\\u00e9v & co\"\n"
                              "assert d[\"Playlists\"][0][\"Name\"]==\"P\"' \"" +
                              file + "\"";
    EXPECT_EQ(std::system(check.c_str()), 0) << "plistlib refuses the file:\n" << text;
}
