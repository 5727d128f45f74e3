/*
 * Copies single files inside a scratch folder and checks the result on disk: the bytes, the names
 * left behind and the second bar of the progress window. Each test writes its sources, calls
 * CopyFile for a plain yes or no or copyFileChecked where the exact outcome matters, then reads
 * the folder back. The last argument is a limit in MiB: a source up to that size is copied whole,
 * a larger one is streamed, and it is the streamed way that shows the bar and heeds a cancel. The
 * cancel flag and the progress window are global, so the fixture resets them around each test.
 */
#include "copy/cvFileModule.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "CopyTestSupport.h"

#include <gtest/gtest.h>

using namespace copytest;

namespace {

// Being 64-bit, it keeps products such as 10 * kMiB + 1 = 10485761 in int64_t, the type of the
// sizes below.
constexpr int64_t kMiB = 1048576;
constexpr int32_t kLimitMiB = 10;

class CopyFileTest : public ::testing::Test {
protected:
    // A cancel flag left set by an earlier test would make the streamed copies here end as
    // Cancelled.
    void SetUp() override { Module1::CancelList = false; }
    void TearDown() override
    {
        // Two tests leave the flag set on purpose, and the window outlives a copy, so both are put
        // back here.
        Module1::CancelList = false;
        if (ProgressWindow::exists())
            ProgressWindow::instance().Close();
    }

    platform::ProgressBar& fileBar() { return ProgressWindow::instance().ProgressBar2; }

    ScratchFolder scratch;
};

} // namespace

TEST_F(CopyFileTest, CopiesWholeUpToTheLimitAndStreamsAboveIt)
{
    // `streamed` is the expected way of copying, read off the bar afterwards: shown for a streamed
    // copy, hidden for a whole one.
    struct Case {
        const char* caseName;
        int64_t size;
        bool streamed;
    };
    const Case cases[] = {
        {"empty", 0, false},
        {"one byte", 1, false},
        {"exactly the limit", kLimitMiB * kMiB, false},
        {"one byte above the limit", kLimitMiB * kMiB + 1, true},
        {"two batches and a bit", 21 * kMiB + 5, true},
    };
    // The seed gives each case its own bytes. It is raised before the names are built, so the
    // first case has the bytes of seed 1 in "source-2" and "copy-2".
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        const std::string bytes = patternBytes(c.size, seed++);
        const fs::path source = scratch / ("source-" + std::to_string(seed));
        const fs::path copy = scratch / ("copy-" + std::to_string(seed));
        writeFile(source, bytes);
        // The bar is left as an earlier streamed copy leaves it: shown and full.
        fileBar().Visible = true;

        EXPECT_TRUE(cvFileModule::CopyFile(item(source), item(copy), true, kLimitMiB));
        EXPECT_EQ(readFile(copy), bytes);
        // As the bar was shown beforehand, a whole copy passes only if it hides the bar itself.
        EXPECT_EQ(fileBar().Visible.get(), c.streamed);
        if (c.streamed) {
            // The bar's range is its own width, and a finished copy has to leave it at the end of
            // that range.
            EXPECT_EQ(fileBar().Maximum.get(), fileBar().Width.get());
            EXPECT_EQ(fileBar().Value.get(), fileBar().Maximum.get());
        }
    }
    // Nothing but sources and copies: no partial file left anywhere.
    EXPECT_EQ(namesIn(scratch.path()).size(), 2 * std::size(cases));
}

TEST_F(CopyFileTest, ALimitOfZeroStreamsEveryFileThatIsNotEmpty)
{
    // With a limit of 0 even 3000 bytes are above it, so this small file is streamed.
    const std::string bytes = patternBytes(3000, 7);
    writeFile(scratch / "a", bytes);
    EXPECT_TRUE(cvFileModule::CopyFile(item(scratch / "a"), item(scratch / "b"), true, 0));
    EXPECT_EQ(readFile(scratch / "b"), bytes);
    EXPECT_TRUE(fileBar().Visible.get());

    // Size 0 is not above a limit of 0, so the empty file is copied whole. That hides the bar
    // which the streamed copy before it left showing.
    writeFile(scratch / "empty", "");
    EXPECT_TRUE(cvFileModule::CopyFile(item(scratch / "empty"), item(scratch / "empty-copy"), true, 0));
    EXPECT_TRUE(fs::exists(scratch / "empty-copy"));
    EXPECT_FALSE(fileBar().Visible.get());
}

TEST_F(CopyFileTest, AFolderDestinationReceivesTheFileUnderItsOwnName)
{
    const std::string bytes = patternBytes(1000, 3);
    writeFile(scratch / "ABCD.mp3", bytes);
    fs::create_directories(scratch / "dest");
    EXPECT_TRUE(cvFileModule::CopyFile(item(scratch / "ABCD.mp3"), item(scratch / "dest"), true, kLimitMiB));
    EXPECT_EQ(readFile(scratch / "dest" / "ABCD.mp3"), bytes);
}

TEST_F(CopyFileTest, RejectsWhatIsNoFileToCopyAndCreatesNothing)
{
    fs::create_directories(scratch / "a folder");
    fs::create_directories(scratch / "dest");
    writeFile(scratch / "song.mp3", "abc");

    // In turn: no source, no destination, a source that does not exist, and a folder as the
    // source. The first and the last two aim into "dest", which must still be empty at the end.
    EXPECT_FALSE(cvFileModule::CopyFile(nullptr, item(scratch / "dest" / "x"), true, kLimitMiB));
    EXPECT_FALSE(cvFileModule::CopyFile(item(scratch / "song.mp3"), nullptr, true, kLimitMiB));
    EXPECT_FALSE(cvFileModule::CopyFile(item(scratch / "missing"), item(scratch / "dest" / "x"), true, kLimitMiB));
    EXPECT_FALSE(cvFileModule::CopyFile(item(scratch / "a folder"), item(scratch / "dest" / "x"), true, kLimitMiB));
    EXPECT_TRUE(namesIn(scratch / "dest").empty());
}

TEST_F(CopyFileTest, NeverWritesIntoOrOverAFolderStandingWhereTheFileShouldGo)
{
    // The 100-byte file goes whole under the limit of 10 MiB, the 2 MiB file is streamed under a
    // limit of 1, so both ways of copying meet a folder in their place.
    writeFile(scratch / "song.mp3", patternBytes(100, 1));
    writeFile(scratch / "big.mp3", patternBytes(2 * kMiB, 2));
    // The folder "dest/song.mp3" stands where copying "song.mp3" into "dest" would write.
    fs::create_directories(scratch / "dest" / "song.mp3");
    fs::create_directories(scratch / "dest" / "big.mp3");
    writeFile(scratch / "dest" / "song.mp3" / "keep", "kept");

    EXPECT_FALSE(cvFileModule::CopyFile(item(scratch / "song.mp3"), item(scratch / "dest"), true, kLimitMiB));
    EXPECT_FALSE(cvFileModule::CopyFile(item(scratch / "big.mp3"), item(scratch / "dest"), true, 1));
    EXPECT_EQ(namesIn(scratch / "dest" / "song.mp3"), std::vector<std::string>{"keep"});
    EXPECT_TRUE(namesIn(scratch / "dest" / "big.mp3").empty());
    EXPECT_EQ(namesIn(scratch / "dest"), (std::vector<std::string>{"big.mp3", "song.mp3"}));
}

TEST_F(CopyFileTest, ReplacesAnExistingFileWithTheCompleteCopy)
{
    // Under the limit of 1 MiB used below, 5000 bytes are copied whole and 3 MiB are streamed.
    for (const int64_t size : {int64_t(5000), 3 * kMiB}) {
        SCOPED_TRACE(size);
        const std::string bytes = patternBytes(size, 11);
        writeFile(scratch / "new", bytes);
        // Written anew in each round, since the round before has replaced it with its copy.
        writeFile(scratch / "old", "the old file, longer than nothing");
        EXPECT_TRUE(cvFileModule::CopyFile(item(scratch / "new"), item(scratch / "old"), true, 1));
        EXPECT_EQ(readFile(scratch / "old"), bytes);
    }
    EXPECT_EQ(namesIn(scratch.path()), (std::vector<std::string>{"new", "old"}));
}

TEST_F(CopyFileTest, ACancelSetBeforehandStopsOnlyAStreamedCopy)
{
    // 1 MiB stays under the limit of 10 and is copied whole, so the flag has no effect on it. The
    // other file is one byte above the limit and is streamed.
    writeFile(scratch / "small", patternBytes(kMiB, 1));
    writeFile(scratch / "large", patternBytes(kLimitMiB * kMiB + 1, 2));
    Module1::CancelList = true;

    EXPECT_TRUE(cvFileModule::CopyFile(item(scratch / "small"), item(scratch / "small-copy"), true, kLimitMiB));
    EXPECT_EQ(readFile(scratch / "small-copy"), readFile(scratch / "small"));

    // CopyFile returns only true or false; copyFileChecked is used because Cancelled has to be
    // told apart from Failed.
    EXPECT_EQ(cvFileModule::copyFileChecked(item(scratch / "large"), item(scratch / "large-copy"), true, kLimitMiB),
              cvFileModule::CopyOutcome::Cancelled);
    EXPECT_FALSE(fs::exists(scratch / "large-copy"));
    // A cancelled copy leaves the bar as a finished one does, shown and full.
    EXPECT_TRUE(fileBar().Visible.get());
    EXPECT_EQ(fileBar().Value.get(), fileBar().Maximum.get());
    EXPECT_TRUE(Module1::CancelList) << "the caller sees the cancel";
    EXPECT_EQ(namesIn(scratch.path()), (std::vector<std::string>{"large", "small", "small-copy"}));
}

TEST_F(CopyFileTest, ACancelDuringAStreamedCopyLeavesTheOldFileAndNoPartialFile)
{
    // Large enough that the copy is still running when the test has seen its first bytes and sets
    // the flag.
    const int64_t size = 96 * kMiB;
    writeFile(scratch / "large", patternBytes(size, 5));
    writeFile(scratch / "dest" / "large", "an earlier copy");
    // Starts as Failed so that a thread which never assigns it cannot pass. It is written on the
    // copy thread and read only once done() has returned true.
    cvFileModule::CopyOutcome outcome = cvFileModule::CopyOutcome::Failed;
    auto thread = runInThread([&] {
        outcome = cvFileModule::copyFileChecked(item(scratch / "large"), item(scratch / "dest" / "large"), true, 1);
    });

    // Cancel once the copy is under way and has written part of the file.
    ASSERT_TRUE(platform::testing::processUntil(
        [&] {
            // Also ends the wait when the copy is already over; the assertion after the wait tells
            // this case from the one the test needs.
            if (thread->done())
                return true;
            // The unfinished copy stands beside the destination under another name, so a name
            // other than "large" with bytes in it proves that writing has begun.
            for (const auto& entry : fs::directory_iterator(scratch / "dest"))
                if (entry.path().filename() != "large" && entry.file_size() > 0)
                    return true;
            return false;
        },
        30000));
    ASSERT_FALSE(thread->done()) << "the copy ended before it could be cancelled";
    Module1::CancelList = true;
    ASSERT_TRUE(platform::testing::processUntil([&] { return thread->done(); }, 30000));

    EXPECT_EQ(outcome, cvFileModule::CopyOutcome::Cancelled);
    EXPECT_EQ(readFile(scratch / "dest" / "large"), "an earlier copy");
    EXPECT_EQ(namesIn(scratch / "dest"), std::vector<std::string>{"large"});
}

TEST_F(CopyFileTest, AWriteFailureIsReportedAndLeavesTheOldFileAndNoPartialFile)
{
    // Both ways of copying, each stopped by a disk that has no room past 256 KiB.
    struct Case {
        const char* caseName;
        int32_t limitMiB;
    };
    // 1 MiB is under the limit of 10 and above a limit of 0, so the same source is copied whole
    // first and streamed second.
    for (const Case c : {Case{"whole-file copy", kLimitMiB}, Case{"streamed copy", 0}}) {
        SCOPED_TRACE(c.caseName);
        const std::string bytes = patternBytes(kMiB, 9);
        writeFile(scratch / "source", bytes);
        writeFile(scratch / "dest" / "song", "the old song");
        // Starts as true, so only a false returned by CopyFile satisfies the check.
        bool copied = true;
        {
            // The limit lives in its own block because the next round writes a 1 MiB source, which
            // would not fit under 256 KiB.
            FileSizeLimit fullDisk(256 * 1024);
            copied = cvFileModule::CopyFile(item(scratch / "source"), item(scratch / "dest" / "song"), true, c.limitMiB);
        }
        EXPECT_FALSE(copied);
        EXPECT_EQ(readFile(scratch / "dest" / "song"), "the old song");
        EXPECT_EQ(namesIn(scratch / "dest"), std::vector<std::string>{"song"});
    }
}
