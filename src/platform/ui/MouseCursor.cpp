/*
 * Remembers the cursor and maps it to Qt's override cursor stack; unchanged values return early,
 * so setting WatchCursor twice pushes one override, which a single ArrowCursor removes.
 */
#include "platform/ui/MouseCursor.h"

#include <QApplication>
#include <QCursor>

namespace platform {

namespace {
MouseCursor g_cursor = ArrowCursor;
}

void setApplicationMouseCursor(MouseCursor cursor)
{
    if (cursor == g_cursor)
        return;
    g_cursor = cursor;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (cursor == WatchCursor)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

MouseCursor applicationMouseCursor()
{
    return g_cursor;
}

} // namespace platform
