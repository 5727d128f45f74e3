#include "platform/ui/UserCancelled.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace platform {

namespace {

bool g_cancelPressed = false;
int g_pollsBeforeCancel = -1;

class CancelKeyWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape ||
                (key->key() == Qt::Key_Period && (key->modifiers() & Qt::ControlModifier)))
                g_cancelPressed = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchKeys()
{
    static CancelKeyWatcher* watcher = nullptr;
    if (watcher || !QCoreApplication::instance())
        return;
    watcher = new CancelKeyWatcher;
    watcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
    // A press counts while the code that asks is running, and the events it lets through (at a
    // Yield) never wait. Once the event loop waits for the user the press has been answered where
    // it was typed (Escape closing a window, leaving a menu); left standing, it would cancel the
    // next long job at its first question: the read-me would open empty after an Escape.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, watcher, [] { g_cancelPressed = false; });
}

} // namespace

bool UserCancelled()
{
    watchKeys();
    // With a count of 2, two calls lower it to 0, the third answers true and leaves -1, which
    // switches the counter off.
    if (g_pollsBeforeCancel >= 0) {
        if (g_pollsBeforeCancel-- == 0)
            return true;
    }
    const bool pressed = g_cancelPressed;
    g_cancelPressed = false;
    return pressed;
}

void cancelAfterPollsForTesting(int polls)
{
    g_pollsBeforeCancel = polls;
    g_cancelPressed = false;
}

} // namespace platform
