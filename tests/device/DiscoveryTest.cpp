// The device poll, the search, the pop-up and the reset, on folders that the volume seam
// presents as mounted volumes, and the load those start in the real main window.

#include "device/ByteView.h"
#include "device/SongModule.h"

#include "mobiledevice/MobileDevice.h"
#include "shell/ProgressWindow.h"

#include "platform/files/FolderItem.h"

#include "platform/files/Volumes.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/RecordedShell.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"
#include "platform/testing/SteppedClock.h"
#include "platform/testing/SystemSeams.h"

#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <sys/mount.h>
#include <unistd.h>

#include <sys/stat.h>

using namespace devicetest;
namespace seam = platform::testing;

namespace {

class Discovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &quietMainWindow();
        resetBrowserAndDevice(*window);
    }
    void TearDown() override
    {
        resetBrowserAndDevice(*window);
        EXPECT_TRUE(seam::pendingExpectations().empty());
    }

    // A folder that holds an iPod tree written by libgpod, mounted as a volume called `name`.
    fs::path mountTree(const std::string& name, const std::string& arguments)
    {
        const fs::path folder = scratch / name;
        fs::create_directories(folder);
        makeTree(folder, arguments);
        seam::SimulatedVolumes::mount(folder.string(), name);
        return folder;
    }

    std::vector<std::string> popupRows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < window->VolumePopup.ListCount(); ++i)
            rows.push_back(window->VolumePopup.List(i));
        return rows;
    }

    std::string status() { return window->ConnectionStatic.Text; }

    seam::SimulatedVolumesScope volumes;
    ScratchFolder scratch;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
};

} // namespace

TEST_F(Discovery, SearchesOnEveryTickWhileNothingIsFound)
{
    // Ticks that find nothing, with no volume and then with one that holds no device, list nothing
    // and leave the window as it was. Each of them looks again: a device plugged in after them is
    // found by the very next tick, and a volume gone by then is no longer looked at.
    window->ConnectionStatic.Text = std::string("No iPod Found");
    fs::create_directories(scratch / "Stick");
    for (int tick = 0; tick < 3; ++tick) {
        SCOPED_TRACE(tick);
        if (tick == 1)
            seam::SimulatedVolumes::mount((scratch / "Stick").string(), "Stick");
        window->FindiPodTimer_Action();
        EXPECT_TRUE(popupRows().empty());
        EXPECT_FALSE(Module1::iPodFound);
        EXPECT_EQ(status(), "No iPod Found");
        EXPECT_EQ(Module1::aSongs.Ubound(1), -1);
    }

    seam::SimulatedVolumes::unmount((scratch / "Stick").string());
    mountTree("Pod", "--tracks 2 --name 'Late Pod'");
    window->FindiPodTimer_Action();
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"Late Pod"}));
    EXPECT_TRUE(Module1::iPodFound);
    EXPECT_EQ(status(), "2 songs loaded");
    EXPECT_EQ(Module1::aSongs.Ubound(1), 2);
}

TEST_F(Discovery, ListsEveryDeviceAndLoadsTheFirst)
{
    // A plain volume first, then two iPods: both are listed in volume order, the first is loaded
    // and named by its database.
    fs::create_directories(scratch / "Stick");
    seam::SimulatedVolumes::mount((scratch / "Stick").string(), "Stick");
    mountTree("PodA", "--tracks 3 --name 'Alpha Pod'");
    mountTree("PodB", "--tracks 5 --name 'Beta Pod'");

    window->FindiPodTimer_Action();
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"Alpha Pod", "PodB"}));
    EXPECT_EQ(window->VolumePopup.ListIndex, 0);
    EXPECT_TRUE(Module1::iPodFound);
    EXPECT_FALSE(Module1::lookingForiPods);
    EXPECT_FALSE(Module1::listThreadActive);
    EXPECT_EQ(Module1::currentiPod, 2);
    EXPECT_EQ(Module1::aAvailableiPods(0), 2);
    EXPECT_EQ(Module1::aAvailableiPods(1), 3);
    EXPECT_EQ(status(), "3 songs loaded");
    EXPECT_EQ(Module1::aSongs.Ubound(1), 3);
    EXPECT_FALSE(ProgressWindow::exists());

    // Once a device is listed the poll is idle: a further iPod is not noticed.
    mountTree("PodC", "--tracks 1");
    window->FindiPodTimer_Action();
    EXPECT_EQ(popupRows().size(), 2u);

    // Choosing the other row loads that device at once, and names its row.
    window->VolumePopup.ListIndex = 1;
    EXPECT_EQ(Module1::currentiPod, 3);
    EXPECT_EQ(status(), "5 songs loaded");
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"Alpha Pod", "Beta Pod"}));
    EXPECT_EQ(window->VolumePopup.ListIndex, 1);
}

TEST_F(Discovery, APopupChangeWithNoRowSelectedDoesNothing)
{
    mountTree("Pod", "--tracks 2");
    window->FindiPodTimer_Action();
    ASSERT_EQ(status(), "2 songs loaded");
    window->ConnectionStatic.Text = std::string("untouched");
    window->VolumePopup.ListIndex = -1;
    window->VolumePopup_Change();
    window->VolumePopup.DeleteAllRows();
    window->VolumePopup_Change();
    EXPECT_EQ(status(), "untouched");
}

TEST_F(Discovery, APlainFileNamedIPodControlCountsAsADevice)
{
    fs::create_directories(scratch / "Odd");
    writeFile(scratch / "Odd" / "iPod_Control", "not a folder");
    seam::SimulatedVolumes::mount((scratch / "Odd").string(), "Odd");
    window->FindiPodTimer_Action();
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"Odd"}));
    EXPECT_EQ(status(), "No Database Found");
    EXPECT_EQ(Module1::aSongs.Ubound(1), -1);
}

TEST_F(Discovery, ATickDuringALoadDoesNothing)
{
    mountTree("Pod", "--tracks 2");
    Module1::listThreadActive = true;
    window->FindiPodTimer_Action();
    EXPECT_TRUE(popupRows().empty());
    Module1::listThreadActive = false;
    window->FindiPodTimer_Action();
    EXPECT_EQ(popupRows().size(), 1u);
}

TEST_F(Discovery, AMissingDatabaseEmptiesTheListsOnReload)
{
    const fs::path pod = mountTree("Pod", "--tracks 4");
    window->FindiPodTimer_Action();
    ASSERT_EQ(status(), "4 songs loaded");
    window->ListBox1b.AddRow("stale");
    window->ListBox3.AddRow("stale");
    fs::remove(databaseOf(pod));

    window->ListAction();
    EXPECT_EQ(status(), "No Database Found");
    EXPECT_EQ(window->ListBox1.ListCount, 0);
    EXPECT_EQ(window->ListBox1b.ListCount, 0);
    EXPECT_EQ(window->ListBox2.ListCount, 0);
    EXPECT_EQ(window->ListBox3.ListCount, 0);
    EXPECT_EQ(std::string(window->MovieText.Text), "No song Selected");
    EXPECT_EQ(Module1::aSongs.Ubound(1), -1);
    EXPECT_EQ(Module1::aArtist.Ubound(), -1);
    EXPECT_FALSE(Module1::listThreadActive);
}

TEST_F(Discovery, TheResetEmptiesEverythingAndAnUnpluggedDeviceIsLetGoByThePoll)
{
    const fs::path pod = mountTree("Pod", "--tracks 2 --name 'Kept Pod'");
    window->FindiPodTimer_Action();
    ASSERT_EQ(status(), "2 songs loaded");
    // Another volume going leaves the loaded one be.
    fs::create_directories(scratch / "Stick");
    seam::SimulatedVolumes::mount((scratch / "Stick").string(), "Stick");
    seam::SimulatedVolumes::unmount((scratch / "Stick").string());
    window->FindiPodTimer_Action();
    EXPECT_EQ(status(), "2 songs loaded");

    // Unplugged while loaded, the next tick lets its songs go, as after an eject.
    seam::SimulatedVolumes::unmount(pod.string());
    window->FindiPodTimer_Action();
    EXPECT_TRUE(popupRows().empty());
    EXPECT_EQ(status(), "No iPod found");
    EXPECT_EQ(window->ListBox2.ListCount, 0);
    EXPECT_EQ(Module1::aSongs.Ubound(1), -1);
    EXPECT_EQ(Module1::aArtist.Ubound(), -1);
    EXPECT_EQ(Module1::aAlbum.Ubound(), -1);
    EXPECT_EQ(Module1::aPlaylists.Ubound(2), -1);
    EXPECT_EQ(std::string(window->MovieText.Text), "No song Selected");
    EXPECT_FALSE(window->OpenMovieButton.Visible);
    EXPECT_FALSE(Module1::iPodFound);
    EXPECT_EQ(window->FindiPodTimer.Mode, 2);
    window->FindiPodTimer.Mode = 0;

    // Plugged in again, the next tick finds it.
    seam::SimulatedVolumes::mount(pod.string(), "Pod");
    window->FindiPodTimer_Action();
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"Kept Pod"}));
    EXPECT_EQ(status(), "2 songs loaded");

    // Pulled out and plugged in again between two ticks, it is another mount: the window lets go
    // of what it showed and the search loads it afresh.
    seam::SimulatedVolumes::unmount(pod.string());
    seam::SimulatedVolumes::mount(pod.string(), "Pod");
    window->FindiPodTimer_Action();
    EXPECT_EQ(status(), "No iPod found");
    window->FindiPodTimer.Mode = 0;
    window->FindiPodTimer_Action();
    EXPECT_EQ(status(), "2 songs loaded");
}

TEST_F(Discovery, TheChosenVolumeStaysTheSameWhateverElseComesOrGoes)
{
    // A stick, the iPod and a backup disk that holds another iPod's tree: with the stick gone, the
    // iPod's old position in the mount table is the backup's.
    fs::create_directories(scratch / "Stick");
    seam::SimulatedVolumes::mount((scratch / "Stick").string(), "Stick");
    const fs::path pod = mountTree("Pod", "--tracks 3 --name 'Kept Pod'");
    mountTree("Backup", "--tracks 5 --name 'Backup Pod'");
    window->FindiPodTimer_Action();
    ASSERT_EQ(status(), "3 songs loaded");
    ASSERT_EQ(popupRows(), (std::vector<std::string>{"Kept Pod", "Backup"}));
    seam::SimulatedVolumes::unmount((scratch / "Stick").string());
    fs::create_directories(scratch / "Card");
    seam::SimulatedVolumes::mount((scratch / "Card").string(), "Card");

    // A reload (the settings window's OK after a filter change) reads the same iPod and names it
    // as before; its playlists and its songs' files are looked for on it.
    window->ListAction();
    EXPECT_EQ(status(), "3 songs loaded");
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"Kept Pod", "Backup"}));
    EXPECT_EQ(SongModule::convertiPodPath(":iPod_Control")->POSIXPath(), (pod / "iPod_Control").string());
    EXPECT_TRUE(seam::processUntil([] { return !ReadPlaylistsThread::holdsDatabaseFile(); }, 10000));
    EXPECT_GT(Module1::numOfLists, 0);

    // The eject unmounts the iPod, not the volume now in its place.
    window->EjectAction();
    EXPECT_EQ(seam::SimulatedVolumes::unmountRequests(), (std::vector<std::string>{pod.string()}));
    EXPECT_EQ(status(), "No iPod found");
    window->FindiPodTimer.Mode = 0;
}

TEST_F(Discovery, AChosenVolumeThatHasGoneIsReportedAndNeverReplaced)
{
    const fs::path pod = mountTree("Pod", "--tracks 3 --name 'Kept Pod'");
    const fs::path backup = mountTree("Backup", "--tracks 5");
    struct Case {
        const char* caseName;
        std::function<void(MainWindow&)> command;
    };
    const Case cases[] = {
        {"reload", [](MainWindow& w) { w.ListAction(); }},
        {"eject", [](MainWindow& w) { w.EjectAction(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        resetBrowserAndDevice(*window);
        // The iPod listed before the backup, so the search chooses it.
        seam::SimulatedVolumes::unmount(pod.string());
        seam::SimulatedVolumes::unmount(backup.string());
        seam::SimulatedVolumes::mount(pod.string(), "Pod");
        seam::SimulatedVolumes::mount(backup.string(), "Backup");
        window->FindiPodTimer_Action();
        ASSERT_EQ(status(), "3 songs loaded");
        // Gone, and the folder registered again: another mount in the same place is not it.
        seam::SimulatedVolumes::unmount(pod.string());
        seam::SimulatedVolumes::mount(pod.string(), "Pod");
        const size_t requests = seam::SimulatedVolumes::unmountRequests().size();
        seam::expectMessageBox("iPod (Kept Pod) no longer connected to computer.", 1);
        c.command(*window);
        EXPECT_EQ(seam::SimulatedVolumes::unmountRequests().size(), requests);
        EXPECT_EQ(status(), "No iPod found");
        EXPECT_TRUE(popupRows().empty());
        EXPECT_EQ(Module1::aSongs.Ubound(1), -1);
        EXPECT_FALSE(Module1::iPodFound);
        window->FindiPodTimer.Mode = 0;
    }
}

TEST_F(Discovery, ARealMountChosenAtTheSearchStaysChosen)
{
    // Three tmpfs mounts: a stick, the iPod and a backup holding another tree. The machine's own
    // mounts are listed too, so the test finds its rows by mount point.
    seam::SimulatedVolumes::hideRealMounts(false);
    char pattern[] = "/mnt/melodrift-identity-XXXXXX";
    if (geteuid() != 0 || !mkdtemp(pattern))
        GTEST_SKIP() << "making a mount needs root and a writable /mnt";
    const fs::path base = pattern;
    std::vector<fs::path> mounted;
    struct Unmount {
        std::vector<fs::path>& points;
        fs::path base;
        ~Unmount()
        {
            for (auto it = points.rbegin(); it != points.rend(); ++it)
                umount2(it->c_str(), MNT_DETACH);
            fs::remove_all(base);
        }
    } unmountAtEnd{mounted, base};
    auto mountTmpfs = [&](const fs::path& point) {
        fs::create_directories(point);
        if (mount("melodrift", point.c_str(), "tmpfs", 0, "size=8m") != 0)
            return false;
        mounted.push_back(point);
        return true;
    };
    const fs::path stick = base / "stick", pod = base / "ipod", backup = base / "backup";
    if (!mountTmpfs(stick) || !mountTmpfs(pod) || !mountTmpfs(backup))
        GTEST_SKIP() << "this machine lets no tmpfs be mounted";
    makeTree(pod, "--tracks 3 --name 'Real Pod'");
    makeTree(backup, "--tracks 5");

    window->FindiPodTimer_Action();
    int row = -1;
    for (int r = 0; r < window->VolumePopup.ListCount(); ++r)
        if (Module1::searchedVolumes[static_cast<size_t>(Module1::aAvailableiPods(r))].mountPoint == pod.string())
            row = r;
    ASSERT_GE(row, 0);
    window->VolumePopup.ListIndex = row;
    ASSERT_EQ(status(), "3 songs loaded");

    ASSERT_EQ(umount(stick.c_str()), 0);
    mounted.erase(mounted.begin());
    window->ListAction();
    EXPECT_EQ(status(), "3 songs loaded");
    EXPECT_EQ(window->VolumePopup.Text(), "Real Pod");

    {
        // The eject goes to the iPod's mount; the recorded shell runs nothing.
        seam::RecordedShellScope recording;
        window->EjectAction();
        EXPECT_EQ(seam::SimulatedVolumes::unmountRequests(), (std::vector<std::string>{pod.string()}));
        EXPECT_EQ(status(), "No iPod found");
        window->FindiPodTimer.Mode = 0;
    }

    // Chosen again, then unmounted for real with another volume mounted in its place: a reload
    // says so and reads neither.
    window->FindiPodTimer_Action();
    for (int r = 0; r < window->VolumePopup.ListCount(); ++r)
        if (Module1::searchedVolumes[static_cast<size_t>(Module1::aAvailableiPods(r))].mountPoint == pod.string())
            window->VolumePopup.ListIndex = r;
    ASSERT_EQ(status(), "3 songs loaded");
    ASSERT_TRUE(seam::processUntil([] { return !ReadPlaylistsThread::holdsDatabaseFile(); }, 10000));
    ASSERT_EQ(umount(pod.c_str()), 0);
    mounted.erase(std::find(mounted.begin(), mounted.end(), pod));
    ASSERT_TRUE(mountTmpfs(pod));
    makeTree(pod, "--tracks 4 --name 'Other Pod'");
    seam::expectMessageBox("iPod (Real Pod) no longer connected to computer.", 1);
    window->ListAction();
    EXPECT_EQ(status(), "No iPod found");
    EXPECT_EQ(Module1::aSongs.Ubound(1), -1);
    window->FindiPodTimer.Mode = 0;
}

TEST_F(Discovery, TheRunningPollFindsADeviceAndTheResetSearchesAgain)
{
    // The clock is stepped from one tick of the poll to the next.
    seam::SteppedClock clock;
    window->FindiPodTimer.Mode = 2;
    seam::processEventsFor(600);
    EXPECT_TRUE(popupRows().empty());
    const fs::path pod = mountTree("Pod", "--tracks 3");
    EXPECT_TRUE(seam::processUntil([&] { return status() == "3 songs loaded"; }, 5000));
    window->EraseInterface();
    EXPECT_EQ(status(), "No iPod found");
    EXPECT_TRUE(seam::processUntil([&] { return status() == "3 songs loaded"; }, 5000));
    window->FindiPodTimer.Mode = 0;
}

TEST_F(Discovery, DamagedDatabasesLoadWhatTheyCanWithoutFailing)
{
    const fs::path pod = mountTree("Pod", "--tracks 30 --seed 4");
    const std::string good = readFile(databaseOf(pod));
    struct Case {
        const char* caseName;
        std::string bytes;
    };
    std::string random(50000, '\0');
    uint32_t x = 12345;
    for (char& b : random) {
        x = x * 1103515245u + 12345u;
        b = static_cast<char>(x >> 16);
    }
    const Case cases[] = {
        {"empty", ""},
        {"zero-filled", std::string(good.size(), '\0')},
        {"random", random},
        {"cut in the track list", good.substr(0, good.size() / 3)},
        {"cut just after a track tag", good.substr(0, good.find("mhit", 2000) + 4)},
        {"cut inside the first playlist", good.substr(0, good.find("mhyp") + 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        writeFile(databaseOf(pod), c.bytes);
        resetBrowserAndDevice(*window);
        window->FindiPodTimer_Action();
        const size_t tracks = device::ByteView(c.bytes).count(device::kTrackTag);
        EXPECT_EQ(status(), std::to_string(tracks) + " songs loaded");
        EXPECT_EQ(Module1::aSongs.Ubound(1), static_cast<int>(tracks));
        EXPECT_FALSE(Module1::listThreadActive);
        EXPECT_FALSE(ProgressWindow::exists());
    }
}

TEST_F(Discovery, ReportsAnUnreadableDatabase)
{
    // A folder, or a FIFO that nobody writes to, in the database's place exists but cannot be
    // opened as a file; the FIFO must not hold the program.
    const fs::path pod = mountTree("Pod", "--tracks 2");
    const std::string good = readFile(databaseOf(pod));
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFO" : "folder");
        fs::remove(databaseOf(pod));
        if (fifo)
            ASSERT_EQ(mkfifo(databaseOf(pod).c_str(), 0600), 0);
        else
            fs::create_directory(databaseOf(pod));
        seam::expectMessageBox("The database " + databaseOf(pod).string() + " could not be read: it is " +
                                   (fifo ? "a named pipe (FIFO)" : "a folder") + ", not a file.",
                               1);
        // The first time the poll finds the device and loads it; then a reload is asked for.
        if (fifo)
            window->ListAction();
        else
            window->FindiPodTimer_Action();
        EXPECT_EQ(status(), "Database could not be read");
        EXPECT_EQ(Module1::aSongs.Ubound(1), -1);
        EXPECT_EQ(window->ListBox2.ListCount, 0);
        EXPECT_FALSE(Module1::listThreadActive);
        EXPECT_FALSE(ProgressWindow::exists());
        // The poll is not held back, and once the file is back a reload works.
        fs::remove(databaseOf(pod));
        writeFile(databaseOf(pod), good);
        window->ListAction();
        EXPECT_EQ(status(), "2 songs loaded");
    }
}

TEST_F(Discovery, ADeviceThatFailsMidFileIsReportedWithWhatWasLoaded)
{
    const fs::path pod = mountTree("Pod", "--tracks 300 --seed 9");
    const size_t totalKb = fs::file_size(databaseOf(pod)) / 1024;
    {
        // The device answers EIO after 8 KiB of the database.
        seam::FailingReads failing("iTunesDB", 8192, EIO);
        seam::expectMessageBox("could not be read whole: the device stopped answering after 8 KB of " +
                                   std::to_string(totalKb) + " KB",
                               1);
        window->FindiPodTimer_Action();
    }
    const int loaded = Module1::aSongs.Ubound(1);
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 300);
    EXPECT_EQ(status(), std::to_string(loaded) + " songs loaded (database not read whole)");
    const auto boxes = seam::shownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("The " + std::to_string(loaded) + " songs read before that are loaded"),
              std::string::npos);
    EXPECT_FALSE(Module1::listThreadActive);
    EXPECT_FALSE(ProgressWindow::exists());

    // Once the device answers again, a reload reads everything and says nothing more.
    window->ListAction();
    EXPECT_EQ(status(), "300 songs loaded");
    EXPECT_EQ(Module1::aSongs.Ubound(1), 300);
}

TEST_F(Discovery, APhoneWithItsDatabaseCopiedIsTheOnlyDeviceListed)
{
    mountTree("Pod", "--tracks 2");
    ScratchFolder phoneTree;
    makeTree(phoneTree.path(), "--tracks 6 --name 'My Phone'");
    const fs::path copy = fs::path(platform::TemporaryFolder()->POSIXPath()) / "iTunesDB";
    fs::copy_file(databaseOf(phoneTree.path()), copy, fs::copy_options::overwrite_existing);

    struct PhoneState {
        ~PhoneState()
        {
            MobileDevice::connected = false;
            MobileDevice::databaseReady = false;
        }
    } restore;
    MobileDevice::connected = true;

    // Connected but not copied yet: a search scans the volumes, yet the load reads nothing.
    window->ConnectionStatic.Text = std::string("waiting");
    Module1::FindiPod();
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"Pod"}));
    EXPECT_EQ(status(), "waiting");

    // Copied: the phone alone, named by its database, and loaded from the copy.
    MobileDevice::databaseReady = true;
    Module1::lookingForiPods = true;
    window->FindiPodTimer_Action();
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"My Phone"}));
    EXPECT_EQ(status(), "6 songs loaded");
    EXPECT_FALSE(window->MoviePlayer1.Visible);
    EXPECT_FALSE(window->MovieText.Visible);

    // A reload keeps the one row; choosing a row does nothing while a phone is connected.
    window->ListAction();
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"My Phone"}));
    window->ConnectionStatic.Text = std::string("untouched");
    window->VolumePopup_Change();
    EXPECT_EQ(status(), "untouched");

    // Once the phone is gone, the poll goes back to the volumes.
    MobileDevice::connected = false;
    MobileDevice::databaseReady = false;
    window->EraseInterface();
    window->FindiPodTimer.Mode = 0;
    window->FindiPodTimer_Action();
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"Melodrift Test iPod"}));
    EXPECT_TRUE(window->MoviePlayer1.Visible);
    window->MoviePlayer1.Visible = true;
    window->MovieText.Visible = true;
    fs::remove(copy);
}
