/*
 * Drives a window as a user would and reads pixels back, working on the Qt widget behind the
 * window. Without a widget no input is delivered, and a screenshot answers false.
 */
#include "platform/testing/WindowInput.h"

#include "platform/testing/EventLoop.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

namespace platform::testing {

namespace {

int qtKey(Key key)
{
    switch (key) {
    case Key::Return: return Qt::Key_Return;
    case Key::Enter: return Qt::Key_Enter;
    case Key::Escape: return Qt::Key_Escape;
    case Key::Tab: return Qt::Key_Tab;
    }
    return Qt::Key_unknown;
}

} // namespace

// sendEvent delivers before it returns, so both events can live on the stack and the press is
// handled in full before the release. What the handlers queued runs in processEventsFor.
void pressKey(Window& window, Key key)
{
    QWidget* to = window.widget();
    if (!to)
        return;
    QKeyEvent press(QEvent::KeyPress, qtKey(key), Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, qtKey(key), Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QApplication::sendEvent(to, &release);
    processEventsFor(20);
}

// QImage::pixel answers 0xAARRGGBB; the mask drops the top byte, so 0xFF336699 becomes 0x336699.
uint32_t pixelRgb(const Picture& picture, int x, int y) { return picture.image().pixel(x, y) & 0xFFFFFFu; }

void activateWindow(const Window& window)
{
    if (QWidget* top = window.widget()) {
        top->show();
        top->activateWindow();
        QApplication::setActiveWindow(top);
    }
}

// close() sends a close event, which the window's own handling can refuse.
void clickCloseBox(Window& window)
{
    if (QWidget* frame = window.widget())
        frame->close();
    processEventsFor(20);
}

bool saveScreenshot(Window& window, const std::string& path)
{
    QWidget* frame = window.widget();
    return frame && frame->grab().toImage().save(QString::fromStdString(path), "PNG");
}

} // namespace platform::testing
