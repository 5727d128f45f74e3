// The window's commands while a large database loads: a reset, an eject or another load that
// arrives in the middle stops the load cleanly, and the tables and the window agree afterwards.
// A slow device keeps the 20,000-track load running long enough for a timer to act at several
// moments of it; any message box would fail the test.

#include "device/ReadPlaylistsThread.h"

#include "mobiledevice/MobileDevice.h"
#include "shell/ProgressWindow.h"

#include "platform/files/FolderItem.h"
#include "platform/files/SpecialFolder.h"
#include "platform/runtime/Timer.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"
#include "platform/testing/SystemSeams.h"

#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>

using namespace devicetest;
namespace seam = platform::testing;

namespace {

constexpr int kTracks = 20000;
const std::string kLoaded = std::to_string(kTracks) + " songs loaded";

// When, during the load and the playlist read that follows it, the command comes.
struct Moment {
    const char* name;
    std::function<bool(int turnsWithSheet)> now;
};
const Moment kMoments[] = {
    {"as the load starts", [](int) { return Module1::listThreadActive; }},
    {"as its sheet appears", [](int turns) { return Module1::listThreadActive && turns > 0; }},
    {"late in the read", [](int turns) { return Module1::listThreadActive && turns > 20; }},
    {"during the playlist read",
     [](int) { return !Module1::listThreadActive && ReadPlaylistsThread::holdsDatabaseFile(); }},
};

enum class Outcome { Reset, Loaded };
struct Command {
    const char* name;
    std::function<void(MainWindow&)> run;
    Outcome outcome;
    bool phone = false;
};
const Command kCommands[] = {
    {"Refresh", [](MainWindow& w) { w.RefreshButton_Action(); }, Outcome::Reset},
    {"Find All iPods", [](MainWindow& w) { w._FileRefreshiPodList_Action(); }, Outcome::Reset},
    {"Eject", [](MainWindow& w) { w.EjectAction(); }, Outcome::Reset},
    {"a reload", [](MainWindow& w) { w.ListAction(); }, Outcome::Loaded},
    {"the pop-up's row chosen again", [](MainWindow& w) { w.VolumePopup_Change(); }, Outcome::Loaded},
    // As the device layer acts on a phone's disconnection.
    {"the phone unplugged",
     [](MainWindow& w) {
         MobileDevice::connected = false;
         MobileDevice::databaseReady = false;
         w.EraseInterface();
     },
     Outcome::Reset, true},
};

class LoadCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tree = std::make_unique<ScratchFolder>();
        pod = tree->path() / "Pod";
        fs::create_directories(pod);
        makeTree(pod, "--tracks " + std::to_string(kTracks) + " --name 'Big Pod'");
    }
    static void TearDownTestSuite() { tree.reset(); }

    void SetUp() override
    {
        window = &quietMainWindow();
        resetBrowserAndDevice(*window);
    }
    void TearDown() override
    {
        MobileDevice::connected = false;
        MobileDevice::databaseReady = false;
        seam::processUntil([] { return !ReadPlaylistsThread::holdsDatabaseFile(); }, 20000);
        resetBrowserAndDevice(*window);
        window->FindiPodTimer.Mode = 0;
        EXPECT_TRUE(seam::pendingExpectations().empty());
    }

    // Loads the device (an iPod, or a phone whose database copy is ready) and runs `command` at
    // `moment`; true when the command ran while a load was under way.
    bool runDuringLoad(const Command& command, const Moment& moment)
    {
        bool ran = false;
        bool duringLoad = false;
        int turnsWithSheet = 0;
        platform::Timer watcher;
        watcher.Period = 1;
        watcher.Action = [&] {
            if (ran)
                return;
            if (ProgressWindow::exists())
                ++turnsWithSheet;
            if (!moment.now(turnsWithSheet))
                return;
            ran = true;
            duringLoad = Module1::listThreadActive;
            command.run(*window);
            window->FindiPodTimer.Mode = 0;
        };
        watcher.Mode = 2;
        seam::SlowReads slow("iTunesDB", 5);
        window->FindiPodTimer_Action();
        window->FindiPodTimer.Mode = 0;
        EXPECT_TRUE(seam::processUntil([&] { return ran && !ReadPlaylistsThread::holdsDatabaseFile(); }, 30000));
        watcher.Mode = 0;
        window->FindiPodTimer.Mode = 0;
        return ran && duringLoad;
    }

    void expectAgreement(Outcome outcome)
    {
        EXPECT_FALSE(Module1::listThreadActive);
        EXPECT_FALSE(ProgressWindow::exists());
        if (outcome == Outcome::Reset) {
            EXPECT_EQ(std::string(window->ConnectionStatic.Text), "No iPod found");
            EXPECT_EQ(Module1::aSongs.Ubound(1), -1);
            EXPECT_EQ(Module1::aArtist.Ubound(), -1);
            EXPECT_EQ(Module1::aPlaylists.Ubound(2), -1);
            EXPECT_EQ(Module1::numOfLists, 0);
            EXPECT_EQ(window->VolumePopup.ListCount(), 0);
            for (platform::Listbox* list : {&window->ListBox1, &window->ListBox1b, &window->ListBox2, &window->ListBox3})
                EXPECT_EQ(list->ListCount, 0);
            EXPECT_FALSE(Module1::iPodFound);
        } else {
            EXPECT_EQ(std::string(window->ConnectionStatic.Text), kLoaded);
            EXPECT_EQ(Module1::aSongs.Ubound(1), kTracks);
            EXPECT_GT(window->ListBox2.ListCount, 1);
            EXPECT_EQ(window->VolumePopup.ListCount(), 1);
            EXPECT_EQ(window->VolumePopup.Text(), "Big Pod");
            // The playlist read started by the load that replaced the stopped one ends with the
            // device's lists (it closes the database a moment before it stores them).
            EXPECT_TRUE(seam::processUntil([] { return Module1::numOfLists > 0; }, 20000));
        }
    }

    static inline std::unique_ptr<ScratchFolder> tree;
    static inline fs::path pod;
    seam::SimulatedVolumesScope volumes;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
};

} // namespace

TEST_F(LoadCommands, ACommandDuringALoadStopsItAndTheWindowAgreesWithTheTables)
{
    const fs::path copy = fs::path(platform::TemporaryFolder()->POSIXPath()) / "iTunesDB";
    for (const Command& command : kCommands) {
        for (size_t m = 0; m < std::size(kMoments); ++m) {
            const Moment& moment = kMoments[m];
            SCOPED_TRACE(std::string(command.name) + ", " + moment.name);
            resetBrowserAndDevice(*window);
            seam::AllAnswersUsedScope caseScript;
            if (command.phone) {
                fs::copy_file(databaseOf(pod), copy, fs::copy_options::overwrite_existing);
                MobileDevice::connected = true;
                MobileDevice::databaseReady = true;
                Module1::lookingForiPods = true;
            } else {
                seam::SimulatedVolumes::mount(pod.string(), "Pod");
            }
            const size_t ejects = seam::SimulatedVolumes::unmountRequests().size();
            const bool midLoad = runDuringLoad(command, moment);
            // The last moment comes after the load, while its playlists are read.
            EXPECT_EQ(midLoad, m + 1 < std::size(kMoments));
            expectAgreement(command.outcome);
            if (std::string(command.name) == "Eject") {
                EXPECT_EQ(seam::SimulatedVolumes::unmountRequests().size(), ejects + 1);
            }
            // Whatever came, the device loads whole the next time.
            MobileDevice::connected = command.phone;
            MobileDevice::databaseReady = command.phone;
            if (command.phone)
                fs::copy_file(databaseOf(pod), copy, fs::copy_options::overwrite_existing);
            else
                seam::SimulatedVolumes::mount(pod.string(), "Pod");
            Module1::lookingForiPods = command.phone;
            window->FindiPodTimer_Action();
            window->FindiPodTimer.Mode = 0;
            EXPECT_EQ(std::string(window->ConnectionStatic.Text), kLoaded);
            EXPECT_TRUE(seam::processUntil([] { return !ReadPlaylistsThread::holdsDatabaseFile(); }, 20000));
            MobileDevice::connected = false;
            MobileDevice::databaseReady = false;
            seam::SimulatedVolumes::unmount(pod.string());
        }
    }
    fs::remove(copy);
}

TEST_F(LoadCommands, ANewLoadStartsWithNoPlaylistsAndTheResetClearsTheirCount)
{
    // The previous device's lists are gone as soon as another load begins, and stay gone when
    // its database cannot be read; after a reset the drawer has nothing to count.
    ScratchFolder small;
    const fs::path other = small.path() / "Other";
    fs::create_directories(other);
    makeTree(other, "--tracks 3 --playlists 2");
    seam::SimulatedVolumes::mount(other.string(), "Other");
    window->FindiPodTimer_Action();
    ASSERT_TRUE(seam::processUntil([] { return !ReadPlaylistsThread::holdsDatabaseFile(); }, 20000));
    ASSERT_GT(Module1::numOfLists, 1);

    fs::remove(databaseOf(other));
    window->ListAction();
    EXPECT_EQ(std::string(window->ConnectionStatic.Text), "No Database Found");
    EXPECT_EQ(Module1::aPlaylists.Ubound(2), -1);
    EXPECT_EQ(Module1::numOfLists, 0);

    makeTree(other, "--tracks 3 --playlists 2");
    window->ListAction();
    ASSERT_TRUE(seam::processUntil([] { return !ReadPlaylistsThread::holdsDatabaseFile(); }, 20000));
    ASSERT_GT(Module1::numOfLists, 1);
    window->EraseInterface();
    window->FindiPodTimer.Mode = 0;
    EXPECT_EQ(Module1::numOfLists, 0);
    // The drawer opened now counts no lists and fails on none.
    window->BuildPlaylists();
    EXPECT_EQ(std::string(PlaylistWindow::instance().StaticText1.Text), "Number of Playlists: 0");
    EXPECT_EQ(PlaylistWindow::instance().PlaylistBox.ListCount, 1);
}
