// Behaviour of the plain controls: pop-up menu, edit field, progress bar, check box, disclosure
// triangle, push button, static text and canvas, driven as the program and the user drive them.

#include "platform/core/Exceptions.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DisclosureTriangle.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ProgressWheel.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/Window.h"
#include "platform/runtime/Report.h"

#include "platform/testing/EventLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

using namespace platform;

// A window to put controls on, shown so that they are visible.
class HostWindow : public Window {
public:
    HostWindow() : Window("ControlsHostWindow")
    {
        Width = 400;
        Height = 300;
    }
    // Sets the geometry before addControl, so the control already has its final size when the
    // window takes it. The name matters beyond lookup: the KeyDown test expects to find
    // "SearchField.KeyDown" in the report of a failed handler. The tests declare the window before
    // the controls, so the controls are destroyed first.
    void place(const std::string& name, Control& control, int left, int top, int width, int height)
    {
        control.Left = left;
        control.Top = top;
        control.Width = width;
        control.Height = height;
        addControl(name, control);
    }
    // Call this after place(). The short run of the event loop lets pending show and layout events
    // arrive before a test looks at the widgets.
    void showNow()
    {
        open();
        Show();
        platform::testing::processEventsFor(20);
    }
};

// Sends the press and the release straight to the widget. sendEvent returns only after delivery,
// so handlers have already run when this returns, and neither keyboard focus nor an active window
// is needed. The key code and the text are separate: a line edit inserts the text, so a key such
// as Left is sent with an empty one.
void typeKey(QWidget* target, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// --- PopupMenu -----------------------------------------------------------------------------

TEST(PopupMenu, SelectingARowFromCodeRaisesChangeBeforeTheAssignmentReturns)
{
    PopupMenu popup;
    std::vector<int> seen;
    // The handler reads ListIndex back from the menu, so the recorded values also show that the
    // new index is already in place while Change runs.
    popup.Change = [&] { seen.push_back(popup.ListIndex); };
    popup.AddRow("iPod A");
    popup.AddRow("iPod B");
    EXPECT_EQ(popup.ListIndex, -1) << "adding rows selects nothing";
    EXPECT_TRUE(seen.empty());

    popup.ListIndex = 0;
    ASSERT_EQ(seen, std::vector<int>{0}) << "Change ran inside the assignment";
    EXPECT_EQ(popup.Text(), "iPod A");

    popup.ListIndex = 0;
    EXPECT_EQ(seen.size(), 1u) << "the same row again is no change";

    popup.ListIndex = 1;
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST(PopupMenu, RemovingRowsNeverRaisesChange)
{
    PopupMenu popup;
    int changes = 0;
    popup.Change = [&] { ++changes; };
    for (const char* name : {"a", "b", "c"})
        popup.AddRow(name);
    popup.ListIndex = 2;
    // Selecting row 2 raised Change once. The count starts again here so that the zero expected
    // below covers only the removals, the insertion and the clearing.
    changes = 0;

    popup.RemoveRow(0); // the selected row moves up with its text
    EXPECT_EQ(popup.ListIndex, 1);
    EXPECT_EQ(popup.Text(), "c");
    popup.RemoveRow(1); // the selected row itself goes: nothing is selected
    EXPECT_EQ(popup.ListIndex, -1);
    EXPECT_EQ(popup.Text(), "");
    // Only "b" is left at this point and nothing is selected. A row inserted in front of it must
    // not become the selection.
    popup.InsertRow(0, "z");
    EXPECT_EQ(popup.ListIndex, -1);
    popup.DeleteAllRows();
    EXPECT_EQ(popup.ListCount(), 0);
    EXPECT_EQ(changes, 0);

    // Emptied and refilled, selecting row 0 is a change again (the device search relies on it).
    popup.AddRow("again");
    // The index was -1 after the clearing, so 0 is a real change and the count goes from 0 to 1.
    popup.ListIndex = 0;
    EXPECT_EQ(changes, 1);
}

TEST(PopupMenu, ReplacingTheSelectedRowKeepsItsPlace)
{
    // The database reader swaps the selected row's text: remove, insert at the same place,
    // select it again.
    PopupMenu popup;
    for (const char* name : {"Disk", "IPOD", "Other"})
        popup.AddRow(name);
    popup.ListIndex = 1;
    int changes = 0;
    popup.Change = [&] { ++changes; };
    // Removing the selected row silently sets the index to -1. That is why assigning 1 again below
    // counts as a change, although the number is the one selected before, and why exactly one
    // Change is seen for the three steps.
    popup.RemoveRow(1);
    popup.InsertRow(1, "Kim's iPod");
    popup.ListIndex = 1;
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(popup.List(1), "Kim's iPod");
    EXPECT_EQ(popup.Text(), "Kim's iPod");
    EXPECT_EQ(popup.ListCount(), 3);
}

TEST(PopupMenu, RowsOutsideTheListAreOutOfBounds)
{
    PopupMenu popup;
    popup.AddRow("only");
    // With one row, the indices that can be assigned are -1, meaning no selection, and 0. Both
    // neighbours of that range must throw.
    EXPECT_THROW(popup.ListIndex = 1, OutOfBoundsException);
    EXPECT_THROW(popup.ListIndex = -2, OutOfBoundsException);
    EXPECT_NO_THROW(popup.ListIndex = -1);
    EXPECT_THROW(popup.List(1), OutOfBoundsException);
    // -1 is a valid ListIndex but not a row, so reading its text throws.
    EXPECT_THROW(popup.List(-1), OutOfBoundsException);
    EXPECT_THROW(popup.RemoveRow(1), OutOfBoundsException);
    // Insertion allows one index more than reading does: with one row, 1 appends while 2 would
    // leave a gap and throws.
    EXPECT_THROW(popup.InsertRow(2, "x"), OutOfBoundsException);
    EXPECT_NO_THROW(popup.InsertRow(1, "appended"));
    EXPECT_EQ(popup.List(1), "appended");
}

// --- EditField -----------------------------------------------------------------------------

TEST(EditField, TextChangeFollowsTypingAndCode)
{
    HostWindow host;
    EditField field;
    host.place("SearchField", field, 10, 10, 160, 22);
    host.showNow();
    std::vector<std::string> texts;
    field.TextChange = [&] { texts.push_back(field.Text); };
    // Key events that are not accepted travel from child to parent, never the other way, so the
    // keys must go to the inner line edit and not to the control's outer widget.
    auto* line = field.widget()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);

    typeKey(line, Qt::Key_A, "a");
    typeKey(line, Qt::Key_B, "b");
    // Clearing the field from code raises TextChange just as typing does, which gives the third
    // entry, the empty string.
    field.Text = "";
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "ab", ""}));
    field.Text = "";
    EXPECT_EQ(texts.size(), 3u) << "setting the text it already has is no change";
}

TEST(EditField, KeyDownSeesEveryKeyAndTrueSwallowsIt)
{
    HostWindow host;
    EditField field;
    host.place("SearchField", field, 10, 10, 160, 22);
    host.showNow();
    std::vector<std::string> keys;
    bool swallow = false;
    // The handler gets each key as a one-character string and answers whether it has dealt with
    // it. swallow is captured by reference, so changing it further down changes the answer for
    // later keys.
    field.KeyDown = [&](const std::string& key) {
        keys.push_back(key);
        return swallow;
    };
    auto* line = field.widget()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);

    typeKey(line, Qt::Key_X, "x");
    typeKey(line, Qt::Key_Return, "\r");
    // The event for the Left key carries no text, yet the handler must still be told: it receives
    // character 28. Return arrives as character 13.
    typeKey(line, Qt::Key_Left, "");
    swallow = true;
    typeKey(line, Qt::Key_Y, "y");

    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0], "x");
    EXPECT_EQ(keys[1], std::string(1, char(13)));
    EXPECT_EQ(keys[2], std::string(1, char(28)));
    EXPECT_EQ(keys[3], "y");
    EXPECT_EQ(field.Text.get(), "x") << "the key answered True never reached the field";
}

TEST(EditField, KeyDownThatThrowsIsReportedAndTheFieldGoesOn)
{
    HostWindow host;
    EditField field;
    host.place("SearchField", field, 10, 10, 160, 22);
    host.showNow();
    // The exception has to be caught between the handler and Qt's event dispatch, because Qt does
    // not support exceptions that pass through it.
    field.KeyDown = [](const std::string&) -> bool { throw NilObjectException(); };
    auto* line = field.widget()->findChild<QLineEdit*>();
    std::string reported;
    // Installing a reporter returns the one before it. It is put back right after the key press,
    // because this one writes to a local variable that is gone when the test ends.
    auto previous = setUncaughtReporter([&](const std::string& text) { reported = text; });
    typeKey(line, Qt::Key_Q, "q");
    setUncaughtReporter(previous);
    EXPECT_NE(reported.find("SearchField.KeyDown"), std::string::npos) << reported;
    EXPECT_EQ(field.Text.get(), "q") << "a failed handler counts as not handled";
}

TEST(EditField, LinesReadBackSeparatedByCarriageReturns)
{
    EditField field;
    field.Multiline = true;
    const std::string cr(1, char(13));
    struct Case {
        const char* name;
        std::string in;
    } cases[] = {{"CR", "one" + cr + "two"}, {"LF", "one\ntwo"}, {"CRLF", "one\r\ntwo"}};
    // Whichever line ending goes in, a single carriage return comes out. The CRLF case is the one
    // that would give two line breaks if its characters were converted separately.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field.Text = c.in;
        EXPECT_EQ(field.Text.get(), "one" + cr + "two");
    }
    // Switching to one line and back keeps the text.
    field.Text = "log line";
    // The inner widget is a QLineEdit in a single-line field and a QTextEdit in a multi-line one,
    // as other tests here find them, so the text has to be carried across each time Multiline
    // changes.
    field.Multiline = false;
    EXPECT_EQ(field.Text.get(), "log line");
    field.Multiline = true;
    EXPECT_EQ(field.Text.get(), "log line");
}

TEST(EditField, AppendingThroughTextKeepsTheInsertionPoint)
{
    // The diagnostic log appends by reading the text and setting it again; the user's
    // insertion point must not jump.
    EditField field;
    field.Multiline = true;
    field.Text = "Waiting... ";
    // The insertion point is placed inside the old text, at neither end, so a jump to the start or
    // to the end after the assignment would show.
    field.SelStart = 3;
    field.Text = field.Text.get() + "Connected. ";
    EXPECT_EQ(field.Text.get(), "Waiting... Connected. ");
    EXPECT_EQ(field.SelStart, 3);
    EXPECT_EQ(field.SelLength, 0);
}

TEST(EditField, StyledInsertionsBuildRunsInReadingOrder)
{
    EditField field;
    field.Multiline = true;
    field.Styled = true;
    field.ReadOnly = true; // binds the user only
    field.Text = "";

    // With nothing selected, the Sel properties set the style for what is inserted next. Each
    // assignment to SelText then inserts with that style and moves the insertion point behind the
    // new text, so the pieces follow one another.
    field.SelTextSize = 12;
    field.SelBold = true;
    field.SelText = "H";
    field.SelTextSize = 10;
    field.SelBold = false;
    field.SelItalic = true;
    field.SelText = "ELLO";
    field.SelAlignment = EditField::AlignCenter;
    // Size 10, not bold and italic are still in force from "ELLO". Only the extended style is
    // added, so "next" has all of them together.
    field.SelExtend = true;
    field.SelText = "\r";
    field.SelText = "next";
    EXPECT_EQ(field.Text.get(), "HELLO" + std::string(1, char(13)) + "next");
    // One character for "H", four for "ELLO", one for the line break and four for "next" make 10.
    EXPECT_EQ(field.SelStart, 10) << "the insertion point follows the inserted text";

    // The positions count the line break as one character: "H" is 0, "ELLO" is 1 to 4, the break
    // is 5 and "next" starts at 6. So 1 and 4 are the two ends of the "ELLO" run, and 7 is the "e"
    // of "next".
    struct Expect {
        int at;
        int size;
        bool bold;
        bool italic;
        bool extended;
    } runs[] = {{0, 12, true, false, false}, {1, 10, false, true, false}, {4, 10, false, true, false},
                {7, 10, false, true, true}};
    for (const Expect& e : runs) {
        SCOPED_TRACE(e.at);
        // A selection of one character makes the Sel properties report that character's style
        // instead of the style for the next insertion.
        field.SelStart = e.at;
        field.SelLength = 1;
        EXPECT_EQ(field.SelTextSize, e.size);
        EXPECT_EQ(field.SelBold, e.bold);
        EXPECT_EQ(field.SelItalic, e.italic);
        EXPECT_EQ(field.SelExtend, e.extended);
        EXPECT_FALSE(field.SelCondense);
    }
    field.SelStart = 7;
    field.SelLength = 0;
    EXPECT_EQ(field.SelAlignment, EditField::AlignCenter);
    field.SelStart = 0;
    // Centring was set only after "HELLO" had been inserted, yet position 0 reports it too. The
    // paragraph after the break, checked just before, has taken it over from the first.
    EXPECT_EQ(field.SelAlignment, EditField::AlignCenter) << "alignment is the paragraph's";
}

TEST(EditField, CondensedAndExtendedExcludeEachOther)
{
    EditField field;
    field.Multiline = true;
    field.Styled = true;
    field.SelExtend = true;
    EXPECT_TRUE(field.SelExtend);
    // Setting one of the two styles has to clear the other. Clearing is not symmetrical: it may
    // only remove the style that is named, so switching off an extended style that is not set must
    // leave the condensed one alone.
    field.SelCondense = true;
    EXPECT_TRUE(field.SelCondense);
    EXPECT_FALSE(field.SelExtend);
    field.SelExtend = false; // already off: the condensed style stays
    EXPECT_TRUE(field.SelCondense);
    field.SelCondense = false;
    EXPECT_FALSE(field.SelCondense);
    EXPECT_FALSE(field.SelExtend);
}

TEST(EditField, EmptyingAStyledFieldForgetsTheInsertionStyle)
{
    EditField field;
    field.Multiline = true;
    field.Styled = true;
    field.SelBold = true;
    field.SelText = "bold";
    // Emptying the text must also reset the style kept for the next insertion. Otherwise the bold
    // set above would carry over to "plain". Both the property and the text inserted afterwards
    // are checked.
    field.Text = "";
    EXPECT_FALSE(field.SelBold);
    field.SelText = "plain";
    field.SelStart = 0;
    field.SelLength = 5;
    EXPECT_FALSE(field.SelBold);
}

TEST(EditField, ScrollPositionZeroShowsTheFirstLine)
{
    HostWindow host;
    EditField field;
    field.Multiline = true;
    host.place("outfield", field, 10, 10, 200, 60);
    host.showNow();
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\r";
    field.Text = text;
    field.ScrollPosition = 50;
    platform::testing::processEventsFor(10);
    // The position may read back a little lower than the 50 that was set, so only a lower bound is
    // checked. Zero is different: it must be exact, both in the property and on the scroll bar.
    EXPECT_GE(field.ScrollPosition, 45);
    field.ScrollPosition = 0;
    EXPECT_EQ(field.ScrollPosition, 0);
    auto* area = field.widget()->findChild<QTextEdit*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
}

// --- ProgressBar and ProgressWheel -----------------------------------------------------------

TEST(ProgressBar, MaximumZeroShowsBusyProgressWhateverTheValue)
{
    ProgressBar bar;
    auto* q = qobject_cast<QProgressBar*>(bar.widget());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->maximum(), 100);
    EXPECT_FALSE(bar.isIndeterminate());

    // A QProgressBar whose minimum and maximum are both 0 shows busy progress. The control keeps
    // its own Value meanwhile, and the 57 must be on the bar again once Maximum becomes 185.
    bar.Maximum = 0;
    bar.Value = 57;
    EXPECT_TRUE(bar.isIndeterminate());
    EXPECT_EQ(q->minimum(), 0);
    EXPECT_EQ(q->maximum(), 0) << "Qt's busy bar";
    EXPECT_EQ(bar.Value, 57) << "the value is kept";

    bar.Maximum = 185;
    EXPECT_FALSE(bar.isIndeterminate());
    EXPECT_EQ(q->value(), 57);
    // QProgressBar ignores a value outside its range, so passing 400 on as it is would leave the
    // bar at 57. The control has to limit what it shows to 185 while its own Value still reads
    // 400.
    bar.Value = 400;
    EXPECT_EQ(q->value(), 185) << "shown at the full end";
    EXPECT_EQ(bar.Value, 400);
}

TEST(ProgressWheel, TurnsOnlyWhileShown)
{
    HostWindow host;
    ProgressWheel wheel;
    // Hidden before it is placed, so that showing the window around it must not start it.
    wheel.Visible = false;
    host.place("SearchProgressWheel", wheel, 10, 10, 16, 16);
    host.showNow();
    EXPECT_FALSE(wheel.isSpinning());
    // No events are processed between the assignment and the check: the wheel starts and stops
    // within the change of Visible itself.
    wheel.Visible = true;
    EXPECT_TRUE(wheel.isSpinning());
    wheel.Visible = false;
    EXPECT_FALSE(wheel.isSpinning());
}

// --- CheckBox and DisclosureTriangle -----------------------------------------------------------

TEST(CheckBox, ActionRunsOnEveryChangeOfTheValue)
{
    CheckBox box;
    box.Caption = "Copy Over Originals";
    std::vector<bool> seen;
    // The handler reads Value back, so each entry is the state already in force when Action runs.
    // Of the four steps below only the first assignment and the click change anything, which gives
    // true and then false.
    box.Action = [&] { seen.push_back(box.Value); };
    box.Value = true;
    box.Value = true; // no change
    qobject_cast<QCheckBox*>(box.widget())->click(); // the user unticks it
    box.Value = false; // no change
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(box.Caption.get(), "Copy Over Originals");
}

TEST(CheckBox, StateKnowsTheMixedState)
{
    CheckBox box;
    box.State = CheckBox::CheckedStateIndeterminate;
    EXPECT_EQ(box.State, CheckBox::CheckedStateIndeterminate);
    // Value has only two answers for three states, and the mixed state reads as false. Code that
    // must tell it from unchecked has to read State.
    EXPECT_FALSE(box.Value);
    qobject_cast<QCheckBox*>(box.widget())->click();
    EXPECT_EQ(box.State, CheckBox::CheckedStateChecked);
    qobject_cast<QCheckBox*>(box.widget())->click();
    EXPECT_EQ(box.State, CheckBox::CheckedStateUnchecked) << "a click never goes back to mixed";
}

TEST(DisclosureTriangle, ActionFollowsOpeningAndClosing)
{
    DisclosureTriangle triangle;
    std::vector<bool> seen;
    triangle.Action = [&] { seen.push_back(triangle.Value); };
    auto* button = qobject_cast<QToolButton*>(triangle.widget());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->arrowType(), Qt::RightArrow);
    // The triangle starts closed. The click opens it and runs Action with true, and the first
    // assignment of false closes it and runs Action again. The second assignment changes nothing
    // and leaves no entry.
    button->click();
    EXPECT_EQ(button->arrowType(), Qt::DownArrow);
    triangle.Value = false;
    triangle.Value = false;
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// --- PushButton ----------------------------------------------------------------------------------

QShortcut* shortcutFor(QWidget* button, int key)
{
    // Searches all descendants of the button and returns the first shortcut for exactly this key
    // without modifiers, or null if there is none. It finds disabled shortcuts as well, which the
    // test below depends on.
    for (QShortcut* s : button->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(key))
            return s;
    return nullptr;
}

TEST(PushButton, OnlyTheDefaultButtonAnswersReturnAndOnlyTheCancelButtonEscape)
{
    HostWindow host;
    PushButton ok, cancel, other;
    ok.Caption = "OK";
    ok.Default = true;
    cancel.Caption = "Cancel";
    cancel.Cancel = true;
    other.Caption = "Restore Defaults";
    host.place("PushButton1", ok, 10, 10, 69, 20);
    host.place("CancelButton", cancel, 90, 10, 69, 20);
    host.place("PushButton2", other, 170, 10, 120, 20);
    host.showNow();
    std::vector<std::string> pressed;
    ok.Action = [&] { pressed.push_back("OK"); };
    cancel.Action = [&] { pressed.push_back("Cancel"); };
    other.Action = [&] { pressed.push_back("other"); };

    ASSERT_NE(shortcutFor(ok.widget(), Qt::Key_Return), nullptr);
    EXPECT_EQ(shortcutFor(ok.widget(), Qt::Key_Escape), nullptr);
    EXPECT_EQ(shortcutFor(cancel.widget(), Qt::Key_Return), nullptr);
    EXPECT_EQ(shortcutFor(other.widget(), Qt::Key_Return), nullptr);
    EXPECT_EQ(shortcutFor(other.widget(), Qt::Key_Escape), nullptr);
    // In a dialog, Qt makes push buttons auto-default, and such a button reacts to Return while it
    // has the focus. The control has to switch this off.
    EXPECT_FALSE(qobject_cast<QPushButton*>(other.widget())->autoDefault())
        << "a focused ordinary button must not take Return";

    // Emitting the signal runs the connected code at once and needs neither focus nor an active
    // window, which a key press sent through Qt's shortcut handling would.
    shortcutFor(ok.widget(), Qt::Key_Return)->activated();
    shortcutFor(cancel.widget(), Qt::Key_Escape)->activated();
    ok.Enabled = false;
    // The emitted signal goes past Qt's own rule that a disabled widget's shortcuts do not fire,
    // so this shows that the button checks Enabled itself.
    shortcutFor(ok.widget(), Qt::Key_Return)->activated(); // disabled: nothing
    EXPECT_EQ(pressed, (std::vector<std::string>{"OK", "Cancel"}));

    // Default can change while the window is open. The shortcut must then be gone immediately: one
    // that was merely disabled or waiting for deletion would still be found among the children.
    ok.Default = false;
    EXPECT_EQ(shortcutFor(ok.widget(), Qt::Key_Return), nullptr);
}

TEST(PushButton, PushRunsActionOnlyWhenEnabled)
{
    PushButton button;
    int presses = 0;
    button.Action = [&] { ++presses; };
    button.Push();
    button.Enabled = false;
    button.Push();
    EXPECT_EQ(presses, 1);
}

// --- StaticText ----------------------------------------------------------------------------------

TEST(StaticText, TextReadsBackExactlyAndShowsLinesAndAlignment)
{
    StaticText label;
    // The text uses a carriage return as its line break, while QLabel breaks plain text at a line
    // feed. The label therefore converts what it shows, and Text must still give back the
    // original.
    const std::string text = "iPod Shuffle Detected" + std::string(1, char(13)) + "Cannot change settings";
    label.Text = text;
    label.Multiline = true;
    label.TextAlign = StaticText::AlignRight;
    auto* q = qobject_cast<QLabel*>(label.widget());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(label.Text.get(), text);
    EXPECT_EQ(q->text(), QStringLiteral("iPod Shuffle Detected\nCannot change settings"));
    EXPECT_TRUE(q->wordWrap());
    // Tested as a bit because the alignment value can also hold a vertical flag.
    EXPECT_TRUE(q->alignment() & Qt::AlignRight);
    EXPECT_EQ(q->textFormat(), Qt::PlainText) << "a song title is never read as markup";
    label.TextAlign = StaticText::AlignCenter;
    EXPECT_TRUE(q->alignment() & Qt::AlignHCenter);
}

TEST(StaticText, ASingleLineTextIsKeptWithinItsWidth)
{
    HostWindow host;
    StaticText label;
    label.TextSize = 12;
    host.place("Label", label, 10, 10, 163, 20);
    host.showNow();
    auto* q = qobject_cast<QLabel*>(label.widget());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->font().pixelSize(), 12) << "design points are shown as pixels";

    // Fits: whole, at its size.
    label.Text = std::string("300 songs loaded");
    EXPECT_EQ(label.shownText(), "300 songs loaded");
    EXPECT_EQ(q->font().pixelSize(), 12);

    // A little too wide: whole, a little smaller.
    const int natural = QFontMetrics(q->font()).horizontalAdvance(QStringLiteral("Wide text of some length here"));
    // The natural width is measured with the label's own font, which is back at 12 pixels here, so
    // the text is 8 pixels too wide whichever font is installed.
    label.Width = natural - 8;
    label.Text = std::string("Wide text of some length here");
    EXPECT_EQ(label.shownText(), "Wide text of some length here");
    EXPECT_LT(q->font().pixelSize(), 12);
    EXPECT_LE(label.shownTextWidth(), label.Width.get());

    // Far too wide: cut with an ellipsis at the smallest size; the text reads back whole.
    const std::string longText(200, 'W');
    label.Text = longText;
    EXPECT_EQ(label.Text.get(), longText);
    const std::string shown = label.shownText();
    // Guards the subtraction below: for a shorter string size() - 3 would wrap round to a huge
    // number and substr would throw. The ellipsis is one character but three bytes in UTF-8.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
    EXPECT_LE(label.shownTextWidth(), label.Width.get());
    EXPECT_GE(q->font().pixelSize(), 9);

    // Made wide enough again, it shows whole at its size.
    label.Width = 4000;
    // The new width alone must bring back the full text and size, without Text being set again. At
    // 4000 pixels each of the 200 letters may take up to 20, which is ample at 12 pixels.
    EXPECT_EQ(label.shownText(), longText);
    EXPECT_EQ(q->font().pixelSize(), 12);
}

TEST(StaticText, WrappedTextShrinksToFitTheLabelsHeight)
{
    HostWindow host;
    StaticText label;
    label.TextSize = 12;
    label.Multiline = true;
    host.place("Label", label, 10, 10, 200, 60);
    host.showNow();
    auto* q = qobject_cast<QLabel*>(label.widget());
    ASSERT_NE(q, nullptr);

    label.Text = std::string("Short enough.");
    EXPECT_EQ(q->font().pixelSize(), 12);

    // Four lines' worth at 12 pixels in a label three lines high: shown smaller, whole, within it.
    const std::string text = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
                             "sixteen seventeen eighteen nineteen twenty";
    label.Text = text;
    EXPECT_LT(q->font().pixelSize(), 12);
    EXPECT_EQ(label.shownText(), text);
    // Measures the text as shown: the reduced font, wrapped at the label's inner width. The very
    // large height keeps the measurement from being limited by the rectangle, so the result is the
    // height the text really needs.
    const QRect needed = QFontMetrics(q->font()).boundingRect(QRect(0, 0, q->contentsRect().width(), 1 << 20),
                                                              Qt::TextWordWrap, q->text());
    EXPECT_LE(needed.height(), q->contentsRect().height());
}

// --- Canvas ----------------------------------------------------------------------------------------

TEST(Canvas, PaintDrawsIntoTheCanvasAtItsOwnSize)
{
    HostWindow host;
    Canvas canvas;
    host.place("CancelSearchCanvas", canvas, 20, 20, 16, 16);
    host.showNow();
    // Both start at 0 and are set only inside Paint, so the checks for 16 also prove that the
    // handler ran.
    int width = 0, height = 0;
    canvas.Paint = [&](Graphics& g) {
        width = g.Width;
        height = g.Height;
        g.ForeColor = RGB(237, 243, 254);
        g.FillRect(0, 0, 400, 400); // clipped to the canvas
    };
    // grab() renders the widget at once and runs Paint on the way, so there is no need to wait for
    // the screen.
    const QImage shot = canvas.widget()->grab().toImage();
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    // The pixel at 15, 15 is the last one in both directions of a 16 by 16 canvas, so the fill
    // reached the far corner.
    EXPECT_EQ(shot.pixelColor(15, 15), QColor(237, 243, 254));
}

// Sends one left-button event in the widget's own coordinates. The list of held buttons describes
// the state after the event, so it is empty for a release. Sending directly also delivers a
// release outside the widget, as Qt does for the widget that took the press.
void mouse(QWidget* w, QEvent::Type type, int x, int y)
{
    const QPointF local(x, y);
    QMouseEvent event(type, local, w->mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

TEST(Canvas, MouseUpIsReportedOnlyAfterAPressTheCanvasTook)
{
    HostWindow host;
    Canvas canvas;
    host.place("CancelSearchCanvas", canvas, 20, 20, 16, 16);
    host.showNow();
    bool take = true;
    std::vector<std::pair<int, int>> ups;
    // The answer decides whether the canvas takes the press. The first press is taken and its
    // release reported, even at x 17 on a canvas 16 wide. The second is declined, so its release
    // adds nothing to the list.
    canvas.MouseDown = [&](int, int) { return take; };
    canvas.MouseUp = [&](int x, int y) { ups.emplace_back(x, y); };

    mouse(canvas.widget(), QEvent::MouseButtonPress, 8, 8);
    mouse(canvas.widget(), QEvent::MouseButtonRelease, 17, 8); // released outside
    take = false;
    mouse(canvas.widget(), QEvent::MouseButtonPress, 8, 8);
    mouse(canvas.widget(), QEvent::MouseButtonRelease, 8, 8);

    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0], std::make_pair(17, 8)) << "coordinates are the canvas's, outside included";
}

} // namespace
