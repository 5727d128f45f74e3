// The main window's open sequence, driven through the test seams. The main window is the program's
// one default window and closing it quits, so this suite builds it once and runs its Open event
// again for each start it tries; the starts that end the program are in tests/app.

#include "shell/StartupTestSupport.h"

#include "device/SongModule.h"
#include "mobiledevice/BufferWindow.h"
#include "mobiledevice/MobileDevice.h"
#include "platform/files/FolderItem.h"
#include "platform/testing/RecordedShell.h"
#include "platform/testing/ScriptedAnswers.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/Startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using shelltest::StartupFixture;

// These paths are paired with a function name when a test says whether that function is available,
// so a different spelling here would set the answer for another library.
constexpr const char* kMobileDevice = "/System/Library/PrivateFrameworks/MobileDevice.framework/MobileDevice";
constexpr const char* kCarbon = "/System/Library/Frameworks/Carbon.framework/Carbon";

class OpenSequence : public StartupFixture {};

TEST_F(OpenSequence, AcceptsTheOldestSupportedSystem)
{
    // Any message box here fails the test through the unexpected-box handler.
    for (int32_t version : {0x1039, 0x1040, 0x1050}) {
        SCOPED_TRACE(version);
        platform::testing::SystemSeams::setSystemVersion(version);
        openMainWindow();
        EXPECT_EQ(platform::testing::shownMessageBoxes().size(), 0u);
        // openMainWindow() puts the mode to 0 before it runs the Open event again, so a 2 on the
        // later passes comes from that start and shows that it got as far as the device poll.
        EXPECT_EQ(MainWindow::instance().FindiPodTimer.Mode.get(), 2);
    }
    // A system that cannot be asked is not checked.
    platform::testing::SystemSeams::failGestalt();
    openMainWindow();
    EXPECT_EQ(platform::testing::shownMessageBoxes().size(), 0u);
}

TEST_F(OpenSequence, MarkerFilesSetTheDiagnosticSwitches)
{
    openMainWindow();
    // The reset before the start leaves this switch true, so false here means the Open event
    // itself turned it off for want of the marker file.
    EXPECT_FALSE(MobileDevice::displayiPhoneBuffer);
    EXPECT_FALSE(Module1::createLogFiles);
    EXPECT_FALSE(BufferWindow::exists());

    touchBesideApplication("createlogfiles");
    openMainWindow();
    EXPECT_TRUE(Module1::createLogFiles);
    EXPECT_FALSE(MobileDevice::displayiPhoneBuffer);

    // The first marker file is still in place, so this third start runs with both.
    touchBesideApplication("displayiphonebuffer");
    openMainWindow();
    EXPECT_TRUE(MobileDevice::displayiPhoneBuffer);
    EXPECT_TRUE(BufferWindow::exists());
}

TEST_F(OpenSequence, AssignsColumnIndicesAndMakesAllButSongIdResizable)
{
    // Values no column can have, so that indices left by an earlier test cannot pass for freshly
    // assigned ones.
    Module1::songIDcol = -1;
    SongModule::playCountCol = -1;
    openMainWindow();
    // Copies the indices, so it has to come after the start. The position in the array is the
    // index expected: numCol 0, songCol 1, and so on up to songIDcol 19.
    const int expected[] = {Module1::numCol,     Module1::songCol,     Module1::artCol,        Module1::albCol,
                            Module1::genCol,     Module1::typeCol,     Module1::fldCol,        Module1::compCol,
                            Module1::commCol,    Module1::sizCol,      Module1::timCol,        Module1::brateCol,
                            Module1::trackNumCol, Module1::yearCol,    Module1::ratingsCol,    SongModule::addedCol,
                            SongModule::modCol,  SongModule::lastPlayedCol, SongModule::playCountCol, Module1::songIDcol};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(expected[i], i) << "column index " << i;

    MainWindow& w = MainWindow::instance();
    ASSERT_EQ(Module1::columnIsSizeable.Count(), 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // 19 is the song id column, the last of the 20, as the array above has just shown.
        const bool resizable = i != 19;
        EXPECT_EQ(Module1::columnIsSizeable(i), resizable);
        for (platform::Listbox* list : {&w.ListBox1, &w.ListBox1b, &w.ListBox1c, &w.ListBox1d})
            EXPECT_EQ(list->Column(i).UserResizable.get(), resizable) << list->Name();
    }
}

TEST_F(OpenSequence, LaysTheListsOutOverTheDesign)
{
    openMainWindow();
    MainWindow& w = MainWindow::instance();
    EXPECT_EQ(w.ListBox2.Height.get(), 170);
    EXPECT_EQ(w.ListBox3.Height.get(), 170);
    EXPECT_EQ(w.ListBox1b.Top.get(), 279);
    EXPECT_EQ(w.ListBox1c.Top.get(), 279);
    EXPECT_EQ(w.ListBox1d.Left.get(), 20);
    EXPECT_EQ(w.ListBox1d.Top.get(), 97);
    EXPECT_EQ(w.ListBox1d.Height.get(), 490);
    // The four song lists share one bottom edge: ListBox1d gives 97 + 490 = 587, and a list with
    // its top at 279 must be 308 high. A change to one top needs a matching height.
    for (platform::Listbox* list : {&w.ListBox1, &w.ListBox1b, &w.ListBox1c, &w.ListBox1d})
        EXPECT_EQ(list->Top + list->Height, 587) << list->Name();
    EXPECT_EQ(w.ListBox2.ColumnSortDirection(0).get(), 0);
    EXPECT_EQ(w.ListBox3.ColumnSortDirection(0).get(), 0);
}

TEST_F(OpenSequence, DeletesOnlyTheStaleVersionFile)
{
    platform::FolderItemRef temporary = platform::TemporaryFolder();
    ASSERT_FALSE(temporary.isNil());
    const std::string stale = temporary->POSIXPath() + "/melodrift_version4.txt";
    // Differs from the stale name only by the missing "4", so a deletion by a looser pattern would
    // take it too.
    const std::string other = temporary->POSIXPath() + "/melodrift_version.txt";
    std::ofstream(stale) << "4.0\nhttp://example.test/\n";
    std::ofstream(other) << "kept";
    openMainWindow();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(other));
    // This file is in the system's temporary folder and not in the fixture's scratch folder, so
    // the test has to remove it itself.
    fs::remove(other);
}

TEST_F(OpenSequence, FirstStartOpensTroubleshootingOnceAfterTheDevicePollStarted)
{
    openMainWindow();
    // The closer's count starts again with each openMainWindow(), so 1 means once in this start.
    EXPECT_EQ(troubleshootingShown(), 1);
    // The mode noted when the window came up. As the window is modal, a poll started after it
    // would have to wait for the user to close it.
    EXPECT_EQ(pollModeWhenTroubleshootingShown(), 2);
    EXPECT_TRUE(Module1::needToBuildList);
}

TEST_F(OpenSequence, GivesFirstStartValues)
{
    // Only the Music folder is made here. The library file below it is not, so the location
    // expected further down is a path that need not exist yet.
    fs::create_directories(home() + "/Music");
    platform::testing::SystemSeams::setApplicationsFolder(applicationFolder());
    // These settings are put to the opposite of what a first start should give, such as 0 where 2
    // is expected, so a value the Open event left alone fails the test.
    Module1::AutoCheckVersion = false;
    Module1::changeCharsForPC = false;
    Module1::CopyDestFolderType = 0;
    Module1::RenameSongsWhenCopied = 0;
    Module1::EnableiPhoneSupport = false;
    Module1::IsComposerFiltered = true;
    openMainWindow();
    EXPECT_TRUE(Module1::AutoCheckVersion);
    EXPECT_TRUE(Module1::changeCharsForPC);
    EXPECT_TRUE(Module1::preserveRatings);
    EXPECT_TRUE(Module1::OverwriteTags);
    EXPECT_TRUE(Module1::EnableiPhoneSupport);
    EXPECT_FALSE(Module1::IsComposerFiltered);
    EXPECT_EQ(Module1::PlayListSide, 2);
    EXPECT_EQ(Module1::RenameSongsWhenCopied, 2);
    EXPECT_EQ(Module1::CopyDestFolderType, 2);
    ASSERT_FALSE(Module1::QuicktimeLocation.isNil());
    EXPECT_EQ(Module1::QuicktimeLocation->POSIXPath(), applicationFolder() + "/QuickTime Player.app");
    ASSERT_FALSE(SongModule::iTunesXMLLocation.isNil());
    EXPECT_EQ(SongModule::iTunesXMLLocation->POSIXPath(), home() + "/Music/iTunes/iTunes Music Library.xml");

    // Without a Music folder there is no library location, and the start goes on.
    fs::remove_all(home() + "/Music");
    // The location was set by the start before, so nil here shows that a further start clears it
    // and does not just leave it unset.
    openMainWindow();
    EXPECT_TRUE(SongModule::iTunesXMLLocation.isNil());
    EXPECT_EQ(MainWindow::instance().FindiPodTimer.Mode.get(), 2);
}

TEST_F(OpenSequence, ChoosesBetweenVersionCheckAndDevicePoll)
{
    // The poll starts at once, as the Open event ends, only when no check runs; a check starts
    // it itself when it has ended (here at once: the build names no version server).
    struct Case {
        const char* name;
        bool autoCheck;
        std::string host;
        std::string pingOutput;
        // How many shell commands the start may run in all, not only pings.
        size_t pings;
        // Whether a version check runs and so holds the poll back: true expects timer mode 0 as
        // the Open event returns, false expects 2.
        bool checks;
    };
    // In the "network down" case one ping is run, but its output reports 0 received, so no check
    // follows and the mode is 2 at once. In the last case the output would allow a check, but the
    // option is off and the ping is not even run.
    const Case cases[] = {
        {"no host configured: nothing is run", true, "", "", 0, false},
        {"network down", true, "probe.example.test", "1 packets transmitted, 0 received, 100% packet loss", 1, false},
        {"network answers", true, "probe.example.test", "1 packets transmitted, 1 received, 0% packet loss", 1, true},
        {"checking turned off: the network is not asked", false, "probe.example.test",
         "1 packets transmitted, 1 received, 0% packet loss", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the Open event reads the option from: the saved preferences.
        openMainWindow();
        // Set after the first start and then saved, because the second start reads the option back
        // from the preferences and a value only in memory would be replaced.
        Module1::AutoCheckVersion = c.autoCheck;
        MainWindow::instance().WritePrefs();
        // Waits for the first start to reach its poll, so that nothing it began runs on into the
        // start that is measured.
        platform::testing::processUntil([] { return MainWindow::instance().FindiPodTimer.Mode.get() == 2; }, 3000);

        // Opened after the first start, so the commands counted below are those of the second.
        platform::testing::RecordedShellScope shell;
        platform::testing::RecordedShell::scriptAlways("ping", c.pingOutput);
        Module1::probeHost = c.host;
        Module1::StillDownloading = false;
        // Without settling, the Open event has ended but the event loop has not run since, which
        // is the only moment when a check still holds the poll at 0. Ten milliseconds of events
        // could already have moved it to 2.
        openMainWindow(/*settle=*/false);
        EXPECT_EQ(Module1::AutoCheckVersion, c.autoCheck);
        EXPECT_EQ(platform::testing::RecordedShell::commands().size(), c.pings);
        // 0 is what openMainWindow() wrote before the Open event, so it means the event left the
        // timer alone.
        EXPECT_EQ(MainWindow::instance().FindiPodTimer.Mode.get(), c.checks ? 0 : 2);
        // Either way the device poll runs: at once, or when the version check has ended.
        EXPECT_TRUE(platform::testing::processUntil(
            [] { return MainWindow::instance().FindiPodTimer.Mode.get() == 2; }, 3000));
        EXPECT_EQ(MainWindow::instance().FindiPodTimer.Period.get(), 500);
        EXPECT_FALSE(Module1::StillDownloading);
    }
}

TEST_F(OpenSequence, VersionFileAddressFollowsTheHostSetting)
{
    EXPECT_EQ(shell::versionFileAddress(""), "");
    EXPECT_EQ(shell::versionFileAddress("updates.example.test"),
              "http://updates.example.test/melodrift/melodrift_version4.txt");
    openMainWindow();
    // Compared with the functions and not with a literal address, so it holds whichever host the
    // build names. The helper clears downloadSite first, so the value comes from this start.
    EXPECT_EQ(Module1::downloadSite, shell::versionFileAddress(shell::versionHost()));
}

TEST_F(OpenSequence, DeviceFrameworkStepLogsWhatItFound)
{
    // The marker file makes the start open the buffer window, whose text field is where this
    // step's messages can be read.
    touchBesideApplication("displayiphonebuffer");

    platform::testing::SystemSeams::setFunctionAvailable("AFCFileRefOpen", kMobileDevice, true);
    platform::testing::SystemSeams::setFunctionAvailable("__CFStringMakeConstantString", kCarbon, true);
    openMainWindow();
    ASSERT_TRUE(BufferWindow::exists());
    // The subscription was tried; its line says how it went.
    const std::string logged = BufferWindow::instance().BufferField.Text.get();
    // Either line will do, since the result of subscribing depends on the machine. What is ruled
    // out is the message that the framework could not be loaded.
    EXPECT_TRUE(logged == "Waiting for MobileDevice... " || logged == "Problem registering main callback. ") << logged;
    // The next start then writes into a new window, so the exact comparison below sees the text of
    // one start only.
    closeBufferWindow();

    // The MobileDevice function is still available here: one missing function of the two is enough
    // for the message.
    platform::testing::SystemSeams::setFunctionAvailable("__CFStringMakeConstantString", kCarbon, false);
    openMainWindow();
    ASSERT_TRUE(BufferWindow::exists());
    EXPECT_EQ(BufferWindow::instance().BufferField.Text.get(),
              "The Mobile Device Framework could not be loaded. Please re-install the latest version of iTunes and "
              "restart Melodrift. After installing iTunes please be sure to turn on iPhone support in the Melodrift "
              "Preferences.");
    closeBufferWindow();

    platform::testing::SystemSeams::setFunctionAvailable("AFCFileRefOpen", kMobileDevice, false);
    platform::testing::SystemSeams::setFunctionAvailable("__CFStringMakeConstantString", kCarbon, true);
    openMainWindow();
    ASSERT_TRUE(BufferWindow::exists());
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with"; no match gives npos.
    EXPECT_EQ(BufferWindow::instance().BufferField.Text.get().rfind("The Mobile Device Framework could not be loaded.", 0),
              0u);
    // A framework that could not be loaded leaves the user's option on, so a later start tries
    // again.
    EXPECT_TRUE(Module1::EnableiPhoneSupport);
}

} // namespace
