// The error sheet and the add notice: their design, what OK and Cancel do, and resizing.

#include "itunes/AddtoiTunesWindow.h"
#include "itunes/AppleScriptErrorWindow.h"
#include "itunes/iTunesLibrary.h"

#include "platform/musiclibrary/MusicLibrary.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"

#include "copy/CopyTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace seam = platform::testing;

// The design size is checked first, then the sheet is enlarged to see which controls follow its
// corner, and last OK is pressed.
TEST(AppleScriptErrorWindow, ExplainsTheTimeOutAndClosesOnOK)
{
    AppleScriptErrorWindow& sheet = AppleScriptErrorWindow::instance();
    EXPECT_EQ(sheet.kind(), platform::WindowKind::Sheet);
    EXPECT_EQ(sheet.Width.get(), 597);
    EXPECT_EQ(sheet.Height.get(), 211);
    EXPECT_EQ(sheet.StaticText1.Text.get(), "iTunes Integration Error");
    EXPECT_NE(sheet.StaticText2.Text.get().find("answer all messages displayed in iTunes"), std::string::npos);
    EXPECT_TRUE(sheet.OKButton.Default.get()) << "Return presses OK";
    // OK keeps to the bottom-right corner; the texts and the icon keep their places.
    sheet.Width = 697;
    // The sheet has grown by 100 across and 50 down. OK is expected at 608, 221, which puts its
    // design place at 508, 171.
    sheet.Height = 261;
    EXPECT_EQ(sheet.OKButton.Left.get(), 608);
    EXPECT_EQ(sheet.OKButton.Top.get(), 221);
    EXPECT_EQ(sheet.StaticText2.Left.get(), 174);
    EXPECT_EQ(sheet.Canvas1.Left.get(), 29);
    sheet.OKButton.Push();
    seam::processEventsFor(20);
    EXPECT_FALSE(AppleScriptErrorWindow::exists());
    // Once the old sheet is gone, instance() makes a new one, so the enlarged width of 697 must
    // not carry over.
    EXPECT_EQ(AppleScriptErrorWindow::instance().Width.get(), 597) << "a fresh sheet at its design size";
    // Closes the sheet that the line above opened, so that it does not outlive the test.
    AppleScriptErrorWindow::instance().Close();
}

TEST(AddtoiTunesWindow, OKRunsTheAddCommandAndStaysCancelChangesNothing)
{
    copytest::mainWindow();
    seam::ScriptedAnswersScope script;
    // No library file anywhere: the running library's own is taken away.
    std::filesystem::remove(musiclibrary::MusicLibrary::shared().libraryFilePath());
    SongModule::iTunesXMLLocation = nullptr;
    SongModule::DontShowAddDialog = false;

    AddtoiTunesWindow& notice = AddtoiTunesWindow::instance();
    EXPECT_EQ(notice.Width.get(), 597);
    EXPECT_EQ(notice.Height.get(), 273);
    EXPECT_EQ(notice.StaticText3.Text.get().find("4) Check  'Copy Files"), std::string("1) Open iTunes.\r2) Select Preferences from under the iTunes Menu.\r3) Select the Advanced Tab in the preferences window.\r").size());
    EXPECT_FALSE(notice.ProgressText.Visible.get());
    EXPECT_GT(notice.ProgressBar1.Top.get(), notice.Height.get()) << "below the bottom edge";

    // Cancel with the box ticked changes nothing.
    notice.DontShowCheckbox.Value = true;
    notice.CancelButton.Push();
    seam::processEventsFor(20);
    EXPECT_FALSE(AddtoiTunesWindow::exists());
    EXPECT_FALSE(SongModule::DontShowAddDialog);

    // OK with the box ticked sets the preference and runs the command, which cannot find the
    // music folder here; the notice stays.
    AddtoiTunesWindow& again = AddtoiTunesWindow::instance();
    EXPECT_FALSE(again.DontShowCheckbox.Value.get()) << "a fresh notice shows the box unticked";
    again.DontShowCheckbox.Value = true;
    seam::expectMessageBox("The iTunes Music Library.XML file was not found.", 1);
    seam::expectDialogCancel(seam::DialogKind::Open);
    seam::expectMessageBox("The iTunes Music folder was not found.", 1);
    seam::expectDialogCancel(seam::DialogKind::SelectFolder);
    seam::expectMessageBox("iTunes Music folder not found", 1);
    again.OKButton.Push();
    EXPECT_TRUE(SongModule::DontShowAddDialog);
    EXPECT_TRUE(AddtoiTunesWindow::exists());
    EXPECT_TRUE(seam::pendingExpectations().empty());

    // OK with the box unticked leaves a set preference set.
    AddtoiTunesWindow::instance().Close();
    seam::resetScript();
    seam::expectMessageBox("The iTunes Music Library.XML file was not found.", 1);
    seam::expectDialogCancel(seam::DialogKind::Open);
    seam::expectMessageBox("The iTunes Music folder was not found.", 1);
    seam::expectDialogCancel(seam::DialogKind::SelectFolder);
    seam::expectMessageBox("iTunes Music folder not found", 1);
    AddtoiTunesWindow::instance().OKButton.Push();
    EXPECT_TRUE(SongModule::DontShowAddDialog);
    AddtoiTunesWindow::instance().Close();
}
