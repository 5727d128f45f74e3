/*
 * Puts a QWidget behind the canvas and turns its paint and left-button events into calls of the
 * handlers the program bound. Handlers run through ui::raise and ui::raiseBool, which guard Qt
 * from their exceptions. The answer to a press is kept in m_pressTaken until the release, which is
 * reported only if the press was taken.
 */
#include "platform/ui/Canvas.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Graphics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace platform {

class Canvas::Widget : public QWidget {
public:
    explicit Widget(Canvas* owner) : m_owner(owner) { setFocusPolicy(Qt::NoFocus); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_owner->Paint)
            return;
        // The painter is declared before the Graphics that draws through it, so it is destroyed
        // after it, and both are gone before paintEvent returns, as Qt requires.
        QPainter painter(this);
        Graphics g(&painter, width(), height());
        ui::raise([&] { m_owner->Paint(g); }, m_owner->Name(), "Paint");
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        const QPoint at = event->position().toPoint();
        // Cleared first, so a press with no handler bound leaves no answer from an earlier one.
        m_pressTaken = false;
        if (m_owner->MouseDown)
            m_pressTaken = ui::raiseBool([&] { return m_owner->MouseDown(at.x(), at.y()); }, m_owner->Name(),
                                         "MouseDown");
        // A press the canvas does not take goes on to its window.
        if (m_pressTaken)
            event->accept();
        else
            event->ignore();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !m_pressTaken)
            return;
        // Cleared before MouseUp runs, so one taken press gives at most one MouseUp, even if the
        // handler lets further events run.
        m_pressTaken = false;
        const QPoint at = event->position().toPoint();
        if (m_owner->MouseUp)
            ui::raise([&] { m_owner->MouseUp(at.x(), at.y()); }, m_owner->Name(), "MouseUp");
    }

private:
    Canvas* m_owner;
    bool m_pressTaken = false;
};

Canvas::Canvas()
    : m_canvas(new Widget(this))
{
    setWidget(m_canvas);
    // StrongFocus takes the focus by Tab and by click. The widget starts with NoFocus, which
    // matches the property's initial False.
    AcceptFocus.bind(nullptr, [this](const bool& on) { m_canvas->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus); });
}

Canvas::~Canvas() = default;

} // namespace platform
