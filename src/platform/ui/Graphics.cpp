/*
 * Draws shapes, text and pictures either through a painter borrowed from a paint event or straight
 * into an image. Nearly every drawing method hands a lambda to paint, which sets pen, brush, font
 * and clip from the current properties each time, so a changed property counts from the next call
 * on. Text is measured without a painter, using a font built by the same rules. Neither target is
 * owned, and both have to outlive the object's use.
 */
#include "platform/ui/Graphics.h"

#include "platform/ui/Picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTextLayout>

#include <cmath>

namespace platform {

// One of the two pointers is in use, depending on the constructor. Width and height matter only
// with a painter; an image is asked for its own size.
struct Graphics::Target {
    QPainter* painter = nullptr; // borrowed for a paint event
    QImage* image = nullptr;     // or: the pixels of a picture
    int width = 0;
    int height = 0;
};

namespace {

QColor toQColor(const Color& c)
{
    return QColor(c.Red, c.Green, c.Blue);
}

} // namespace

Graphics::Graphics(QPainter* painter, int width, int height)
    : m_target(std::make_unique<Target>())
{
    m_target->painter = painter;
    m_target->width = width;
    m_target->height = height;
    // The empty setter makes an assignment to the size have no effect on the target.
    Width.bind([this] { return m_target->width; }, [](const int&) {});
    Height.bind([this] { return m_target->height; }, [](const int&) {});
}

Graphics::Graphics(QImage* image)
    : m_target(std::make_unique<Target>())
{
    m_target->image = image;
    // Asked anew on each read, so the size follows the image; a null pointer gives 0.
    Width.bind([this] { return m_target->image ? m_target->image->width() : 0; }, [](const int&) {});
    Height.bind([this] { return m_target->image ? m_target->image->height() : 0; }, [](const int&) {});
}

Graphics::~Graphics() = default;

// Runs one drawing operation with the pen, brush and font the properties describe. A painter of a
// paint event is restored afterwards, so the caller's own state survives.
template<class F>
void Graphics::paint(F&& draw) const
{
    auto setUp = [this](QPainter& p) {
        QPen pen(toQColor(ForeColor.get()));
        // Qt's pen has one width, so the larger of the two counts: 1 and 3 give 3. The minimum of
        // 1 avoids width 0, which Qt treats as a hairline that ignores scaling.
        pen.setWidth(std::max(1, std::max(PenWidth.get(), PenHeight.get())));
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(toQColor(ForeColor.get()));
        QFont font = QGuiApplication::font();
        const std::string family = TextFont.get();
        // These two names, like an empty one, keep the application's font.
        if (!family.empty() && family != "System" && family != "SmallSystem")
            font.setFamily(QString::fromStdString(family));
        if (TextSize.get() > 0)
            font.setPointSizeF(TextSize.get());
        font.setBold(Bold.get());
        font.setItalic(Italic.get());
        font.setUnderline(Underline.get());
        p.setFont(font);
        // Intersecting only narrows a clip that the paint event has already set; replacing it
        // could draw outside the area to be repainted.
        p.setClipRect(0, 0, m_target->painter ? m_target->width : m_target->image->width(),
                      m_target->painter ? m_target->height : m_target->image->height(),
                      Qt::IntersectClip);
    };
    if (m_target->painter) {
        QPainter& p = *m_target->painter;
        p.save();
        setUp(p);
        draw(p);
        p.restore();
    } else if (m_target->image && !m_target->image->isNull()) {
        // Lives for this one operation, so no painter is left active on the image when Pixel
        // writes to it directly or others read it.
        QPainter p(m_target->image);
        setUp(p);
        draw(p);
    }
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    paint([&](QPainter& p) { p.fillRect(x, y, width, height, toQColor(ForeColor.get())); });
}

void Graphics::DrawRect(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    paint([&](QPainter& p) {
        // setUp leaves a solid brush, which would fill the inside.
        p.setBrush(Qt::NoBrush);
        // The framework's rectangle covers width x height pixels, outline included.
        const int pw = p.pen().width();
        // Qt centres the stroke on the rectangle's edge, so it is moved in by half a pen width. At
        // x 0 with width 10 and pen 2, the edge runs from 1 to 9 and the stroke covers 0 to 10.
        p.drawRect(QRectF(x + pw / 2.0, y + pw / 2.0, width - pw, height - pw));
    });
}

void Graphics::ClearRect(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    paint([&](QPainter& p) {
        if (m_target->image) {
            // Source mode replaces the pixels, alpha included, so that transparent areas also
            // become opaque white. A borrowed painter erases with its own background instead.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(x, y, width, height, Qt::white);
        } else {
            p.eraseRect(x, y, width, height);
        }
    });
}

void Graphics::FillOval(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    paint([&](QPainter& p) {
        // An outline would reach half a pen width beyond the given size.
        p.setPen(Qt::NoPen);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawEllipse(QRectF(x, y, width, height));
    });
}

void Graphics::DrawOval(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    paint([&](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing);
        const double pw = p.pen().widthF();
        p.drawEllipse(QRectF(x + pw / 2, y + pw / 2, width - pw, height - pw));
    });
}

void Graphics::FillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight)
{
    if (width <= 0 || height <= 0)
        return;
    paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setRenderHint(QPainter::Antialiasing);
        // The arc sizes are full diameters and Qt wants radii: 16 becomes 8.
        p.drawRoundedRect(QRectF(x, y, width, height), arcWidth / 2.0, arcHeight / 2.0);
    });
}

void Graphics::DrawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight)
{
    if (width <= 0 || height <= 0)
        return;
    paint([&](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing);
        const double pw = p.pen().widthF();
        p.drawRoundedRect(QRectF(x + pw / 2, y + pw / 2, width - pw, height - pw), arcWidth / 2.0,
                          arcHeight / 2.0);
    });
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    paint([&](QPainter& p) { p.drawLine(x1, y1, x2, y2); });
}

void Graphics::Pixel(int x, int y, const Color& color)
{
    if (m_target->image) {
        // Pixels outside the image are skipped. Inside, the colour replaces the old one without
        // blending.
        if (m_target->image->rect().contains(x, y))
            m_target->image->setPixelColor(x, y, toQColor(color));
        return;
    }
    paint([&](QPainter& p) { p.fillRect(x, y, 1, 1, toQColor(color)); });
}

void Graphics::DrawString(const std::string& text, int x, int y, int wrapWidth)
{
    if (text.empty())
        return;
    QString s = QString::fromStdString(text);
    // Pairs go first; otherwise "\r\n" would turn into two line breaks.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    paint([&](QPainter& p) {
        const QFontMetrics fm(p.font());
        if (wrapWidth <= 0 && !s.contains(QLatin1Char('\n'))) {
            p.drawText(x, y, s);
            return;
        }
        // (x, y) is the first line's baseline; each further line goes one line height lower.
        double top = y - fm.ascent();
        for (const QString& paragraph : s.split(QLatin1Char('\n'))) {
            if (wrapWidth <= 0) {
                // With y 20, ascent 12 and line spacing 15, top starts at 8, which puts the
                // baselines at 20 and 35.
                p.drawText(QPointF(x, top + fm.ascent()), paragraph);
                top += fm.lineSpacing();
                continue;
            }
            QTextLayout layout(paragraph, p.font());
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width decides how much text this line takes, so it must be set before the
                // next createLine continues from there.
                line.setLineWidth(wrapWidth);
                line.setPosition(QPointF(0, 0));
                line.draw(&p, QPointF(x, top));
                top += fm.lineSpacing();
            }
            layout.endLayout();
        }
    });
}

namespace {

// Follows the same rules as setUp in paint. The two have to change together, or measured text no
// longer matches drawn text.
QFont fontOf(const Graphics& g)
{
    QFont font = QGuiApplication::font();
    const std::string family = g.TextFont.get();
    if (!family.empty() && family != "System" && family != "SmallSystem")
        font.setFamily(QString::fromStdString(family));
    if (g.TextSize.get() > 0)
        font.setPointSizeF(g.TextSize.get());
    font.setBold(g.Bold.get());
    font.setItalic(g.Italic.get());
    font.setUnderline(g.Underline.get());
    return font;
}

} // namespace

int Graphics::StringWidth(const std::string& text) const
{
    // Measures the text as a single line; breaks are not handled as in DrawString.
    return QFontMetrics(fontOf(*this)).horizontalAdvance(QString::fromStdString(text));
}

int Graphics::TextHeight() const
{
    return QFontMetrics(fontOf(*this)).height();
}

int Graphics::TextAscent() const
{
    return QFontMetrics(fontOf(*this)).ascent();
}

void Graphics::DrawPicture(const Picture& picture, int x, int y, int destWidth, int destHeight,
                           int sourceX, int sourceY, int sourceWidth, int sourceHeight)
{
    const QImage source = picture.composed();
    if (source.isNull())
        return;
    // Source sizes are settled before destination sizes, which default to them. A source 100 wide
    // with sourceX 30 leaves 70, and an offset past the edge gives a negative size that ends the
    // call below.
    if (sourceWidth == kNaturalSize)
        sourceWidth = source.width() - sourceX;
    if (sourceHeight == kNaturalSize)
        sourceHeight = source.height() - sourceY;
    if (destWidth == kNaturalSize)
        destWidth = sourceWidth;
    if (destHeight == kNaturalSize)
        destHeight = sourceHeight;
    if (sourceWidth <= 0 || sourceHeight <= 0 || destWidth <= 0 || destHeight <= 0)
        return;
    paint([&](QPainter& p) {
        // Smoothing is needed only when scaling; at equal size the pixels are copied as they are.
        p.setRenderHint(QPainter::SmoothPixmapTransform,
                        destWidth != sourceWidth || destHeight != sourceHeight);
        p.drawImage(QRect(x, y, destWidth, destHeight), source,
                    QRect(sourceX, sourceY, sourceWidth, sourceHeight));
    });
}

} // namespace platform
