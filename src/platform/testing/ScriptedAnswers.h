#pragma once

#include "platform/ui/AnswerHook.h"

#include <functional>
#include <string>
#include <vector>

// Test seam for message boxes and file dialogs.
//
// Once a test has put a script in place (any expectation queued, setScripted(true), or an
// unexpected-box handler installed, as the test main does), no message box or dialog is shown
// on screen: MsgBox and the dialogs take their answers from the script, and nothing waits
// unless the script says so (a delay).
//
// - A message box takes the first queued expectation whose text part occurs in its text (an
//   empty part matches any box); that expectation is used up. With none matching, the box is
//   answered with its default button and reported to the unexpected handler.
// - A dialog takes the first queued dialog answer; with none queued it is cancelled (nil) and
//   reported. An answer queued for another kind of dialog is reported too, and then used.
// - Every box and dialog is recorded, answered or not, in the order shown.
//
// The script answers through the ui layer's answer hook, which it registers the first time any
// of these is called; a program that never calls them shows its boxes and dialogs.
namespace platform::testing {

struct ShownMessageBox {
    std::string text;
    int buttonsAndIcon = 0;
    std::string title;
    int answer = 0;
    bool expected = false;
};

using DialogKind = platform::seams::DialogKind;

// A dialog as it was asked for, and what it answered.
struct ShownDialog : platform::seams::DialogRequest {
    std::string answer;           // the path given, empty when cancelled
    bool expected = false;
};

// Queues the answer for the next message box whose text contains `textPart`. With `delayMs`
// above 0 the box waits that long before it answers (its thread waits, everything else runs).
void expectMessageBox(const std::string& textPart, int answer, int delayMs = 0);

// Queues the answer for the next dialog: the path of the item it returns, or a cancel.
void expectDialog(DialogKind kind, const std::string& path, int delayMs = 0);
void expectDialogCancel(DialogKind kind, int delayMs = 0);

// Every box and dialog shown since the last reset, oldest first.
std::vector<ShownMessageBox> shownMessageBoxes();
std::vector<ShownDialog> shownDialogs();

// Expectations not used yet, as readable lines ("message box containing \"...\" -> 6").
std::vector<std::string> pendingExpectations();

// Forgets the queued expectations and the records; the scripted mode and the handler stay.
void resetScript();

// Reports each queued expectation to the unexpected handler as one that nothing used.
void reportUnusedExpectations();

// Starts with an empty script and forgets what is left of it when it goes: the queued answers and
// the records of what was shown (scripted mode and the handler stay). A fixture holds one for each
// test, a table of cases one for each case.
class ScriptedAnswersScope {
public:
    ScriptedAnswersScope() { resetScript(); }
    ~ScriptedAnswersScope() { resetScript(); }
    ScriptedAnswersScope(const ScriptedAnswersScope&) = delete;
    ScriptedAnswersScope& operator=(const ScriptedAnswersScope&) = delete;
};

// As ScriptedAnswersScope, and at its end it first reports every answer queued in it that nothing
// used (which the test main turns into a failure): for a case of a table, whose answers must all
// be taken before the next case starts.
class AllAnswersUsedScope {
public:
    AllAnswersUsedScope() { resetScript(); }
    ~AllAnswersUsedScope()
    {
        reportUnusedExpectations();
        resetScript();
    }
    AllAnswersUsedScope(const AllAnswersUsedScope&) = delete;
    AllAnswersUsedScope& operator=(const AllAnswersUsedScope&) = delete;
};

// Scripted mode on or off by hand (it is on while a handler is installed or anything is queued).
void setScripted(bool on);
bool isScripted();

// Called with a description of every box or dialog that nobody scripted (and of a dialog answer
// of the wrong kind). The test main turns it into a test failure. Installing a handler puts the
// seam in scripted mode; an empty function removes it.
void setUnexpectedHandler(std::function<void(const std::string& what)> handler);

} // namespace platform::testing
