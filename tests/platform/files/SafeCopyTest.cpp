/*
 * Checks the copy code against real files, links and a FIFO laid out in a scratch folder that each
 * file-touching test makes for itself. The usual path is openSource or openSourceBeneath for a
 * source handle, openFolder for a folder handle, then copyFile, or CopyJob where the copy is to be
 * discarded. Tests that slow, fail or observe that path set hooks in seams::copySeam(), which is
 * shared between tests, so they hold a CopySeamScope to empty it again. Results are checked
 * together with what is left in the folder, since a refused or failed copy must also leave the
 * right files behind.
 */
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SafeCopy.h"
#include "platform/files/Seams.h"
#include "platform/files/FilesTestSupport.h"

#include "support/ScratchFolder.h"
#include "support/Threads.h"

#include "platform/runtime/Timer.h"
#include "platform/testing/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Takes the fs::path that scratch / name yields and hands the string-based helper its text, which
// spares the tests the conversion.
void writeFile(const fs::path& path, const std::string& bytes)
{
    filestest::writeFile(path.string(), bytes);
}

std::string readFile(const fs::path& path)
{
    return filestest::readFile(path.string());
}

// Leaves the copy seam as it found it: empty.
struct CopySeamScope {
    // Runs on an early return from a failed ASSERT too, so hooks that capture a test's locals by
    // reference do not stay behind for the next test.
    ~CopySeamScope() { seams::copySeam() = {}; }
};

// The root bounds where a path may end up, not how it gets there: a link is followed as long as
// its target stays beneath the root. The FIFO has no writer, so an open that waited for one would
// hang the test instead of failing it.
TEST(SafeCopy, OpensSourcesInsideTheirRootOnlyAndNeverWaitsOnAFifo)
{
    testsupport::ScratchFolder scratch("safecopy");
    fs::create_directories(scratch / "root/inner");
    writeFile(scratch / "root/inner/song.mp3", "song");
    writeFile(scratch / "private.txt", "the user's own file");
    fs::create_symlink("song.mp3", scratch / "root/inner/inside-link.mp3");
    // Two steps up from root/inner is the scratch folder, so this relative link reaches
    // private.txt just outside the root.
    fs::create_symlink("../../private.txt", scratch / "root/inner/climbing-link.mp3");
    fs::create_symlink(scratch / "private.txt", scratch / "root/inner/absolute-link.mp3");
    // Here the link is a folder in the middle of the path. outer-folder/private.txt names a file
    // that does exist, so the refusal has to be Outside and not Missing.
    fs::create_symlink(scratch.path(), scratch / "root/outer-folder");
    ASSERT_EQ(mkfifo((scratch / "root/inner/fifo.mp3").c_str(), 0600), 0);

    const std::string root = (scratch / "root").string();
    struct Case {
        const char* path;
        SourceOutcome outcome;
    };
    const Case cases[] = {
        {"inner/song.mp3", SourceOutcome::Opened},
        {"inner/inside-link.mp3", SourceOutcome::Opened},
        {"inner/climbing-link.mp3", SourceOutcome::Outside},
        {"inner/absolute-link.mp3", SourceOutcome::Outside},
        {"outer-folder/private.txt", SourceOutcome::Outside},
        {"../private.txt", SourceOutcome::Outside},
        {"inner/fifo.mp3", SourceOutcome::NotAFile},
        {"inner", SourceOutcome::NotAFile},
        {"inner/missing.mp3", SourceOutcome::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SourceResult result = openSourceBeneath(root, c.path);
        EXPECT_EQ(result.outcome, c.outcome);
        // A file comes back exactly when the outcome is Opened, so a caller can test either one.
        EXPECT_EQ(result.file != nullptr, c.outcome == SourceOutcome::Opened);
    }
    EXPECT_EQ(openSourceBeneath(root, "inner/song.mp3").file->length(), 4);
    EXPECT_EQ(openSource((scratch / "root/inner/fifo.mp3").string()).outcome, SourceOutcome::NotAFile);

    // The database reader's stream refuses a FIFO just as promptly.
    FolderItemRef fifo = FolderItem::fromPath((scratch / "root/inner/fifo.mp3").string());
    EXPECT_TRUE(fifo->OpenAsBinaryFile(false).isNil());
    EXPECT_EQ(fifo->LastErrorCode(), AccessDenied);
    // A refused copy leaves no target behind, not even an empty one.
    fifo->CopyFileTo(FolderItem::fromPath((scratch / "copy").string()));
    EXPECT_EQ(fifo->LastErrorCode(), AccessDenied);
    EXPECT_FALSE(fs::exists(scratch / "copy"));
}

// The calls in the thread are written as plain blocking calls. The hook notes which thread makes
// each look-up, and the timer shows that the event loop is still served meanwhile. The results go
// into locals captured by reference, so they are read only after the thread is done.
TEST(SafeCopy, AThreadsLookUpsAreMadeOnAWorkerWhileTheEventLoopRuns)
{
    // A device that answers one request at a time keeps each look-up waiting behind the copy
    // worker's reads; here every look-up takes 40 ms.
    testsupport::ScratchFolder scratch("safecopy");
    fs::create_directories(scratch / "device/inner");
    writeFile(scratch / "device/inner/song.mp3", "song");
    fs::create_directories(scratch / "target");
    // Declared before mutex and madeOn, so destroyed after them: the hook still refers to both
    // until the seam is emptied. That is why no look-up may be left running when the test ends.
    CopySeamScope seamScope;
    std::mutex mutex;
    std::vector<std::thread::id> madeOn;
    seams::copySeam().beforeLookup = [&] {
        {
            // The lock covers the push only. Held through the sleep, it would make seen() wait up
            // to 40 ms on the event loop's thread.
            std::lock_guard<std::mutex> lock(mutex);
            madeOn.push_back(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    };
    int ticks = 0;
    platform::Timer ticker;
    ticker.Action = [&] { ++ticks; };
    ticker.Period = 5;
    ticker.Mode = 2;

    const std::string root = (scratch / "device").string();
    const std::string target = (scratch / "target").string();
    SourceResult beneath, direct;
    FolderResult folder, sub;
    ItemStatus status;
    std::vector<std::string> entries;
    // Starts as true for both, so a false later on can only come from the probe.
    NameComparison comparison{true, true};
    auto thread = testsupport::runInThread([&] {
        beneath = openSourceBeneath(root, "inner/song.mp3");
        direct = openSource(root + "/inner/song.mp3");
        folder = openFolder(target);
        sub = openSubfolder(folder.folder, "Artist", /*create=*/true);
        status = itemStatus(sub.folder, "song.mp3");
        entries = folderEntries(folder.folder);
        comparison = probeNameComparison(sub.folder);
        EXPECT_EQ(direct.file->length(), 4);
        direct = {}; // closed, on a worker too
    });
    auto seen = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return madeOn.size();
    };
    // Eight look-ups: the seven calls that open, inspect, list or probe, and the close of direct.
    // The count is waited for as well as the thread, since the thread's end alone need not show
    // that the close has run.
    ASSERT_TRUE(platform::testing::processUntil([&] { return thread->done() && seen() == 8; }, 5000));
    ticker.Mode = 0;

    ASSERT_TRUE(beneath.file);
    EXPECT_EQ(beneath.file->length(), 4);
    ASSERT_TRUE(folder.folder);
    ASSERT_TRUE(sub.folder);
    EXPECT_TRUE(fs::is_directory(scratch / "target/Artist"));
    EXPECT_EQ(status.kind, ItemKind::Missing);
    EXPECT_EQ(entries, std::vector<std::string>{"Artist"});
    EXPECT_FALSE(comparison.ignoresCase);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(madeOn.size(), 8u);
        for (const std::thread::id& id : madeOn)
            EXPECT_NE(id, std::this_thread::get_id()) << "a look-up held the event loop's thread";
        // Emptied so that the next part counts from zero: one open made here, then two closes.
        madeOn.clear();
    }
    // About 280 ms of look-ups: the timer went on firing meanwhile.
    EXPECT_GE(ticks, 10);

    // Outside any thread the call is made where it stands: there is nobody to wait for it.
    SourceFileRef opened = openSource(root + "/inner/song.mp3").file;
    EXPECT_TRUE(opened);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(madeOn.size(), 1u);
        EXPECT_EQ(madeOn[0], std::this_thread::get_id());
    }
    // direct was emptied in the thread, so opened and beneath are the two source files still held.
    // Letting them go brings the count from 1 to 3.
    opened.reset();
    beneath = {};
    // Both closes are seen before the hook's data goes.
    ASSERT_TRUE(platform::testing::processUntil([&] { return seen() == 3; }, 5000));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_NE(madeOn[1], std::this_thread::get_id()) << "the close waited on the event loop's thread";
    EXPECT_NE(madeOn[2], std::this_thread::get_id());
}

// Each call passes true for create, yet only a free name gets a folder: a link or a file already
// under the name gives NotAFolder, and .. is refused as Failed. The empty elsewhere folder shows
// that nothing was made through the link.
TEST(SafeCopy, NeverOpensAFolderThroughALink)
{
    testsupport::ScratchFolder scratch("safecopy");
    fs::create_directories(scratch / "dest");
    fs::create_directories(scratch / "elsewhere");
    fs::create_symlink(scratch / "elsewhere", scratch / "dest/Linked");
    writeFile(scratch / "dest/File", "x");

    const FolderResult dest = openFolder((scratch / "dest").string());
    ASSERT_EQ(dest.outcome, FolderOutcome::Opened);
    EXPECT_EQ(openSubfolder(dest.folder, "Linked", true).outcome, FolderOutcome::NotAFolder);
    EXPECT_EQ(openSubfolder(dest.folder, "File", true).outcome, FolderOutcome::NotAFolder);
    EXPECT_EQ(openSubfolder(dest.folder, "..", true).outcome, FolderOutcome::Failed);
    const FolderResult made = openSubfolder(dest.folder, "New", true);
    ASSERT_EQ(made.outcome, FolderOutcome::Opened);
    EXPECT_TRUE(fs::is_directory(scratch / "dest/New"));
    EXPECT_EQ(made.folder->path(), (scratch / "dest/New").string());
    EXPECT_TRUE(fs::is_empty(scratch / "elsewhere"));

    // What stands under a name is told without following it.
    fs::create_symlink(scratch / "nowhere", scratch / "dest/dangling");
    // The link's target does not exist, so a check that followed it would answer Missing. Link
    // tells the caller that the name is taken all the same.
    EXPECT_EQ(itemStatus(dest.folder, "dangling").kind, ItemKind::Link);
    EXPECT_EQ(itemStatus(dest.folder, "Linked").kind, ItemKind::Link);
    EXPECT_EQ(itemStatus(dest.folder, "File").kind, ItemKind::File);
    EXPECT_EQ(itemStatus(dest.folder, "New").kind, ItemKind::Folder);
    EXPECT_EQ(itemStatus(dest.folder, "none").kind, ItemKind::Missing);
}

// The cases run in order and build on each other: old and link are first refused under
// KeepExisting, then replaced. One source handle serves them all, so each copy must read from the
// file's beginning whatever was read before.
TEST(SafeCopy, CopiesReplacesOrKeepsAndNeverWritesThroughALink)
{
    testsupport::ScratchFolder scratch("safecopy");
    fs::create_directories(scratch / "dest");
    // 3 MiB and 5 bytes, 3145733 in all, so the copy ends in a piece that is not a whole MiB.
    writeFile(scratch / "source", std::string(3 * 1048576 + 5, 's'));
    writeFile(scratch / "outside", "outside");
    fs::create_symlink(scratch / "outside", scratch / "dest/link");
    writeFile(scratch / "dest/old", "old");
    const FolderResult dest = openFolder((scratch / "dest").string());
    const SourceFileRef source = openSource((scratch / "source").string()).file;
    ASSERT_TRUE(source);

    struct Case {
        const char* name;
        MoveRule rule;
        CopyStatus status;
    };
    const Case cases[] = {
        {"new", MoveRule::KeepExisting, CopyStatus::Copied},
        {"old", MoveRule::KeepExisting, CopyStatus::TargetTaken},
        {"link", MoveRule::KeepExisting, CopyStatus::TargetTaken},
        {"old", MoveRule::Replace, CopyStatus::Copied},
        {"link", MoveRule::Replace, CopyStatus::Copied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.rule == MoveRule::Replace ? " replace" : " keep"));
        const CopyResult result = copyFile({source, dest.folder, c.name, c.rule, c.rule == MoveRule::Replace});
        EXPECT_EQ(result.status, c.status);
    }
    EXPECT_EQ(readFile(scratch / "dest/new"), readFile(scratch / "source"));
    EXPECT_EQ(readFile(scratch / "dest/old"), readFile(scratch / "source"));
    EXPECT_FALSE(fs::is_symlink(scratch / "dest/link")) << "the link itself is replaced";
    EXPECT_EQ(readFile(scratch / "outside"), "outside") << "never written through";
    // The folder must hold something, or the loop below would pass without looking at a single
    // name.
    EXPECT_EQ(fs::directory_iterator(scratch / "dest") == fs::directory_iterator(), false);
    // rfind with position 0 can match only at the very start, so npos means the name does not
    // begin with the prefix.
    for (const auto& entry : fs::directory_iterator(scratch / "dest"))
        EXPECT_EQ(entry.path().filename().string().rfind(".melodrift", 0), std::string::npos) << entry.path();
}

// The name is free when the copy starts and taken after its first read, so a check made only at
// the start would miss it. KeepExisting has to be settled at the moment the finished copy takes
// its name.
TEST(SafeCopy, AKeptNameIsNeverReplacedEvenWhenAFileAppearsDuringTheCopy)
{
    testsupport::ScratchFolder scratch("safecopy");
    CopySeamScope seamScope;
    fs::create_directories(scratch / "dest");
    writeFile(scratch / "source", std::string(2 * 1048576, 's'));
    const FolderResult dest = openFolder((scratch / "dest").string());
    const SourceFileRef source = openSource((scratch / "source").string()).file;
    // Called after reads of the source; the exists test makes it write the file once and not again
    // after a later read.
    seams::copySeam().afterRead = [&](int64_t) {
        if (!fs::exists(scratch / "dest/song"))
            writeFile(scratch / "dest/song", "appeared meanwhile");
    };
    EXPECT_EQ(copyFile({source, dest.folder, "song", MoveRule::KeepExisting, false}).status, CopyStatus::TargetTaken);
    EXPECT_EQ(readFile(scratch / "dest/song"), "appeared meanwhile");
}

// discard meets three cases: a copy still running, a finished copy whose file is still its own,
// and a finished copy whose name now belongs to another file. Only the last leaves a file in dest.
TEST(SafeCopy, ADiscardedCopyLeavesNothingUnderItsNameWhenItEnds)
{
    testsupport::ScratchFolder scratch("safecopy");
    CopySeamScope seamScope;
    fs::create_directories(scratch / "dest");
    writeFile(scratch / "source", std::string(3 * 1048576, 's'));
    const FolderResult dest = openFolder((scratch / "dest").string());
    const SourceFileRef source = openSource((scratch / "source").string()).file;
    ASSERT_TRUE(source);

    // Discarded while it runs: it never takes its name.
    seams::copySeam().sourceMsPerMiB = 30;
    // At 30 ms for each MiB the 3 MiB source takes about 90 ms, which leaves discard time to
    // arrive before the copy ends.
    CopyJobRef running = CopyJob::start({source, dest.folder, "running", MoveRule::KeepExisting, false});
    running->discard();
    EXPECT_EQ(running->wait().status, CopyStatus::Cancelled);
    // Back to full speed for the two copies below.
    seams::copySeam() = {};

    // Discarded once it is done: its file goes again.
    CopyJobRef done = CopyJob::start({source, dest.folder, "done", MoveRule::KeepExisting, false});
    ASSERT_EQ(done->wait().status, CopyStatus::Copied);
    done->discard();
    // wait may be called again: the job answered Copied before, and answers Cancelled once its
    // file has been taken away.
    EXPECT_EQ(done->wait().status, CopyStatus::Cancelled);

    // A file put under the name since is somebody else's: it stays.
    CopyJobRef replaced = CopyJob::start({source, dest.folder, "replaced", MoveRule::KeepExisting, false});
    ASSERT_EQ(replaced->wait().status, CopyStatus::Copied);
    fs::remove(scratch / "dest/replaced");
    writeFile(scratch / "dest/replaced", "the user's");
    // The name alone is not enough for discard to go by: it matches here, but the file the job
    // made is gone.
    replaced->discard();
    EXPECT_EQ(readFile(scratch / "dest/replaced"), "the user's");

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scratch / "dest"))
        left.push_back(entry.path().filename().string());
    // running and done are gone, and no unfinished piece of a copy is left under another name.
    EXPECT_EQ(left, std::vector<std::string>{"replaced"});
}

// Every case copies with Replace over an existing song. The old file must survive each failure, so
// it may be given up only once the whole source has been read.
TEST(SafeCopy, ASourceThatShrinksOrFailsLeavesNothingBehind)
{
    testsupport::ScratchFolder scratch("safecopy");
    CopySeamScope seamScope;
    fs::create_directories(scratch / "dest");
    writeFile(scratch / "dest/song", "the old copy");
    const FolderResult dest = openFolder((scratch / "dest").string());
    struct Case {
        const char* caseName;
        int64_t size;
        // Sets up the failure. It is called after the source has been opened, so the handle dates
        // from when the file had its full size.
        std::function<void()> arrange;
        CopyStatus status;
    };
    const fs::path sourcePath = scratch / "source";
    // The first case opens 3145728 bytes and cuts the file to 1000 after a read; the second goes
    // from 4000 to 10 before the copy starts; the third lets 1 MiB of 3 through and then fails. A
    // source that ends early and a read that fails are reported as different statuses.
    const Case cases[] = {
        {"shrinks after the first read", 3 * 1048576,
         [&] { seams::copySeam().afterRead = [&](int64_t) { fs::resize_file(sourcePath, 1000); }; },
         CopyStatus::SourceShort},
        {"shorter than when it was opened", 4000, [&] { fs::resize_file(sourcePath, 10); }, CopyStatus::SourceShort},
        {"fails after a MiB", 3 * 1048576, [] { seams::copySeam().failReadAfter = 1048576; }, CopyStatus::ReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        seams::copySeam() = {};
        // Written anew for each case, because the ones before may have cut the file short.
        writeFile(sourcePath, std::string(static_cast<size_t>(c.size), 'n'));
        const SourceFileRef source = openSource(sourcePath.string()).file;
        c.arrange();
        EXPECT_EQ(copyFile({source, dest.folder, "song", MoveRule::Replace, true}).status, c.status);
        seams::copySeam() = {};
        // Compared inside EXPECT_TRUE, which prints no file contents on failure; a wrong result
        // here could be megabytes long.
        EXPECT_TRUE(readFile(scratch / "dest/song") == "the old copy");
        // One entry, song itself: nothing half-copied stays beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "dest"), fs::directory_iterator()), 1);
    }
}

TEST(SafeCopy, AnOrdinaryFolderComparesNamesExactly)
{
    // This machine's own file systems compare names byte for byte; the probe finds that, and
    // leaves nothing behind.
    testsupport::ScratchFolder scratch("safecopy");
    const FolderResult folder = openFolder(scratch.path().string());
    const NameComparison how = probeNameComparison(folder.folder);
    EXPECT_FALSE(how.ignoresCase);
    EXPECT_FALSE(how.normalises);
    EXPECT_TRUE(fs::is_empty(scratch.path()));
    // The probe's answer goes straight into nameKey: with neither kind of folding, names that
    // differ only in the case of one letter keep different keys.
    EXPECT_NE(nameKey("Song.mp3", how), nameKey("song.mp3", how));
}

// Equal keys mean that two names count as the same one under the given comparison. Case and
// normalisation are folded independently, so each is also checked for leaving the other difference
// alone.
TEST(SafeCopy, NameKeysFoldAsTheDriveDoes)
{
    // The same accented letter written two ways in UTF-8: here as the single code point U+00E9,
    // below as a plain e followed by the combining accent U+0301. Byte for byte the two names
    // differ.
    const std::string composed = "Caf\xC3\xA9.mp3";
    const std::string decomposed = "Cafe\xCC\x81.mp3";
    const NameComparison caseOnly{true, false};
    const NameComparison normaliseOnly{false, true};
    const NameComparison both{true, true};
    EXPECT_EQ(nameKey("SONG.mp3", caseOnly), nameKey("song.MP3", caseOnly));
    EXPECT_NE(nameKey(composed, caseOnly), nameKey(decomposed, caseOnly));
    EXPECT_EQ(nameKey(composed, normaliseOnly), nameKey(decomposed, normaliseOnly));
    EXPECT_NE(nameKey("SONG.mp3", normaliseOnly), nameKey("song.mp3", normaliseOnly));
    // Needs both foldings at once: a capital U+00C9 in one code point against a small e with a
    // separate accent. Case folding therefore has to reach beyond ASCII.
    EXPECT_EQ(nameKey("CAF\xC3\x89.mp3", both), nameKey(decomposed, both));
}

} // namespace
