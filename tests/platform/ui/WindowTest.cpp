/*
 * Drives real window objects through the Qt event loop and checks their life cycle, anchored
 * layout, size limits, keys, modal waits, drawers and placement on the screen. Small window
 * classes are reached through instance(), which creates the implicit window on demand, and
 * DesignedWindow's handlers record events in static members that outlive a single window. The
 * WindowTest fixture resets that record before a test and closes the windows after it. Tests pump
 * the loop by hand, because first showing, native moves and deletion of closed windows happen
 * there. The ScreenFit tests need no window and feed plain rectangles to the placement functions.
 */
#include "platform/runtime/Thread.h"
#include "platform/runtime/Timer.h"
#include "platform/testing/EventLoop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

using platform::StaticText;
using platform::testing::processEventsFor;
using platform::testing::processUntil;

namespace {

// A window built the way the program builds its windows: design settings, then controls, each
// with its design bounds and anchors.
class DesignedWindow : public platform::WindowInstance<DesignedWindow> {
public:
    // Static so that a test can still read the counts after the window that raised the events has
    // closed, and can add them up over two windows in a row.
    static inline int opens = 0;
    static inline int closes = 0;
    static inline int resizing = 0;
    static inline int resized = 0;
    static inline std::vector<std::string> keys;
    // Makes the open event close its own window, which produces a window that has already ended
    // when instance() returns.
    static inline bool closeInOpen = false;

    StaticText AllSides;   // locked to all four edges: grows both ways
    StaticText RightOnly;  // follows the right edge
    StaticText Unlocked;   // stays put
    StaticText BottomOnly; // follows the bottom edge

    DesignedWindow()
    {
        // The design width lies below the minimum, as the main window's does.
        setDesign(
            {.title = "Designed", .width = 300, .height = 200, .minWidth = 304, .maxWidth = 800, .minHeight = 150});
        // Bounds are left, top, width, height, then the anchors. An anchor flag that is left out
        // keeps its default, so RightOnly has to switch left off as well as right on: with both
        // on, a control stretches instead of moving.
        addControl(NAMED_CONTROL(AllSides), {10, 10, 100, 50, platform::kAnchorAll});
        // The right edge is at 250 + 40 = 290, 10 short of the 300 design width; the anchor keeps
        // that gap when the window widens.
        addControl(NAMED_CONTROL(RightOnly), {250, 10, 40, 20, {.left = false, .right = true}});
        addControl(NAMED_CONTROL(Unlocked), {10, 100, 40, 20, {.left = false}});
        // The bottom edge is at 170 + 20 = 190, 10 above the 200 design height, and keeps that
        // distance.
        addControl(NAMED_CONTROL(BottomOnly), {10, 170, 40, 20, {.top = false, .bottom = true}});
    }

    void Event_Open() override
    {
        ++opens;
        // The count goes up first, so the opening is recorded even when the window closes itself
        // here.
        if (closeInOpen)
            Close();
    }
    void Event_Close() override { ++closes; }
    void Event_Resizing() override { ++resizing; }
    void Event_Resized() override { ++resized; }
    // Records each key and claims only the space, so one test sees both a key the window takes and
    // keys it declines.
    bool Event_KeyDown(const std::string& key) override
    {
        keys.push_back(key);
        return key == " ";
    }

    // The statics carry over between tests in one process. A static added to this class needs its
    // reset here too, or one test's events leak into the next.
    static void resetCounts()
    {
        opens = closes = resizing = resized = 0;
        keys.clear();
        closeInOpen = false;
    }
};

// Sets its bounds directly, without a design. The tests use these numbers as literals: the content
// is 400 by 300 with its top-left corner at 100,120.
class ParentWindow : public platform::WindowInstance<ParentWindow> {
public:
    ParentWindow()
    {
        Width = 400;
        Height = 300;
        Left = 100;
        Top = 120;
    }
};

// Starts at its minimum width of 212, the room a drawer needs beside its parent, before any frame
// is added. The parent positions in the drawer tests are chosen around that number.
class DrawerWindow : public platform::WindowInstance<DrawerWindow> {
public:
    DrawerWindow()
    {
        setKind(platform::WindowKind::Drawer);
        Width = 212;
        Height = 240;
        MinWidth = 212;
        MaxWidth = 500;
    }
};

// The 200 width appears again as a literal where the sheet test works out the centred position.
class SheetWindow : public platform::WindowInstance<SheetWindow> {
public:
    SheetWindow()
    {
        setKind(platform::WindowKind::Sheet);
        Width = 200;
        Height = 100;
    }
};

struct Bounds {
    int left, top, width, height;
    bool operator==(const Bounds& o) const { return left == o.left && top == o.top && width == o.width && height == o.height; }
};
// GoogleTest finds this operator through the type's own namespace, so a failed comparison prints
// as "10,10 104x50" and not as raw bytes.
std::ostream& operator<<(std::ostream& out, const Bounds& b)
{
    return out << b.left << "," << b.top << " " << b.width << "x" << b.height;
}
Bounds boundsOf(const platform::Control& c)
{
    // The cast drops const for the reads below; nothing is assigned through it.
    auto& control = const_cast<platform::Control&>(c);
    return {control.Left, control.Top, control.Width, control.Height};
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { DesignedWindow::resetCounts(); }
    // Also covers a test that an ASSERT left early with windows open, so the next one starts with
    // exists() false. Close events counted here are wiped by the next SetUp.
    void TearDown() override { platform::closeAllWindows(); }
};

} // namespace

// The open event has run by the time the first instance() call returns, and later calls hand back
// the same object. Close makes exists() false at once, and the next instance() call starts over
// with a new window.
TEST_F(WindowTest, ImplicitInstanceIsCreatedOnFirstUseAndCloseEndsIt)
{
    EXPECT_FALSE(DesignedWindow::exists());
    DesignedWindow& first = DesignedWindow::instance();
    EXPECT_TRUE(DesignedWindow::exists());
    EXPECT_EQ(DesignedWindow::opens, 1);
    EXPECT_EQ(&DesignedWindow::instance(), &first);
    EXPECT_EQ(DesignedWindow::opens, 1);
    EXPECT_EQ(first.widget()->objectName(), QStringLiteral("DesignedWindow"));
    EXPECT_EQ(first.widget()->accessibleDescription(), QStringLiteral("DesignedWindow"));
    EXPECT_EQ(first.AllSides.widget()->objectName(), QStringLiteral("AllSides"));
    EXPECT_EQ(first.AllSides.widget()->accessibleDescription(), QStringLiteral("AllSides"));

    // Designed visible: shown once the creating code is back in the event loop.
    EXPECT_TRUE(first.Visible);
    processEventsFor(10);
    EXPECT_TRUE(first.widget()->isVisible());

    // Changes a control and the title before closing, so the checks on the second window can tell
    // a rebuilt design from leftover state.
    first.Unlocked.Left = 77;
    first.Title = "changed";
    // The reference stays readable after Close because the object is deleted only when the event
    // loop runs. Pumping events before the last use of it would leave it dangling.
    first.Close();
    EXPECT_EQ(DesignedWindow::closes, 1);
    EXPECT_FALSE(DesignedWindow::exists());
    EXPECT_FALSE(first.widget()->isVisible());

    DesignedWindow& second = DesignedWindow::instance();
    EXPECT_EQ(DesignedWindow::opens, 2);
    EXPECT_EQ(second.Unlocked.Left, 10) << "a fresh window at its design layout";
    EXPECT_EQ(second.Title.get(), "Designed");
    EXPECT_EQ(second.Width, 304);
}

TEST_F(WindowTest, WindowClosedByItsOpenEventIsNotShown)
{
    // Has to be set before instance(), since the open event runs inside that call.
    DesignedWindow::closeInOpen = true;
    DesignedWindow& window = DesignedWindow::instance();
    EXPECT_EQ(DesignedWindow::closes, 1);
    EXPECT_FALSE(DesignedWindow::exists());
    window.Show(); // ignored: the window has closed
    EXPECT_FALSE(window.Visible);
    EXPECT_FALSE(window.widget()->isVisible());
    // The closed object goes once the event loop runs; it is not touched after that.
}

TEST_F(WindowTest, ControlsFollowTheirAnchorsAndTheMinimumWidthWidensTheDesign)
{
    DesignedWindow& w = DesignedWindow::instance();
    // Opening widened the 300 design to the 304 minimum; anchored controls took the 4 pixels.
    EXPECT_EQ(w.Width, 304);
    EXPECT_EQ(boundsOf(w.AllSides), (Bounds{10, 10, 104, 50}));
    EXPECT_EQ(boundsOf(w.RightOnly), (Bounds{254, 10, 40, 20}));
    EXPECT_EQ(DesignedWindow::resized, 0) << "the design is applied without events";

    // Each assignment raises its own Resized before it returns, hence two without pumping. The
    // window grows by 100 and 60: AllSides goes from 104x50 to 204x110, RightOnly from 254 to 354
    // and BottomOnly from 170 to 230.
    w.Width = 404;
    w.Height = 260;
    EXPECT_EQ(DesignedWindow::resized, 2);
    EXPECT_EQ(boundsOf(w.AllSides), (Bounds{10, 10, 204, 110}));
    EXPECT_EQ(boundsOf(w.RightOnly), (Bounds{354, 10, 40, 20}));
    EXPECT_EQ(boundsOf(w.Unlocked), (Bounds{10, 100, 40, 20}));
    EXPECT_EQ(boundsOf(w.BottomOnly), (Bounds{10, 230, 40, 20}));
    EXPECT_EQ(w.AllSides.widget()->geometry(), QRect(10, 10, 204, 110));

    // Code moving a control first: the anchors work from where it is now.
    w.RightOnly.Left = 300;
    // Growing by 454 - 404 = 50 moves the control from 300 to 350. Working from the design
    // position instead would give 250 + 154 = 404.
    w.Width = 454;
    EXPECT_EQ(w.RightOnly.Left, 350);
}

// Values set by code are clamped during the assignment: 100 becomes 304, 20 becomes 150 and 5000
// becomes 800. Sizes that come from the widget arrive through the event loop, so those checks
// wait.
TEST_F(WindowTest, MinimumAndMaximumSizeHoldForCodeAndUser)
{
    DesignedWindow& w = DesignedWindow::instance();
    processEventsFor(10);
    w.Width = 100;
    w.Height = 20;
    EXPECT_EQ(w.Width, 304);
    EXPECT_EQ(w.Height, 150);
    w.Width = 5000;
    EXPECT_EQ(w.Width, 800);

    // The user dragging the size: Resizing while it changes, Resized once it stops.
    const int before = DesignedWindow::resized;
    // Resizes the Qt widget and not the Width property, which is how a size the code did not set
    // reaches the window.
    w.widget()->resize(500, 300);
    ASSERT_TRUE(processUntil([&] { return w.Width == 500; }, 2000));
    EXPECT_GE(DesignedWindow::resizing, 1);
    // RightOnly's left edge was designed 300 - 250 = 50 from the window's right edge, and that
    // distance still holds at the new width.
    EXPECT_EQ(boundsOf(w.RightOnly).left, 500 - 50);
    ASSERT_TRUE(processUntil([&] { return DesignedWindow::resized > before; }, 2000));
    w.widget()->resize(50, 50);
    processEventsFor(50);
    EXPECT_GE(w.widget()->width(), 304);
    EXPECT_GE(w.Width, 304);
}

// The events go straight to the window's widget, so no control gets them first.
TEST_F(WindowTest, KeysNoControlTookReachTheWindow)
{
    DesignedWindow& w = DesignedWindow::instance();
    processEventsFor(10);
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(w.widget(), &a);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(w.widget(), &space);
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w.widget(), &ret);
    // All three keys are recorded, including the two for which the handler returned false. Return
    // arrives as the single character 13, not as a key name.
    EXPECT_EQ(DesignedWindow::keys, (std::vector<std::string>{"a", " ", std::string(1, char(13))}));
    EXPECT_TRUE(space.isAccepted());
}

// The timer closes the window from inside the modal wait. If ShowModal stopped the event loop, no
// tick would arrive and the call would not return.
TEST_F(WindowTest, ShowModalWaitsOnlyForItsOwnCloseOnTheMainThread)
{
    DesignedWindow& w = DesignedWindow::instance();
    int ticks = 0;
    platform::Timer ticker;
    ticker.Period = 10;
    ticker.Mode = 2;
    ticker.Action = [&] {
        // The test is for equality so that Close runs once. With >= a later tick would call
        // instance() again after the close and create a new window.
        if (++ticks == 8)
            DesignedWindow::instance().Close();
    };
    w.ShowModal();
    EXPECT_GE(ticks, 8);
    EXPECT_FALSE(DesignedWindow::exists());
}

// One thread shows the window and waits in ShowModal while a second one counts. The main thread
// goes on pumping events, and its Close is what lets the first thread continue.
TEST_F(WindowTest, ShowModalFromAThreadSuspendsOnlyThatThread)
{
    struct Shower : platform::Thread {
        bool returned = false;
        void Event_Run() override
        {
            DesignedWindow::instance().ShowModal();
            returned = true;
        }
    };
    struct Counter : platform::Thread {
        int turns = 0;
        bool stop = false;
        void Event_Run() override
        {
            while (!stop) {
                ++turns;
                Sleep(5);
            }
        }
    };
    auto shower = std::make_shared<Shower>();
    auto counter = std::make_shared<Counter>();
    shower->Run();
    counter->Run();
    // exists() has to come first: instance() creates a window when there is none, so asking it
    // alone would open the window from this thread and prove nothing about the shower.
    ASSERT_TRUE(processUntil([] { return DesignedWindow::exists() && DesignedWindow::instance().widget()->isVisible(); }, 2000));
    const int turnsWhileShown = counter->turns;
    processEventsFor(60);
    EXPECT_FALSE(shower->returned);
    EXPECT_GT(counter->turns, turnsWhileShown) << "another thread runs while the modal window waits";
    DesignedWindow::instance().Close();
    EXPECT_TRUE(processUntil([&] { return shower->returned; }, 2000));
    // The counter's loop ends only through this flag, and the wait lets its thread leave Event_Run
    // before the test returns.
    counter->stop = true;
    processUntil([&] { return counter->State() == platform::Thread::NotRunning; }, 2000);
}

TEST_F(WindowTest, SheetIsWindowModalOverItsParentAgainstItsTop)
{
    ParentWindow& parent = ParentWindow::instance();
    parent.Show();
    processEventsFor(10);
    SheetWindow& sheet = SheetWindow::instance();
    sheet.ShowWithin(parent);
    processEventsFor(10);
    EXPECT_TRUE(sheet.widget()->isVisible());
    EXPECT_EQ(sheet.widget()->windowModality(), Qt::WindowModal);
    const QRect p = parent.widget()->geometry();
    // The sheet is centred across the parent's content and level with its top: (400 - 200) / 2
    // puts it 100 to the right of the parent's left edge.
    EXPECT_EQ(sheet.widget()->geometry().topLeft(), QPoint(p.x() + (p.width() - 200) / 2, p.y()));
    sheet.Close();
    EXPECT_FALSE(SheetWindow::exists());
    EXPECT_TRUE(ParentWindow::exists());
}

// Creating a drawer does not show it; ShowWithin does, and gives it a parent and a side. Its Left
// and Top are offsets from the parent, so they stay 0 while its place on the screen changes.
TEST_F(WindowTest, DrawerKeepsAgainstTheChosenSideAndFollowsItsParent)
{
    ParentWindow& parent = ParentWindow::instance();
    parent.Show();
    processEventsFor(10);
    DrawerWindow& drawer = DrawerWindow::instance();
    processEventsFor(10);
    EXPECT_FALSE(drawer.widget()->isVisible()) << "a drawer appears only within its parent";
    drawer.Top = 0;
    // 300 - 60 = 240, which is also the height the check further down expects.
    drawer.Height = parent.Height - 60;
    drawer.ShowWithin(parent, platform::DrawerRight);
    processEventsFor(10);
    QRect p = parent.widget()->frameGeometry();
    // QRect::right() is the last column inside the rectangle, left + width - 1, so + 1 gives the
    // first one outside. A frame from 100 and 400 wide has right() 499, and the drawer starts at
    // 500. Sideways the frames touch, while vertically the content areas line up.
    EXPECT_EQ(drawer.widget()->frameGeometry().left(), p.right() + 1);
    EXPECT_EQ(drawer.widget()->geometry().top(), parent.widget()->geometry().top());
    EXPECT_EQ(drawer.Height, 240);
    EXPECT_EQ(drawer.Top, 0);
    EXPECT_EQ(drawer.Left, 0);

    parent.Left = 150; // the drawer moves along
    processEventsFor(20);
    p = parent.widget()->frameGeometry();
    EXPECT_EQ(drawer.widget()->frameGeometry().left(), p.right() + 1);

    drawer.Top = 30; // offsets are relative to the parent's content
    EXPECT_EQ(drawer.widget()->geometry().top(), parent.widget()->geometry().top() + 30);

    drawer.Close();
    parent.Left = 300; // room on the left
    // The drawer above has closed, so this is a new object. The old reference must not be used
    // once events have run.
    DrawerWindow& left = DrawerWindow::instance();
    left.ShowWithin(parent, platform::DrawerLeft);
    processEventsFor(10);
    EXPECT_EQ(left.widget()->frameGeometry().right() + 1, parent.widget()->frameGeometry().left());
    EXPECT_EQ(left.Width, 212);
}

// The browser shows its drawer again once it is within the main window, to bring it forward; the
// window manager then moves and resizes the main window's native window, and the widget hears of
// it afterwards, not by the path a move by code takes.
TEST_F(WindowTest, ADrawerShownAgainStaysAttachedWhenItsParentIsMovedAndResizedFromOutside)
{
    ParentWindow& parent = ParentWindow::instance();
    parent.Show();
    processEventsFor(10);
    for (const int side : {platform::DrawerRight, platform::DrawerLeft}) {
        SCOPED_TRACE(side == platform::DrawerLeft ? "left" : "right");
        // 250 leaves room for the 212 wide drawer on the left. It also undoes the sideways shift
        // from the first pass.
        parent.Left = 250;
        DrawerWindow& drawer = DrawerWindow::instance();
        drawer.ShowWithin(parent, side);
        drawer.Show();
        processEventsFor(10);
        EXPECT_EQ(drawer.widget()->parentWidget(), parent.widget());
        // Accepts either side, because a drawer changes sides when the chosen one has no room on
        // the screen the test runs on.
        const auto attached = [&] {
            const QRect p = parent.widget()->frameGeometry();
            const QRect d = drawer.widget()->frameGeometry();
            const bool against = d.right() + 1 == p.left() || d.left() == p.right() + 1; // a side with room
            return against && drawer.widget()->geometry().top() == parent.widget()->geometry().top();
        };
        ASSERT_TRUE(attached());

        // Moving the QWindow goes round the Left and Top properties, as a move by the window
        // manager does. The handle exists only once the widget has a native window, hence the
        // check before its use.
        QWindow* native = parent.widget()->windowHandle();
        ASSERT_NE(native, nullptr);
        const QRect before = parent.widget()->geometry();
        native->setPosition(native->position() + QPoint(40, 25));
        processUntil([&] { return parent.widget()->geometry().topLeft() != before.topLeft(); }, 1000);
        // An ASSERT, because if the parent had not moved by exactly this much, the attachment
        // check below would say nothing about following a move.
        ASSERT_EQ(parent.widget()->geometry().topLeft(), before.topLeft() + QPoint(40, 25));
        processEventsFor(10);
        EXPECT_TRUE(attached()) << "moved";
        native->resize(native->width() + 30, native->height());
        processUntil([&] { return parent.widget()->width() != before.width(); }, 1000);
        ASSERT_EQ(parent.widget()->width(), before.width() + 30);
        processEventsFor(10);
        EXPECT_TRUE(attached()) << "resized";

        drawer.Close();
        processEventsFor(10);
        // The same parent serves both passes, so the 30 pixels added to its width come off again,
        // after the drawer has gone.
        native->resize(before.size());
        processEventsFor(10);
    }
}

TEST_F(WindowTest, ClosingTheParentClosesItsDrawer)
{
    ParentWindow& parent = ParentWindow::instance();
    parent.Show();
    DrawerWindow::instance().ShowWithin(parent, platform::DrawerRight);
    processEventsFor(10);
    parent.Close();
    // Checked before any events are pumped: the drawer closes during the parent's Close, not at
    // some later turn of the loop.
    EXPECT_FALSE(DrawerWindow::exists());
    processEventsFor(10); // the deferred deletions run without touching freed widgets
}

// Height means the content alone. The bar adds its own height to the widget, and the content moves
// down by that much instead of shrinking.
TEST_F(WindowTest, MenuBarSitsAboveTheContent)
{
    platform::MenuBar bar;
    auto file = platform::makeRef<platform::MenuItem>("FileMenu", "File");
    bar.Append(file);
    DesignedWindow& w = DesignedWindow::instance();
    w.setMenuBar(&bar);
    processEventsFor(10);
    EXPECT_EQ(w.Height, 200);
    const int barHeight = w.widget()->height() - 200;
    EXPECT_GT(barHeight, 0);
    EXPECT_EQ(w.contentWidget()->geometry(), QRect(0, barHeight, w.Width, 200));
    // The window was handed the address of a local bar, so it is closed, and its deferred deletion
    // run, before the bar goes out of scope.
    w.Close();
    processEventsFor(10);
}

TEST(ScreenFit, AFrameIsMovedOntoTheAreaTitleBarFirst)
{
    const QRect area(0, 24, 800, 576); // a panel across the top
    struct Case {
        const char* caseName;
        QRect frame;
        QPoint expected;
    };
    // The area ends at x 800 and y 24 + 576 = 600. A 300x200 frame at 700,500 would end at
    // 1000,700, so it moves back to 500,400. When the frame is larger than the area not all edges
    // can fit, and the top-left corner wins.
    const Case cases[] = {
        {"inside stays", QRect(30, 50, 300, 200), QPoint(30, 50)},
        {"title bar above the area", QRect(0, 0, 300, 200), QPoint(0, 24)},
        {"left of the area", QRect(-190, 100, 200, 300), QPoint(0, 100)},
        {"past the right and bottom edges", QRect(700, 500, 300, 200), QPoint(500, 400)},
        {"larger than the area keeps its top-left corner on it", QRect(-50, -30, 900, 700), QPoint(0, 24)},
        {"touching the bottom-right corner", QRect(500, 400, 300, 200), QPoint(500, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        EXPECT_EQ(platform::detail::frameInside(c.frame, area), c.expected);
    }
    // With an empty area there is nothing to fit into, and the frame keeps its position even
    // though it is negative.
    EXPECT_EQ(platform::detail::frameInside(QRect(-5, -5, 10, 10), QRect()), QPoint(-5, -5));
}

TEST(ScreenFit, ADrawerTakesTheOtherSideOrTheWindowsEdgeWhenItsSideHasNoRoom)
{
    const QRect area(0, 0, 1000, 700);
    struct Case {
        const char* caseName;
        QRect parent;
        bool onLeft;
        int expected;
    };
    // The drawer is 200 wide and the screen 1000. A parent ending at 1000 has no room on the
    // right, so the drawer goes to 600 - 200 = 400. For a parent from 100 to 900 neither side has
    // 200 free, and the drawer lies over the requested edge: 1000 - 200 = 800 or 0. A gap of
    // exactly 200 counts as room.
    const Case cases[] = {
        {"right side with room", QRect(100, 50, 400, 300), false, 500},
        {"left side with room", QRect(300, 50, 400, 300), true, 100},
        {"left side at the screen's left edge goes right", QRect(0, 50, 400, 300), true, 400},
        {"right side at the screen's right edge goes left", QRect(600, 50, 400, 300), false, 400},
        {"exactly the room on the left", QRect(200, 50, 400, 300), true, 0},
        {"no room on either side: over the right edge", QRect(100, 50, 800, 300), false, 800},
        {"no room on either side: over the left edge", QRect(100, 50, 800, 300), true, 0},
        {"parent off the left of the screen", QRect(-300, 50, 400, 300), true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        EXPECT_EQ(platform::detail::drawerFrameLeft(c.parent, 200, c.onLeft, 0, area), c.expected);
    }
}

TEST_F(WindowTest, AWindowsFrameIsOnTheScreenWhenItIsShown)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* caseName;
        bool positioned;
        int left, top;
    };
    // The default place assigns nothing and so tests the 100,120 from the constructor. The others
    // put the content where the frame, which reaches beyond the content, would leave the screen.
    const Case cases[] = {
        {"default place", false, 0, 0},
        {"content at the screen's corner", true, 0, 0},
        {"restored above and left of the screen", true, -300, -200},
        {"restored past the right and bottom", true, area.right() - 100, area.bottom() - 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        // The previous pass closed its window, so this one starts from the constructor's bounds
        // and not from the last case's position.
        ParentWindow& w = ParentWindow::instance();
        if (c.positioned) {
            w.Left = c.left;
            w.Top = c.top;
        }
        w.Show();
        processEventsFor(20);
        const QRect frame = w.widget()->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // The window is moved onto the screen, not made narrower to fit.
        EXPECT_EQ(w.Width, 400);
        w.Close();
        processEventsFor(10);
    }

    // A window already on the screen stays where its content was put.
    ParentWindow& w = ParentWindow::instance();
    w.Show();
    processEventsFor(20);
    EXPECT_EQ(w.widget()->geometry().topLeft(), QPoint(100, 120));
    EXPECT_EQ(w.Left, 100);
    EXPECT_EQ(w.Top, 120);
}

TEST_F(WindowTest, ADrawerIsNeverPlacedOffTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ParentWindow& parent = ParentWindow::instance();
    parent.Show();
    processEventsFor(10);
    // Left places the content, so the 2 pixels leave next to nothing for a 212 wide drawer on the
    // left.
    parent.Left = area.left() + 2; // its frame against the screen's left edge
    DrawerWindow& drawer = DrawerWindow::instance();
    drawer.ShowWithin(parent, platform::DrawerLeft);
    processEventsFor(20);
    QRect p = parent.widget()->frameGeometry();
    QRect d = drawer.widget()->frameGeometry();
    EXPECT_TRUE(area.contains(d));
    EXPECT_EQ(d.left(), p.right() + 1) << "no room on the left: against the right side";

    // Moved away from the edge, it goes back to its own side and keeps following.
    parent.Left = area.left() + 300;
    processEventsFor(20);
    p = parent.widget()->frameGeometry();
    d = drawer.widget()->frameGeometry();
    EXPECT_EQ(d.right() + 1, p.left());

    // Wider than the screen leaves room for it on neither side: it lies over the window's edge.
    parent.Left = area.left() + 100;
    parent.Width = area.width() - 200;
    processEventsFor(20);
    d = drawer.widget()->frameGeometry();
    EXPECT_TRUE(area.contains(d));
    EXPECT_EQ(d.left(), area.left());

    // Lower than the screen's bottom allows: it moves up onto it.
    parent.Width = 400;
    // With its top level with the parent's, a 240 high drawer would reach some 140 pixels below
    // the screen. Top stays an offset of 0; only the actual placement gives way.
    parent.Top = area.bottom() - 100;
    drawer.Top = 0;
    processEventsFor(20);
    d = drawer.widget()->frameGeometry();
    EXPECT_LE(d.bottom(), area.bottom());
}
