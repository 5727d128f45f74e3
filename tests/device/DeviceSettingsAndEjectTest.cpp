// Manual mode before a load, the shuffle notice, eject, and the clean-up of temporary files, on
// libgpod trees that the volume seam presents as mounted volumes.

#include "device/ReadPlaylistsThread.h"
#include "device/ShuffleAttachedWindow.h"

#include "mobiledevice/MobileDevice.h"
#include "shell/ProgressWindow.h"

#include "platform/files/FolderItem.h"
#include "platform/files/SpecialFolder.h"
#include "platform/files/Volumes.h"
#include "platform/musiclibrary/QuitApplication.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"
#include "platform/testing/SystemSeams.h"

#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using namespace devicetest;
namespace seam = platform::testing;

namespace {

class DeviceFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &quietMainWindow();
        resetBrowserAndDevice(*window);
    }
    void TearDown() override
    {
        MobileDevice::connected = false;
        if (ShuffleAttachedWindow::exists())
            ShuffleAttachedWindow::instance().Close();
        resetBrowserAndDevice(*window);
        EXPECT_TRUE(seam::pendingExpectations().empty());
    }

    // `name` serves as both the folder's name and the volume's. The folder is created first
    // because the fixture tool needs it to exist.
    fs::path mountTree(const std::string& name, const std::string& arguments)
    {
        const fs::path folder = scratch / name;
        fs::create_directories(folder);
        makeTree(folder, arguments);
        seam::SimulatedVolumes::mount(folder.string(), name);
        return folder;
    }

    // Every file of the tree with its bytes, to show that a step wrote nothing but what it should.
    static std::map<std::string, std::string> contents(const fs::path& tree)
    {
        // Keys are paths relative to the tree, so two snapshots compare directly. Only regular
        // files are recorded; an added empty folder would not show up.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(tree))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), tree).string()] = readFile(entry.path());
        return files;
    }

    std::string status() { return window->ConnectionStatic.Text; }

    seam::SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
};

const char* const kQuestion = "Set iPod to Manual Mode?";
// Relative to the tree, in the same form as the keys of contents(), so it serves for lookups there
// as well as for paths.
const std::string kPrefs = "iPod_Control/iTunes/iTunesPrefs";

} // namespace

TEST_F(DeviceFiles, AnAutomaticIPodAnsweredYesChangesOnlyItsTwoBytes)
{
    const fs::path pod = mountTree("Pod", "--tracks 3 --prefs-mode 1");
    const auto before = contents(pod);
    // The counter keeps running from test to test, so only its increase is compared.
    const int quits = platform::musicApplicationQuitRequests();
    seam::expectMessageBox(kQuestion, 6);
    // Finds the volume, asks the question and loads the songs before it returns, so the status can
    // be checked at once.
    window->FindiPodTimer_Action();
    EXPECT_EQ(status(), "3 songs loaded");

    const auto boxes = seam::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].buttonsAndIcon, 52);
    EXPECT_EQ(boxes[0].title, "Set iPod to Manual?");
    EXPECT_EQ(platform::musicApplicationQuitRequests(), quits + 1);

    auto after = contents(pod);
    // The expected file is the old one with byte 10 set to 0 and byte 31 to 1. Comparing the whole
    // string also catches a changed length or any other altered byte.
    std::string expected = before.at(kPrefs);
    expected[10] = 0;
    expected[31] = 1;
    EXPECT_EQ(after.at(kPrefs), expected);
    after.erase(kPrefs);
    auto rest = before;
    rest.erase(kPrefs);
    EXPECT_EQ(after, rest); // nothing else written, nothing left beside it

    // Now in manual mode: the next load asks nothing (an unexpected box would fail the test).
    window->ListAction();
    EXPECT_EQ(seam::shownMessageBoxes().size(), 1u);
}

TEST_F(DeviceFiles, AnsweredNoTheFileStaysAndTheNextLoadAsksAgain)
{
    const fs::path pod = mountTree("Pod", "--tracks 2 --prefs-mode 1");
    const auto before = contents(pod);
    seam::expectMessageBox(kQuestion, 7);
    // One expectation for each of the two loads: a No is not remembered. TearDown would report the
    // second if the next load did not ask.
    seam::expectMessageBox(kQuestion, 7);
    window->FindiPodTimer_Action();
    EXPECT_EQ(status(), "2 songs loaded");
    window->ListAction();
    EXPECT_EQ(contents(pod), before);
}

TEST_F(DeviceFiles, DevicesInManualModeAreNotAsked)
{
    // Mode 0 or any other value than 1 is manual; a file too short to hold the mode byte too.
    for (const char* mode : {"0", "2"}) {
        SCOPED_TRACE(mode);
        const fs::path pod = mountTree(std::string("Pod") + mode, std::string("--tracks 1 --prefs-mode ") + mode);
        const auto before = contents(pod);
        const int quits = platform::musicApplicationQuitRequests();
        window->FindiPodTimer_Action();
        EXPECT_EQ(contents(pod), before);
        EXPECT_EQ(platform::musicApplicationQuitRequests(), quits);
        // The device is forgotten, the search timer stopped and the volume unmounted, so that the
        // next round finds its own tree and not this one.
        window->EraseInterface();
        window->FindiPodTimer.Mode = 0;
        seam::SimulatedVolumes::unmount(pod.string());
    }
    const fs::path shortPrefs = mountTree("Short", "--tracks 1");
    // Ten bytes are offsets 0 to 9, so the mode byte at 10 is missing. All of them hold 1, the
    // automatic value, so a read from a wrong offset would bring up the question.
    writeFile(shortPrefs / kPrefs, std::string(10, '\1'));
    window->FindiPodTimer_Action();
    EXPECT_EQ(readFile(shortPrefs / kPrefs), std::string(10, '\1'));
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
}

TEST_F(DeviceFiles, AShortAutomaticFileKeepsItsLength)
{
    const fs::path pod = mountTree("Pod", "--tracks 1");
    // Twenty bytes reach offset 10 but not 31. The mode byte is switched, while the second byte is
    // left out, since writing it would lengthen the file.
    std::string prefs(20, 'p');
    prefs[10] = 1;
    writeFile(pod / kPrefs, prefs);
    seam::expectMessageBox(kQuestion, 6);
    window->FindiPodTimer_Action();
    prefs[10] = 0;
    EXPECT_EQ(readFile(pod / kPrefs), prefs);
}

TEST_F(DeviceFiles, AShuffleGetsItsNoticeAndItsSettingsAreNotRead)
{
    // On an ordinary iPod mode 1 brings up the question. None is scripted here, so asking a
    // shuffle would fail the test.
    const fs::path pod = mountTree("Shuffle", "--tracks 2 --prefs-mode 1 --shuffle");
    const auto before = contents(pod);
    const int quits = platform::musicApplicationQuitRequests();
    window->FindiPodTimer_Action();
    EXPECT_EQ(status(), "2 songs loaded");
    ASSERT_TRUE(ShuffleAttachedWindow::exists());
    ShuffleAttachedWindow& notice = ShuffleAttachedWindow::instance();
    EXPECT_EQ(std::string(notice.Title), "iPod Shuffle Attached");
    EXPECT_EQ(notice.Width, 453);
    EXPECT_EQ(notice.Height, 227);
    EXPECT_NE(std::string(notice.StaticText1.Text).find("5) Select the \"Add to Library\" option"), std::string::npos);
    // The music application is asked to quit for a shuffle too, although no question was answered.
    EXPECT_EQ(platform::musicApplicationQuitRequests(), quits + 1);
    EXPECT_EQ(contents(pod), before);
}

TEST_F(DeviceFiles, ASettingsFileNotReadWholeIsNeverWrittenBackAndTheUserToldWhy)
{
    // A real iPod's settings are 1,232 bytes; the device stops answering at byte 100. Only a
    // file read to its end may be written back, so nothing is asked and nothing written. (The
    // phone's side is in the phone settings tests.)
    const fs::path pod = mountTree("Pod", "--tracks 2");
    std::string prefs(1232, 'p');
    prefs[10] = 1;
    writeFile(pod / kPrefs, prefs);
    seam::FailingReads failing("iTunesPrefs", 100, EIO);
    seam::expectMessageBox("The iPod's settings file could not be read (100 of 1232 bytes read, error " +
                               std::to_string(platform::IOError) + "), so its update mode was not checked and nothing was changed.",
                           1);
    window->FindiPodTimer_Action();
    EXPECT_EQ(status(), "2 songs loaded");
    EXPECT_EQ(readFile(pod / kPrefs), prefs);
    EXPECT_EQ(seam::shownMessageBoxes().size(), 1u);
}

TEST_F(DeviceFiles, EjectUnmountsOnlyTheChosenVolume)
{
    // Another volume of the same name, listed before the iPod, stays mounted.
    fs::create_directories(scratch / "Other");
    seam::SimulatedVolumes::mount((scratch / "Other").string(), "Twin");
    const fs::path pod = mountTree("Pod", "--tracks 2");
    // Mounts the same folder again under the other volume's name, so that only the mount point
    // tells the two apart.
    seam::SimulatedVolumes::mount(pod.string(), "Twin");
    window->FindiPodTimer_Action();
    ASSERT_EQ(status(), "2 songs loaded");

    window->EjectAction();
    // Exactly one request, and by path: ejecting by name could have hit the volume listed first.
    EXPECT_EQ(seam::SimulatedVolumes::unmountRequests(), (std::vector<std::string>{pod.string()}));
    EXPECT_EQ(status(), "No iPod found");
    EXPECT_FALSE(Module1::iPodFound);
    // After the eject the search timer runs again, to look for the next device. The test stops it
    // so that no tick starts a search during the remaining checks.
    EXPECT_EQ(window->FindiPodTimer.Mode, 2);
    window->FindiPodTimer.Mode = 0;
    bool otherStillMounted = false;
    for (const platform::MountedVolume& v : platform::mountedVolumes())
        otherStillMounted = otherStillMounted || v.mountPoint == (scratch / "Other").string();
    EXPECT_TRUE(otherStillMounted);
}

TEST_F(DeviceFiles, ARefusedEjectShowsTheCodeAndKeepsTheDevice)
{
    const fs::path pod = mountTree("Pod", "--tracks 2");
    // The simulated volume refuses to unmount with this code, which has to turn up unchanged in
    // the message.
    seam::SimulatedVolumes::setUnmountResult(pod.string(), -47);
    window->FindiPodTimer_Action();
    seam::expectMessageBox("Mac OS Error\r\rError number: -47", 1);
    // The playlist read that the load started has the database open; the eject ends it first.
    const fs::path database = pod / "iPod_Control" / "iTunes" / "iTunesDB";
    // Without this check, the 0 after the eject could also mean that the file had never been open.
    ASSERT_EQ(openFilesTo(database), 1);
    window->EjectAction();
    EXPECT_EQ(openFilesTo(database), 0);
    // A refused eject ends the playlist read but keeps the loaded songs and the found device.
    EXPECT_EQ(status(), "2 songs loaded");
    EXPECT_TRUE(Module1::iPodFound);
}

TEST_F(DeviceFiles, EjectWithAPhoneOrNothing)
{
    window->EjectAction(); // nothing found, nothing connected: no message
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
    // The phone gets only a message, and the check below shows that no unmount was requested for
    // it.
    MobileDevice::connected = true;
    seam::expectMessageBox(
        "To eject an iPhone or iPod touch just disconnect the device when all operations are complete.", 1);
    window->EjectAction();
    EXPECT_TRUE(seam::SimulatedVolumes::unmountRequests().empty());
}

TEST_F(DeviceFiles, CleanUpDeletesOnlyWhatTheProgramMade)
{
    const fs::path temporary = platform::TemporaryFolder()->POSIXPath();
    const fs::path music = fs::path(std::getenv("HOME")) / "Music";
    fs::create_directories(music);
    // The temporary folder and the home are the whole process's: what this test leaves there
    // (the link into a scratch folder that goes with the test above all) goes with it.
    struct Tidy {
        fs::path temporary, music;
        ~Tidy()
        {
            std::error_code ignored;
            for (const char* name : {"Play Counts", "OTGPlaylistInfo", "iTunesPrefs", "unrelated", "iTunesDB"})
                fs::remove(temporary / name, ignored);
            fs::remove_all(music, ignored);
        }
    } tidy{temporary, music};
    const fs::path outside = scratch / "outside";
    writeFile(outside / "precious.mp3", "keep");
    writeFile(outside / "dir" / "inner.mp3", "keep");

    for (const char* name : {"Play Counts", "OTGPlaylistInfo", "iTunesPrefs"})
        writeFile(temporary / name, "copy");
    writeFile(temporary / "unrelated", "stays");
    fs::create_symlink(outside / "precious.mp3", temporary / "iTunesDB");

    writeFile(music / "_Melodrift Music_1" / "a.mp3", "x");
    writeFile(music / "_Melodrift Music_1" / "Sub" / "b.mp3", "x");
    writeFile(music / "_melodrift music_case" / "c.mp3", "x");
    fs::create_directories(music / "_Melodrift Music_");
    writeFile(music / "_Melodrift Music_file", "a file, not a folder");
    writeFile(music / "Albums" / "mine.mp3", "x");
    fs::create_directory_symlink(outside, music / "_Melodrift Music_link");
    writeFile(music / "_Melodrift Music_2" / "x.mp3", "x");
    fs::create_directory_symlink(outside / "dir", music / "_Melodrift Music_2" / "linked");
    // Two levels deep only: a non-empty folder H in G stays, with G, F and what follows them
    // (items are taken in byte order of their names: "A.mp3", "G", "z.mp3").
    const fs::path f = music / "_Melodrift Music_3";
    writeFile(f / "A.mp3", "x");
    writeFile(f / "G" / "B.mp3", "x");
    writeFile(f / "G" / "H" / "c.mp3", "x");
    writeFile(f / "G" / "y.mp3", "x");
    writeFile(f / "z.mp3", "x");

    window->DeleteTempFiles();

    for (const char* name : {"Play Counts", "OTGPlaylistInfo", "iTunesPrefs"})
        EXPECT_FALSE(fs::exists(temporary / name)) << name;
    EXPECT_TRUE(fs::exists(temporary / "unrelated"));
    EXPECT_TRUE(fs::is_symlink(temporary / "iTunesDB"));
    for (const char* gone : {"_Melodrift Music_1", "_melodrift music_case", "_Melodrift Music_", "_Melodrift Music_2"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(music / gone))) << gone;
    EXPECT_TRUE(fs::exists(music / "_Melodrift Music_file"));
    EXPECT_TRUE(fs::exists(music / "Albums" / "mine.mp3"));
    EXPECT_TRUE(fs::is_symlink(music / "_Melodrift Music_link"));
    EXPECT_EQ(readFile(outside / "precious.mp3"), "keep");
    EXPECT_EQ(readFile(outside / "dir" / "inner.mp3"), "keep");
    EXPECT_FALSE(fs::exists(f / "A.mp3"));
    EXPECT_FALSE(fs::exists(f / "G" / "B.mp3"));
    EXPECT_TRUE(fs::exists(f / "G" / "H" / "c.mp3"));
    EXPECT_TRUE(fs::exists(f / "G" / "y.mp3"));
    EXPECT_TRUE(fs::exists(f / "z.mp3"));

    // Nothing left to delete: a second run changes nothing.
    window->DeleteTempFiles();
    EXPECT_TRUE(fs::exists(temporary / "unrelated"));

    // The shared temporary folder is left as the test found it: a dangling iTunesDB link there
    // would fail the next test that puts a phone's database copy in its place.
    fs::remove(temporary / "iTunesDB");
    fs::remove(temporary / "unrelated");
}

TEST_F(DeviceFiles, TheDatabaseReadOffersNoCancel)
{
    // A timer looks at the progress window while the read yields to the event loop; the device
    // is slow enough for the read to last past the moment its sheet appears.
    mountTree("Pod", "--tracks 8000");
    seam::SlowReads slow("iTunesDB", 5);
    // Counts the ticks that found the progress window. Without it, a cancelShown of 0 would also
    // result if the window had never appeared.
    int seen = 0;
    int cancelShown = 0;
    platform::Timer watcher;
    watcher.Period = 1;
    // Captures the two counters by reference, so the timer is stopped before the results are read
    // and before they go out of scope.
    watcher.Action = [&] {
        if (!ProgressWindow::exists())
            return;
        ++seen;
        cancelShown += ProgressWindow::instance().CancelButton.Visible ? 1 : 0;
    };
    watcher.Mode = 2;
    // Returns only when the load is done; the watcher ticks inside this call, whenever the read
    // yields.
    window->FindiPodTimer_Action();
    watcher.Mode = 0;
    EXPECT_EQ(status(), "8000 songs loaded");
    EXPECT_GT(seen, 0);
    EXPECT_EQ(cancelShown, 0);
}
