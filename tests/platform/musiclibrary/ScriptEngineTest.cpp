// The script recogniser and the library behind it: every form the program composes compiles and
// does what it says; any other text, however close, is a compile error that changes nothing.

#include "clone/CloneMultiThread.h"
#include "itunes/LibrarySearch.h"
#include "itunes/iTunesScriptModule.h"

#include "platform/musiclibrary/MusicLibrary.h"
#include "platform/musiclibrary/MusicLibrarySeam.h"
#include "platform/musiclibrary/ScriptEngine.h"
#include "platform/plugins/AppleScriptMBS.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lib = musiclibrary;
namespace fs = std::filesystem;
using Kind = lib::CompiledScript::Kind;

namespace {

// Checks script texts at two levels: compileScript shows how a text is recognised, and run sends
// it through AppleScriptMBS and gathers the outcome in Ran. The library behind both is one shared
// object, so the fixture empties it before each test. Files made for a test live in a scratch
// folder that belongs to the fixture.
struct Ran {
    std::string result;
    int32_t error;
};

// Neither step is checked here, so a caller learns of a failure from the error field.
Ran run(const std::string& script)
{
    platform::AppleScriptMBS runner;
    runner.UnicodeText = true;
    runner.Compile(script);
    runner.Execute();
    return {runner.Result(), runner.Lasterror()};
}

class ScriptEngine : public ::testing::Test {
protected:
    // Thaws here as well as in TearDown, so a test neither inherits a frozen library nor leaves
    // one behind.
    void SetUp() override
    {
        lib::testing::startEmpty();
        lib::testing::thaw();
    }
    void TearDown() override { lib::testing::thaw(); }

    // A real file (a few bytes; its tags give nothing, so its name comes from the file name).
    std::string makeFile(const std::string& name)
    {
        const fs::path path = scratch / name;
        std::ofstream(path) << "not really audio";
        return path.string();
    }

    lib::MusicLibrary& library() { return lib::MusicLibrary::shared(); }

    testsupport::ScratchFolder scratch{"scriptengine"};
};

} // namespace

TEST_F(ScriptEngine, EveryComposedFormCompiles)
{
    // The values are picked for their conversions, checked at the end: "07" becomes track 7, and
    // 215999 milliseconds become 215 seconds, cut off rather than rounded to 216.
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
        // Must stop the test, since the next line dereferences the result.
        ASSERT_TRUE(compiled.has_value());
        EXPECT_EQ(compiled->kind, kind);
    }
    // Dereferenced unchecked below: the loop has already compiled this same text, or the test
    // would have ended there.
    auto search = lib::compileScript(itunes::searchScript(v, itunes::SearchTwin::Add));
    EXPECT_EQ(search->searchTrack, 7);
    EXPECT_EQ(search->searchTime, 215);
    EXPECT_EQ(search->searchRate, 128);
    // Only the artist, given as "Unnamed Artist", is matched permissively; the album is not.
    EXPECT_TRUE(search->permissiveArtist);
    EXPECT_FALSE(search->permissiveAlbum);
    EXPECT_FALSE(search->returnsReference);
}
