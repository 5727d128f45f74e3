/*
 * Checks that an item can be turned into a record, a plain string, and found again from that
 * string later. The two helpers use separate alias objects for the two directions, so nothing but
 * the string passes from Create to Resolve. The tests then change the disk between the two steps
 * by deleting, replacing or moving the item, or damage the string itself. A lookup that fails must
 * give a null item.
 */
#include "platform/plugins/MacAliasMBS.h"
#include "platform/files/FolderItem.h"
#include "platform/files/FilesTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <strings.h>

using namespace platform;
using filestest::ScratchFolder;
using filestest::writeFile;
namespace fs = std::filesystem;

namespace {

// Makes the record with a fresh alias; 0 from Create means success. `relative` may be null, which
// gives a record not tied to a base folder.
std::string recordOf(const FolderItemRef& item, const FolderItemRef& relative = nullptr)
{
    MacAliasMBS alias;
    EXPECT_EQ(alias.Create(relative, item), 0);
    return alias.GetRecord();
}

FolderItemRef resolve(const std::string& record, const FolderItemRef& relative = nullptr)
{
    MacAliasMBS alias;
    alias.SetRecord(record);
    return alias.Resolve(relative, 1);
}

TEST(MacAliasMBS, RecordOfAnExistingItemLeadsBackToIt)
{
    ScratchFolder scratch;
    fs::create_directories(scratch / "Music/iTunes");
    writeFile(scratch / "Music/iTunes/iTunes Music Library.xml", "<plist/>");
    for (const std::string& path : {scratch / "Music/iTunes/iTunes Music Library.xml", scratch / "Music"}) {
        SCOPED_TRACE(path);
        const std::string record = recordOf(FolderItem::fromPath(path));
        ASSERT_FALSE(record.empty());
        // A real record must not read as the three letters "nil" in any letter case, since that
        // text is among those that must resolve to nothing below.
        EXPECT_FALSE(record.size() == 3 && strncasecmp(record.c_str(), "nil", 3) == 0);
        FolderItemRef back = resolve(record);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->POSIXPath(), path);
    }
}

TEST(MacAliasMBS, RecordOfADeletedItemGivesNil)
{
    ScratchFolder scratch;
    writeFile(scratch / "QuickTime Player.app", "x");
    const std::string record = recordOf(FolderItem::fromPath(scratch / "QuickTime Player.app"));
    fs::remove(scratch / "QuickTime Player.app");
    MacAliasMBS alias;
    alias.SetRecord(record);
    // The record itself is intact here; only its item is gone, and the error code tells which kind
    // of failure it was.
    EXPECT_FALSE(alias.Resolve(nullptr, 1));
    EXPECT_EQ(alias.Lasterror(), MacAliasMBS::kFileNotFound);
}

TEST(MacAliasMBS, NoRecordForWhatIsNotThere)
{
    ScratchFolder scratch;
    MacAliasMBS alias;
    EXPECT_EQ(alias.Create(nullptr, nullptr), MacAliasMBS::kParamError);
    // After a failed Create the record is empty, so a caller who stores it regardless keeps
    // nothing that could resolve.
    EXPECT_EQ(alias.GetRecord(), "");
    EXPECT_EQ(alias.Create(nullptr, FolderItem::fromPath(scratch / "missing")), MacAliasMBS::kParamError);
    EXPECT_EQ(alias.GetRecord(), "");
}

// Records come back from a preferences file that may be damaged or older: none of these may
// lead anywhere, and none may crash.
TEST(MacAliasMBS, DamagedOrForeignRecordsResolveToNil)
{
    ScratchFolder scratch;
    writeFile(scratch / "f", "x");
    const std::string good = recordOf(FolderItem::fromPath(scratch / "f"));
    // Besides foreign texts, this has the good record one byte short, one byte long, and with
    // bytes 21 to 24 overwritten by 0xFF at unchanged length. The explicit 4 gives the length of
    // the inserted piece.
    std::vector<std::string> bad = {"", "nil", "NIL", std::string("MDAL"), good.substr(0, good.size() - 1), good + "x",
                                    good.substr(0, 21) + std::string("\xFF\xFF\xFF\xFF", 4) + good.substr(25),
                                    std::string(5000, '\xAB')};
    // Adds prefixes in steps of three: a record of 10 bytes would be cut to 0, 3, 6 and 9. A cut
    // stays below the full size, so the intact record never joins the list.
    for (size_t cut = 0; cut < good.size(); cut += 3)
        bad.push_back(good.substr(0, cut));
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_FALSE(resolve(bad[i]));
    }
    // The undamaged record still resolves, so the rejections above come from the damage and not
    // from a missing file.
    EXPECT_TRUE(resolve(good));
}

TEST(MacAliasMBS, AFileReplacedAtItsPlaceResolvesAndAsksForAnUpdate)
{
    ScratchFolder scratch;
    writeFile(scratch / "lib.xml", "old");
    FolderItemRef file = FolderItem::fromPath(scratch / "lib.xml");
    const std::string record = recordOf(file);
    // Saved the careful way: a new file renamed over the old one, so a new inode.
    writeFile(scratch / "lib.xml.new", "new");
    fs::rename(scratch / "lib.xml.new", scratch / "lib.xml");

    MacAliasMBS alias;
    alias.SetRecord(record);
    FolderItemRef back = alias.Resolve(nullptr, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->POSIXPath(), scratch / "lib.xml");
    EXPECT_TRUE(alias.needsUpdate());
    // Update rewrites the record for the item found. The second Resolve then leaves the flag off,
    // which shows that the new record matches the new file.
    EXPECT_EQ(alias.Update(nullptr, back), 0);
    EXPECT_FALSE(alias.needsUpdate());
    ASSERT_TRUE(alias.Resolve(nullptr, 1));
    EXPECT_FALSE(alias.needsUpdate());
}

TEST(MacAliasMBS, RelativeRecordFollowsItsFolderWhenBothMove)
{
    ScratchFolder scratch;
    fs::create_directories(scratch / "old/base/sub");
    writeFile(scratch / "old/base/sub/item", "x");
    const std::string record =
        recordOf(FolderItem::fromPath(scratch / "old/base/sub/item"), FolderItem::fromPath(scratch / "old/base"));
    // Renaming the parent moves base and item together: the absolute path changes, while
    // `sub/item` below the base stays the same.
    fs::rename(scratch / "old", scratch / "new");
    FolderItemRef back = resolve(record, FolderItem::fromPath(scratch / "new/base"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->POSIXPath(), scratch / "new/base/sub/item");
    // Without the base folder there is only the old place to go by, and nothing is there any more.
    EXPECT_FALSE(resolve(record));
}

} // namespace
