// The troubleshooting window: where it finds the read-me, what it shows of it, "Open ReadMe", and
// Escape.

#include "HelpTestSupport.h"
#include "support/ScratchFolder.h"

#include "help/TroubleshootingWindow.h"
#include "platform/core/Text.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/WindowInput.h"
#include "platform/ui/MouseCursor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace seam = platform::testing;

// The read-me that ships with the program.
const fs::path kShippedReadMe = MELODRIFT_SHIPPED_README;

// Builds a scratch install tree and diverts launches into a list. A test picks which read-me can
// be found by writing files before it calls open().
class TroubleshootingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::testing::SystemSeams::reset();
        // An installed tree: the program in Prefix/bin, its resources in Prefix/share/melodrift.
        m_bundle = m_root / "Prefix";
        fs::create_directories(m_bundle / "bin");
        fs::create_directories(m_bundle / "share" / "melodrift");
        platform::testing::SystemSeams::setApplicationFolder((m_bundle / "bin").string());
        // The path is recorded before the answer is given, so a refused launch is counted too.
        // "launches" is read at each call, so a test may change it after SetUp.
        platform::setLaunchHandlerForTesting([this](const std::string& what) {
            launched.push_back(what);
            return launches;
        });
    }

    void TearDown() override
    {
        if (TroubleshootingWindow::exists())
            TroubleshootingWindow::instance().Close();
        // The window is closed and its events run while the handler and folder settings still
        // stand. The handler captures this fixture, so it must be gone before the fixture is.
        platform::testing::processEventsFor(5);
        platform::setLaunchHandlerForTesting({});
        platform::testing::SystemSeams::reset();
    }

    // The temporary stream closes at the end of the statement, so the whole text is on disk before
    // a window reads it. Writing the same path again replaces the old text.
    static void write(const fs::path& path, const std::string& rtf) { std::ofstream(path) << rtf; }
    fs::path besideProgram() const { return m_bundle / "bin" / "ReadMe.rtf"; }
    fs::path inResources() const { return m_bundle / "share" / "melodrift" / "ReadMe.rtf"; }

    // Events have to run after Show() before the field is checked; until the read-me is in, it
    // holds its "Loading" text.
    static TroubleshootingWindow& open()
    {
        TroubleshootingWindow& w = TroubleshootingWindow::instance();
        w.Show();
        platform::testing::processEventsFor(20);
        return w;
    }

    std::vector<std::string> launched;
    bool launches = true; // whether the desktop has an application for the read-me

private:
    testsupport::ScratchFolder m_root{"readme"};
    fs::path m_bundle;
};

TEST_F(TroubleshootingWindowTest, TheReadMeBesideTheProgramComesFirst)
{
    // Both places get a file, with different words, so the field's text tells which one was read.
    write(besideProgram(), "{\\rtf1 beside}");
    write(inResources(), "{\\rtf1 resources}");
    TroubleshootingWindow& w = open();
    EXPECT_EQ(w.outfield.Text.get(), "beside");
    w.OpenReadmeButton.Push();
    // lexically_normal() only tidies the path as text and resolves no links. Comparing the whole
    // list also proves there was a single launch.
    EXPECT_EQ(launched, std::vector<std::string>{besideProgram().lexically_normal().string()});
    EXPECT_TRUE(w.isClosed());
}

TEST_F(TroubleshootingWindowTest, TheInstalledResourcesFolderIsTheSecondPlace)
{
    write(inResources(), "{\\rtf1 resources}");
    TroubleshootingWindow& w = open();
    EXPECT_EQ(w.outfield.Text.get(), "resources");
    w.OpenReadmeButton.Push();
    ASSERT_EQ(launched.size(), 1u);
    // The launched path is compared as it came, so the window must pass one with links and ".."
    // already resolved, not something like bin/../share.
    EXPECT_EQ(fs::path(launched[0]), fs::canonical(inResources()));
}

TEST_F(TroubleshootingWindowTest, WithNoApplicationForTheReadMeOpenSaysSoAndTheWindowStays)
{
    write(besideProgram(), "{\\rtf1 beside}");
    launches = false;
    seam::ScriptedAnswersScope script;
    // The answer is scripted before the push, because the message box comes up during it.
    seam::expectMessageBox("No application could open \"ReadMe.rtf\"", 1);
    TroubleshootingWindow& w = open();
    w.OpenReadmeButton.Push();
    EXPECT_EQ(launched.size(), 1u);
    const auto boxes = seam::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(besideProgram().lexically_normal().string()), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(w.isClosed());
    EXPECT_EQ(w.outfield.Text.get(), "beside");
}

TEST_F(TroubleshootingWindowTest, WithoutAReadMeTheFieldKeepsItsTextAndOpenDoesNothing)
{
    TroubleshootingWindow& w = open();
    // With no file in either place the field's first text stays, and only OK closes the window.
    EXPECT_EQ(w.outfield.Text.get(), "Loading ReadMe.rtf...");
    w.OpenReadmeButton.Push();
    EXPECT_TRUE(launched.empty());
    EXPECT_FALSE(w.isClosed());
    w.OkButton.Push();
    EXPECT_TRUE(w.isClosed());
}

TEST_F(TroubleshootingWindowTest, ALongDocumentShowsItsBeginningAndIsReadAgainEachTime)
{
    // Over 300 lines make the text far longer than the field, so a scroll position of 0 shows that
    // filling it did not leave the view at the end.
    std::string rtf = "{\\rtf1 First line\\par ";
    for (int i = 0; i < 300; ++i)
        rtf += "Line " + std::to_string(i) + "\\par ";
    write(besideProgram(), rtf + "}");
    TroubleshootingWindow& w = open();
    EXPECT_EQ(w.outfield.ScrollPosition.get(), 0);
    EXPECT_EQ(platform::Left(w.outfield.Text.get(), 10), "First line");
    // A wait cursor set during loading must not outlast it.
    EXPECT_EQ(platform::applicationMouseCursor(), platform::ArrowCursor);
    w.OkButton.Push();
    platform::testing::processEventsFor(5);

    // The file changes between two openings, so text kept from the first one would be caught.
    write(besideProgram(), "{\\rtf1 edited}");
    EXPECT_EQ(open().outfield.Text.get(), "edited");
}

TEST_F(TroubleshootingWindowTest, EscapeClosesItAsOKAndTheNextOpeningReadsTheReadMeAgain)
{
    write(besideProgram(), "{\\rtf1 beside}");
    // Repeated openings would show anything carried over from the last one, such as a field that
    // moves a little each time; its Top must stay at 90.
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        TroubleshootingWindow& w = open();
        EXPECT_EQ(w.outfield.Text.get(), "beside");
        EXPECT_EQ(w.outfield.Top.get(), 90);
        // Typed in the read-me, where the focus is after a click in it.
        platform::testing::activateWindow(w);
        w.outfield.SetFocus();
        platform::testing::processEventsFor(10);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // The key goes to the widget with the focus, not to the window, so the test fails if the
        // text field keeps Escape to itself.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focused, &escape);
        EXPECT_TRUE(w.isClosed());
        // Escape must act as OK does and not as the Open button, which would have recorded a
        // launch.
        EXPECT_TRUE(launched.empty());
        platform::testing::processEventsFor(5);
    }
}

TEST_F(TroubleshootingWindowTest, ShowsTheShippedReadMeWithItsStyles)
{
    ASSERT_TRUE(fs::exists(kShippedReadMe));
    fs::copy_file(kShippedReadMe, besideProgram());
    TroubleshootingWindow& w = open();
    const std::string text = w.outfield.Text.get();
    EXPECT_EQ(platform::Left(text, 9), "Melodrift");
    // The last part holds a curly apostrophe as UTF-8 bytes, so it is found only if the character
    // was converted on the way from the RTF.
    for (const char* part : {"What Melodrift does", "Mounting your iPod", "manual mode", "database is damaged",
                             "Melodrift v4 Prefs", "displayiphonebuffer", "iPod\xE2\x80\x99s"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // Nothing of the markup shows, and the headings are bold.
    EXPECT_EQ(text.find('\\'), std::string::npos);
    EXPECT_EQ(text.find('{'), std::string::npos);
    // InStr counts from 1 and SelStart from 0, hence the 1 taken off: a heading found at 12 is
    // selected from 11. The four characters selected are "What".
    const int heading = platform::InStr(text, "What Melodrift does") - 1;
    w.outfield.SelStart = heading;
    w.outfield.SelLength = 4;
    EXPECT_TRUE(w.outfield.SelBold.get());
    EXPECT_GT(w.outfield.SelTextSize.get(), 12);
}

using FirstStart = helptest::MainWindowFixture;

TEST_F(FirstStart, ShowsTheReadMeOverTheMainWindowAndWaitsForIt)
{
    // The main window must already be on screen while the read-me is up, and the start-up goes
    // on only once it has closed (the fixture closes it as soon as it shows).
    MainWindow::instance().Hide();
    // SetUp has already opened the main window once. It is hidden before this second start, or
    // finding it visible would prove nothing.
    openMainWindow();
    EXPECT_EQ(troubleshootingShown(), 1);
    EXPECT_TRUE(mainWindowVisibleWhenTroubleshootingShown());
    EXPECT_TRUE(MainWindow::instance().Visible.get());
}

} // namespace
