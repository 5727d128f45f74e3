/*
 * Answers message boxes and dialogs from queues that a test fills, and keeps a record of each one
 * asked for. The state sits in the one Script behind script(), whose first use also registers the
 * ScriptHook; the hook passes requests on to answerBox or answerChooser. These take an expectation
 * off its queue, record the outcome, report a mismatch and only then wait out the delay. Queues
 * and records are thus up to date before other threads get a turn during that wait.
 */
#include "platform/testing/ScriptedAnswers.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Ticks.h"
#include "platform/runtime/Wait.h"
#include "platform/runtime/Yield.h"

#include <QCoreApplication>
#include <QTimer>

#include <deque>
#include <memory>

namespace platform::testing {

namespace {

struct MessageExpectation {
    std::string textPart;
    int answer = 0;
    int delayMs = 0;
};

struct DialogExpectation {
    DialogKind kind = DialogKind::Open;
    bool cancel = false;
    std::string path;
    int delayMs = 0;
};

struct Script {
    bool scripted = false;
    // While a handler is set, isScripted() is true even with both queues empty.
    std::function<void(const std::string&)> unexpected;
    // Searched from the front for a text match, so a box may take an answer from the middle.
    std::deque<MessageExpectation> messages;
    // Taken strictly from the front, whatever kind of dialog is asked for.
    std::deque<DialogExpectation> dialogs;
    std::vector<ShownMessageBox> shownBoxes;
    std::vector<ShownDialog> shownDialogList;
};

// What MsgBox and the dialogs ask through the ui layer's hook (defined below the answers).
class ScriptHook : public seams::AnswerHook {
public:
    bool answers() const override;
    int answerMessageBox(const std::string& text, int buttonsAndIcon, const std::string& title,
                         int defaultAnswer) override;
    bool answerDialog(const seams::DialogRequest& request, std::string& path) override;
};

// Made, and registered with the ui layer, by the first use of the script. Until then nothing is
// scripted, so boxes and dialogs are shown as without a test.
Script& script()
{
    static auto* s = new Script();
    // The static initializer runs once, so the hook is registered once. Registration is given the
    // bare pointer, and the hook is never deleted, so that pointer stays valid until the program
    // ends.
    static auto* hook = [] {
        auto* made = new ScriptHook();
        seams::registerAnswerHook(made);
        return made;
    }();
    (void)hook;
    return *s;
}

const char* kindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Open: return "open dialog";
    case DialogKind::Save: return "save dialog";
    case DialogKind::SelectFolder: return "folder dialog";
    }
    return "dialog";
}

void reportUnexpected(const std::string& what)
{
    // Copied first: the handler may reset the script.
    std::function<void(const std::string&)> handler = script().unexpected;
    // Without a handler the report is dropped; the box or dialog gets its answer all the same.
    if (handler)
        handler(what);
}

// The scripted delay: only the waiting thread (or the nested loop of the main thread) waits. It
// is measured on the runtime's clock, so under a stepped clock the answer comes when the test
// has moved the clock that far; on the main thread nobody else could move it, so the delay passes
// at once there.
void waitFor(int delayMs)
{
    // With no application object there is no event loop to wait in, so the delay is skipped.
    if (delayMs <= 0 || !QCoreApplication::instance())
        return;
    if (platform::detail::isClockStepped() && !isInsideThread()) {
        // The clock is moved in microseconds: a delay of 250 ms moves it by 250000.
        platform::detail::moveSteppedClock(delayMs * 1000.0);
        return;
    }
    // The deadline is fixed before the wait, so a check prompted by some other event before then
    // simply leaves the thread waiting.
    const double answerAtUs = Microseconds() + delayMs * 1000.0;
    // waitUntil does not poll, so on the real clock a timer asks for the check after the delay.
    if (!platform::detail::isClockStepped())
        QTimer::singleShot(delayMs, [] { wakeWaiters(); });
    waitUntil([answerAtUs] { return Microseconds() >= answerAtUs; });
}

int answerBox(const std::string& text, int buttonsAndIcon, const std::string& title, int defaultAnswer)
{
    Script& s = script();
    ShownMessageBox shown{text, buttonsAndIcon, title, defaultAnswer, false};
    int delayMs = 0;
    // The first match in queue order wins, not the closest: with "song" queued before "Delete
    // song", the box "Delete song?" takes the answer of "song".
    for (auto it = s.messages.begin(); it != s.messages.end(); ++it) {
        if (text.find(it->textPart) != std::string::npos) {
            shown.answer = it->answer;
            shown.expected = true;
            // Read before the erase below, which destroys the expectation and invalidates the
            // iterator.
            delayMs = it->delayMs;
            s.messages.erase(it);
            break;
        }
    }
    s.shownBoxes.push_back(shown);
    if (!shown.expected)
        reportUnexpected("unexpected message box \"" + text + "\" (code " + std::to_string(buttonsAndIcon) +
                         (title.empty() ? std::string() : ", title \"" + title + "\"") + "), answered " +
                         std::to_string(defaultAnswer));
    waitFor(delayMs);
    // Comes from the local record, so it holds even if the script was reset by the handler or
    // during the delay.
    return shown.answer;
}

bool answerChooser(const seams::DialogRequest& request, std::string& path)
{
    Script& s = script();
    const DialogKind kind = request.kind;
    ShownDialog shown;
    // Copies the request into the base part of the record; answer and expected are filled in
    // separately.
    static_cast<seams::DialogRequest&>(shown) = request;
    if (s.dialogs.empty()) {
        s.shownDialogList.push_back(shown);
        reportUnexpected(std::string("unexpected ") + kindName(kind) + " \"" + shown.title + "\", cancelled");
        return false;
    }
    // A copy, not a reference, because pop_front destroys the queued element while its path and
    // delay are still needed.
    DialogExpectation expectation = s.dialogs.front();
    s.dialogs.pop_front();
    // A Save answer met by an Open dialog is still used up and its path returned; the record is
    // just marked as not expected, and a report is made.
    shown.expected = expectation.kind == kind;
    shown.answer = expectation.cancel ? std::string() : expectation.path;
    s.shownDialogList.push_back(shown);
    if (!shown.expected)
        reportUnexpected(std::string("a ") + kindName(kind) + " \"" + shown.title + "\" took the answer scripted for a " +
                         kindName(expectation.kind));
    waitFor(expectation.delayMs);
    // On a cancel the caller's path is left untouched, as it is when nothing was queued.
    if (expectation.cancel)
        return false;
    path = expectation.path;
    return true;
}

bool ScriptHook::answers() const { return isScripted(); }

int ScriptHook::answerMessageBox(const std::string& text, int buttonsAndIcon, const std::string& title,
                                 int defaultAnswer)
{
    return answerBox(text, buttonsAndIcon, title, defaultAnswer);
}

bool ScriptHook::answerDialog(const seams::DialogRequest& request, std::string& path)
{
    return answerChooser(request, path);
}

} // namespace

void expectMessageBox(const std::string& textPart, int answer, int delayMs)
{
    script().messages.push_back({textPart, answer, delayMs});
}

void expectDialog(DialogKind kind, const std::string& path, int delayMs)
{
    script().dialogs.push_back({kind, false, path, delayMs});
}

void expectDialogCancel(DialogKind kind, int delayMs)
{
    script().dialogs.push_back({kind, true, {}, delayMs});
}

std::vector<ShownMessageBox> shownMessageBoxes() { return script().shownBoxes; }
std::vector<ShownDialog> shownDialogs() { return script().shownDialogList; }

std::vector<std::string> pendingExpectations()
{
    // Message boxes come first, then dialogs, each in queue order; the order in which the two
    // kinds were queued among themselves is not kept.
    std::vector<std::string> lines;
    for (const MessageExpectation& m : script().messages)
        lines.push_back("message box containing \"" + m.textPart + "\" -> " + std::to_string(m.answer));
    for (const DialogExpectation& d : script().dialogs)
        lines.push_back(std::string(kindName(d.kind)) + " -> " + (d.cancel ? std::string("cancel") : d.path));
    return lines;
}

void resetScript()
{
    Script& s = script();
    s.messages.clear();
    s.dialogs.clear();
    s.shownBoxes.clear();
    s.shownDialogList.clear();
}

void reportUnusedExpectations()
{
    // Loops over a finished list of lines, so a handler that resets the script does not disturb
    // it. The queues are not emptied here: a second call reports the same expectations again.
    for (const std::string& line : pendingExpectations())
        reportUnexpected("scripted answer never used: " + line);
}

void setScripted(bool on) { script().scripted = on; }

bool isScripted()
{
    const Script& s = script();
    // With neither the flag nor a handler set, using up the last queued answer turns this false
    // again, and the hook then stops answering.
    return s.scripted || static_cast<bool>(s.unexpected) || !s.messages.empty() || !s.dialogs.empty();
}

void setUnexpectedHandler(std::function<void(const std::string& what)> handler)
{
    script().unexpected = std::move(handler);
}

} // namespace platform::testing
