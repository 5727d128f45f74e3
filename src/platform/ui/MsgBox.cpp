#include "platform/ui/MsgBox.h"

#include "platform/runtime/Report.h"
#include "platform/runtime/Wait.h"
#include "platform/ui/AnswerHook.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/UiDetail.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <memory>
#include <vector>

namespace platform {

namespace {

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonChoice> buttonsFor(int buttonsAndIcon)
{
    using B = QMessageBox;
    // The low three bits pick the button set, so 36 (4 + 32) gives 4, Yes/No. The unassigned
    // values 6 and 7 fall to a lone OK, which keeps the list from ever being empty.
    switch (buttonsAndIcon & 7) {
    case MsgBoxCode::OKCancel: return {{B::Ok, MsgBoxAnswer::OK}, {B::Cancel, MsgBoxAnswer::Cancel}};
    case MsgBoxCode::AbortRetryIgnore:
        return {{B::Abort, MsgBoxAnswer::Abort}, {B::Retry, MsgBoxAnswer::Retry}, {B::Ignore, MsgBoxAnswer::Ignore}};
    case MsgBoxCode::YesNoCancel:
        return {{B::Yes, MsgBoxAnswer::Yes}, {B::No, MsgBoxAnswer::No}, {B::Cancel, MsgBoxAnswer::Cancel}};
    case MsgBoxCode::YesNo: return {{B::Yes, MsgBoxAnswer::Yes}, {B::No, MsgBoxAnswer::No}};
    case MsgBoxCode::RetryCancel: return {{B::Retry, MsgBoxAnswer::Retry}, {B::Cancel, MsgBoxAnswer::Cancel}};
    default: return {{B::Ok, MsgBoxAnswer::OK}};
    }
}

size_t defaultIndex(int buttonsAndIcon, size_t count)
{
    size_t index = 0;
    // The third-button flag is tested first, so a code carrying both flags takes the third button.
    if (buttonsAndIcon & MsgBoxCode::ThirdDefault)
        index = 2;
    else if (buttonsAndIcon & MsgBoxCode::SecondDefault)
        index = 1;
    // A default beyond the last button falls back to the first: 512 + 4 asks for index 2 of two
    // buttons and gets 0, which is Yes.
    return index < count ? index : 0;
}

QMessageBox::Icon iconFor(int buttonsAndIcon)
{
    switch (buttonsAndIcon & 0x70) {
    case MsgBoxCode::StopIcon: return QMessageBox::Critical;
    case MsgBoxCode::QuestionIcon: return QMessageBox::Question;
    case MsgBoxCode::CautionIcon: return QMessageBox::Warning;
    case MsgBoxCode::NoteIcon: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The answer when the box goes away without a button (Escape, the close button, quitting).
int dismissAnswer(const std::vector<ButtonChoice>& buttons, int fallback)
{
    for (const ButtonChoice& choice : buttons)
        if (choice.answer == MsgBoxAnswer::Cancel)
            return choice.answer;
    return buttons.size() == 1 ? buttons.front().answer : fallback;
}

} // namespace

int defaultMsgBoxAnswer(int buttonsAndIcon)
{
    const std::vector<ButtonChoice> buttons = buttonsFor(buttonsAndIcon);
    return buttons[defaultIndex(buttonsAndIcon, buttons.size())].answer;
}

int MsgBox(const std::string& text, int buttonsAndIcon, const std::string& title)
{
    const int fallback = defaultMsgBoxAnswer(buttonsAndIcon);
    if (seams::AnswerHook* hook = seams::answerHook(); hook && hook->answers())
        return hook->answerMessageBox(text, buttonsAndIcon, title, fallback);
    if (!QApplication::instance())
        return fallback;

    const std::vector<ButtonChoice> buttons = buttonsFor(buttonsAndIcon);
    QPointer<QMessageBox> box = new QMessageBox();
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setTextFormat(Qt::PlainText);
    box->setText(ui::toQtText(text)); // the program separates lines with carriage returns
    box->setIcon(iconFor(buttonsAndIcon));
    box->setWindowTitle(title.empty() ? QApplication::applicationDisplayName() : detail::toQString(title));
    box->setObjectName(QStringLiteral("MsgBox"));
    std::vector<QPushButton*> made;
    for (const ButtonChoice& choice : buttons)
        made.push_back(box->addButton(choice.button));
    box->setDefaultButton(made[defaultIndex(buttonsAndIcon, made.size())]);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].answer == MsgBoxAnswer::Cancel)
            box->setEscapeButton(made[i]);

    // The answer outlives the box and is read by the waiter; `done` is shared for the same reason.
    auto answer = std::make_shared<int>(0);
    auto done = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [answer, made, buttons](QAbstractButton* clicked) {
        for (size_t i = 0; i < made.size(); ++i)
            if (made[i] == clicked)
                *answer = buttons[i].answer;
    });
    QObject::connect(box, &QDialog::finished, box, [done](int) {
        *done = true;
        wakeWaiters();
    });
    QObject::connect(box, &QObject::destroyed, [done] {
        *done = true;
        wakeWaiters();
    });

    // Shown without a nested exec(): the caller waits in waitUntil, so a thread that shows a box
    // only suspends itself, and boxes of several threads can be answered in any order.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box->raise();
    box->activateWindow();
    waitUntil([done] { return *done; });
    if (box) {
        box->hide();
        box->deleteLater();
    }
    return *answer != 0 ? *answer : dismissAnswer(buttons, fallback);
}

void installMessageBoxReporter()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    setUncaughtReporter([](const std::string& text) { MsgBox(text, MsgBoxCode::OK + MsgBoxCode::StopIcon); });
}

} // namespace platform
