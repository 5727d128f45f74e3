/*
 * Draws a ring of fading spokes and turns it with a timer. Show and hide events of the inner
 * widget start and stop that timer, so isSpinning simply reports whether it is active. Each tick
 * advances m_step and requests a repaint, which derives every spoke's shade from its distance
 * behind that step.
 */
#include "platform/ui/ProgressWheel.h"

#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace platform {

class ProgressWheel::Widget : public QWidget {
public:
    Widget()
    {
        // Twelve steps of 80 ms make one turn in 960 ms.
        m_timer.setInterval(80);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % kSpokes;
            update();
        });
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    bool spinning() const { return m_timer.isActive(); }

protected:
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(width(), height());
        p.translate(width() / 2.0, height() / 2.0);
        const QColor base = palette().color(QPalette::WindowText);
        for (int i = 0; i < kSpokes; ++i) {
            // The spoke at the current step is darkest; the others fade behind it.
            const int age = (m_step - i + kSpokes) % kSpokes;
            QColor c = base;
            c.setAlphaF(1.0 - age / double(kSpokes) * 0.85);
            QPen pen(c, std::max(1.5, side / 9.0), Qt::SolidLine, Qt::RoundCap);
            p.setPen(pen);
            p.save();
            p.rotate(i * 360.0 / kSpokes);
            p.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.44));
            p.restore();
        }
    }

private:
    static constexpr int kSpokes = 12;
    QTimer m_timer;
    int m_step = 0;
};

ProgressWheel::ProgressWheel()
    : m_wheel(new Widget)
{
    setWidget(m_wheel);
}

ProgressWheel::~ProgressWheel() = default;

bool ProgressWheel::isSpinning() const
{
    return m_wheel->spinning();
}

} // namespace platform
