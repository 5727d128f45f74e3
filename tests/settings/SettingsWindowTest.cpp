// The settings window driven as a user would: it opens from the globals, OK applies what the
// controls show, Cancel (or Escape) keeps nothing.

#include "copy/CopyTestSupport.h"
#include "device/DeviceTestSupport.h"

#include "device/SongModule.h"
#include "mobiledevice/BufferWindow.h"
#include "mobiledevice/MobileDevice.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/RecordedShell.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"
#include "platform/testing/SystemSeams.h"
#include "platform/testing/WindowInput.h"
#include "settings/SettingsWindow.h"
#include "support/Settings.h"

#include <gtest/gtest.h>

namespace {

namespace seam = platform::testing;

// One width for each of the columns 0 to 19. The last is 0, which is how Song ID starts out
// hidden; tests that expect unchanged columns compare with this same text.
const char* const kDesignWidths = "50,100,100,100,100,100,100,100,100,50,50,50,50,50,50,125,125,125,100,0";
// The library paths under which the tests declare a function present or absent, so that switching
// device support on can be tried both with and without the framework.
const char* const kMobileDevice = "/System/Library/PrivateFrameworks/MobileDevice.framework/MobileDevice";
const char* const kCarbon = "/System/Library/Frameworks/Carbon.framework/Carbon";

// Each test starts from the first-start settings and the design columns. The window copies the
// globals into its controls when it opens, so a test sets globals before the first instance() call
// and controls after it.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &copytest::mainWindow();
        // Built before applyFirstStart() overwrites the settings, since it holds the earlier ones
        // until TearDown() releases it.
        keptSettings.emplace();
        settings::applyFirstStart();
        // No network: the version check is never started.
        Module1::AutoCheckVersion = false;
        // The column boxes are filled from the lists, so widths and flags must be back at the
        // design before a test opens the window.
        shell::setColumnWidths(*window, kDesignWidths);
        shell::setDefaultColumnFlags(*window);
        MobileDevice::connected = false;
        wasLogging = MobileDevice::displayiPhoneBuffer;
    }
    void TearDown() override
    {
        // Asking exists() first matters: instance() creates the window when there is none, so
        // calling it alone would open one just to close it.
        if (SettingsWindow::exists())
            SettingsWindow::instance().Close();
        if (BufferWindow::exists())
            BufferWindow::instance().Close();
        MobileDevice::displayiPhoneBuffer = wasLogging;
        keptSettings.reset();
        EXPECT_TRUE(seam::pendingExpectations().empty());
        seam::processEventsFor(20);
    }

    std::vector<platform::Listbox*> lists() const
    {
        return {&window->ListBox1, &window->ListBox1b, &window->ListBox1c, &window->ListBox1d};
    }

    // Runs the OK handler directly, opening the window first if none is open. The short run of
    // events afterwards lets the close finish, so callers can test exists() or open a new window
    // straight away.
    void pressOK()
    {
        SettingsWindow::instance().PushButton1_Action();
        seam::processEventsFor(20);
    }

    seam::SystemSeamsScope system;
    MainWindow* window = nullptr;
    // Optional, so that its life can begin and end at chosen points of SetUp() and TearDown() and
    // not with the fixture object.
    std::optional<testsupport::SettingsScope> keptSettings;
    bool wasLogging = false;
    seam::ScriptedAnswersScope script;
};

TEST_F(SettingsWindowTest, OpensWithTheShownColumnsChecked)
{
    SettingsWindow& w = SettingsWindow::instance();
    EXPECT_EQ(w.Title.get(), "Settings");
    EXPECT_EQ(w.Width.get(), 515);
    EXPECT_EQ(w.Height.get(), 622);
    // A box is checked when its column is shown. Of the design widths only the last is 0, so 19 is
    // the one unchecked box.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(w.ID3Checkbox(i).Value.get(), i != 19) << i;
    EXPECT_EQ(w.ID3Checkbox(0).Caption.get(), "Number");
    EXPECT_EQ(w.ID3Checkbox(19).Caption.get(), "Song ID");
    EXPECT_EQ(w.DestPopup.ListIndex.get(), 2);
    EXPECT_EQ(w.RenameSongsPopup.ListIndex.get(), 2);
    // This box depends on the copy-over box, which is off at first start, so it opens disabled.
    EXPECT_FALSE(w.NewModCheckbox.Enabled.get());
    EXPECT_TRUE(w.OverwriteTagsCheckbox.Enabled.get());
    EXPECT_FALSE(w.DontShowAddCheckbox.Enabled.get());
}

TEST_F(SettingsWindowTest, EveryOptionRoundTripsThroughOK)
{
    Module1::CopyDestFolderType = 4;
    Module1::RenameSongsWhenCopied = 6;
    Module1::PlayListSide = 3;
    // Must be on for the next setting to survive: with copy-over off, OK stores OnlyIfNewerModDate
    // as false and the round trip would fail.
    Module1::copyOverOrig = true;
    Module1::OnlyIfNewerModDate = true;
    Module1::changeCharsForPC = false;
    Module1::DisableFreeSpaceCheck = true;
    // Kept off because OK starts the version check when this is on.
    Module1::AutoCheckVersion = false;
    Module1::DisableRowShading = true;
    Module1::preserveRatings = true;
    Module1::OverwriteTags = false;
    SongModule::DontShowAddDialog = true;
    SongModule::DontShowCloneDialog = true;
    SongModule::DontShowiPhoneWarning = true;
    Module1::EnableiPhoneSupport = false;
    // Takes a snapshot of the globals as they are now, so it has to come after the last
    // assignment.
    const testsupport::SettingsValues changed;

    // The window is opened and confirmed without touching a control, so each value goes from
    // global to control and back. A setting that the window ignored would pass the first
    // comparison; the preferences file is what the second one tests.
    SettingsWindow::instance();
    pressOK();

    EXPECT_FALSE(SettingsWindow::exists());
    EXPECT_TRUE(testsupport::SettingsValues() == changed);

    // OK wrote them to the preferences file: read back over the defaults, they are all there.
    settings::applyFirstStart();
    ASSERT_TRUE(window->ReadPrefs());
    EXPECT_TRUE(testsupport::SettingsValues() == changed);
}

TEST_F(SettingsWindowTest, RestoreDefaultsResetsEverythingAndCloses)
{
    // These globals differ from their defaults, while the pop-up below is changed only in the
    // window. Restoring has to win over both: the folder type is 0 in the global and 3 in the
    // control, and must end as 2.
    Module1::CopyDestFolderType = 0;
    Module1::changeCharsForPC = true;
    Module1::DisableRowShading = true;
    SettingsWindow::instance().DestPopup.ListIndex = 3;
    SettingsWindow::instance().PushButton2_Action();
    seam::processEventsFor(20);
    EXPECT_FALSE(SettingsWindow::exists());
    EXPECT_EQ(Module1::CopyDestFolderType, 2);
    EXPECT_FALSE(Module1::changeCharsForPC);
    EXPECT_FALSE(Module1::DisableRowShading);
    EXPECT_EQ(window->ListBox1.ColumnWidths.get(), kDesignWidths);
}

TEST_F(SettingsWindowTest, ControlsChangedInTheWindowAreStoredOnOKOnly)
{
    SettingsWindow& w = SettingsWindow::instance();
    w.DestPopup.ListIndex = 0;
    w.RenameSongsPopup.ListIndex = 3;
    w.CopyOrigCheckbox.Value = true;
    // Set after the copy-over box, because this one is enabled only while that is checked.
    w.NewModCheckbox.Value = true;
    w.PlaylistLeftCheckbox.Value = true;
    w.DisableRowShadingCheckbox.Value = true;
    // The pop-up already shows 0 here, but the global keeps its default 2 until OK.
    EXPECT_EQ(Module1::CopyDestFolderType, 2);

    pressOK();

    EXPECT_EQ(Module1::CopyDestFolderType, 0);
    EXPECT_EQ(Module1::RenameSongsWhenCopied, 3);
    EXPECT_TRUE(Module1::copyOverOrig);
    EXPECT_TRUE(Module1::OnlyIfNewerModDate);
    // The side is stored as a number, and the checked "left" box stands for 3.
    EXPECT_EQ(Module1::PlayListSide, 3);
    EXPECT_TRUE(Module1::DisableRowShading);
}

TEST_F(SettingsWindowTest, CancelOrEscapeKeepsNothing)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        // The previous pass closed its window, so this opens a fresh one filled from the globals
        // again.
        SettingsWindow& w = SettingsWindow::instance();
        // One plain setting and one column are changed, since OK would apply them to different
        // places: a global and the lists.
        w.DestPopup.ListIndex = 0;
        w.ID3Checkbox(3).Value = false;
        // Escape goes in as a key press to show that it reaches the cancel path; the other pass
        // calls the handler itself.
        if (escape)
            seam::pressKey(w, seam::Key::Escape);
        else
            w.CancelButton_Action();
        seam::processEventsFor(20);
        EXPECT_FALSE(SettingsWindow::exists());
        EXPECT_EQ(Module1::CopyDestFolderType, 2);
        EXPECT_EQ(window->ListBox1.ColumnWidths.get(), kDesignWidths);
    }
}

TEST_F(SettingsWindowTest, ColumnBoxesSetWidthsAndResizableFlagsOfAllFourLists)
{
    // One column is switched on and one off, so both directions are covered: entry 19 of the
    // widths goes from 0 to 100 and entry 4 from 100 to 0, with the other eighteen unchanged.
    SettingsWindow::instance().ID3Checkbox(19).Value = true;
    SettingsWindow::instance().ID3Checkbox(4).Value = false;
    pressOK();
    // The choice applies to all four lists, visible or not, so that switching between them keeps
    // the same columns.
    for (platform::Listbox* list : lists()) {
        EXPECT_EQ(list->ColumnWidths.get(), "50,100,100,100,0,100,100,100,100,50,50,50,50,50,50,125,125,125,100,100");
        EXPECT_TRUE(list->Column(19).UserResizable.get());
        EXPECT_FALSE(list->Column(4).UserResizable.get());
    }
    EXPECT_FALSE(Module1::columnIsSizeable(4));

    // Reopened, the window shows the same boxes; hiding Song ID again gives it width 0.
    SettingsWindow& again = SettingsWindow::instance();
    EXPECT_TRUE(again.ID3Checkbox(19).Value.get());
    EXPECT_FALSE(again.ID3Checkbox(4).Value.get());
    again.ID3Checkbox(19).Value = false;
    again.ID3Checkbox(4).Value = true;
    pressOK();
    EXPECT_EQ(window->ListBox1d.ColumnWidths.get(), kDesignWidths);
    EXPECT_FALSE(window->ListBox1d.Column(19).UserResizable.get());
}

TEST_F(SettingsWindowTest, NoColumnShownLeavesEveryColumnHidden)
{
    // instance() returns the same open window on each pass, so the twenty changes add up before
    // OK.
    for (int i = 0; i < 20; ++i)
        SettingsWindow::instance().ID3Checkbox(i).Value = false;
    pressOK();
    EXPECT_EQ(window->ListBox1.ColumnWidths.get(), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    for (int c = 0; c < 20; ++c)
        EXPECT_FALSE(window->ListBox1b.Column(c).UserResizable.get());
}

TEST_F(SettingsWindowTest, DependentBoxesFollowTheirMasters)
{
    Module1::OnlyIfNewerModDate = true; // without copy-over it shows unchecked, and OK stores False
    SettingsWindow& w = SettingsWindow::instance();
    EXPECT_FALSE(w.NewModCheckbox.Value.get());
    EXPECT_FALSE(w.NewModCheckbox.Enabled.get());
    // Checking the master only enables the dependent box. The true that was stored before is not
    // brought back.
    w.CopyOrigCheckbox.Value = true;
    EXPECT_TRUE(w.NewModCheckbox.Enabled.get());
    EXPECT_FALSE(w.NewModCheckbox.Value.get());
    // Switching this master off both clears and disables its dependent box, and OK then stores the
    // cleared value.
    w.PreserveRatingsCheckbox.Value = false;
    EXPECT_FALSE(w.OverwriteTagsCheckbox.Value.get());
    EXPECT_FALSE(w.OverwriteTagsCheckbox.Enabled.get());
    pressOK();
    EXPECT_FALSE(Module1::OnlyIfNewerModDate);
    EXPECT_FALSE(Module1::OverwriteTags);
}

TEST_F(SettingsWindowTest, FilterChangeIsAppliedOnceAndTheFlagLowered)
{
    SettingsWindow::instance().FilterPopup.ListIndex = 1;
    pressOK();
    EXPECT_TRUE(Module1::IsComposerFiltered);
    // The flag reports a new filter to the code that refills the list. It must be down again after
    // OK, or a later OK would count as another change.
    EXPECT_FALSE(Module1::FilterColHasChanged);
    SettingsWindow::instance().FilterPopup.ListIndex = 0;
    pressOK();
    EXPECT_FALSE(Module1::IsComposerFiltered);
}

TEST_F(SettingsWindowTest, OKReloadsTheListOnceForAFilterChangeOnly)
{
    // An iPod in automatic mode, answered No: every load of it asks again, so each question
    // stands for one reload (one too many would be an unexpected box, one too few is left over).
    const char* const question = "Set iPod to Manual Mode?";
    seam::SimulatedVolumesScope volumes;
    devicetest::ScratchFolder scratch;
    // The simulated device has two tracks, which the status text checked below counts.
    devicetest::makeTree(scratch.path(), "--tracks 2 --prefs-mode 1");
    seam::SimulatedVolumes::mount(scratch.path().string(), "Pod");
    devicetest::resetBrowserAndDevice(*window);
    // Queued before the search runs, since the question comes up during the load.
    seam::expectMessageBox(question, 7);
    window->FindiPodTimer_Action();
    ASSERT_EQ(window->ConnectionStatic.Text.get(), "2 songs loaded");

    seam::expectMessageBox(question, 7);
    SettingsWindow::instance().FilterPopup.ListIndex = 1;
    pressOK();
    EXPECT_TRUE(seam::pendingExpectations().empty());
    // Two boxes in all: one from the first load and one from the reload that OK caused.
    EXPECT_EQ(seam::shownMessageBoxes().size(), 2u);
    // No change of filter: no reload.
    SettingsWindow::instance().FilterPopup.ListIndex = 1;
    pressOK();
    EXPECT_EQ(seam::shownMessageBoxes().size(), 2u);
    EXPECT_EQ(window->ConnectionStatic.Text.get(), "2 songs loaded");
    // Clears the device from the shared window before the volume and its folder go away at the end
    // of the test.
    devicetest::resetBrowserAndDevice(*window);
}

TEST_F(SettingsWindowTest, OKChecksTheVersionOnlyWithItsBoxOn)
{
    // The network answers; the check (its end starts the device poll) runs only with the box on,
    // and with it off the network is not even asked.
    seam::RecordedShellScope shell;
    seam::RecordedShell::scriptAlways("ping", "1 packets transmitted, 1 received, 0% packet loss");
    const std::string keptHost = Module1::probeHost;
    Module1::probeHost = "probe.example.test";
    Module1::downloadSite.clear();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "box on" : "box off");
        // Stopped before each pass, so that a value of 2 seen later can only come from this pass's
        // version check.
        window->FindiPodTimer.Mode = 0;
        // The recorder keeps adding commands across passes, so only the difference counts: one
        // more with the box on, none with it off.
        const size_t pingsBefore = seam::RecordedShell::commands().size();
        SettingsWindow::instance().AutoCheckVersionCheckbox.Value = on;
        pressOK();
        EXPECT_EQ(Module1::AutoCheckVersion, on);
        EXPECT_EQ(seam::RecordedShell::commands().size(), pingsBefore + (on ? 1 : 0));
        // processUntil() tells whether the condition came true in time. With the box on it may
        // take up to 3000 ms; with it off the full 300 ms must pass without the poll starting.
        EXPECT_EQ(seam::processUntil([&] { return window->FindiPodTimer.Mode.get() == 2; }, on ? 3000 : 300), on);
        window->FindiPodTimer.Mode = 0;
    }
    Module1::probeHost = keptHost;
}

TEST_F(SettingsWindowTest, SavedValuesOutsideThePopupsShowTheDefaultAndSaySo)
{
    // One value lies above the valid range and one below it, so both ends are tested.
    Module1::CopyDestFolderType = 9;
    Module1::RenameSongsWhenCopied = -3;
    // Both messages appear while the window opens, so they are expected before the instance()
    // call.
    seam::expectMessageBox("Folder Structure setting (9)", 1);
    seam::expectMessageBox("File Naming setting (-3)", 1);
    SettingsWindow& w = SettingsWindow::instance();
    EXPECT_EQ(w.DestPopup.ListIndex.get(), 2);
    EXPECT_EQ(w.RenameSongsPopup.ListIndex.get(), 2);
    pressOK();
    // OK stores what the pop-ups show, so the unusable 9 and -3 are replaced by the default 2.
    EXPECT_EQ(Module1::CopyDestFolderType, 2);
    EXPECT_EQ(Module1::RenameSongsWhenCopied, 2);
}

TEST_F(SettingsWindowTest, SwitchingDeviceSupportOn)
{
    // The log lines compared below are written only while this is on.
    MobileDevice::displayiPhoneBuffer = true;
    struct Case {
        const char* name;
        bool framework;
        bool phoneConnected;
        bool stored;
        const char* log;
    } cases[] = {
        {"framework there", true, false, true, "Waiting for MobileDevice... "},
        {"phone already connected", true, true, true, "Callback already registered... "},
        {"framework missing", false, false, false,
         "The Mobile Device Framework could not be loaded. Please re-install the latest version of iTunes and "
         "restart Melodrift."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Off again for each case, so that checking the box is a real change which OK has to act
        // on.
        Module1::EnableiPhoneSupport = false;
        MobileDevice::connected = c.phoneConnected;
        // Both functions are switched together: the cases model a framework that is wholly there
        // or wholly missing.
        seam::SystemSeams::setFunctionAvailable("AFCFileRefOpen", kMobileDevice, c.framework);
        seam::SystemSeams::setFunctionAvailable("__CFStringMakeConstantString", kCarbon, c.framework);
        if (!c.framework)
            seam::expectMessageBox("iTunesMobileDevice.dll can not be found.", 1);
        // Emptied between cases because the log is compared as a whole, and text from the case
        // before would make it differ. The exists() test keeps this from creating the window.
        if (BufferWindow::exists())
            BufferWindow::instance().BufferField.Text = std::string();

        SettingsWindow::instance().EnableiPhoneSupportCheckbox.Value = true;
        pressOK();

        // With the framework missing, the checked box is not stored: the setting ends as false
        // although the user asked for it.
        EXPECT_EQ(Module1::EnableiPhoneSupport, c.stored);
        EXPECT_EQ(BufferWindow::instance().BufferField.Text.get(), c.log);
    }
    MobileDevice::connected = false;
}

TEST_F(SettingsWindowTest, LogStaysUnwrittenWhileTheDiagnosticLogIsOff)
{
    MobileDevice::displayiPhoneBuffer = false;
    Module1::EnableiPhoneSupport = false;
    seam::SystemSeams::setFunctionAvailable("AFCFileRefOpen", kMobileDevice, true);
    seam::SystemSeams::setFunctionAvailable("__CFStringMakeConstantString", kCarbon, true);
    SettingsWindow::instance().EnableiPhoneSupportCheckbox.Value = true;
    pressOK();
    EXPECT_TRUE(Module1::EnableiPhoneSupport);
    // The log window must not even have been created. Calling instance() to look at its text would
    // create it, hence exists().
    EXPECT_FALSE(BufferWindow::exists());
}

} // namespace
