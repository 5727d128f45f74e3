/*
 * Drives the one shared progress window through its life: instance() builds it when there is none
 * and hands back the same object until Close(), so design values return only with a new window.
 * The Cancel button, pushed or reached by Escape, does nothing but set Module1::CancelList; window
 * and texts stay as they were. Both window and flag outlive a test, so the fixture clears them
 * around it. After Close() the event loop is run before exists() is asked.
 */
#include "shell/ProgressWindow.h"

#include "platform/testing/EventLoop.h"
#include "platform/testing/WindowInput.h"
#include "shell/Module1.h"

#include <gtest/gtest.h>

namespace {

class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Module1::CancelList = false; }
    void TearDown() override
    {
        // exists() is asked first because instance() would build a window just to close it.
        if (ProgressWindow::exists())
            ProgressWindow::instance().Close();
        // Lets the close finish, so that the next test gets a new window instead of this one.
        platform::testing::processEventsFor(20);
        Module1::CancelList = false;
    }

    // Called on a first window and again on its successor, so a value left over from the first one
    // shows up as a failure.
    static void expectDesignState(ProgressWindow& w)
    {
        EXPECT_EQ(w.Title.get(), "Progress Status");
        EXPECT_EQ(w.Width.get(), 507);
        EXPECT_EQ(w.Height.get(), 109);
        EXPECT_EQ(w.CopyStatic.Text.get(), "Idle");
        EXPECT_EQ(w.ProgressBar1.Maximum.get(), 100);
        EXPECT_EQ(w.ProgressBar1.Value.get(), 0);
        EXPECT_TRUE(w.CancelButton.Visible.get());
        EXPECT_EQ(w.CancelButton.Caption.get(), "Cancel");
        EXPECT_FALSE(w.ProgressBar2.Visible.get());
        EXPECT_EQ(w.ProgressBar2.Width.get(), 185);
        EXPECT_EQ(w.ProgressBar2.Maximum.get(), 100);
    }
};

TEST_F(ProgressWindowTest, FreshWindowAfterCloseIsAtDesignValues)
{
    expectDesignState(ProgressWindow::instance());

    // What the copy run leaves while it gathers songs: a shorter window without Cancel.
    ProgressWindow::instance().Show();
    // Takes the design height of 109 down to 79; the next window must be back at 109.
    ProgressWindow::instance().Height = ProgressWindow::instance().Height - 30;
    ProgressWindow::instance().CancelButton.Visible = false;
    ProgressWindow::instance().CopyStatic.Text = "Checking for Songs...";
    ProgressWindow::instance().ProgressBar1.Maximum = 0;
    ProgressWindow::instance().ProgressBar2.Visible = true;
    ProgressWindow::instance().Close();
    platform::testing::processEventsFor(20);
    EXPECT_FALSE(ProgressWindow::exists());

    // This call builds the second window, since the check above found none.
    expectDesignState(ProgressWindow::instance());
}

TEST_F(ProgressWindowTest, SameWindowUntilClosed)
{
    ProgressWindow* first = &ProgressWindow::instance();
    first->CopyStatic.Text = "Reading iPod. Please be patient...";
    EXPECT_EQ(&ProgressWindow::instance(), first);
    EXPECT_EQ(ProgressWindow::instance().CopyStatic.Text.get(), "Reading iPod. Please be patient...");
}

TEST_F(ProgressWindowTest, CancelOnlySetsTheFlag)
{
    ProgressWindow::instance().Show();
    ProgressWindow::instance().CopyStatic.Text = "Copying song 3 of 10";
    ProgressWindow::instance().ProgressBar1.Maximum = 10;
    ProgressWindow::instance().ProgressBar1.Value = 3;
    platform::testing::processEventsFor(20);

    ProgressWindow::instance().CancelButton.Push();
    EXPECT_TRUE(Module1::CancelList);
    // A second push must leave the flag set: the button sets it and does not toggle it.
    ProgressWindow::instance().CancelButton.Push();
    EXPECT_TRUE(Module1::CancelList);

    platform::testing::processEventsFor(20);
    // ASSERT, because instance() on the next line would otherwise build a new window and the
    // checks would look at that one.
    ASSERT_TRUE(ProgressWindow::exists());
    ProgressWindow& w = ProgressWindow::instance();
    EXPECT_TRUE(w.Visible.get());
    EXPECT_EQ(w.CopyStatic.Text.get(), "Copying song 3 of 10");
    EXPECT_EQ(w.ProgressBar1.Value.get(), 3);
    EXPECT_TRUE(w.CancelButton.Visible.get());
    EXPECT_TRUE(w.CancelButton.Enabled.get());
}

TEST_F(ProgressWindowTest, EscapeInTheSheetPressesCancelAndReturnDoesNot)
{
    ProgressWindow::instance().Show();
    platform::testing::processEventsFor(20);
    using platform::testing::Key;
    using platform::testing::pressKey;
    // Return and Enter come before any Escape, while the flag is still false, so a press of Cancel
    // by either would be seen.
    pressKey(ProgressWindow::instance(), Key::Return);
    pressKey(ProgressWindow::instance(), Key::Enter);
    EXPECT_FALSE(Module1::CancelList);

    // Escape typed in another window is that window's key.
    class Other : public platform::Window {
    public:
        Other() : Window("Other") { open(); }
    } other;
    other.Show();
    pressKey(other, Key::Escape);
    EXPECT_FALSE(Module1::CancelList);
    other.Close();
    // Showing the other window may have taken the activation, so it is given back before the
    // sheet's own Escape is tried.
    platform::testing::activateWindow(ProgressWindow::instance());

    pressKey(ProgressWindow::instance(), Key::Escape);
    EXPECT_TRUE(Module1::CancelList);
    EXPECT_TRUE(ProgressWindow::exists());

    // The same delivery does press a button that is the window's default one.
    Module1::CancelList = false;
    // Shows that the silence after Return above came from Cancel not being the default button, and
    // not from keys that were never delivered.
    ProgressWindow::instance().CancelButton.Default = true;
    pressKey(ProgressWindow::instance(), Key::Return);
    EXPECT_TRUE(Module1::CancelList);
}

TEST_F(ProgressWindowTest, MaximumZeroShowsBusyWhateverTheValue)
{
    ProgressWindow& w = ProgressWindow::instance();
    w.ProgressBar1.Maximum = 0;
    w.ProgressBar1.Value = 57;
    EXPECT_TRUE(w.ProgressBar1.isIndeterminate());
    // The value is still 57 here, so the change of Maximum from 0 to 120 is what ends the busy
    // state.
    w.ProgressBar1.Maximum = 120;
    EXPECT_FALSE(w.ProgressBar1.isIndeterminate());
}

} // namespace
