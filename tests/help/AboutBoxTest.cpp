// The About box: its texts, and a click anywhere in it or Escape closes it.

#include "help/AboutBox.h"
#include "platform/runtime/Application.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/WindowInput.h"
#include "shell/App.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Every test shares the one box that instance() hands out, so teardown has to leave neither an
// open box nor a replaced version text for the next test.
class AboutBoxTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The tests get a box from instance() without making one first, so exists() is asked
        // before it, or teardown could create a box just to close it.
        if (AboutBox::exists())
            AboutBox::instance().Close();
        platform::Application::setVersionTextsForTesting(std::nullopt, std::nullopt);
        platform::testing::processEventsFor(5);
    }

    // Sends a press with no release, so the box has to close on the press itself. sendEvent
    // returns after delivery, which lets callers check isClosed() at once.
    static void clickAt(QWidget* widget, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }
};

TEST_F(AboutBoxTest, ShowsTheLongVersionExactlyAndTheBuildDate)
{
    // The second value is an empty text, not nullopt: it still replaces the version, so the box
    // must show nothing there.
    for (const std::string version : {"Melodrift 4.0.1 (build 77) \xCE\xB2", ""}) {
        SCOPED_TRACE(version);
        platform::Application::setVersionTextsForTesting(std::nullopt, version);
        AboutBox& box = AboutBox::instance();
        EXPECT_EQ(box.VersionNumber.Text.get(), version);
        EXPECT_EQ(box.BuildDateStatic.Text.get(), App::BuildDate()->AbbreviatedDate());
        EXPECT_EQ(box.StaticText1.Text.get(), "Melodrift\xE2\x84\xA2");
        box.Close();
        platform::testing::processEventsFor(5);
    }
}

TEST_F(AboutBoxTest, AClickOnAnEmptyPartOrTheIconOrEscapeClosesIt)
{
    AboutBox& box = AboutBox::instance();
    box.Show();
    clickAt(box.contentWidget(), QPoint(5, 460));
    EXPECT_TRUE(box.isClosed());
    platform::testing::processEventsFor(5);

    AboutBox& again = AboutBox::instance();
    again.Show();
    clickAt(again.Canvas2.widget(), QPoint(10, 10));
    EXPECT_TRUE(again.isClosed());
    platform::testing::processEventsFor(5);

    AboutBox& third = AboutBox::instance();
    third.Show();
    platform::testing::pressKey(third, platform::testing::Key::Escape);
    EXPECT_TRUE(third.isClosed());
}

} // namespace
