// Escape as the desktop's Cancel key: which button of a window it presses, which dialogs it
// dismisses, that it reaches the window from a control that has the focus, and when it cancels
// a long job instead.

#include "platform/testing/EventLoop.h"
#include "platform/testing/WindowInput.h"
#include "platform/ui/EditField.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/UserCancelled.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

using platform::PushButton;
using platform::WindowKind;

namespace {

// A window holding an edit field and one push button per caption; each button records its press.
class ButtonWindow : public platform::Window {
public:
    ButtonWindow(WindowKind kind, const std::vector<std::string>& captions) : Window("ButtonWindow")
    {
        setKind(kind);
        Width = 400;
        Height = 100;
        Field.Left = 10;
        Field.Top = 10;
        Field.Width = 200;
        Field.Height = 22;
        addControl("Field", Field);
        for (size_t i = 0; i < captions.size(); ++i) {
            auto button = std::make_unique<PushButton>();
            button->Caption = captions[i];
            button->Left = 10 + 90 * static_cast<int>(i);
            button->Top = 60;
            button->Width = 80;
            button->Height = 20;
            addControl("Button" + std::to_string(i), *button);
            button->Action = [this, caption = captions[i]] { pressed.push_back(caption); };
            buttons.push_back(std::move(button));
        }
        open();
    }

    bool keyTaken = false;
    bool Event_KeyDown(const std::string& key) override { return keyTaken && key == std::string(1, char(27)); }

    PushButton& button(const std::string& caption)
    {
        for (auto& b : buttons)
            if (b->Caption.get() == caption)
                return *b;
        throw std::logic_error("no button " + caption);
    }

    platform::EditField Field;
    std::vector<std::unique_ptr<PushButton>> buttons;
    std::vector<std::string> pressed;
};

void pressEscape(ButtonWindow& w) { platform::testing::pressKey(w, platform::testing::Key::Escape); }

class EscapeKey : public ::testing::Test {
protected:
    void TearDown() override
    {
        platform::closeAllWindows();
        platform::testing::processEventsFor(5);
    }
};

} // namespace

TEST_F(EscapeKey, PressesTheCancelButtonOrDismissesADialog)
{
    struct Case {
        const char* name;
        WindowKind kind;
        std::vector<std::string> captions;
        std::vector<std::string> pressed; // what Escape pressed
        bool closed;                      // whether Escape closed the window itself
    };
    const Case cases[] = {
        {"document with Cancel", WindowKind::Document, {"OK", "Cancel"}, {"Cancel"}, false},
        {"modal with Cancel", WindowKind::Modal, {"Restore Defaults", "Cancel", "OK"}, {"Cancel"}, false},
        {"sheet with Cancel", WindowKind::Sheet, {"Cancel", "OK"}, {"Cancel"}, false},
        {"question: No, not Yes", WindowKind::Modal, {"No", "Yes"}, {"No"}, false},
        {"notice with OK", WindowKind::Sheet, {"Open ReadMe", "OK"}, {"OK"}, false},
        {"dialog without buttons", WindowKind::Modal, {}, {}, true},
        {"document with OK only", WindowKind::Document, {"OK"}, {}, false},
        {"document without buttons", WindowKind::Document, {}, {}, false},
        {"floating without buttons", WindowKind::Floating, {}, {}, false},
        {"dialog with other buttons", WindowKind::Modal, {"Clone", "Clone All"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWindow w(c.kind, c.captions);
        w.Show();
        platform::testing::processEventsFor(10);
        pressEscape(w);
        EXPECT_EQ(w.pressed, c.pressed);
        EXPECT_EQ(w.isClosed(), c.closed);
        w.Close();
        platform::testing::processEventsFor(5);
    }
}

TEST_F(EscapeKey, AHiddenOrDisabledCancelMakesEscapeDoNothing)
{
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        ButtonWindow w(WindowKind::Sheet, {"Cancel", "OK"});
        if (hide)
            w.button("Cancel").Visible = false;
        else
            w.button("Cancel").Enabled = false;
        w.Show();
        platform::testing::processEventsFor(10);
        pressEscape(w);
        EXPECT_TRUE(w.pressed.empty()) << "not OK in Cancel's place";
        EXPECT_FALSE(w.isClosed());
        w.Close();
    }
}

TEST_F(EscapeKey, ReachesTheWindowFromTheFocusedFieldUnlessTheWindowTakesIt)
{
    ButtonWindow w(WindowKind::Modal, {"Cancel", "OK"});
    w.Show();
    platform::testing::activateWindow(w);
    w.Field.SetFocus();
    platform::testing::processEventsFor(10);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_NE(focused, w.widget());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(focused, &escape);
    EXPECT_EQ(w.pressed, std::vector<std::string>{"Cancel"});

    // The window's own KeyDown comes first.
    w.keyTaken = true;
    pressEscape(w);
    EXPECT_EQ(w.pressed.size(), 1u);

    // Escape with a modifier is another key.
    w.keyTaken = false;
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
    QApplication::sendEvent(w.widget(), &shifted);
    EXPECT_EQ(w.pressed.size(), 1u);
}

TEST(UserCancelled, CountsAPressWhileBusyNotOneTheWaitingLoopAnswered)
{
    QWidget target;
    auto post = [&](int key, Qt::KeyboardModifiers modifiers) {
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    };
    platform::UserCancelled(); // starts watching, forgets what came before
    for (const auto& [key, modifiers] : {std::pair{int(Qt::Key_Escape), Qt::KeyboardModifiers(Qt::NoModifier)},
                                         std::pair{int(Qt::Key_Period), Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        SCOPED_TRACE(key);
        // Busy: a long job lets the pending events through, as a Yield does, and asks.
        post(key, modifiers);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        EXPECT_TRUE(platform::UserCancelled());
        EXPECT_FALSE(platform::UserCancelled()) << "one press answers once";

        // Idle: the event loop handled the press while waiting for the user; a job started
        // afterwards goes on.
        post(key, modifiers);
        platform::testing::processEventsFor(10);
        EXPECT_FALSE(platform::UserCancelled());
    }
    // Other keys are no cancel.
    post(Qt::Key_Period, Qt::NoModifier);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_FALSE(platform::UserCancelled());
}
