// Whole copy runs: a simulated iPod volume with song files, rows shown in a song list, the
// folder dialog and message boxes answered through the test seam.

#include "copy/CopyMessages.h"
#include "copy/NewCopyThread.h"
#include "itunes/iTunesLibrary.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/files/SafeCopy.h"
#include "platform/files/Seams.h"
#include "platform/runtime/Timer.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"
#include "platform/testing/SteppedClock.h"

#include "CaseFoldingDrive.h"
#include "CopyTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace copytest;
namespace seam = platform::testing;

namespace {

// One song as a test describes it: its tags and the file behind them. Tests fill it by position,
// artist first, and stop after the file name when the defaults will do, so a field put in the
// middle would shift their values. The default size matters too, since several tests expect a
// copied file of 2000 bytes.
struct DeviceSong {
    std::string artist;
    std::string album;
    std::string title;
    std::string track;
    std::string file;      // name in F00
    int64_t size = 2000;
    bool present = true;   // false: the database names a file that is not there
    std::string composer = "Composer";
};

// Fixture for the runs. A test lists its songs with showSongs, scripts the answers it foresees,
// starts a run through copyInto, runToEnd or startRun, and then compares the files in the
// destination and the message boxes with what it expected. The settings live in Module1, outside
// the fixture, so SetUp gives them known values and a test changes only what it is about.
class CopyRunTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The run is tested alone: neither the device poll nor the list controller runs.
        window = &mainWindow();
        clearSongLists(*window);
        fs::create_directories(scratch / "dest");
        fs::create_directories(scratch / "ipod" / "iPod_Control" / "Music" / "F00");
        seam::SimulatedVolumes::mount((scratch / "ipod").string(), "Test iPod");
        // Taken after the mount, so that the list of known volumes holds the iPod. Having been
        // mounted last, the iPod is expected at the highest index, VolumeCount() - 1.
        Module1::searchedVolumes = platform::mountedVolumes();
        Module1::currentiPod = platform::VolumeCount() - 1;
        Module1::iPodFound = true;
        Module1::CancelList = false;
        Module1::needToAddToLibrary = false;
        Module1::copyOverOrig = false;
        Module1::OnlyIfNewerModDate = false;
        Module1::changeCharsForPC = true;
        Module1::DisableFreeSpaceCheck = true;
        // Layout 2 with naming rule 2 gives artist folder, album folder, then track and title, for
        // example Band/Live/03_Intro.mp3. Tests that set neither expect paths of this form.
        Module1::CopyDestFolderType = 2;
        Module1::RenameSongsWhenCopied = 2;
    }
    void TearDown() override
    {
        clearSongLists(*window);
        showOnlySongList(*window, 0);
        Module1::iPodFound = false;
        Module1::DisableFreeSpaceCheck = false;
        // An answer still waiting here means the run did not ask a question the test foresaw. The
        // text after the check is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(seam::pendingExpectations().empty()) << seam::pendingExpectations().front();
    }

    // Only the file name is used, which lets a test ask for a path with a DeviceSong whose tags
    // are empty.
    fs::path deviceFile(const DeviceSong& song) const
    {
        return scratch / "ipod" / "iPod_Control" / "Music" / "F00" / song.file;
    }

    // Puts the songs on the device and into ListBox1b, every row selected.
    void showSongs(const std::vector<DeviceSong>& songs)
    {
        // The seed goes up by one for each song, present or not, so songs of one size are filled
        // from different seeds. When two rows name the same file, the later row's bytes are the
        // ones left in it.
        uint32_t seed = 1;
        for (const DeviceSong& s : songs) {
            if (s.present)
                writeFile(deviceFile(s), patternBytes(s.size, seed));
            ++seed;
            SongRow row;
            // Numbered from 1 in list order. Naming rule 5 puts this number in the file name, as
            // in "Intro - Band - 1.mp3".
            row.num = std::to_string(window->ListBox1b.ListCount + 1);
            row.song = s.title;
            row.artist = s.artist;
            row.album = s.album;
            row.composer = s.composer;
            row.track = s.track;
            // The database form of a path: colons between the fields, starting at the root of the
            // volume. The run has to turn it into a path under the mounted iPod.
            row.location = ":iPod_Control:Music:F00:" + s.file;
            addSongRow(window->ListBox1b, row);
        }
        showOnlySongList(*window, 1);
        for (int r = 0; r < window->ListBox1b.ListCount; ++r)
            window->ListBox1b.Selected(r) = true;
        // The recount follows the selection, because the run also looks at the count in
        // Module1::selectedSongs: a count of 0 ends it with "No Songs Selected" even when a row is
        // selected.
        window->CountDisplayedSongs();
    }

    // Starts a run as the Copy command does and waits until it has ended.
    void runToEnd(int timeoutMs = 60000)
    {
        // A failed ASSERT returns from this helper only, not from the test that called it.
        ASSERT_TRUE(NewCopyThread::startRun());
        waitForRunEnd(timeoutMs);
    }
    void waitForRunEnd(int timeoutMs = 60000)
    {
        ASSERT_TRUE(seam::processUntil([] { return !NewCopyThread::isRunActive(); }, timeoutMs));
    }
    void copyInto(const fs::path& destination)
    {
        seam::expectDialog(seam::DialogKind::SelectFolder, destination.string());
        runToEnd();
    }

    // Holds the boxes shown since the script was last reset or a new script scope began, so a test
    // with several runs can count the boxes of one run alone.
    std::vector<seam::ShownMessageBox> boxes() const { return seam::shownMessageBoxes(); }

    // Every file under `folder`, as paths relative to it, sorted.
    static std::vector<std::string> filesUnder(const fs::path& folder)
    {
        // Folders are left out, so an empty one does not show in the result. The iterator does not
        // descend through links to folders, and a link that leads to nothing is listed like a
        // file. The order of iteration is unspecified, hence the sort before a comparison.
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (!entry.is_directory())
                files.push_back(fs::relative(entry.path(), folder).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // Both flags outlive a run in Module1, so one left set could stop the next run or turn it into
    // an add run. Call this after the run has ended.
    void expectRunLeftNothingBehind()
    {
        EXPECT_FALSE(ProgressWindow::exists()) << "a progress window is still open";
        EXPECT_FALSE(Module1::CancelList);
        EXPECT_FALSE(Module1::needToAddToLibrary);
    }

    // Members are destroyed in reverse order: the scripted answers and the simulated volumes end
    // before the scratch folder that the volumes point into.
    ScratchFolder scratch;
    seam::SimulatedVolumesScope volumes;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
};

const std::string kCR = "\r";

} // namespace

TEST_F(CopyRunTest, CopiesEverySongUnderTheLayoutAndNameTheSettingsAsk)
{
    // The sizes must differ, because a copy is matched to its source by size alone. They run from
    // 4000 bytes to 11 MiB and 3 bytes, a length that does not divide into whole MiB pieces.
    const std::vector<DeviceSong> songs = {
        {"Band", "Live", "Intro", "03", "ABCD.mp3", 4000},
        {"Band", "Live", "Outro", "12", "EFGH.m4a", 3 * 1048576},
        {"Solo", "First", "Only", "1", "IJKL.aiff", 11 * 1048576 + 3},
    };
    struct Case {
        int layout;
        int rule;
        std::vector<std::string> files;
    };
    // Read from the expected paths, layout 0 makes no folders, 1 makes artist, 2 artist and album,
    // 3 composer and album, 4 album. Rule 0, for which fileNameForRule gives an empty text, keeps
    // the device's own file name.
    const Case cases[] = {
        {2, 2, {"Band/Live/03_Intro.mp3", "Band/Live/12_Outro.m4a", "Solo/First/1_Only.aiff"}},
        {0, 0, {"ABCD.mp3", "EFGH.m4a", "IJKL.aiff"}},
        {1, 3, {"Band/Band - Intro.mp3", "Band/Band - Outro.m4a", "Solo/Solo - Only.aiff"}},
        {3, 5, {"Composer/First/Only - Solo - 3.aiff", "Composer/Live/Intro - Band - 1.mp3",
                "Composer/Live/Outro - Band - 2.m4a"}},
        {4, 6, {"First/1_Only_Solo.aiff", "Live/03_Intro_Band.mp3", "Live/12_Outro_Band.m4a"}},
    };
    showSongs(songs);
    for (const Case& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout) + ", rule " + std::to_string(c.rule));
        seam::ScriptedAnswersScope caseScript;
        Module1::CopyDestFolderType = c.layout;
        Module1::RenameSongsWhenCopied = c.rule;
        const fs::path destination = scratch / ("dest-" + std::to_string(c.layout));
        fs::create_directories(destination);
        copyInto(destination);

        std::vector<std::string> expected = c.files;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(filesUnder(destination), expected);
        // Every copy is its source, byte for byte; the sources are told apart by their sizes.
        for (const std::string& file : c.files) {
            const std::string copy = readFile(destination / file);
            const auto source = std::find_if(songs.begin(), songs.end(), [&](const DeviceSong& s) {
                return static_cast<int64_t>(copy.size()) == s.size;
            });
            ASSERT_NE(source, songs.end()) << file;
            // Compared inside EXPECT_TRUE because EXPECT_EQ would print both contents on a
            // failure, here up to 11 MiB each.
            EXPECT_TRUE(copy == readFile(deviceFile(*source))) << file;
        }
        EXPECT_TRUE(boxes().empty());
        expectRunLeftNothingBehind();
    }
}

TEST_F(CopyRunTest, AsksAboutAMissingSourceAndReportsItAtTheEnd)
{
    showSongs({{"A", "X", "One", "1", "AAAA.mp3"},
               {"B", "Y", "Two", "2", "BBBB.mp3", 2000, /*present=*/false},
               {"C", "Z", "Three", "3", "CCCC.mp3"}});

    // OK goes on with the next song.
    seam::expectMessageBox("Source does not exist.", 1);
    // A scripted box is matched by part of its text: "not copied" fits a report that says "1 song
    // was not copied:". The number is the button pressed, 1 for OK and 2 for Cancel.
    seam::expectMessageBox("not copied", 1);
    copyInto(scratch / "dest");
    EXPECT_EQ(filesUnder(scratch / "dest"), (std::vector<std::string>{"A/X/1_One.mp3", "C/Z/3_Three.mp3"}));
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Source does not exist." + kCR + kCR + "The following source file does not exists:" + kCR +
                                 kCR + ":iPod_Control:Music:F00:BBBB.mp3" + kCR + "Two" + kCR + "B" + kCR + "Y");
    EXPECT_EQ(shown[0].buttonsAndIcon, 49);
    EXPECT_EQ(shown[0].title, "Source does not exist.");
    EXPECT_NE(shown[1].text.find("1 song was not copied:"), std::string::npos) << shown[1].text;
    EXPECT_NE(shown[1].text.find("B - Two: " + std::string(copy::kReasonSourceMissing)), std::string::npos);
    expectRunLeftNothingBehind();

    // Cancel stops the run: the third song is not copied and nothing more is asked.
    seam::resetScript();
    // The first half left the third song here, which would hide whether the cancelled run copied
    // it.
    fs::remove_all(scratch / "dest");
    fs::create_directories(scratch / "dest");
    seam::expectMessageBox("Source does not exist.", 2);
    seam::expectMessageBox("not copied", 1);
    copyInto(scratch / "dest");
    EXPECT_EQ(filesUnder(scratch / "dest"), std::vector<std::string>{"A/X/1_One.mp3"});
    EXPECT_EQ(boxes().size(), 2u);
    expectRunLeftNothingBehind();
}

TEST_F(CopyRunTest, ReplacesOrKeepsAnExistingFileByTheOverwriteRules)
{
    showSongs({{"A", "X", "Same", "1", "S001.mp3"}, {"A", "X", "Older", "2", "S002.mp3"}, {"A", "X", "Newer", "3", "S003.mp3"}});
    // All three songs get one exact time, a day back, and the files in their way get that time
    // plus 0, -1 and 60 seconds. With "only if newer" the one that is a second older is replaced;
    // equal times count as not newer.
    const auto songTime = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const char* name : {"S001.mp3", "S002.mp3", "S003.mp3"})
        fs::last_write_time(scratch / "ipod" / "iPod_Control" / "Music" / "F00" / name, songTime);

    struct Case {
        const char* caseName;
        bool copyOver;
        bool onlyNewer;
        std::vector<bool> replaced; // Same, Older, Newer
    };
    // The second row shows that OnlyIfNewerModDate has no effect by itself: it narrows copying
    // over and does not switch it on.
    const Case cases[] = {
        {"keep existing files", false, false, {false, false, false}},
        {"only newer, but copying over is off", false, true, {false, false, false}},
        {"copy over", true, false, {true, true, true}},
        {"copy over only older files", true, true, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        seam::ScriptedAnswersScope caseScript;
        const fs::path folder = scratch / "dest" / "A" / "X";
        const char* targets[] = {"1_Same.mp3", "2_Older.mp3", "3_Newer.mp3"};
        const std::chrono::seconds offsets[] = {std::chrono::seconds(0), std::chrono::seconds(-1), std::chrono::seconds(60)};
        for (int i = 0; i < 3; ++i) {
            writeFile(folder / targets[i], "old file");
            // Set after the write, which gives the file the present time. Both are repeated for
            // each case, because an earlier case may have replaced the file.
            fs::last_write_time(folder / targets[i], songTime + offsets[i]);
        }
        Module1::copyOverOrig = c.copyOver;
        Module1::OnlyIfNewerModDate = c.onlyNewer;
        copyInto(scratch / "dest");
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(targets[i]);
            const std::string now = readFile(folder / targets[i]);
            EXPECT_EQ(now != "old file", c.replaced[i]);
            if (c.replaced[i]) {
                EXPECT_EQ(now.size(), 2000u);
            }
        }
        EXPECT_EQ(filesUnder(scratch / "dest").size(), 3u) << "no numbered copies, no partial files";
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(CopyRunTest, GivesASecondSongWithTheSamePathTheNextFreeName)
{
    // Two different recordings that the layout and the naming rule put at one path, and a
    // folder standing at the path of a third.
    showSongs({{"Band", "Hits", "Song", "1", "AAAA.mp3", 1000},
               {"Band", "Hits", "Song", "1", "BBBB.mp3", 2000},
               {"Band", "Hits", "Folder", "2", "CCCC.mp3", 3000}});
    fs::create_directories(scratch / "dest" / "Band" / "Hits" / "2_Folder.mp3");
    writeFile(scratch / "dest" / "Band" / "Hits" / "2_Folder.mp3" / "inside", "kept");
    // With copying over on, the second song could simply replace the first; a file written in this
    // same run must count as taken instead.
    Module1::copyOverOrig = true;

    copyInto(scratch / "dest");
    const fs::path folder = scratch / "dest" / "Band" / "Hits";
    EXPECT_EQ(readFile(folder / "1_Song.mp3"), readFile(scratch / "ipod" / "iPod_Control" / "Music" / "F00" / "AAAA.mp3"));
    // The number goes in front of the whole name: "1_Song.mp3" is taken, so the next song becomes
    // "1_1_Song.mp3", and the folder standing at "2_Folder.mp3" sends its song to
    // "1_2_Folder.mp3".
    EXPECT_EQ(readFile(folder / "1_1_Song.mp3"), readFile(scratch / "ipod" / "iPod_Control" / "Music" / "F00" / "BBBB.mp3"));
    EXPECT_EQ(readFile(folder / "1_2_Folder.mp3").size(), 3000u);
    EXPECT_EQ(readFile(folder / "2_Folder.mp3" / "inside"), "kept");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CopyRunTest, CopiesASourceFileOnceHoweverOftenTheSelectionHoldsIt)
{
    // The same song twice (two playlists that share it), and a third row that reaches the same
    // file through a link on the device.
    showSongs({{"Band", "Live", "Intro", "03", "AAAA.mp3"},
               {"Band", "Live", "Intro", "03", "AAAA.mp3"},
               {"Band", "Live", "Intro (linked)", "03", "LINK.mp3", 2000, /*present=*/false},
               {"Band", "Live", "Outro", "04", "BBBB.mp3"}});
    // The link's target is relative and so resolves inside F00. Its row has another title, so a
    // copy made through it would show up as "03_Intro (linked).mp3". That no such file appears
    // shows that the run goes by the file reached and not by the location in the row.
    fs::create_symlink("AAAA.mp3", deviceFile({"", "", "", "", "LINK.mp3"}));
    for (const bool copyOver : {false, true}) {
        SCOPED_TRACE(copyOver ? "copy over" : "keep existing");
        seam::ScriptedAnswersScope caseScript;
        Module1::copyOverOrig = copyOver;
        copyInto(scratch / "dest");
        EXPECT_EQ(filesUnder(scratch / "dest"), (std::vector<std::string>{"Band/Live/03_Intro.mp3", "Band/Live/04_Outro.mp3"}));
        EXPECT_EQ(readFile(scratch / "dest" / "Band" / "Live" / "03_Intro.mp3"), readFile(deviceFile({"", "", "", "", "AAAA.mp3"})));
        EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
        expectRunLeftNothingBehind();
    }
}

TEST_F(CopyRunTest, KeepsSongsWithHostileTagsInsideTheChosenFolder)
{
    // With the Windows clean off, slashes must still go. The artist "../../.." gets "_" for its
    // outer periods and its slashes, giving "_._.._._", and the album ".." becomes "__". Empty
    // tags still give a usable path, "_/_/_.mp3", where the last "_" is the one rule 2 puts
    // between track and title.
    Module1::changeCharsForPC = false;
    showSongs({{"../../..", "..", "a/b", "1", "AAAA.mp3"}, {"", "", "", "", "BBBB.mp3"}, {"/", "/etc", "passwd", "", "CCCC.mp3"}});
    copyInto(scratch / "dest");
    EXPECT_EQ(filesUnder(scratch / "dest"),
              (std::vector<std::string>{"_._.._._/__/1_a_b.mp3", "_/_/_.mp3", "_/_etc/_passwd.mp3"}));
    EXPECT_EQ(namesIn(scratch.path()), (std::vector<std::string>{"dest", "ipod"}));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CopyRunTest, MakesNothingThroughALinkThatLeadsOutOfTheChosenFolder)
{
    fs::create_directories(scratch / "elsewhere");
    // The layout would put the first song under dest/Linked, which leads to a folder beside dest.
    // The run refuses that song and goes on with the second.
    fs::create_symlink(scratch / "elsewhere", scratch / "dest" / "Linked");
    showSongs({{"Linked", "Album", "Song", "1", "AAAA.mp3"}, {"Plain", "Album", "Song", "2", "BBBB.mp3"}});
    seam::expectMessageBox("1 song was not copied:", 1);
    copyInto(scratch / "dest");
    EXPECT_TRUE(namesIn(scratch / "elsewhere").empty());
    EXPECT_EQ(filesUnder(scratch / "dest" / "Plain"), std::vector<std::string>{"Album/2_Song.mp3"});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find(std::string("Linked - Song: ") + copy::kReasonLinkedFolder), std::string::npos)
        << boxes()[0].text;
}

TEST_F(CopyRunTest, AFailedCopyIsReportedKeepsTheOldFileAndTheRunGoesOn)
{
    // Against a limit of 524288 bytes, the songs of 100000 bytes fit and those of 1 MiB and 12 MiB
    // do not. All four are written to the device before the limit starts.
    showSongs({{"A", "X", "Small", "1", "AAAA.mp3", 100000},
               {"A", "X", "Large", "2", "BBBB.mp3", 1048576},
               {"A", "X", "Huge", "3", "CCCC.mp3", 12 * 1048576},
               {"A", "X", "Last", "4", "DDDD.mp3", 100000}});
    writeFile(scratch / "dest" / "A" / "X" / "2_Large.mp3", "the old copy");
    Module1::copyOverOrig = true;
    seam::expectMessageBox("2 songs were not copied:", 1);
    {
        // A disk that is full past 512 KiB, for the whole-file and the streamed copy alike.
        FileSizeLimit fullDisk(512 * 1024);
        copyInto(scratch / "dest");
    }
    const fs::path folder = scratch / "dest" / "A" / "X";
    EXPECT_EQ(filesUnder(folder), (std::vector<std::string>{"1_Small.mp3", "2_Large.mp3", "4_Last.mp3"}));
    // The old text survives a copy that broke off halfway, so the new bytes must not go into the
    // target before they are complete.
    EXPECT_EQ(readFile(folder / "2_Large.mp3"), "the old copy");
    EXPECT_EQ(readFile(folder / "4_Last.mp3").size(), 100000u);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("A - Large: "), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find("A - Huge: "), std::string::npos) << shown[0].text;
    EXPECT_EQ(shown[0].text.find("Small"), std::string::npos) << shown[0].text;
    expectRunLeftNothingBehind();
}

TEST_F(CopyRunTest, CancelStopsAfterTheSongInHandAndLeavesNoPartialFile)
{
    // Songs large enough to be copied in pieces, each taking several time slices.
    const int64_t songBytes = 24 * 1048576;
    std::vector<DeviceSong> songs;
    for (int i = 0; i < 12; ++i)
        songs.push_back({"A", "X", "Song " + std::to_string(i), std::to_string(i + 1), "S" + std::to_string(i) + ".mp3",
                         songBytes});
    showSongs(songs);
    seam::expectDialog(seam::DialogKind::SelectFolder, (scratch / "dest").string());
    ASSERT_TRUE(NewCopyThread::startRun());

    // Cancel once the third song is under way.
    int songInHand = 0;
    ASSERT_TRUE(seam::processUntil(
        [&] {
            if (!ProgressWindow::exists())
                return false;
            // The number after "Copying #" is the song in hand, counted from 1. The prefix check
            // comes first because stoi throws on text that does not start with a number.
            const std::string status = ProgressWindow::instance().CopyStatic.Text;
            const std::string prefix = "iPod Activity: Copying #";
            if (status.rfind(prefix, 0) != 0)
                return false;
            songInHand = std::stoi(status.substr(prefix.size()));
            return songInHand >= 3;
        },
        60000));
    ProgressWindow::instance().CancelButton_Action();
    waitForRunEnd();

    // The songs before the one in hand are there, that one at most whole, nothing after it.
    const std::vector<std::string> files = filesUnder(scratch / "dest");
    // If song 3 was in hand, two files must be there and three may be: that song is either dropped
    // or finished, depending on when the cancel reaches it.
    EXPECT_GE(static_cast<int>(files.size()), songInHand - 1);
    EXPECT_LE(static_cast<int>(files.size()), songInHand);
    EXPECT_LT(files.size(), songs.size());
    for (const std::string& file : files)
        EXPECT_EQ(static_cast<int64_t>(fs::file_size(scratch / "dest" / file)), songBytes) << file;
    EXPECT_TRUE(boxes().empty()) << "a cancel is not a failure to report";
    expectRunLeftNothingBehind();
}

TEST_F(CopyRunTest, RefusesASecondRunWhileOneRunsAndKeepsTheFirstRunsMode)
{
    // The clock moves only as the test moves it: the folder dialog answers 1.5 s into the run,
    // so the run is still under way, waiting for it, while the other commands are tried.
    seam::SteppedClock clock;
    showSongs({{"A", "X", "Name: with colon", "1", "AAAA.mp3"}});
    seam::expectDialog(seam::DialogKind::SelectFolder, (scratch / "dest").string(), 1500);
    window->CopyAction();
    ASSERT_TRUE(NewCopyThread::isRunActive());
    // Lets 200 of the 1500 ms pass: enough for the run to open its dialog, too little for the
    // answer.
    seam::processEventsFor(200);
    ASSERT_TRUE(NewCopyThread::isRunActive());
    ASSERT_EQ(seam::shownDialogs().size(), 1u) << "the run asks for its folder first";

    seam::expectMessageBox(copy::kBusy, 1);
    window->CopyAction();
    seam::expectMessageBox(copy::kBusy, 1);
    window->AddToiTunesLibrary();
    EXPECT_FALSE(Module1::needToAddToLibrary) << "a refused Add to iTunes must not leave its request behind";
    seam::expectMessageBox(copy::kBusy, 1);
    window->ListBox1b.Selected(0) = true;
    window->BackupAction();
    EXPECT_TRUE(window->ListBox1b.Visible.get()) << "a refused Backup changes no list";

    // Even a stray request flag cannot turn the running copy into an add run.
    Module1::needToAddToLibrary = true;
    // The run fixed its mode when it started, so the flag set just above is not obeyed. It is
    // cleared all the same when the run ends, as the last check shows.
    waitForRunEnd();
    EXPECT_EQ(filesUnder(scratch / "dest"), std::vector<std::string>{"A/X/1_Name_ with colon.mp3"});
    EXPECT_EQ(boxes().size(), 3u);
    expectRunLeftNothingBehind();

    // Once it has ended, the next command starts a run again.
    seam::resetScript();
    fs::remove_all(scratch / "dest");
    fs::create_directories(scratch / "dest");
    seam::expectDialog(seam::DialogKind::SelectFolder, (scratch / "dest").string());
    window->CopyAction();
    waitForRunEnd();
    EXPECT_EQ(filesUnder(scratch / "dest").size(), 1u);
}

TEST_F(CopyRunTest, AnAddRunAsksForNoFolderAndClearsItsRequest)
{
    showSongs({{"A", "X", "Song", "1", "AAAA.mp3"}});
    Module1::needToAddToLibrary = true;
    // With no music folder known, the add run stops before its first song and says why.
    SongModule::iTunesMusicFolder = nullptr;
    seam::expectMessageBox("iTunes Music folder not found", 1);
    // Started without copyInto, because an add run shows no folder dialog and a scripted answer
    // would be left over.
    runToEnd();
    EXPECT_TRUE(seam::shownDialogs().empty());
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(filesUnder(scratch / "dest").empty());
    expectRunLeftNothingBehind();

    // The next Copy is a copy again.
    copyInto(scratch / "dest");
    // Fails if the add run left its request set: this run would then ask for no folder and copy
    // nothing into dest.
    EXPECT_EQ(filesUnder(scratch / "dest").size(), 1u);
}

TEST_F(CopyRunTest, StopsBeforeCopyingWhenThereIsNothingToDo)
{
    // The arrange function spoils one thing in a state that would otherwise copy a song. The
    // message is the full text of the expected box, and asksForFolder tells whether the run gets
    // as far as the folder dialog before it stops.
    struct Case {
        const char* caseName;
        std::function<void(CopyRunTest&)> arrange;
        const char* message;   // "" for none
        bool asksForFolder;
        bool addRun;
    };
    const fs::path dest = scratch / "dest";
    // The table shows which checks come before the folder dialog, namely selection, device and
    // list of files, and which come after it, namely the folder's existence and the free space. In
    // "selection gone" the count still says 1 while no row is selected, so the run passes the
    // count and stops with another message.
    const Case cases[] = {
        {"nothing selected", [](CopyRunTest&) { Module1::selectedSongs = 0; }, "No Songs Selected", false, false},
        {"nothing selected in an add run", [](CopyRunTest&) { Module1::selectedSongs = 0; }, "No Songs Selected", false, true},
        {"no device", [](CopyRunTest&) { Module1::iPodFound = false; }, "No iPod Found", false, false},
        {"selection gone", [](CopyRunTest& t) { t.window->ListBox1b.Selected(0) = false; }, "No files Found to copy",
         false, false},
        {"folder dialog cancelled", [](CopyRunTest&) { seam::expectDialogCancel(seam::DialogKind::SelectFolder); }, "",
         true, false},
        {"folder gone", [dest](CopyRunTest&) { seam::expectDialog(seam::DialogKind::SelectFolder, (dest / "gone").string()); },
         "Destination folder does not exist", true, false},
        {"no room",
         [dest](CopyRunTest& t) {
             // The song's file has 2000 bytes and would fit into the free 1048576, so the refusal
             // rests on the text in the size column. This case stays last, since its cell and its
             // extra volume are not put back.
             t.window->ListBox1b.Cell(0, Module1::sizCol) = "100.0 MB";
             Module1::DisableFreeSpaceCheck = false;
             fs::create_directories(t.scratch / "small disk");
             seam::SimulatedVolumes::mount((t.scratch / "small disk").string(), "Small");
             seam::SimulatedVolumes::setFreeBytes((t.scratch / "small disk").string(), 1048576.0);
             seam::expectDialog(seam::DialogKind::SelectFolder, (t.scratch / "small disk").string());
         },
         "There is not enough room on that volume to copy the selected songs.", true, false},
    };
    showSongs({{"A", "X", "Song", "1", "AAAA.mp3"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        seam::AllAnswersUsedScope caseScript;
        // Puts back what an earlier case took away, before arrange takes away something else. The
        // count is renewed after the selection, as in showSongs.
        window->ListBox1b.Selected(0) = true;
        window->CountDisplayedSongs();
        Module1::iPodFound = true;
        Module1::needToAddToLibrary = c.addRun;
        c.arrange(*this);
        if (*c.message)
            seam::expectMessageBox(c.message, 1);
        runToEnd();

        const auto shown = boxes();
        ASSERT_EQ(shown.size(), *c.message ? 1u : 0u);
        if (*c.message) {
            EXPECT_EQ(shown[0].text, c.message);
        }
        EXPECT_EQ(seam::shownDialogs().size(), c.asksForFolder ? 1u : 0u);
        EXPECT_TRUE(filesUnder(dest).empty());
        expectRunLeftNothingBehind();
        Module1::DisableFreeSpaceCheck = true;
    }
}

namespace {

// Leaves the source seam of the copies empty again.
struct CopySeamScope {
    // The seam is shared by all copies, and the tests hang lambdas in it that refer to their own
    // local variables. Left there, they would be called by a later test's copies after those
    // variables are gone.
    ~CopySeamScope() { platform::seams::copySeam() = {}; }
};

// A tmpfs of `bytes` mounted on `folder` for as long as it lives (`readOnly` mounts it so).
// Mounting takes privileges that not every machine grants; mounted() says whether it worked.
class SmallFileSystem {
public:
    SmallFileSystem(const fs::path& folder, const char* options) : m_folder(folder)
    {
        fs::create_directories(folder);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
    }
    ~SmallFileSystem()
    {
        // MNT_DETACH takes the mount out of the folder tree even while something in it is still
        // open, so the scratch folder can be removed afterwards.
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    void makeReadOnly() { m_mounted = m_mounted && ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    fs::path m_folder;
    bool m_mounted = false;
};

} // namespace

TEST_F(CopyRunTest, JudgesALinkAtTheTargetByItselfAndNeverWritesThroughIt)
{
    showSongs({{"A", "X", "Dangling", "1", "AAAA.mp3"},
               {"A", "X", "Pointing", "2", "BBBB.mp3"},
               {"A", "X", "Folder", "3", "CCCC.mp3"}});
    const auto songTime = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const char* file : {"AAAA.mp3", "BBBB.mp3", "CCCC.mp3"})
        fs::last_write_time(deviceFile({"", "", "", "", file}), songTime);
    const fs::path folder = scratch / "dest" / "A" / "X";
    fs::create_directories(folder);
    fs::create_directories(scratch / "elsewhere");
    writeFile(scratch / "outside.mp3", "the user's own file");
    const std::vector<std::string> names = {"1_Dangling.mp3", "2_Pointing.mp3", "3_Folder.mp3"};

    struct Case {
        const char* caseName;
        bool copyOver;
        bool onlyNewer;
        bool replaced;
    };
    // The links are younger than the songs: "only if newer" keeps them, as "keep the existing
    // file" does, and the songs are listed as not copied; copying over replaces the links.
    for (const Case& c : {Case{"keep existing", false, false, false}, Case{"only if newer", true, true, false},
                          Case{"copy over", true, false, true}}) {
        SCOPED_TRACE(c.caseName);
        seam::ScriptedAnswersScope caseScript;
        // remove_all deletes the links and does not follow them, so outside.mp3 and the folder
        // elsewhere come through to the checks at the end of the case.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // One link for each kind of target: nothing, a file, a folder. A check that followed links
        // would see a free name, a file and a folder here; the test wants all three treated alike.
        fs::create_symlink(scratch / "nowhere.mp3", folder / names[0]);
        fs::create_symlink(scratch / "outside.mp3", folder / names[1]);
        fs::create_symlink(scratch / "elsewhere", folder / names[2]);
        Module1::copyOverOrig = c.copyOver;
        Module1::OnlyIfNewerModDate = c.onlyNewer;
        if (!c.replaced)
            seam::expectMessageBox("3 songs were not copied:", 1);
        copyInto(scratch / "dest");
        if (c.replaced) {
            EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
        } else {
            // A kept ordinary file brings no report, as the overwrite test shows, but a kept link
            // does.
            ASSERT_EQ(boxes().size(), 1u);
            for (const char* song : {"A - Dangling: ", "A - Pointing: ", "A - Folder: "})
                EXPECT_NE(boxes()[0].text.find(song + std::string(copy::kReasonTargetIsLink)), std::string::npos)
                    << boxes()[0].text;
        }
        expectRunLeftNothingBehind();
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            EXPECT_EQ(fs::is_symlink(folder / name), !c.replaced);
            if (c.replaced) {
                EXPECT_EQ(fs::file_size(folder / name), 2000u);
            }
        }
        EXPECT_FALSE(fs::exists(scratch / "nowhere.mp3"));
        EXPECT_EQ(readFile(scratch / "outside.mp3"), "the user's own file");
        EXPECT_TRUE(fs::is_empty(scratch / "elsewhere"));
    }
}

TEST_F(CopyRunTest, AFailureInsideOneSongIsThatSongsAndTheLoopGoesOn)
{
    // Skips startRun and fills the copy list by hand, so that the row count can be made to
    // disagree with the list.
    auto run = std::make_shared<NewCopyThread>();
    // Redim takes the highest index and not a count: 1 makes rows 0 and 1, and the column bound is
    // the number of columns less one.
    run->aCopyList.Redim(1, NewCopyThread::kCopyListColumns - 1);
    for (int row = 0; row < 2; ++row) {
        const std::string file = row == 0 ? "AAAA.mp3" : "BBBB.mp3";
        writeFile(scratch / "ipod" / "iPod_Control" / "Music" / "F00" / file, patternBytes(1000, row + 1));
        run->aCopyList(row, NewCopyThread::kLocationColumn) = ":iPod_Control:Music:F00:" + file;
        run->aCopyList(row, NewCopyThread::kArtistColumn) = "A";
        run->aCopyList(row, NewCopyThread::kAlbumColumn) = "X";
        run->aCopyList(row, NewCopyThread::kSongColumn) = "Song " + std::to_string(row);
        run->aCopyList(row, NewCopyThread::kTrackColumn) = std::to_string(row + 1);
    }
    // A count beyond the list's rows: reading the third row fails out of bounds.
    run->copyListPointer = 3;
    // Opened and closed by hand, as copySongs is called here directly and not as part of a whole
    // run.
    ProgressWindow::instance().Show();
    auto thread = runInThread([&] { run->copySongs(item(scratch / "dest")); });
    ASSERT_TRUE(seam::processUntil([&] { return thread->done(); }, 60000));
    ProgressWindow::instance().Close();
    EXPECT_EQ(filesUnder(scratch / "dest"), (std::vector<std::string>{"A/X/1_Song 0.mp3", "A/X/2_Song 1.mp3"}));
    ASSERT_EQ(run->notCopied().size(), 1u);
    // Row 2 is the zero-based index of the third song, the one beyond the list. The two songs
    // before it are copied, and the name of the exception ends up in the text of its reason.
    EXPECT_EQ(run->notCopied()[0].row, 2);
    EXPECT_NE(run->notCopied()[0].reason.find("OutOfBoundsException"), std::string::npos);
}

TEST_F(CopyRunTest, RunningTheSameBackupAgainReplacesWhatTheLastRunWrote)
{
    // Three recordings with the same tags, and two titles too long for a name, which differ only
    // after the cut.
    const std::string longTitle(300, 't');
    // In both passes the rows come in the same order and so get the same names: AAAA takes 1_Song,
    // BBBB 1_1_Song and CCCC 2_1_Song. On the second pass those names hold the first run's files,
    // which must be replaced. If they counted as taken, new numbered files would pile up.
    showSongs({{"Band", "Hits", "Song", "1", "AAAA.mp3", 1000},
               {"Band", "Hits", "Song", "1", "BBBB.mp3", 2000},
               {"Band", "Hits", "Song", "1", "CCCC.mp3", 3000},
               {"Band", "Long", longTitle + "a", "1", "DDDD.mp3", 4000},
               {"Band", "Long", longTitle + "b", "1", "EEEE.mp3", 5000}});
    Module1::copyOverOrig = true;
    const fs::path hits = scratch / "dest" / "Band" / "Hits";
    const fs::path longFolder = scratch / "dest" / "Band" / "Long";
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        seam::ScriptedAnswersScope caseScript;
        copyInto(scratch / "dest");
        EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
        EXPECT_EQ(namesIn(hits), (std::vector<std::string>{"1_1_Song.mp3", "1_Song.mp3", "2_1_Song.mp3"}));
        EXPECT_EQ(fs::file_size(hits / "1_Song.mp3"), 1000u);
        EXPECT_EQ(fs::file_size(hits / "1_1_Song.mp3"), 2000u);
        EXPECT_EQ(fs::file_size(hits / "2_1_Song.mp3"), 3000u);
        const std::vector<std::string> longNames = namesIn(longFolder);
        ASSERT_EQ(longNames.size(), 2u);
        for (const std::string& name : longNames) {
            // The uncut name would have 2 + 301 + 4 = 307 bytes. It must shrink to 255 or less and
            // still end in its extension. Once cut, both titles are the same run of "t", so the
            // second song needs a number; adding that after the cut could make the name too long
            // again.
            EXPECT_LE(name.size(), 255u) << name;
            EXPECT_EQ(name.substr(name.size() - 4), ".mp3");
        }
        EXPECT_EQ(longNames[0].rfind("1_1_", 0), 0u) << "the numbered name is cut after numbering";
    }
}

TEST_F(CopyRunTest, RefusesSourcesThatLeaveTheDeviceOrAreNoSongFiles)
{
    const fs::path music = scratch / "ipod" / "iPod_Control" / "Music" / "F00";
    writeFile(scratch / "private.txt", "the user's own file");
    // The last three are not present, so showSongs makes only their rows. What stands at their
    // paths is made below: a link that leaves the device, a FIFO, and a link within the device.
    showSongs({{"A", "X", "Inside", "1", "AAAA.mp3"},
               {"A", "X", "Outside", "2", "LINK.mp3", 0, false},
               {"A", "X", "Fifo", "3", "FIFO.mp3", 0, false},
               {"A", "X", "Linked inside", "4", "INSD.mp3", 0, false}});
    fs::create_symlink(scratch / "private.txt", music / "LINK.mp3");
    // Opening a FIFO for reading normally waits until someone opens it for writing. A run that
    // opened it without first looking at its type would hang here.
    ASSERT_EQ(mkfifo((music / "FIFO.mp3").c_str(), 0600), 0);
    // A link that stays on the device is followed; it leads to a song file no other row names.
    writeFile(music / "OTHR.mp3", "a song only the link reaches");
    fs::create_symlink("OTHR.mp3", music / "INSD.mp3");

    // One question for each refused source, both answered with OK, so the run goes on to the
    // fourth song.
    seam::expectMessageBox("Source not valid.", 1);
    seam::expectMessageBox("Source not valid.", 1);
    seam::expectMessageBox("2 songs were not copied:", 1);
    copyInto(scratch / "dest");
    EXPECT_EQ(filesUnder(scratch / "dest"), (std::vector<std::string>{"A/X/1_Inside.mp3", "A/X/4_Linked inside.mp3"}));
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[2].text.find(std::string("A - Outside: ") + copy::kReasonSourceOutside), std::string::npos)
        << shown[2].text;
    EXPECT_NE(shown[2].text.find(std::string("A - Fifo: ") + copy::kReasonSourceNotAFile), std::string::npos)
        << shown[2].text;
    expectRunLeftNothingBehind();
}

TEST_F(CopyRunTest, WritesNothingThroughAFolderSwappedForALinkDuringTheRun)
{
    CopySeamScope seamScope;
    fs::create_directories(scratch / "elsewhere");
    showSongs({{"A", "X", "First", "1", "AAAA.mp3"}, {"A", "X", "Second", "2", "BBBB.mp3"}});
    const fs::path album = scratch / "dest" / "A" / "X";
    // While the first song is copied, its album folder is moved away and a link to a folder
    // outside put in its place.
    platform::seams::copySeam().afterRead = [&](int64_t) {
        if (fs::is_symlink(album))
            return;
        fs::rename(album, scratch / "dest" / "A" / "moved");
        fs::create_symlink(scratch / "elsewhere", album);
    };
    seam::expectMessageBox("1 song was not copied:", 1);
    // Every song streamed, so the second one's folder is opened after the swap.
    seam::expectDialog(seam::DialogKind::SelectFolder, (scratch / "dest").string());
    ASSERT_TRUE(NewCopyThread::startRun(/*wholeFileLimitMiB=*/0));
    waitForRunEnd();
    EXPECT_TRUE(fs::is_empty(scratch / "elsewhere"));
    // The first song is not in the report: it counts as copied although its album folder was moved
    // away while it was being read.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find(std::string("A - Second: ") + copy::kReasonLinkedFolder), std::string::npos)
        << boxes()[0].text;
}

TEST_F(CopyRunTest, ReportsWhatBecameOfSongsWhoseSourceFailsOrGoesAway)
{
    CopySeamScope seamScope;
    // Songs on both sides of a small whole-file limit, so both ways of copying meet the faults.
    const int64_t mib = 1048576;
    showSongs({{"A", "X", "Shrinks", "1", "AAAA.mp3", 3 * mib},
               {"A", "X", "Breaks", "2", "BBBB.mp3", 3 * mib},
               {"A", "X", "Small", "3", "CCCC.mp3", 2000}});
    const fs::path folder = scratch / "dest" / "A" / "X";
    writeFile(folder / "1_Shrinks.mp3", "the old copy");
    Module1::copyOverOrig = true;
    const fs::path music = scratch / "ipod" / "iPod_Control" / "Music" / "F00";
    int64_t readSoFar = 0;
    // Cuts the first song from 3 MiB to 1 MiB after its first read. The size is looked at each
    // time, so later reads leave it alone.
    platform::seams::copySeam().afterRead = [&](int64_t bytes) {
        readSoFar += bytes;
        if (fs::file_size(music / "AAAA.mp3") == static_cast<uintmax_t>(3 * mib))
            fs::resize_file(music / "AAAA.mp3", mib);
    };
    // Shrinks has only 1 MiB left and ends before this point, while Breaks reaches it and gets a
    // read error. Small still arrives whole, so the bytes are counted for each song and not across
    // the run.
    platform::seams::copySeam().failReadAfter = 2 * mib;
    seam::expectMessageBox("2 songs were not copied:", 1);
    seam::expectDialog(seam::DialogKind::SelectFolder, (scratch / "dest").string());
    ASSERT_TRUE(NewCopyThread::startRun(/*wholeFileLimitMiB=*/1));
    waitForRunEnd();
    EXPECT_EQ(readFile(folder / "1_Shrinks.mp3"), "the old copy");
    EXPECT_EQ(filesUnder(folder), (std::vector<std::string>{"1_Shrinks.mp3", "3_Small.mp3"}));
    ASSERT_EQ(boxes().size(), 1u);
    const std::string report = boxes()[0].text;
    EXPECT_NE(report.find(std::string("A - Shrinks: ") + copy::kReasonSourceShort), std::string::npos) << report;
    EXPECT_NE(report.find("A - Breaks: " + copy::readFailure(EIO)), std::string::npos) << report;
    expectRunLeftNothingBehind();

    // The device goes away after the first song: each later one is asked about and reported.
    seam::resetScript();
    // Clears the read fault of the first half; from here on only the device going away is tried.
    platform::seams::copySeam() = {};
    fs::remove_all(scratch / "dest");
    fs::create_directories(scratch / "dest");
    // Renaming the folder does not disturb a file that is already open, so the first song is read
    // to its end. The volume stays in the list of mounted ones, so each later song is just a
    // source that does not exist and is asked about. The tests below that unmount the volume get a
    // single box instead.
    platform::seams::copySeam().afterRead = [&](int64_t) {
        if (fs::exists(scratch / "ipod"))
            fs::rename(scratch / "ipod", scratch / "unplugged");
    };
    seam::expectMessageBox("Source does not exist.", 1);
    seam::expectMessageBox("Source does not exist.", 1);
    seam::expectMessageBox("2 songs were not copied:", 1);
    // Every song streamed: the next one is not made ready before this one is copied.
    seam::expectDialog(seam::DialogKind::SelectFolder, (scratch / "dest").string());
    ASSERT_TRUE(NewCopyThread::startRun(/*wholeFileLimitMiB=*/0));
    waitForRunEnd();
    EXPECT_EQ(filesUnder(scratch / "dest"), std::vector<std::string>{"A/X/1_Shrinks.mp3"});
    const std::string unplugged = boxes().back().text;
    EXPECT_NE(unplugged.find(std::string("A - Breaks: ") + copy::kReasonSourceMissing), std::string::npos)
        << unplugged;
    EXPECT_NE(unplugged.find(std::string("A - Small: ") + copy::kReasonSourceMissing), std::string::npos)
        << unplugged;
    expectRunLeftNothingBehind();
}

TEST_F(CopyRunTest, ReadsNothingFromAnotherVolumeMountedWhereTheDeviceWas)
{
    // Unplugged after the first song, and another volume mounted at its place that holds the
    // same paths: the songs left are not copied from it, and the report says the iPod went.
    CopySeamScope seamScope;
    showSongs({{"A", "X", "One", "1", "AAAA.mp3"}, {"A", "X", "Two", "2", "BBBB.mp3"},
               {"A", "X", "Three", "3", "CCCC.mp3"}});
    const std::string device = (scratch / "ipod").string();
    bool swapped = false;
    platform::seams::copySeam().afterRead = [&](int64_t) {
        if (swapped)
            return;
        swapped = true;
        // The folder and its files stay where they are, so a check of paths alone would find the
        // next songs and copy them. What tells the two volumes apart is the mount itself.
        seam::SimulatedVolumes::unmount(device);
        seam::SimulatedVolumes::mount(device, "Other Disk");
    };
    seam::expectMessageBox(copy::kDeviceGone, 1);
    seam::expectDialog(seam::DialogKind::SelectFolder, (scratch / "dest").string());
    ASSERT_TRUE(NewCopyThread::startRun(/*wholeFileLimitMiB=*/0));
    waitForRunEnd();
    EXPECT_EQ(filesUnder(scratch / "dest"), std::vector<std::string>{"A/X/1_One.mp3"});
    ASSERT_EQ(boxes().size(), 1u) << "asked nothing song by song";
    const std::string report = boxes().back().text;
    EXPECT_NE(report.find("2 songs were not copied:"), std::string::npos) << report;
    for (const char* song : {"A - Two: ", "A - Three: "})
        EXPECT_NE(report.find(song + std::string(copy::kReasonDeviceGone)), std::string::npos) << report;
    expectRunLeftNothingBehind();
}

TEST_F(CopyRunTest, ReportsAFullOrReadOnlyDestinationForEachSong)
{
    struct Case {
        const char* caseName;
        bool readOnly;
        std::string reason;
    };
    // On the full drive of 1 MiB the song of 100000 bytes fits and the one of 3 MiB runs out of
    // space. On the read-only drive not even the artist folder can be made, so both songs fail,
    // and the reason has the folder text in front of the write error.
    const Case cases[] = {{"full", false, copy::writeFailure(ENOSPC)},
                          {"read-only", true, std::string(copy::kReasonNoFolder) + ": " +
                                                  copy::writeFailure(EROFS)}};
    showSongs({{"A", "X", "Fits", "1", "AAAA.mp3", 100000}, {"A", "X", "Too big", "2", "BBBB.mp3", 3 * 1048576}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        seam::AllAnswersUsedScope caseScript;
        const fs::path drive = scratch / (std::string("drive-") + c.caseName);
        // Declared inside the loop, so the drive is unmounted before the next case begins.
        SmallFileSystem small(drive, "size=1m");
        if (!small.mounted())
            GTEST_SKIP() << "this machine does not let the tests mount a small file system";
        if (c.readOnly)
            small.makeReadOnly();
        seam::expectMessageBox(c.readOnly ? "2 songs were not copied:" : "1 song was not copied:", 1);
        copyInto(drive);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_NE(boxes()[0].text.find(c.readOnly ? "A - Fits: " + c.reason : "A - Too big: " + c.reason),
                  std::string::npos)
            << boxes()[0].text;
        if (!c.readOnly) {
            EXPECT_EQ(filesUnder(drive), std::vector<std::string>{"A/X/1_Fits.mp3"});
        }
        expectRunLeftNothingBehind();
    }
}

// The device unplugged before the copy begins, or while its first song is read: the run asks
// nothing song by song, says once that the device is gone and lists every song it did not copy.
TEST_F(CopyRunTest, ADeviceThatLeavesIsSaidOnceWithEverySongNotCopied)
{
    constexpr int kSongs = 6;
    const int64_t songBytes = 3 * 1048576;
    for (const bool midCopy : {false, true}) {
        SCOPED_TRACE(midCopy ? "mid-copy" : "before the copy");
        seam::ScriptedAnswersScope caseScript;
        CopySeamScope seamScope;
        // showSongs adds to the rows already there, so without this the second pass would have
        // twelve.
        clearSongLists(*window);
        fs::remove_all(scratch / "dest");
        fs::create_directories(scratch / "dest");
        std::vector<DeviceSong> songs;
        for (int i = 1; i <= kSongs; ++i)
            songs.push_back({"A", "X", "Song " + std::to_string(i), std::to_string(i), "S" + std::to_string(i) + ".mp3", songBytes});
        showSongs(songs);
        const auto unplug = [this] {
            seam::SimulatedVolumes::unmount((scratch / "ipod").string());
            fs::rename(scratch / "ipod", scratch / "gone");
        };

        // Mid-copy: the first chunk of the first song arrives, then the device goes and every
        // later read fails. The reads are on the copy worker; the device goes on the main thread.
        std::atomic<bool> chunkRead{false};
        std::atomic<bool> unplugged{false};
        platform::Timer unplugTimer;
        if (midCopy) {
            // An open file can still be read after its folder is renamed, so the lost connection
            // has to be played by a read error after the first MiB.
            platform::seams::copySeam().failReadAfter = 1048576;
            // Holds the worker inside its first read until the main thread has unplugged the
            // device, so the order of the two is fixed. The wait gives up after 10000 sleeps of 1
            // ms, so a timer that does not fire cannot hang the test.
            platform::seams::copySeam().afterRead = [&](int64_t) {
                chunkRead = true;
                for (int waited = 0; !unplugged && waited < 10000; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
            unplugTimer.Period = 1;
            // Does nothing until the worker has read a chunk, then unplugs once. The flag is set
            // last, because it releases the worker, which must find the device gone.
            unplugTimer.Action = [&] {
                if (chunkRead && !unplugged) {
                    unplug();
                    unplugged = true;
                }
            };
            unplugTimer.Mode = 2;
        } else {
            unplug();
        }

        seam::expectMessageBox(copy::kDeviceGone, 1);
        copyInto(scratch / "dest");
        unplugTimer.Mode = 0;

        // In the first case unplug is called directly and the flag stays false. In the second this
        // proves that the timer took the device away while the run was going.
        EXPECT_EQ(unplugged.load(), midCopy);
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), 1u) << shown[0].text << "\n" << shown[1].text;
        EXPECT_NE(shown[0].text.find(std::to_string(kSongs) + " songs were not copied:"), std::string::npos)
            << shown[0].text;
        for (int i = 1; i <= kSongs; ++i)
            EXPECT_NE(shown[0].text.find("A - Song " + std::to_string(i) + ": " + copy::kReasonDeviceGone),
                      std::string::npos)
                << shown[0].text;
        EXPECT_TRUE(filesUnder(scratch / "dest").empty());
        expectRunLeftNothingBehind();
        // Plugged in again for the next case.
        fs::rename(scratch / "gone", scratch / "ipod");
        seam::SimulatedVolumes::mount((scratch / "ipod").string(), "Test iPod");
        // Mounted again it is another mount, found by a new search.
        Module1::searchedVolumes = platform::mountedVolumes();
        // The index belongs to the list fetched just above, so both are renewed together.
        Module1::currentiPod = platform::VolumeCount() - 1;
    }
}

// A Cancel at a question about one song ends the run; the report then counts that song and
// every song after it, none of which was copied.
TEST_F(CopyRunTest, ACancelAtAQuestionCountsEverySongNotCopied)
{
    showSongs({{"A", "X", "First", "1", "AAAA.mp3"},
               {"A", "X", "Missing", "2", "MISS.mp3", 2000, /*present=*/false},
               {"A", "X", "Third", "3", "CCCC.mp3"},
               {"A", "X", "Fourth", "4", "DDDD.mp3"}});
    seam::expectMessageBox("Source does not exist.", 2);
    seam::expectMessageBox("3 songs were not copied:", 1);
    copyInto(scratch / "dest");
    EXPECT_EQ(filesUnder(scratch / "dest"), std::vector<std::string>{"A/X/1_First.mp3"});
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    // The song asked about keeps its own reason, and the two after it get the cancelled one: 1 + 2
    // make the three in the report.
    EXPECT_NE(shown[1].text.find(std::string("A - Missing: ") + copy::kReasonSourceMissing), std::string::npos);
    EXPECT_NE(shown[1].text.find(std::string("A - Third: ") + copy::kReasonCancelled), std::string::npos);
    EXPECT_NE(shown[1].text.find(std::string("A - Fourth: ") + copy::kReasonCancelled), std::string::npos);
    expectRunLeftNothingBehind();
}

TEST_F(CopyRunTest, TheWindowAnswersAndCancelActsDuringACopyFromASlowDevice)
{
    CopySeamScope seamScope;
    // A device that gives 1 MiB every 200 ms, and songs the run copies whole.
    platform::seams::copySeam().sourceMsPerMiB = 200;
    // Chunks read so far; counted on the copy worker's thread.
    std::atomic<int> chunksRead{0};
    platform::seams::copySeam().afterRead = [&](int64_t) { chunksRead += 1; };
    const int64_t songBytes = 6 * 1048576;
    // At 200 ms for each MiB a song of 6 MiB takes about 1.2 s, long enough for the cancel to
    // arrive while the first song is being read.
    showSongs({{"A", "X", "Slow", "1", "AAAA.mp3", songBytes}, {"A", "X", "Never", "2", "BBBB.mp3", songBytes}});
    seam::expectDialog(seam::DialogKind::SelectFolder, (scratch / "dest").string());
    ASSERT_TRUE(NewCopyThread::startRun());

    // The Cancel button is pressed by the event loop while the first chunk is still in hand.
    ASSERT_TRUE(seam::processUntil([&] { return chunksRead >= 1; }, 60000));
    ASSERT_TRUE(ProgressWindow::exists());
    ProgressWindow::instance().CancelButton_Action();
    waitForRunEnd();
    // A second chunk may already be on its way when the button is pressed, hence 2 and not 1.
    EXPECT_LE(chunksRead, 2) << "the copy stopped within a chunk of the cancel";
    EXPECT_TRUE(filesUnder(scratch / "dest").empty());
    // Cancel in the progress window brings no report, unlike a Cancel in answer to a question
    // about a song.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CopyRunTest, TheEngineIsFreeAsSoonAsTheRunHasClosedItsWindow)
{
    showSongs({{"A", "X", "Song", "1", "AAAA.mp3"}});
    seam::expectDialog(seam::DialogKind::SelectFolder, (scratch / "dest").string());
    ASSERT_TRUE(NewCopyThread::startRun());
    // The file is part of the condition because the window also does not exist before the run
    // opens it; without it the wait could end at once. The check below follows with no more events
    // processed, so the run must be free by the time its window is gone.
    ASSERT_TRUE(seam::processUntil(
        [&] { return fs::exists(scratch / "dest" / "A" / "X" / "1_Song.mp3") && !ProgressWindow::exists(); }, 60000));
    EXPECT_FALSE(NewCopyThread::isRunActive()) << "a command right after the run would be refused";
}

namespace {

// Whether this kernel can mount `type` at all.
bool kernelHasFileSystem(const std::string& type)
{
    std::ifstream list("/proc/filesystems");
    std::string line;
    // A line may have "nodev" and a tab in front of the name, so the end of the line is compared.
    // If the list cannot be opened, no line is read and the answer is false.
    while (std::getline(list, line))
        if (line.size() >= type.size() && line.compare(line.size() - type.size(), type.size(), type) == 0)
            return true;
    return false;
}

} // namespace

// Two songs whose names differ only in letter case, and two only in Unicode normal form, copied
// to a drive on which each pair is one name: all four survive, with and without copying over.
void copyToCaseFoldingDrive(CopyRunTest& test, const fs::path& drive, const fs::path& backing)
{
    // The same word in two spellings: one accented letter of two bytes, and a plain e followed by
    // a combining accent of two bytes. A comparison of bytes would not see that the two names
    // clash on a drive that normalises.
    const std::string composed = "Caf\xC3\xA9";
    const std::string decomposed = "Cafe\xCC\x81";
    test.showSongs({{"Band", "Hits", "Song", "1", "AAAA.mp3", 1000},
                    {"BAND", "HITS", "SONG", "1", "BBBB.mp3", 2000},
                    {"Band", "Hits", composed, "2", "CCCC.mp3", 3000},
                    {"Band", "Hits", decomposed, "2", "DDDD.mp3", 4000}});
    for (bool copyOver : {false, true}) {
        SCOPED_TRACE(copyOver ? "copy over" : "keep existing");
        seam::ScriptedAnswersScope caseScript;
        Module1::copyOverOrig = copyOver;
        test.copyInto(drive);
        EXPECT_TRUE(test.boxes().empty()) << test.boxes()[0].text;
        // Sizes stand for the songs, since each has its own, and which of a pair gets the numbered
        // name is left open. They are read from the backing folder, which shows what was really
        // stored.
        std::vector<uintmax_t> sizes;
        for (const auto& entry : fs::recursive_directory_iterator(backing))
            if (entry.is_regular_file())
                sizes.push_back(entry.file_size());
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, (std::vector<uintmax_t>{1000, 2000, 3000, 4000}));
    }
}

TEST_F(CopyRunTest, KeepsSongsApartOnADriveThatFoldsLetterCaseAndNormalForm)
{
    CaseFoldingDrive drive(scratch / "folding", scratch / "folding-backing");
    if (!drive.mounted())
        GTEST_SKIP() << drive.unavailableReason();
    const platform::FolderResult root = platform::openFolder((scratch / "folding").string());
    // Makes sure the drive folds names at all. On one that keeps the pairs apart by itself the
    // copy would succeed and prove nothing.
    const platform::NameComparison how = platform::probeNameComparison(root.folder);
    EXPECT_TRUE(how.ignoresCase);
    EXPECT_TRUE(how.normalises);
    copyToCaseFoldingDrive(*this, scratch / "folding", scratch / "folding-backing");
}

// A FAT drive, as the test's own FUSE drive with FAT's rules stands for it, so that every machine
// with FUSE runs it; and a real FAT image too where the kernel can mount one.
TEST_F(CopyRunTest, KeepsSongsApartOnAFatDrive)
{
    {
        SCOPED_TRACE("a drive with FAT's rules");
        CaseFoldingDrive drive(scratch / "fat-rules", scratch / "fat-rules-backing", CaseFoldingDrive::Rules::Fat);
        if (!drive.mounted())
            GTEST_SKIP() << drive.unavailableReason();
        const platform::FolderResult root = platform::openFolder((scratch / "fat-rules").string());
        const platform::NameComparison how = platform::probeNameComparison(root.folder);
        EXPECT_TRUE(how.ignoresCase);
        EXPECT_FALSE(how.normalises);
        // The drive must refuse "?" in a name as FAT does. errno is read next, before another call
        // can change it.
        EXPECT_EQ(::mkdir((scratch / "fat-rules" / "What?").c_str(), 0755), -1);
        EXPECT_EQ(errno, EINVAL);
        copyToCaseFoldingDrive(*this, scratch / "fat-rules", scratch / "fat-rules-backing");
    }

    // The second half is optional: without vfat in the kernel or mkfs.vfat on the machine, the
    // test ends here with the result of the first half.
    if (!kernelHasFileSystem("vfat") || std::system("command -v mkfs.vfat >/dev/null 2>&1") != 0)
        return;
    SCOPED_TRACE("a FAT image");
    clearSongLists(*window);
    const fs::path image = scratch / "fat.img";
    const fs::path drive = scratch / "fat";
    fs::create_directories(drive);
    // A file of 16 MiB becomes the drive: it is formatted and mounted through a loop device, with
    // names passed as UTF-8. Joined by &&, a step runs only if the one before it worked. Mounting
    // needs privileges, so a failure just ends the test.
    const std::string make = "truncate -s 16M '" + image.string() + "' && mkfs.vfat -q '" + image.string() +
                             "' && mount -o loop,utf8 '" + image.string() + "' '" + drive.string() + "'";
    if (std::system(make.c_str()) != 0)
        return;
    // Unmounts when the test leaves this scope, before the scratch folder that holds the mount
    // point goes.
    struct Unmount {
        fs::path drive;
        ~Unmount() { ::umount2(drive.c_str(), MNT_DETACH); }
    } unmount{drive};
    // A real mount has no separate backing folder, so the drive is given for both.
    copyToCaseFoldingDrive(*this, drive, drive);
}

TEST_F(CopyRunTest, ReportsANameTheDriveRefusesEvenCutShort)
{
    // A drive that takes names of at most 143 bytes, as some encrypted folders do.
    CaseFoldingDrive drive(scratch / "short-names", scratch / "short-names-backing", 143);
    if (!drive.mounted())
        GTEST_SKIP() << drive.unavailableReason();
    // The first name would take 2 + 200 + 4 = 206 bytes, below 255 but above the 143 this drive
    // takes, so it is the drive and not the general limit that refuses it. The song is reported
    // and the second one is still copied.
    showSongs({{"A", "X", std::string(200, 'n'), "1", "AAAA.mp3"}, {"A", "X", "Short", "2", "BBBB.mp3"}});
    seam::expectMessageBox("1 song was not copied:", 1);
    copyInto(scratch / "short-names");
    EXPECT_EQ(filesUnder(scratch / "short-names-backing"), std::vector<std::string>{"A/X/2_Short.mp3"});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find(copy::kReasonNameTooLong), std::string::npos) << boxes()[0].text;
    expectRunLeftNothingBehind();
}
