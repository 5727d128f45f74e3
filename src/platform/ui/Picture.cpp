/*
 * Keeps an ARGB image in memory, lets code draw into it, and applies an optional mask picture as
 * transparency. The drawing context and the mask are both created on first request and then kept,
 * so repeated calls hand out the same objects. Nothing is blended until composed is called, which
 * leaves the stored pixels as they were and returns a separate result. GetPicture builds such
 * pictures from compiled-in PNG resources.
 */
#include "platform/ui/Picture.h"

#include "platform/ui/Graphics.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>

// Q_INIT_RESOURCE must be used outside any namespace.
static bool registerPictureResources()
{
    Q_INIT_RESOURCE(pictures);
    return true;
}

namespace platform {

struct Picture::Impl {
    QImage image;
    // Draws through a pointer to image, so it is declared after image and is destroyed before it.
    std::unique_ptr<platform::Graphics> graphics;
    PictureRef mask;
};

Picture::Picture(int width, int height)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->image = QImage(std::max(1, width), std::max(1, height), QImage::Format_ARGB32);
    m_impl->image.fill(Qt::white);
    Width.bind([this] { return m_impl->image.width(); }, [](const int&) {});
    Height.bind([this] { return m_impl->image.height(); }, [](const int&) {});
}

Picture::Picture(const QImage& image)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->image = image.convertToFormat(QImage::Format_ARGB32);
    Width.bind([this] { return m_impl->image.width(); }, [](const int&) {});
    Height.bind([this] { return m_impl->image.height(); }, [](const int&) {});
}

Picture::~Picture() = default;

Graphics& Picture::Graphics()
{
    if (!m_impl->graphics)
        m_impl->graphics = std::make_unique<platform::Graphics>(&m_impl->image);
    return *m_impl->graphics;
}

PictureRef Picture::Mask()
{
    if (!m_impl->mask) {
        m_impl->mask = makeRef<Picture>(m_impl->image.width(), m_impl->image.height());
        // The constructor fills with white, which would hide every pixel; black makes a fresh mask
        // show everything.
        m_impl->mask->m_impl->image.fill(Qt::black);
    }
    return m_impl->mask;
}

bool Picture::hasMask() const
{
    return static_cast<bool>(m_impl->mask);
}

const QImage& Picture::image() const
{
    return m_impl->image;
}

QImage Picture::composed() const
{
    if (!m_impl->mask)
        return m_impl->image;
    // Only the mask's own pixels count; a mask set on the mask picture itself is not consulted.
    return masked(m_impl->image, m_impl->mask->m_impl->image);
}

QImage Picture::masked(const QImage& pixels, const QImage& mask)
{
    QImage out = pixels.convertToFormat(QImage::Format_ARGB32);
    const QImage m = mask.convertToFormat(QImage::Format_ARGB32);
    const int w = std::min(out.width(), m.width());
    const int h = std::min(out.height(), m.height());
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* maskRow = y < h ? reinterpret_cast<const QRgb*>(m.constScanLine(y)) : nullptr;
        for (int x = 0; x < out.width(); ++x) {
            // Black keeps the pixel and white hides it; a mask pixel that is itself transparent
            // counts as white, and so does everything beyond the mask.
            int keep = 0;
            // An opaque mid grey of 128 gives (127 * 255) / 255 = 127, so an opaque pixel ends
            // with alpha 127. A fully transparent mask pixel gives 0 whatever its colour.
            if (maskRow && x < w)
                keep = ((255 - qGray(maskRow[x])) * qAlpha(maskRow[x])) / 255;
            // Scales the alpha the pixel already has, so a mask can only make it more transparent,
            // never less.
            const int alpha = (qAlpha(row[x]) * keep) / 255;
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), alpha);
        }
    }
    return out;
}

namespace ResourceFork {

PictureRef GetPicture(int resourceId)
{
    // The pictures are compiled into this static library; without a reference the linker would
    // leave their registration out of the program.
    static const bool registered = registerPictureResources();
    (void)registered;
    const QString path = QStringLiteral(":/pictures/%1.png").arg(resourceId);
    if (!QFile::exists(path))
        return nullptr;
    QImage image(path);
    if (image.isNull())
        return nullptr;
    return makeRef<Picture>(image);
}

} // namespace ResourceFork

} // namespace platform
