/*
 * These tests check message boxes and file dialogs in two ways: through the scripted seam, which
 * answers without showing anything, and as real Qt windows driven by a polling timer. The fixture
 * opens a script scope for each test; expectations queued there are consumed by later calls, which
 * are recorded for the test to read back. A call that nobody scripted goes to the unexpected
 * handler, which fails the test unless a log has taken its place. For real windows the action must
 * be armed with whenShown before the modal call, since that call returns only once the window
 * closes.
 */
#include "platform/files/FolderItem.h"
#include "platform/runtime/Report.h"
#include "platform/runtime/Thread.h"
#include "platform/runtime/Timer.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace seam = platform::testing;
using platform::MsgBox;

namespace {

// Collects what the seam reports as unexpected, in place of the test main's failure handler,
// which it puts back afterwards.
class UnexpectedLog {
public:
    UnexpectedLog()
    {
        // The handler holds a pointer to this object, so it must be replaced before the object
        // goes away; the destructor does that. It installs the failing handler afresh rather than
        // the one it found, so logs are used one at a time, not nested.
        seam::setUnexpectedHandler([this](const std::string& what) { lines.push_back(what); });
    }
    ~UnexpectedLog()
    {
        seam::setUnexpectedHandler([](const std::string& what) { ADD_FAILURE() << "Unexpected message box or dialog: " << what; });
    }
    std::vector<std::string> lines;
};

// Takes the seam away so that the real box or dialog shows (offscreen), and brings it back.
class RealBoxes {
public:
    RealBoxes()
    {
        seam::setUnexpectedHandler(nullptr);
        seam::setScripted(false);
    }
    // Only the handler is put back here. A test that goes on to script answers after this object
    // is gone calls setScripted(true) itself, as the home folder test does.
    ~RealBoxes()
    {
        seam::setUnexpectedHandler([](const std::string& what) { ADD_FAILURE() << "Unexpected message box or dialog: " << what; });
    }
};

template<class T>
T* findTopLevel()
{
    // A closed window can stay in Qt's top-level list until it is deleted, so hidden ones are
    // skipped. This also lets a test wait for a second dialog right after closing the first.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w); found && found->isVisible())
            return found;
    return nullptr;
}

// Acts on the box or dialog of type T once it is on screen, as the user would.
template<class T>
void whenShown(std::function<void(T*)> act)
{
    // On the heap because whenShown returns before the window exists. The timer then fires inside
    // the event loop that the modal call runs.
    auto* poll = new QTimer();
    // The number of polls that may find nothing: 300 at 10 ms each, about 3 seconds. It is shared
    // because the lambda's own copies are const and could not be counted down.
    auto deadline = std::make_shared<int>(300);
    QObject::connect(poll, &QTimer::timeout, [poll, act, deadline] {
        T* shown = findTopLevel<T>();
        // The count drops only while nothing is shown. The 300th miss brings it to 0 and falls
        // through to the failure below.
        if (!shown && --*deadline > 0)
            return;
        // Stopped before acting, so that an action that runs events cannot set off a second one.
        // The timer is deleted later because this lambda belongs to it and is still running.
        poll->stop();
        poll->deleteLater();
        if (shown)
            act(shown);
        else
            ADD_FAILURE() << "nothing was shown";
    });
    poll->start(10);
}

class MsgBoxTest : public ::testing::Test {
protected:
    seam::ScriptedAnswersScope script;
};

} // namespace

TEST_F(MsgBoxTest, ScriptedAnswersAreMatchedByTextAndRecorded)
{
    seam::expectMessageBox("copy all of your music", 6);
    seam::expectMessageBox("Error", 1);
    // The second expectation answers the first box: "Error" occurs in this text and "copy all of
    // your music" does not, so that one stays queued for the next call.
    EXPECT_EQ(MsgBox("Error\r\rThe file 'x' does not appear to be valid.", 0), 1) << "matched by its part, not by order";
    EXPECT_EQ(MsgBox("Do you really want to copy all of your music?", 36, "Copy All Songs?"), 6);
    // Boxes are recorded in the order shown, not the order scripted, so index 1 is the copy
    // question.
    const auto shown = seam::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Do you really want to copy all of your music?");
    EXPECT_EQ(shown[1].buttonsAndIcon, 36);
    EXPECT_EQ(shown[1].title, "Copy All Songs?");
    EXPECT_EQ(shown[1].answer, 6);
    EXPECT_TRUE(shown[1].expected);
    EXPECT_TRUE(seam::pendingExpectations().empty());
}

TEST_F(MsgBoxTest, AnUnscriptedBoxTakesItsDefaultAndIsReported)
{
    struct Case {
        int code;
        int answer;
    };
    // Pairs of box code and default answer. Adding 48 to 4 gives 52 and still answers 6, so the
    // icon does not matter. Adding 256 to 4 moves the default on from 6 to 7, while a box of code
    // 0 answers 1 with or without it.
    const std::vector<Case> cases = {
        {0, 1}, {1, 1}, {2, 3}, {3, 6}, {4, 6}, {5, 4}, {52, 6}, {4 + 256, 7}, {3 + 512, 2}, {0 + 256, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(platform::defaultMsgBoxAnswer(c.code), c.answer);
        // A new log for each case, so exactly one line is expected every time.
        UnexpectedLog log;
        EXPECT_EQ(MsgBox("nobody expects this", c.code), c.answer);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("nobody expects this"), std::string::npos);
    }
}

TEST_F(MsgBoxTest, AScopeForgetsItsScriptAndTheCheckingOneReportsWhatWentUnused)
{
    // Declared outside both inner scopes so that it is still listening when they end, which is
    // when unused answers are reported.
    UnexpectedLog log;
    {
        seam::ScriptedAnswersScope script;
        seam::expectMessageBox("never shown", 6);
        seam::expectDialogCancel(seam::DialogKind::Save);
        EXPECT_EQ(MsgBox("shown", 0), 1);
    }
    EXPECT_TRUE(seam::pendingExpectations().empty());
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
    ASSERT_EQ(log.lines.size(), 1u) << "only the unscripted box, not what was left unused";

    log.lines.clear();
    {
        // Unlike the plain scope, this one reports leftovers as it closes. The log is therefore
        // still empty inside the block and holds two lines after it, in the order they were
        // scripted.
        seam::AllAnswersUsedScope script;
        seam::expectMessageBox("used", 6);
        seam::expectMessageBox("never shown", 6);
        seam::expectDialogCancel(seam::DialogKind::Save);
        EXPECT_EQ(MsgBox("used here", 0), 6);
        EXPECT_TRUE(log.lines.empty());
    }
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "scripted answer never used: message box containing \"never shown\" -> 6",
                             "scripted answer never used: save dialog -> cancel",
                         }));
    EXPECT_TRUE(seam::pendingExpectations().empty());
    EXPECT_TRUE(seam::shownMessageBoxes().empty());
}

TEST_F(MsgBoxTest, BoxShownFromAThreadLetsTimersAndOtherThreadsRun)
{
    // The answer comes after 250 ms, room for about 25 ticks of the 10 ms timer. The test asks for
    // more than 5, which leaves slack for a slow machine.
    seam::expectMessageBox("Please wait", 2, /*delayMs=*/250);
    int ticks = 0;
    platform::Timer ticker;
    ticker.Period = 10;
    ticker.Mode = 2;
    ticker.Action = [&] { ++ticks; };
    struct Asker : platform::Thread {
        int answer = 0;
        bool done = false;
        int* ticks = nullptr;
        int ticksAtStart = 0, ticksAtAnswer = 0;
        void Event_Run() override
        {
            ticksAtStart = *ticks;
            answer = MsgBox("Please wait for the copy", 1);
            ticksAtAnswer = *ticks;
            done = true;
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
    auto asker = std::make_shared<Asker>();
    // Set before Run, because Event_Run reads through this pointer at once.
    asker->ticks = &ticks;
    auto counter = std::make_shared<Counter>();
    counter->Run();
    asker->Run();
    // The box has to be recorded when it opens, not when it is answered: the counter's turns are
    // read here and must grow by more than 5 before the asker is done.
    ASSERT_TRUE(seam::processUntil([&] { return !seam::shownMessageBoxes().empty(); }, 2000));
    const int turnsAtShow = counter->turns;
    ASSERT_TRUE(seam::processUntil([&] { return asker->done; }, 3000));
    EXPECT_EQ(asker->answer, 2);
    EXPECT_GT(asker->ticksAtAnswer - asker->ticksAtStart, 5) << "the timer fired while the box waited";
    EXPECT_GT(counter->turns, turnsAtShow + 5) << "another thread ran while the box waited";
    counter->stop = true;
    // Gives the counter up to 2 seconds to leave its loop, so that it does not run on into later
    // tests.
    seam::processUntil([&] { return counter->State() == platform::Thread::NotRunning; }, 2000);
}

TEST_F(MsgBoxTest, UnhandledExceptionIsReportedInAMessageBox)
{
    platform::installMessageBoxReporter();
    seam::expectMessageBox("disk on fire", 1);
    // The exception has to stop inside invokeGuarded. The box text carries both its message, which
    // the expectation matches, and the name given here, which is checked below.
    platform::invokeGuarded([] { throw std::runtime_error("disk on fire"); }, "CopyButton.Action");
    const auto shown = seam::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("CopyButton.Action"), std::string::npos);
    // The mask keeps the icon bits and drops the button bits, so this holds whichever buttons the
    // reporter uses.
    EXPECT_EQ(shown[0].buttonsAndIcon & 0x70, 16) << "a stop icon";
}

TEST_F(MsgBoxTest, RealBoxAnswersWithThePressedButton)
{
    RealBoxes real;
    QString shownText;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        shownText = box->text();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Question"));
        box->button(QMessageBox::No)->click();
    });
    // The carriage return reaches the box as a newline and the tags arrive unchanged. Pressing No
    // gives 7.
    EXPECT_EQ(MsgBox("first line\rsecond <b>line</b>", 4 + 32, "Question"), 7);
    EXPECT_EQ(shownText, QStringLiteral("first line\nsecond <b>line</b>"));
    EXPECT_EQ(findTopLevel<QMessageBox>(), nullptr);

    // Escape answers Cancel where the box has one.
    whenShown<QMessageBox>([](QMessageBox* box) { box->reject(); });
    EXPECT_EQ(MsgBox("Replace it?", 3), 2);
}

TEST_F(MsgBoxTest, ScriptedDialogsAnswerAndRecordWhatTheyShowed)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    seam::expectDialog(seam::DialogKind::Open, root + "/Library.xml");
    seam::expectDialogCancel(seam::DialogKind::SelectFolder);
    seam::expectDialog(seam::DialogKind::Save, root + "/Melodrift Export.tab");

    platform::OpenDialog open;
    open.Title = "Where is iTunes Music Library.XML?";
    open.Filter = "any";
    open.InitialDirectory = platform::GetFolderItem(root);
    platform::FolderItemRef picked = open.ShowModal();
    ASSERT_FALSE(picked.isNil());
    EXPECT_EQ(picked->POSIXPath(), root + "/Library.xml");
    EXPECT_TRUE(platform::SelectFolder().isNil());
    platform::FolderItemRef saved = platform::GetSaveFolderItem("any", "Melodrift Export.tab");
    ASSERT_FALSE(saved.isNil());
    EXPECT_EQ(saved->Name(), "Melodrift Export.tab");

    // A copy taken now, so the two dialogs further down do not add to its three entries.
    const auto shown = seam::shownDialogs();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, "Where is iTunes Music Library.XML?");
    EXPECT_EQ(shown[0].initialDirectory, root);
    EXPECT_EQ(shown[0].filter, "any");
    EXPECT_EQ(shown[2].suggestedFileName, "Melodrift Export.tab");
    EXPECT_TRUE(shown[1].answer.empty());

    UnexpectedLog log;
    EXPECT_TRUE(platform::SelectFolder().isNil()) << "nobody scripted it: cancelled";
    seam::expectDialog(seam::DialogKind::SelectFolder, root);
    EXPECT_FALSE(platform::GetOpenFolderItem("any").isNil()) << "an answer for another kind is used but reported";
    // One line for the dialog nobody scripted and one for the open dialog that used up a folder
    // answer.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(MsgBoxTest, RealDialogsReturnTheChosenItemOrNil)
{
    RealBoxes real;
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("QuickTime Player.app"));
    QDir(dir.path()).mkdir(QStringLiteral("Music"));
    const std::string root = dir.path().toStdString();

    // An application bundle can be chosen in an open dialog.
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Where is Quicktime Player?"));
        EXPECT_EQ(QDir(dialog->directory()).absolutePath(), dir.path());
        // The user types the name. (selectFile would leave the name field alone while it has the
        // focus, which it has whenever an earlier window of the process was active.)
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            ADD_FAILURE() << "the open dialog has no name field";
            // Without this the dialog would stay open and ShowModal would not return.
            dialog->reject();
            return;
        }
        name->setText(QStringLiteral("QuickTime Player.app"));
        // Called by name because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept"); // what its Open button does
    });
    platform::OpenDialog open;
    open.Title = "Where is Quicktime Player?";
    open.Filter = "any";
    open.InitialDirectory = platform::GetFolderItem(root);
    platform::FolderItemRef app = open.ShowModal();
    ASSERT_FALSE(app.isNil());
    EXPECT_EQ(app->Name(), "QuickTime Player.app");

    // From a thread: the folder dialog answers the thread; cancel gives nil.
    struct Chooser : platform::Thread {
        std::string root;
        platform::FolderItemRef chosen;
        bool cancelledIsNil = false;
        bool done = false;
        void Event_Run() override
        {
            platform::SelectFolderDialog dialog;
            dialog.InitialDirectory = platform::GetFolderItem(root);
            chosen = dialog.ShowModal();
            cancelledIsNil = platform::SelectFolder().isNil();
            done = true;
        }
    };
    auto chooser = std::make_shared<Chooser>();
    chooser->root = root;
    chooser->Run();
    // The thread's dialog appears while this thread processes events, so the test waits with
    // processUntil rather than blocking.
    ASSERT_TRUE(seam::processUntil([] { return findTopLevel<QFileDialog>() != nullptr; }, 3000));
    auto* folderDialog = findTopLevel<QFileDialog>();
    folderDialog->setDirectory(dir.filePath(QStringLiteral("Music"))); // the user opened the folder
    QMetaObject::invokeMethod(folderDialog, "accept");
    // Accepting has already hidden the first dialog, so the one found now is the thread's second,
    // from SelectFolder, which is then cancelled.
    ASSERT_TRUE(seam::processUntil([&] { return findTopLevel<QFileDialog>() != nullptr; }, 3000));
    findTopLevel<QFileDialog>()->reject();
    ASSERT_TRUE(seam::processUntil([&] { return chooser->done; }, 3000));
    ASSERT_FALSE(chooser->chosen.isNil());
    EXPECT_EQ(chooser->chosen->POSIXPath(), root + "/Music");
    EXPECT_TRUE(chooser->cancelledIsNil);
}

TEST_F(MsgBoxTest, DialogsWithoutAFolderOfTheirOwnStartInTheHomeFolder)
{
    // The test main runs in the build folder with a private home, so the two differ.
    const QString home = QDir(QString::fromLocal8Bit(qgetenv("HOME"))).absolutePath();
    // If the two were the same folder, a dialog that merely started in the current folder would
    // pass too.
    ASSERT_NE(QDir::currentPath(), home);
    QTemporaryDir dir;
    const std::string missing = dir.path().toStdString() + "/gone";
    using Kind = platform::FolderItemDialog::Kind;
    struct Case {
        const char* name;
        Kind kind;
        seam::DialogKind seamKind;
    };
    const Case cases[] = {
        {"open", Kind::Open, seam::DialogKind::Open},
        {"save", Kind::Save, seam::DialogKind::Save},
        {"folder", Kind::SelectFolder, seam::DialogKind::SelectFolder},
    };
    for (const Case& c : cases) {
        // A folder that does not exist must be treated like none at all, so each kind is tried
        // both ways, six cases in all.
        for (bool givenMissing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (givenMissing ? ", missing folder given" : ", no folder given"));
            seam::ScriptedAnswersScope caseScript;
            platform::FolderItemDialog dialog(c.kind);
            if (givenMissing)
                dialog.InitialDirectory = platform::GetFolderItem(missing);
            {
                // Kept in its own block so that the real dialog is finished before the same dialog
                // object is shown again through the seam.
                RealBoxes real;
                QString started;
                whenShown<QFileDialog>([&](QFileDialog* shown) {
                    started = QDir(shown->directory()).absolutePath();
                    shown->reject();
                });
                EXPECT_TRUE(dialog.ShowModal().isNil());
                EXPECT_EQ(started, home);
            }
            // The seam reports the same start, beside what the caller gave.
            seam::setScripted(true);
            seam::expectDialogCancel(c.seamKind);
            dialog.ShowModal();
            const auto shown = seam::shownDialogs();
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back().startDirectory, home.toStdString());
            // The start folder is home in both cases, but the caller's own folder is recorded as
            // given, even when it is missing.
            EXPECT_EQ(shown.back().initialDirectory, givenMissing ? missing : std::string());
        }
    }
}
