/*
 * Runs folder items against real files in scratch folders: path normalising, listing, copying,
 * moving, renaming, deleting and replacing contents, together with the text streams that items
 * open. Operations such as Delete or CopyFileTo leave their outcome in LastErrorCode, so a test
 * makes the call, reads the code and then checks the disk independently through std::filesystem or
 * readFile. An item stands for a name and may have nothing behind it, which is why items are often
 * made before their files. The later tests plant links, files and folders at a name about to be
 * written and check that nothing outside that name changes.
 */
#include "platform/files/FolderItem.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FilesTestSupport.h"
#include "platform/files/TextInputStream.h"
#include "platform/files/TextOutputStream.h"
#include "platform/testing/SystemSeams.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <utime.h>

using namespace platform;
using filestest::readFile;
using filestest::ScratchFolder;
using filestest::writeFile;
namespace fs = std::filesystem;

namespace {

// Turns a nil item into an exception that carries the path, so the tests can chain calls onto the
// result without checking it each time.
FolderItemRef itemAt(const std::string& path)
{
    FolderItemRef item = FolderItem::fromPath(path);
    if (!item)
        throw std::runtime_error("no item for " + path);
    return item;
}

TEST(FolderItem, FromPathNormalisesAbsolutePathsAndRefusesOthers)
{
    struct Case {
        std::string in;
        std::string out; // empty: nil
    };
    // Repeated and trailing slashes vanish, and ".." takes away the name before it; at the root
    // there is nothing to take away, so "/../.." is "/". The last input holds a zero byte, at
    // which a C string would end as "/a", and is refused instead of being shortened.
    for (const Case& c : {Case{"/", "/"}, Case{"//a//b/", "/a/b"}, Case{"/a/./b", "/a/b"}, Case{"/a/b/../c", "/a/c"},
                          Case{"/../..", "/"}, Case{"", ""}, Case{"relative/path", ""}, Case{std::string("/a\0b", 4), ""}}) {
        SCOPED_TRACE(c.in);
        FolderItemRef item = FolderItem::fromPath(c.in);
        if (c.out.empty()) {
            EXPECT_FALSE(item);
        } else {
            ASSERT_TRUE(item);
            EXPECT_EQ(item->POSIXPath(), c.out);
            EXPECT_EQ(item->AbsolutePath(), c.out);
        }
    }
}

TEST(FolderItem, ChildNamesCannotLeaveTheFolder)
{
    ScratchFolder folder;
    FolderItemRef root = itemAt(folder.path());
    // An empty name, one or two dots, a slash or a zero byte would lead somewhere other than to a
    // direct child, so each of these gives nil.
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("a/b"), std::string("/"),
                                   std::string("../escape"), std::string("x\0y", 3)}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(root->Child(bad));
    }
    // Three dots, a leading dot and a colon are ordinary in a POSIX name. The second literal is
    // split because b and e are hex digits and would be taken into the escape before them.
    for (const std::string& good : {std::string("a b"), std::string("\xC3\xBC" "ber"), std::string(".hidden"),
                                    std::string("..."), std::string("AC:DC")}) {
        SCOPED_TRACE(good);
        FolderItemRef child = root->Child(good);
        ASSERT_TRUE(child);
        EXPECT_EQ(child->Name(), good);
        EXPECT_EQ(child->Parent()->POSIXPath(), folder.path());
    }
    // The root ends the chain of parents. Joining a name to it must also not produce a double
    // slash, since its own path is already one.
    EXPECT_FALSE(itemAt("/")->Parent());
    EXPECT_EQ(itemAt("/")->Child("etc")->POSIXPath(), "/etc");
}

TEST(FolderItem, DeletesAFolderOnlyWhenItIsEmpty)
{
    ScratchFolder folder;
    fs::create_directories(folder / "music/album");
    writeFile(folder / "music/album/song.mp3", "x");
    FolderItemRef music = itemAt(folder / "music");

    // The refusal has to come before anything is removed: the song two levels down must still be
    // there afterwards.
    music->Delete();
    EXPECT_EQ(music->LastErrorCode(), FolderNotEmpty);
    EXPECT_TRUE(fs::exists(folder / "music/album/song.mp3"));

    FolderItemRef album = music->Child("album");
    // Working from the bottom up empties each folder before its own turn comes.
    album->Child("song.mp3")->Delete();
    album->Delete();
    EXPECT_EQ(album->LastErrorCode(), NoError);
    // The same item that reported FolderNotEmpty now succeeds, and its code goes back to NoError,
    // so an old error does not stick.
    music->Delete();
    EXPECT_EQ(music->LastErrorCode(), NoError);
    EXPECT_FALSE(music->Exists());

    // Deleting something that is already gone is reported as an error and does not pass for
    // success.
    music->Delete();
    EXPECT_EQ(music->LastErrorCode(), FileNotFound);
}

TEST(FolderItem, DeletingALinkLeavesWhatItPointsTo)
{
    ScratchFolder folder;
    fs::create_directories(folder / "target");
    writeFile(folder / "target/keep", "x");
    fs::create_directory_symlink(folder / "target", folder / "link");
    FolderItemRef link = itemAt(folder / "link");
    // The link answers as a folder because its target is one. Delete must still act on the link
    // itself and neither empty the target nor refuse because it holds a file.
    EXPECT_TRUE(link->Directory());
    link->Delete();
    EXPECT_EQ(link->LastErrorCode(), NoError);
    // The status is taken without following the link. A plain exists check would also be false for
    // a link that is still there but has lost its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "link")));
    EXPECT_TRUE(fs::exists(folder / "target/keep"));
}

TEST(FolderItem, ItemsCountFromOneInNameOrder)
{
    ScratchFolder folder;
    for (const char* name : {"c", "a", "B", ".x"})
        writeFile(folder / name, name);
    fs::create_directory(folder / "d");
    FolderItemRef root = itemAt(folder.path());
    ASSERT_EQ(root->Count(), 5);
    std::vector<std::string> names;
    for (int i = 1; i <= root->Count(); ++i)
        names.push_back(root->Item(i)->Name());
    // Names are ordered by byte value: the dot comes before capitals and capitals before small
    // letters. The folder d is not grouped apart; it is last because of its name.
    EXPECT_EQ(names, (std::vector<std::string>{".x", "B", "a", "c", "d"}));
    // Valid numbers run from 1 to Count, so with five items 0 and 6 are the nearest ones outside
    // and give nil.
    EXPECT_FALSE(root->Item(0));
    EXPECT_FALSE(root->Item(6));
    // The leading dot makes .x invisible, but it is still counted and numbered like the others.
    EXPECT_FALSE(root->Item(1)->Visible());
    EXPECT_TRUE(root->Item(2)->Visible());
    EXPECT_TRUE(root->Item(5)->Directory());
    EXPECT_EQ(root->Item(2)->Count(), 0); // a file holds nothing
    EXPECT_EQ(root->Child("none")->Count(), 0);
}

// The clean-up of temporary music folders deletes "the first item" again and again; the
// numbering must follow each deletion, and items that other programs add must show.
TEST(FolderItem, NumberingFollowsDeletionsAndChangesFromOutside)
{
    ScratchFolder folder;
    for (const char* name : {"a", "b", "c"})
        writeFile(folder / name, name);
    FolderItemRef root = itemAt(folder.path());
    ASSERT_EQ(root->Count(), 3);
    std::vector<std::string> deleted;
    for (int i = 0; i < 3; ++i) {
        // The rest moves up after each deletion, so number 1 is a, then b, then c. Numbering kept
        // from before the deletion would return an item that is gone.
        FolderItemRef first = root->Item(1);
        ASSERT_TRUE(first);
        deleted.push_back(first->Name());
        // The deletion goes through the child's item, and root has to notice it without being
        // told.
        first->Delete();
        EXPECT_EQ(first->LastErrorCode(), NoError);
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(root->Count(), 0);
    EXPECT_FALSE(root->Item(1));

    writeFile(folder / "outside", "x");
    ASSERT_EQ(root->Count(), 1);
    EXPECT_EQ(root->Item(1)->Name(), "outside");
    // A rename leaves the count at 1, so comparing the number of items would not be enough to
    // notice this change.
    fs::rename(folder / "outside", folder / "renamed");
    EXPECT_EQ(root->Item(1)->Name(), "renamed");
}

TEST(FolderItem, LengthAndDatesOfFilesAndOfMissingItems)
{
    ScratchFolder folder;
    writeFile(folder / "song.mp3", std::string(1234, 'x'));
    const time_t stamp = 1200000000; // 2008-01-10
    utimbuf times{stamp, stamp};
    ASSERT_EQ(utime((folder / "song.mp3").c_str(), &times), 0);

    FolderItemRef song = itemAt(folder / "song.mp3");
    EXPECT_TRUE(song->Exists());
    EXPECT_FALSE(song->Directory());
    EXPECT_EQ(song->Length(), 1234);
    ASSERT_TRUE(song->ModificationDate());
    EXPECT_EQ(song->ModificationDate()->TotalSeconds(), Date::fromUnixTime(stamp).TotalSeconds());
    ASSERT_TRUE(song->CreationDate());
    // The file was made just now and its modification date then set back to 2008, so a creation
    // time taken straight from the file system could be later. The one reported must not be.
    EXPECT_LE(song->CreationDate()->TotalSeconds(), song->ModificationDate()->TotalSeconds());

    FolderItemRef missing = itemAt(folder / "missing");
    EXPECT_FALSE(missing->Exists());
    EXPECT_EQ(missing->Length(), 0);
    EXPECT_FALSE(missing->ModificationDate());
    EXPECT_FALSE(missing->IsReadable());
    // A folder has length 0 here, although the system's own size for a directory is often not
    // zero.
    EXPECT_EQ(itemAt(folder.path())->Length(), 0);
}

TEST(FolderItem, CreatesFoldersAndReusesExistingOnes)
{
    ScratchFolder folder;
    FolderItemRef artist = itemAt(folder / "Unnamed Artist");
    artist->CreateAsFolder();
    EXPECT_EQ(artist->LastErrorCode(), NoError);
    EXPECT_TRUE(artist->Directory());
    writeFile(folder / "Unnamed Artist/keep", "x");
    // A folder that already exists counts as success and keeps its contents, so callers need not
    // test for it first.
    artist->CreateAsFolder();
    EXPECT_EQ(artist->LastErrorCode(), NoError);
    EXPECT_TRUE(fs::exists(folder / "Unnamed Artist/keep"));

    // Only the last name of the path would be created. Missing parents are not made on the way,
    // and the call reports FileNotFound.
    FolderItemRef deep = itemAt(folder / "no/such/parent");
    deep->CreateAsFolder();
    EXPECT_EQ(deep->LastErrorCode(), FileNotFound);
    EXPECT_FALSE(deep->Exists());

    writeFile(folder / "plain", "x");
    FolderItemRef plain = itemAt(folder / "plain");
    plain->CreateAsFolder();
    // A file in the way is an error, unlike a folder in the way. Only the failure is fixed here,
    // not which code it gives.
    EXPECT_NE(plain->LastErrorCode(), NoError);
    EXPECT_FALSE(plain->Directory());
}

TEST(FolderItem, CopyFileToWritesAWholeCopyKeepingTheDate)
{
    ScratchFolder folder;
    fs::create_directory(folder / "dest");
    // The extra 17 bytes make the size odd, so a copy in blocks of any power of two above 1 has to
    // end on a partly filled block.
    const std::string content(3 * 1024 * 1024 + 17, 'q');
    writeFile(folder / "ABCD.mp3", content);
    // A date long past, so a copy that was simply stamped with the current time cannot match it.
    const time_t stamp = 1100000000;
    utimbuf times{stamp, stamp};
    utime((folder / "ABCD.mp3").c_str(), &times);
    FolderItemRef source = itemAt(folder / "ABCD.mp3");

    // Into a folder: under the source's name.
    source->CopyFileTo(itemAt(folder / "dest"));
    EXPECT_EQ(source->LastErrorCode(), NoError);
    EXPECT_EQ(readFile(folder / "dest/ABCD.mp3"), content);
    EXPECT_EQ(itemAt(folder / "dest/ABCD.mp3")->ModificationDate()->TotalSeconds(),
              source->ModificationDate()->TotalSeconds());

    // Onto a file name, replacing what was there; nothing else is left in the folder.
    writeFile(folder / "dest/03_Intro.mp3", "stale");
    source->CopyFileTo(itemAt(folder / "dest/03_Intro.mp3"));
    EXPECT_EQ(source->LastErrorCode(), NoError);
    EXPECT_EQ(readFile(folder / "dest/03_Intro.mp3"), content);
    // The two are ABCD.mp3 from the first copy and 03_Intro.mp3 from the second. A temporary file
    // left behind would make three.
    EXPECT_EQ(itemAt(folder / "dest")->Count(), 2);

    source->CopyFileTo(itemAt(folder / "missing/x.mp3"));
    // The code is left on the source, the item the call was made on, and not on the destination.
    EXPECT_EQ(source->LastErrorCode(), DestDoesNotExistError);

    FolderItemRef destFolder = itemAt(folder / "dest");
    // A folder is refused as a source, and nothing may appear at the destination name.
    destFolder->CopyFileTo(itemAt(folder / "copy"));
    EXPECT_EQ(destFolder->LastErrorCode(), AccessDenied);
    EXPECT_FALSE(fs::exists(folder / "copy"));

    FolderItemRef empty = itemAt(folder / "empty");
    writeFile(empty->POSIXPath(), "");
    // With no bytes to copy, the new file must still appear, under the source's name as with any
    // copy into a folder.
    empty->CopyFileTo(itemAt(folder / "dest"));
    EXPECT_EQ(empty->LastErrorCode(), NoError);
    EXPECT_TRUE(fs::exists(folder / "dest/empty"));
}

TEST(FolderItem, SettingTheNameRenamesInPlaceButNeverOverAnotherItem)
{
    ScratchFolder folder;
    writeFile(folder / "NeedToRename_0", "new song");
    writeFile(folder / "taken.mp3", "old song");
    FolderItemRef temp = itemAt(folder / "NeedToRename_0");

    // An assignment has no result to return, so a refused rename can be seen only in
    // LastErrorCode. A plain POSIX rename would have replaced the old song.
    temp->Name = "taken.mp3";
    EXPECT_EQ(temp->LastErrorCode(), FileInUse);
    EXPECT_EQ(readFile(folder / "taken.mp3"), "old song");
    // After a refusal the item stays on its old name, so the attempts that follow still address
    // the same file.
    EXPECT_EQ(temp->Name(), "NeedToRename_0");

    // A slash would turn the rename into a move to another folder, so the name is refused before
    // the disk matters.
    temp->Name = "a/b";
    EXPECT_EQ(temp->LastErrorCode(), InvalidName);

    temp->Name = "01_Song.mp3";
    EXPECT_EQ(temp->LastErrorCode(), NoError);
    // After a success the item follows the file: its name and path are the new ones, and the same
    // reference can go on being used.
    EXPECT_EQ(temp->Name(), "01_Song.mp3");
    EXPECT_EQ(temp->POSIXPath(), folder / "01_Song.mp3");
    EXPECT_EQ(readFile(folder / "01_Song.mp3"), "new song");
    EXPECT_FALSE(fs::exists(folder / "NeedToRename_0"));
}

TEST(FolderItem, MoveFileToMovesAndRefusesToReplace)
{
    ScratchFolder folder;
    fs::create_directory(folder / "into");
    writeFile(folder / "a", "A");
    writeFile(folder / "into/a", "other");
    FolderItemRef a = itemAt(folder / "a");
    // A folder as destination means the same name inside it, here into/a. That name is taken, so
    // the move is refused and the file there keeps its content.
    a->MoveFileTo(itemAt(folder / "into"));
    EXPECT_EQ(a->LastErrorCode(), FileInUse);
    EXPECT_EQ(readFile(folder / "into/a"), "other");

    // The refusal has left the item on its old path, so a second move can start from it.
    // Afterwards the item stands for into/b.
    a->MoveFileTo(itemAt(folder / "into/b"));
    EXPECT_EQ(a->LastErrorCode(), NoError);
    EXPECT_EQ(a->POSIXPath(), folder / "into/b");
    EXPECT_EQ(readFile(folder / "into/b"), "A");
    EXPECT_FALSE(fs::exists(folder / "a"));
}

TEST(FolderItem, GetFolderItemTakesPathsAndNamesBesideTheApplication)
{
    ScratchFolder folder;
    platform::testing::SystemSeamsScope seams;
    platform::testing::SystemSeams::setApplicationFolder(folder.path());
    writeFile(folder / "createlogfiles", "");

    // A bare name is looked up in the application folder and gives an item whether or not a file
    // is there. An empty name is that folder itself, and an absolute path is taken as it stands.
    EXPECT_TRUE(GetFolderItem("createlogfiles")->Exists());
    EXPECT_FALSE(GetFolderItem("displayiphonebuffer")->Exists());
    EXPECT_EQ(GetFolderItem("")->POSIXPath(), folder.path());
    EXPECT_EQ(GetFolderItem(folder / "createlogfiles")->Name(), "createlogfiles");
    // A relative path with a slash and the parent folder are not names beside the application, so
    // both give nil and not an item without a file.
    EXPECT_FALSE(GetFolderItem("sub/name"));
    EXPECT_FALSE(GetFolderItem(".."));
}

TEST(FolderItem, MacTypeAndCreatorReadBackAsSet)
{
    ScratchFolder folder;
    writeFile(folder / "Melodrift Export.tab", "x");
    FolderItemRef file = itemAt(folder / "Melodrift Export.tab");
    file->MacType = "TEXT";
    file->MacCreator = "XCEL";
    EXPECT_EQ(file->MacType(), "TEXT");
    EXPECT_EQ(file->MacCreator(), "XCEL");
}

TEST(TextStreams, LinesEndAtLfCrOrCrLfAndEofFollowsTheLastLine)
{
    ScratchFolder folder;
    // Holds three line ends in turn: CR LF, CR and LF. The pair has to count as one end, or an
    // empty line would come between the first two.
    writeFile(folder / "version.txt", "4.1\r\nhttp://example.invalid/dl\rnew::features\nlast");
    Ref<TextInputStream> in = itemAt(folder / "version.txt")->OpenAsTextFile();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadLine(), "4.1");
    EXPECT_EQ(in->ReadLine(), "http://example.invalid/dl");
    EXPECT_EQ(in->ReadLine(), "new::features");
    EXPECT_FALSE(in->EOF());
    // The last line has no line end and is returned all the same. EOF turns true together with it,
    // and a read after that gives an empty string.
    EXPECT_EQ(in->ReadLine(), "last");
    EXPECT_TRUE(in->EOF());
    EXPECT_EQ(in->ReadLine(), "");

    // A two-line file with a final line end is at its end after two lines.
    writeFile(folder / "two.txt", "4.0\nhttp://example.invalid\n");
    Ref<TextInputStream> two = itemAt(folder / "two.txt")->OpenAsTextFile();
    two->ReadLine();
    two->ReadLine();
    // If EOF were still false here, a loop that reads until the end would get a third, empty line.
    EXPECT_TRUE(two->EOF());

    // A long line, and a CR LF split across the reader's chunks.
    const std::string longLine(511, 'z');
    // The CR is at offset 511 and the LF at 512, so a chunk of 512 bytes ends between them. A
    // reader that forgot the CR would return an empty line before "next".
    writeFile(folder / "long.txt", longLine + "\r\nnext");
    Ref<TextInputStream> longIn = itemAt(folder / "long.txt")->OpenAsTextFile();
    EXPECT_EQ(longIn->ReadLine(), longLine);
    EXPECT_EQ(longIn->ReadLine(), "next");
}

TEST(TextStreams, WrittenTextRoundTripsAndAppendAddsAtTheEnd)
{
    ScratchFolder folder;
    FolderItemRef file = itemAt(folder / "AddToiTunes_Logfile_2008-01-31-150405.txt");
    Ref<TextOutputStream> out = file->CreateTextFile();
    ASSERT_TRUE(out);
    // Write adds no line end and WriteLine does, so these two calls make a single line in the
    // file.
    out->Write("\"Song\"\t");
    out->WriteLine("\"Artist\"");
    out->Close();
    EXPECT_FALSE(out->WriteError());

    Ref<TextOutputStream> more = file->AppendToTextFile();
    ASSERT_TRUE(more);
    more->WriteLine("second");
    more->Close();
    EXPECT_EQ(readFile(file->POSIXPath()), std::string("\"Song\"\t\"Artist\"") + EndOfLine + "second" + EndOfLine);

    Ref<TextInputStream> in = file->OpenAsTextFile();
    // ReadAll hands back the line ends as they are in the file, where ReadLine takes them off.
    EXPECT_EQ(in->ReadAll(), readFile(file->POSIXPath()));
    EXPECT_FALSE(itemAt(folder / "none")->OpenAsTextFile());
}

} // namespace

TEST(FolderItem, ReplaceContentsIsAllOrNothingAndKeepsThePermissions)
{
    ScratchFolder folder;
    const std::string path = folder.path() + "/settings";
    writeFile(path, "old content");
    // The mode is set to a distinctive value, so a replacement that came with default permissions
    // would show.
    chmod(path.c_str(), 0640);
    FolderItemRef item = itemAt(path);

    item->replaceContents("new");
    EXPECT_EQ(item->LastErrorCode(), 0);
    EXPECT_EQ(readFile(path), "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode carries as well.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A new file is made; a folder in the way is not replaced.
    FolderItemRef fresh = itemAt(folder.path() + "/fresh");
    fresh->replaceContents("made");
    EXPECT_EQ(readFile(folder.path() + "/fresh"), "made");
    fs::create_directory(folder.path() + "/taken");
    FolderItemRef taken = itemAt(folder.path() + "/taken");
    taken->replaceContents("x");
    EXPECT_NE(taken->LastErrorCode(), 0);
    EXPECT_TRUE(fs::is_directory(folder.path() + "/taken"));

    // A link is not followed: the link itself is replaced by the file.
    writeFile(folder.path() + "/target", "target");
    fs::create_symlink(folder.path() + "/target", folder.path() + "/link");
    itemAt(folder.path() + "/link")->replaceContents("via link");
    EXPECT_EQ(readFile(folder.path() + "/target"), "target");
    EXPECT_EQ(readFile(folder.path() + "/link"), "via link");
    EXPECT_FALSE(fs::is_symlink(folder.path() + "/link"));

    // Nothing was left beside them.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // The whole list is compared, so a temporary file left by one of the replacements, the refused
    // one included, would show as an extra name.
    EXPECT_EQ(names, (std::vector<std::string>{"fresh", "link", "settings", "taken", "target"}));
}

namespace {

// What a test plants at the name a writer is about to create.
enum class Planted { Nothing, LinkToFile, DanglingLink, File };

// The name becomes the suffix of a test name, so it may hold only letters, digits and underscores.
struct PlantedCase {
    const char* name;
    Planted planted;
};

class CreateOverPlanted : public ::testing::TestWithParam<PlantedCase> { };

// Plants `planted` at `path`; an outside file that a link would lead to is `outside`.
void plant(Planted planted, const std::string& path, const std::string& outside)
{
    switch (planted) {
    case Planted::Nothing:
        break;
    case Planted::LinkToFile:
        fs::create_symlink(outside, path);
        break;
    case Planted::DanglingLink:
        // Nothing creates the file with the .none ending, so the link leads nowhere. A writer that
        // followed it would make that file, which the test looks for at the end.
        fs::create_symlink(outside + ".none", path);
        break;
    case Planted::File:
        writeFile(path, "someone else's");
        chmod(path.c_str(), 0640);
        break;
    }
}

// Sorts the names because the directory iterator gives them in no fixed order. Callers compare the
// full list to catch stray files.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs both creating writers against the planted item, then appending and opening in place.
// Creating replaces whatever holds the name, so a link there does no harm; the other two keep the
// existing file and therefore have to refuse a link.
TEST_P(CreateOverPlanted, CreatedFilesNeverWriteThroughALinkNorTruncateWhatIsThere)
{
    // The links' target lives in a folder of its own, so a listing of the working folder shows
    // just what the writer left there.
    ScratchFolder outsideFolder;
    const std::string outside = outsideFolder.path() + "/outside";
    writeFile(outside, "outside content");
    using Create = std::function<void(FolderItem&, const std::string&)>;
    // Each writer is wrapped as a function so that the same checks can follow it. A failed
    // ASSERT_TRUE inside a lambda leaves only that lambda, so the checks after the call still run.
    const std::vector<std::pair<const char*, Create>> writers = {
        {"CreateBinaryFile",
         [](FolderItem& item, const std::string& bytes) {
             Ref<BinaryStream> out = item.CreateBinaryFile("");
             ASSERT_TRUE(out);
             out->Write(bytes);
             // Until the stream closes the name holds what it held.
             if (GetParam().planted == Planted::File)
                 EXPECT_EQ(readFile(item.POSIXPath()), "someone else's");
             // Closing is the step at which the new bytes take over the name, so the write error
             // has its final value only after it.
             out->Close();
             EXPECT_FALSE(out->WriteError());
         }},
        {"CreateTextFile", [](FolderItem& item, const std::string& bytes) {
             Ref<TextOutputStream> out = item.CreateTextFile();
             ASSERT_TRUE(out);
             out->Write(bytes);
             out->Close();
             EXPECT_FALSE(out->WriteError());
         }}};
    for (const auto& [writerName, create] : writers) {
        SCOPED_TRACE(writerName);
        ScratchFolder folder;
        const std::string path = folder.path() + "/.x.tab.partial";
        plant(GetParam().planted, path, outside);
        create(*itemAt(path), "new bytes");

        EXPECT_EQ(readFile(outside), "outside content");
        // The link itself has been replaced by a plain file; had it been followed, it would still
        // be here.
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(readFile(path), "new bytes");
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{".x.tab.partial"});
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // In the other cases no file stood at the name, so there is no mode to carry over and none
        // is expected.
        if (GetParam().planted == Planted::File)
            EXPECT_EQ(st.st_mode & 0777, 0640u);
    }

    // Appending adds to a file at the name, but never through a link.
    ScratchFolder folder;
    const std::string path = folder.path() + "/log.txt";
    plant(GetParam().planted, path, outside);
    Ref<TextOutputStream> log = itemAt(path)->AppendToTextFile();
    const bool link = GetParam().planted == Planted::LinkToFile || GetParam().planted == Planted::DanglingLink;
    // A link gives nil whether or not its target exists. A free name gets a new file, and a plain
    // file is continued at its end.
    EXPECT_EQ(log.isNil(), link);
    if (log) {
        log->Write("+");
        log->Close();
    }
    EXPECT_EQ(readFile(outside), "outside content");
    // An open that creates missing files and follows links would have made this one through the
    // dangling link.
    EXPECT_FALSE(fs::exists(outside + ".none"));
    if (!link)
        EXPECT_EQ(readFile(path), GetParam().planted == Planted::File ? "someone else's+" : "+");
    // Writing in place refuses a link too.
    EXPECT_EQ(itemAt(path)->OpenAsBinaryFile(true).isNil(), link);
}

INSTANTIATE_TEST_SUITE_P(FolderItem, CreateOverPlanted,
                         ::testing::Values(PlantedCase{"FreeName", Planted::Nothing},
                                           PlantedCase{"LinkToAFileElsewhere", Planted::LinkToFile},
                                           PlantedCase{"DanglingLink", Planted::DanglingLink},
                                           PlantedCase{"SomeoneElsesFile", Planted::File}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FolderItem, CreatingOverAFolderOrAfterAFailedWriteLeavesTheNameAsItWas)
{
    ScratchFolder folder;
    fs::create_directory(folder.path() + "/taken");
    FolderItemRef taken = itemAt(folder.path() + "/taken");
    // The refusal comes when the stream is asked for, so a caller learns of it before writing a
    // byte.
    EXPECT_FALSE(taken->CreateBinaryFile(""));
    EXPECT_EQ(taken->LastErrorCode(), AccessDenied);
    EXPECT_TRUE(fs::is_directory(folder.path() + "/taken"));

    // A write that fails (a full disk, here a file-size limit) leaves the old file whole and
    // nothing beside it.
    const std::string path = folder.path() + "/prefs";
    writeFile(path, "old");
    {
        // The limit is well below the 64 bytes written, so the write has to fail. The inner block
        // keeps the limit away from the checks that follow.
        testsupport::FileSizeLimit limit(4);
        Ref<BinaryStream> out = itemAt(path)->CreateBinaryFile("");
        ASSERT_TRUE(out);
        out->Write(std::string(64, 'n'));
        out->Close();
        EXPECT_TRUE(out->WriteError());
    }
    // The stream opened normally and failed only later. The old content survives because the new
    // bytes never took over the name, and the listing shows that the unfinished file was removed.
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"prefs", "taken"}));
}

} // namespace
