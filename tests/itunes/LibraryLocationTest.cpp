// Finding the library file and its music folder, and the folders the runs copy into.

#include "itunes/iTunesLibrary.h"

#include "platform/core/Date.h"
#include "platform/files/FolderItem.h"
#include "platform/musiclibrary/MusicLibrarySeam.h"
#include "platform/testing/ScriptedAnswers.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
namespace seam = platform::testing;

namespace {

// Drives the search for the library file and its music folder, and the making of the folders below
// it, on real files in a scratch folder and under HOME. The search works on two statics of
// SongModule, the file's location and the folder found, which outlive a test, so they are cleared
// before and after each one. Questions to the user are answered from a script: a test queues the
// answers, calls the search, then checks what was shown and what the statics hold. An answer still
// pending at the end fails the test.
class LibraryLocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        SongModule::iTunesXMLLocation = nullptr;
        SongModule::iTunesMusicFolder = nullptr;
    }
    void TearDown() override
    {
        // The streamed front() is evaluated only when the check fails, so it is never called on an
        // empty list.
        EXPECT_TRUE(seam::pendingExpectations().empty()) << seam::pendingExpectations().front();
        SongModule::iTunesXMLLocation = nullptr;
        SongModule::iTunesMusicFolder = nullptr;
    }

    // Puts musicFolderValue into the XML as it stands, so the caller passes it already escaped for
    // a URL and for XML. The temporary stream closes at the end of its statement, so the file is
    // complete before a search opens it. iTunesMusicFolder keeps its old value.
    fs::path writeLibrary(const std::string& name, const std::string& musicFolderValue)
    {
        const fs::path file = scratch / name;
        std::ofstream(file) << "<?xml version=\"1.0\"?>\n<plist><dict>\n<key>Application Version</key><string>7.7</string>\n"
                               "<key>Music Folder</key><string>"
                            << musicFolderValue << "</string>\n<key>Tracks</key><dict></dict></dict></plist>\n";
        SongModule::iTunesXMLLocation = platform::FolderItem::fromPath(file.string());
        return file;
    }

    // The library's own file at its default place, with the library running.
    static fs::path defaultLibraryFile()
    {
        // HOME must be set, since a path cannot be built from a null pointer.
        return fs::path(std::getenv("HOME")) / "Music" / "iTunes" / "iTunes Music Library.xml";
    }
    // Leaves the library running with no file at its default place.
    static void removeDefaultLibraryFile()
    {
        musiclibrary::testing::startEmpty();
        // Starting the library is what writes the file, so the removal has to come after it;
        // removed first, the file would be back when the search looks.
        musiclibrary::MusicLibrary::shared();
        fs::remove(defaultLibraryFile());
    }

    testsupport::ScratchFolder scratch{"location"};
    seam::ScriptedAnswersScope script;
};

} // namespace

TEST_F(LibraryLocation, TakesTheMusicFolderFromTheLibraryFileWithoutAsking)
{
    struct Case {
        const char* caseName;
        std::string folderName; // made inside the scratch folder
        std::string urlPart;    // how the library file writes it
    };
    // The value is decoded twice, as XML and as a URL: in "Rock%20&#38;%20Roll" the entity 38 is
    // "&" and each %20 a blank, giving "Rock & Roll"; the bytes C3 BC are the UTF-8 form of "ü".
    const Case cases[] = {
        {"plain", "Music", "Music"},
        {"percent-escapes of blanks and UTF-8", "Mü sic", "M%C3%BC%20sic"},
        {"an entity in the name", "Rock & Roll", "Rock%20&#38;%20Roll"},
        {"a named entity", "A&B", "A&amp;B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        fs::create_directories(scratch / c.folderName);
        // The folder found for the case before is still set here, so the comparison below also
        // shows that a new search replaces it. The URL ends in a slash, the expected path does
        // not.
        writeLibrary("iTunes Music Library.xml", "file://localhost" + scratch.path().string() + "/" + c.urlPart + "/");
        ASSERT_TRUE(SongModule::findiTunesMusicFolder());
        EXPECT_EQ(SongModule::iTunesMusicFolder->POSIXPath(), (scratch / c.folderName).string());
    }
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
    EXPECT_TRUE(seam::shownDialogs().empty());
}

TEST_F(LibraryLocation, AsksWhenTheFileOrTheFolderCannotBeFound)
{
    const std::string musicPrompt = "The iTunes Music folder was not found.";
    fs::create_directories(scratch / "Picked");

    // No file known and none at the default place: the file is asked for; cancelled, the folder
    // is asked for at once.
    removeDefaultLibraryFile();
    seam::expectMessageBox("The iTunes Music Library.XML file was not found.", 1);
    seam::expectDialogCancel(seam::DialogKind::Open);
    seam::expectMessageBox(musicPrompt, 1);
    seam::expectDialog(seam::DialogKind::SelectFolder, (scratch / "Picked").string());
    EXPECT_TRUE(SongModule::findiTunesMusicFolder());
    EXPECT_EQ(SongModule::iTunesMusicFolder->POSIXPath(), (scratch / "Picked").string());
    // The search succeeds with the folder alone; a cancelled file question leaves no location
    // behind.
    EXPECT_TRUE(SongModule::iTunesXMLLocation.isNil());
    EXPECT_EQ(seam::shownDialogs()[0].title, "Where is iTunes Music Library.XML?");
    EXPECT_EQ(seam::shownDialogs()[1].title, "Select the iTunes Music Folder");

    // A file of another name is refused, naming it, and forgotten.
    seam::resetScript();
    // iTunesMusicFolder still holds "Picked" from the part above, so finding it nil below shows
    // that a failed search clears the old answer instead of keeping it.
    writeLibrary("Library.xml", "file://localhost/nowhere/");
    seam::expectMessageBox("The file 'Library.xml' does not appear to be a valid version", 1);
    seam::expectMessageBox(musicPrompt, 1);
    seam::expectDialogCancel(seam::DialogKind::SelectFolder);
    EXPECT_FALSE(SongModule::findiTunesMusicFolder());
    EXPECT_TRUE(SongModule::iTunesXMLLocation.isNil());
    EXPECT_TRUE(SongModule::iTunesMusicFolder.isNil());

    // A folder that is gone (an unmounted disk), or a URL of another host, is asked for.
    for (const char* url : {"file://localhost/no/such/folder/", "file://server/share/", "http://localhost/music/", ""}) {
        SCOPED_TRACE(url);
        seam::AllAnswersUsedScope caseScript;
        // The name is accepted in capitals: no question about the file is scripted here, just the
        // one about the folder.
        writeLibrary("ITUNES MUSIC LIBRARY.XML", url);
        seam::expectMessageBox(musicPrompt, 1);
        seam::expectDialogCancel(seam::DialogKind::SelectFolder);
        EXPECT_FALSE(SongModule::findiTunesMusicFolder());
    }
}

TEST_F(LibraryLocation, TheDatedFolderIsMadeOnceAndTheRootAgainWhenItWent)
{
    EXPECT_TRUE(itunes::datedFolder(nullptr).isNil());
    EXPECT_TRUE(itunes::rootFolder().isNil()) << "no music folder, no root";

    SongModule::iTunesMusicFolder = platform::FolderItem::fromPath(scratch.path().string());
    platform::FolderItemRef root = itunes::rootFolder();
    ASSERT_FALSE(root.isNil());
    // Asking for the root is enough to create it on the disk.
    EXPECT_TRUE(fs::is_directory(scratch / "_Melodrift Music"));
    const fs::path dated = scratch / "_Melodrift Music" / ("Added_" + platform::Date().SQLDate());
    EXPECT_EQ(itunes::datedFolder(root)->POSIXPath(), dated.string());
    // A file put into the folder shows that the second call reuses the folder and does not make it
    // anew.
    std::ofstream(dated / "kept.mp3") << "x";
    EXPECT_EQ(itunes::datedFolder(root)->POSIXPath(), dated.string());
    EXPECT_TRUE(fs::exists(dated / "kept.mp3"));

    fs::remove_all(scratch / "_Melodrift Music");
    // `root` still names a folder that is gone, so this call has to make both levels again, the
    // root and the day's folder.
    EXPECT_EQ(itunes::datedFolder(root)->POSIXPath(), dated.string());
    EXPECT_TRUE(fs::is_directory(dated));
}

TEST_F(LibraryLocation, ADeviceFileNameStaysInsideItsFolder)
{
    const platform::FolderItemRef folder = platform::FolderItem::fromPath(scratch.path().string());
    std::ofstream(scratch / "song.mp3") << "taken";
    // A name already taken gets a number in front. Slashes become "_", so "../../etc/passwd" turns
    // into the single name ".._.._etc_passwd", whose dots no longer climb; a bare ".." has its
    // dots replaced too, and an empty name becomes "_".
    const std::pair<std::string, std::string> cases[] = {
        {"song.mp3", "1_song.mp3"}, {"..", "__"}, {"../../etc/passwd", ".._.._etc_passwd"}, {"", "_"}, {"a/b", "a_b"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        const platform::FolderItemRef child = itunes::freeChildForDeviceName(folder, name);
        ASSERT_FALSE(child.isNil());
        EXPECT_EQ(child->Parent()->POSIXPath(), scratch.path().string());
        EXPECT_EQ(std::string(child->Name), expected);
    }
}

TEST_F(LibraryLocation, TheLibraryFileIsWhereTheProgramLooksForIt)
{
    musiclibrary::testing::startEmpty();
    const fs::path itunes = fs::path(std::getenv("HOME")) / "Music" / "iTunes";
    // The file must be absent at first; the search below then succeeds only if it gets the library
    // started, which writes the file.
    ASSERT_FALSE(fs::exists(itunes / "iTunes Music Library.xml"));
    SongModule::iTunesXMLLocation = platform::FolderItem::fromPath((itunes / "iTunes Music Library.xml").string());
    EXPECT_TRUE(SongModule::findiTunesMusicFolder());
    EXPECT_EQ(SongModule::iTunesMusicFolder->POSIXPath(), (itunes / "iTunes Music").string());
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
}

TEST_F(LibraryLocation, TheDefaultLibraryFileIsFoundWithoutAQuestionAndACancelFallsBackToIt)
{
    // A new user's first add: no music folder in the home yet, no location known.
    musiclibrary::testing::startEmpty();
    // Two levels above the file is the whole Music folder of HOME, deleted with all it holds, so
    // the tests need a HOME of their own.
    fs::remove_all(defaultLibraryFile().parent_path().parent_path());
    EXPECT_TRUE(SongModule::findiTunesMusicFolder());
    EXPECT_EQ(SongModule::iTunesXMLLocation->POSIXPath(), defaultLibraryFile().string());
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
    EXPECT_TRUE(seam::shownDialogs().empty());

    // The question cancelled while the file was away leaves no location; once the file is back
    // it is found again without asking.
    removeDefaultLibraryFile();
    // The first search recorded the location; cleared, the next one has to look for the file
    // afresh.
    SongModule::iTunesXMLLocation = nullptr;
    seam::expectMessageBox("The iTunes Music Library.XML file was not found.", 1);
    seam::expectDialogCancel(seam::DialogKind::Open);
    EXPECT_FALSE(SongModule::findiTunesXML());
    EXPECT_TRUE(SongModule::iTunesXMLLocation.isNil());
    musiclibrary::MusicLibrary::forget(); // started again, the library writes its file
    // Also empties the record of shown boxes, so the last check sees just the second search.
    seam::resetScript();
    EXPECT_TRUE(SongModule::findiTunesXML());
    EXPECT_EQ(SongModule::iTunesXMLLocation->POSIXPath(), defaultLibraryFile().string());
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
}

TEST_F(LibraryLocation, TheMusicFolderEntryIsFoundWhereverTheFileIsReadInPieces)
{
    // The file is read in pieces of 64 KiB; each part of the entry may straddle a boundary.
    fs::create_directories(scratch / "Music");
    const std::string value = "file://localhost" + scratch.path().string() + "/Music/";
    const std::string head = "<?xml version=\"1.0\"?>\n<plist><dict>\n<key>Application Version</key><string>7.7</string>\n";
    const std::string entry = "<key>Music Folder</key><string>" + value + "</string>";
    const size_t piece = 64 * 1024;
    const struct {
        const char* caseName;
        // Counted from the start of the entry: 7 splits "<key>Mu|sic", 26 splits "<st|ring>", 35
        // splits "file|://localhost", and size() - 4 splits "</str|ing>".
        size_t splitAt; // the byte of the entry that begins the second piece
    } cases[] = {
        {"in the key", 7},
        {"in the opening tag", 26},
        {"in the value", 35},
        {"in the closing tag", entry.size() - 4},
        {"just after the entry", entry.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        const fs::path file = scratch / "iTunes Music Library.xml";
        // Blanks push the entry to offset piece - splitAt. With the 87 bytes of head and splitAt 7
        // that is 65442 blanks, so byte 7 of the entry lands on offset 65536. The sum of head and
        // splitAt must stay below the piece, or the unsigned subtraction wraps.
        const std::string padding(piece - head.size() - c.splitAt, ' ');
        // Binary mode keeps the offsets exact, and the blanks after the entry make the file go on
        // for two more pieces.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << head << padding << entry << "\n<key>Tracks</key><dict></dict>" << std::string(2 * piece, ' ')
            << "</dict></plist>\n";
        SongModule::iTunesXMLLocation = platform::FolderItem::fromPath(file.string());
        // All cases expect the same folder, so one left from the case before would hide a miss.
        SongModule::iTunesMusicFolder = nullptr;
        ASSERT_TRUE(SongModule::findiTunesMusicFolder());
        EXPECT_EQ(SongModule::iTunesMusicFolder->POSIXPath(), (scratch / "Music").string());
    }
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
}
