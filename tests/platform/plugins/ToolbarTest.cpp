// The toolbar kit: items laid out by their places with captions, help tags and masked icons,
// Open events in the kit's order, clicks reaching Action, and no contextual menu once showCM is
// off.

#include "platform/plugins/ESToolbarButton.h"
#include "platform/plugins/ESToolbarController.h"
#include "platform/plugins/ESToolbarEndcap.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Window.h"

#include "platform/testing/EventLoop.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QToolBar>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

using namespace platform;

// Buttons added in the main window's creation order, which differs from their places.
class ToolbarWindow : public Window {
public:
    // Only adds the controls and sets their handlers. Captions, icons and places are assigned in
    // the Open handlers, so they are missing until those have run.
    ToolbarWindow() : Window("ToolbarWindow")
    {
        Width = 664;
        Height = 200;
        ToolBarControl.Width = 664;
        ToolBarControl.Height = 57;
        addControl("ToolBarControl", ToolBarControl);
        ToolBarControl.Open = [this] {
            log.push_back("ToolBarControl");
            // Switched off during Open, that is, before the toolbar is laid out.
            ToolBarControl.showCM = false;
        };
        // The rows stand in creation order and `place` gives the position on the bar:
        // SettingsButton is made third but has place 4, AddButton is made fourth and has place 3.
        struct Design {
            ESToolbarButton* button;
            const char* name;
            const char* caption;
            const char* tag;
            int place;
        } designs[] = {
            {&RefreshButton, "RefreshButton", "Refresh", "Refresh iPod song listing", 1},
            {&CopyButton, "CopyButton", "Copy", "Copy Songs from iPod to Mac", 2},
            {&SettingsButton, "SettingsButton", "Settings", "Show the Settings Panel", 4},
            {&AddButton, "AddButton", "Add to iTunes", "Add the selected songs to the iTunes Library", 3},
        };
        for (const Design& d : designs) {
            addControl(d.name, *d.button);
            ESToolbarButton* b = d.button;
            // The handlers run after the constructor has returned, when `designs` no longer
            // exists, so each captures its own copy. The pointers inside refer to string literals,
            // which stay valid.
            const Design copy = d;
            b->Open = [this, b, copy] {
                log.push_back(copy.name);
                b->icon = iconPicture;
                b->iconMask = maskPicture;
                b->caption = copy.caption;
                b->HelpTag = copy.tag;
                b->itemIndex = copy.place;
            };
            b->Action = [this, copy] { log.push_back(std::string("clicked ") + copy.name); };
        }
        // Has no Open handler here, so it leaves no entry in the log.
        addControl("Canvas4", Canvas4);
    }

    ESToolbarController ToolBarControl;
    ESToolbarButton RefreshButton, CopyButton, SettingsButton, AddButton;
    ESToolbarEndcap Canvas4;
    // Collects Open events and clicks in one list, which lets a test check their order as well as
    // their number.
    std::vector<std::string> log;
    PictureRef iconPicture = makeIcon();
    PictureRef maskPicture = makeMask();

private:
    static PictureRef makeIcon()
    {
        auto p = makeRef<Picture>(32, 32);
        p->Graphics().ForeColor = RGB(200, 0, 0);
        p->Graphics().FillRect(0, 0, 32, 32);
        return p;
    }
    // Black lets the icon through. Only columns 0 to 15 are painted; the right half keeps the new
    // picture's background, which has to act as white.
    static PictureRef makeMask()
    {
        auto p = makeRef<Picture>(32, 32);
        p->Graphics().ForeColor = RGB(0, 0, 0);
        p->Graphics().FillRect(0, 0, 16, 32); // left half shows, right half hidden
        return p;
    }
};

// Returns the buttons from first to last as the bar shows them. The cast gives null for a widget
// that is not a tool button, which leaves the end cap out.
std::vector<QToolButton*> buttonsInOrder(QToolBar* bar)
{
    std::vector<QToolButton*> buttons;
    for (QAction* action : bar->actions())
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            buttons.push_back(b);
    return buttons;
}

TEST(Toolbar, InitWithViewOpensEverythingThenLaysTheItemsOutByPlace)
{
    ToolbarWindow w;
    w.open();
    w.ToolBarControl.InitWithView(0);
    EXPECT_EQ(w.log, (std::vector<std::string>{"ToolBarControl", "RefreshButton", "CopyButton", "SettingsButton",
                                               "AddButton"}))
        << "the controller opens first, then the buttons in the order they were made";

    QToolBar* bar = w.ToolBarControl.toolBar();
    const std::vector<QToolButton*> buttons = buttonsInOrder(bar);
    ASSERT_EQ(buttons.size(), 4u);
    // Sorted by place, so "Add to iTunes" comes before "Settings" although its button was made
    // later.
    const char* captions[] = {"Refresh", "Copy", "Add to iTunes", "Settings"};
    const char* tags[] = {"Refresh iPod song listing", "Copy Songs from iPod to Mac",
                          "Add the selected songs to the iTunes Library", "Show the Settings Panel"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(buttons[i]->text(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(buttons[i]->toolTip(), QString::fromUtf8(tags[i]));
        EXPECT_EQ(buttons[i]->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << "mode 0: icon and caption";
        EXPECT_EQ(buttons[i]->focusPolicy(), Qt::NoFocus);
    }
    // The end cap stands last.
    ASSERT_FALSE(bar->actions().isEmpty());
    EXPECT_EQ(bar->widgetForAction(bar->actions().last()), w.Canvas4.widget());
    // Four buttons and the end cap.
    EXPECT_EQ(w.ToolBarControl.items().size(), 5u);
}

TEST(Toolbar, IconsShowThroughTheirMask)
{
    ToolbarWindow w;
    w.open();
    w.ToolBarControl.InitWithView(0);
    // Asked for at the size of the source picture, so pixel positions match those painted: x = 4
    // lies in the left, shown half and x = 28 in the right, hidden half.
    const QImage shown = w.CopyButton.button()->icon().pixmap(QSize(32, 32)).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(qAlpha(shown.pixel(4, 16)), 255);
    EXPECT_EQ(qRed(shown.pixel(4, 16)), 200);
    EXPECT_EQ(qAlpha(shown.pixel(28, 16)), 0) << "white in the mask hides the icon";
}

TEST(Toolbar, AClickRunsTheButtonsAction)
{
    ToolbarWindow w;
    w.open();
    w.ToolBarControl.InitWithView(0);
    // Drops the Open events, so that only clicks remain to be compared.
    w.log.clear();
    w.AddButton.button()->click();
    w.RefreshButton.button()->click();
    EXPECT_EQ(w.log, (std::vector<std::string>{"clicked AddButton", "clicked RefreshButton"}));
}

TEST(Toolbar, NoContextMenuOnceShowCMIsOff)
{
    ToolbarWindow w;
    w.open();
    // The window is shown here because the test looks for a real popup.
    w.Show();
    w.ToolBarControl.InitWithView(0);
    platform::testing::processEventsFor(20);
    QToolBar* bar = w.ToolBarControl.toolBar();
    EXPECT_FALSE(w.ToolBarControl.showCM);
    // With this policy Qt also does not pass the request on to the parent widget, so no menu can
    // come from there either.
    EXPECT_EQ(bar->contextMenuPolicy(), Qt::PreventContextMenu);
    // Sent straight to the bar, as a right click at that point would do; events are then processed
    // so that a menu opened late would be seen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), bar->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(bar, &event);
    platform::testing::processEventsFor(20);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Left on, as the kit starts out, the menu is offered.
    w.ToolBarControl.showCM = true;
    // Assigning showCM on a bar already laid out changes the policy at once, without another
    // InitWithView.
    EXPECT_EQ(bar->contextMenuPolicy(), Qt::CustomContextMenu);
    // Emits the signal by hand that Qt would send under this policy.
    bar->customContextMenuRequested(QPoint(5, 5));
    platform::testing::processEventsFor(20);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // Closed here so that the popup does not stay active for a later test.
    popup->close();
}

TEST(Toolbar, OtherViewModes)
{
    ToolbarWindow w;
    w.open();
    w.ToolBarControl.InitWithView(ESToolbarController::ViewIconOnly);
    EXPECT_EQ(w.CopyButton.button()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The same window is laid out a second time on purpose: the style must change while the
    // buttons stay the same four.
    w.ToolBarControl.InitWithView(ESToolbarController::ViewCaptionOnly);
    EXPECT_EQ(w.CopyButton.button()->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(buttonsInOrder(w.ToolBarControl.toolBar()).size(), 4u) << "laying out again adds nothing twice";
    // One entry for the controller and four for the buttons, even after two calls of InitWithView.
    EXPECT_EQ(w.log.size(), 5u) << "Open events run once";
}

} // namespace
