#pragma once

// What the scripted answers of platform/testing/ plug into. Program code never includes this:
// MsgBox and the file dialogs consult it, and without a test nothing is registered, so every box
// and dialog is shown on screen and waits for the user.

#include <string>

namespace platform::seams {

enum class DialogKind { Open, Save, SelectFolder };

// What a file dialog would show.
struct DialogRequest {
    DialogKind kind = DialogKind::Open;
    std::string title;
    std::string initialDirectory; // POSIX path, empty when none was given
    std::string startDirectory;   // where it opens: that folder, or the home folder without one
    std::string filter;
    std::string suggestedFileName;
};

// Answers message boxes and dialogs in place of the user.
class AnswerHook {
public:
    virtual ~AnswerHook() = default;
    // While true, no box or dialog is shown: each takes its answer from the calls below.
    virtual bool answers() const = 0;
    // `defaultAnswer` is what the box's default button would answer.
    virtual int answerMessageBox(const std::string& text, int buttonsAndIcon, const std::string& title,
                                 int defaultAnswer) = 0;
    // Returns false when the dialog is cancelled; otherwise `path` is the chosen path.
    virtual bool answerDialog(const DialogRequest& request, std::string& path) = 0;
};

// The hook that answers, or nullptr. The hook registered must live until it is replaced (a test
// program registers one that lives to its end); nullptr removes it.
void registerAnswerHook(AnswerHook* hook);
AnswerHook* answerHook();

} // namespace platform::seams
