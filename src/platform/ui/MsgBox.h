#pragma once

#include <string>

namespace platform {

// The framework's message box. `buttonsAndIcon` is the sum of a button set, an icon and
// optionally which button is the default:
//   buttons  0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel
//   icon     16 stop, 32 question, 48 caution, 64 note
//   default  0 the first button, 256 the second, 512 the third
// The answer is the pressed button: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
// Escape (or closing the box) answers Cancel where the box has one.
//
// The text is shown as plain text; a carriage return (Chr(13)) starts a new line. The box is
// application-modal. Shown from a cooperative thread, only that thread waits for the answer;
// on the main thread a nested event loop runs meanwhile. Timers and other threads go on either
// way.
//
// Under the test seam (platform/testing/ScriptedAnswers.h) nothing is shown: the answer comes
// from the test's script.
int MsgBox(const std::string& text, int buttonsAndIcon = 0, const std::string& title = "");

// The answers and codes by name, for the platform's own code and tests.
namespace MsgBoxCode {
enum : int {
    OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5,
    StopIcon = 16, QuestionIcon = 32, CautionIcon = 48, NoteIcon = 64,
    SecondDefault = 256, ThirdDefault = 512,
};
}
namespace MsgBoxAnswer {
enum : int { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
}

// The answer a box with this code gives when the user just presses Return: its default button.
int defaultMsgBoxAnswer(int buttonsAndIcon);

// Makes the runtime's default report (an exception nobody handled) a message box with a stop
// icon. Window creation installs it too; the application calls it at start.
void installMessageBoxReporter();

} // namespace platform
