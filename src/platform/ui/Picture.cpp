#include "platform/ui/Picture.h"

#include "platform/ui/Graphics.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>

namespace platform {

struct Picture::Impl {
    QImage image;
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
    QImage out = m_impl->image.convertToFormat(QImage::Format_ARGB32);
    const QImage& mask = m_impl->mask->m_impl->image;
    const int w = std::min(out.width(), mask.width());
    const int h = std::min(out.height(), mask.height());
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* maskRow = y < h ? reinterpret_cast<const QRgb*>(mask.constScanLine(y)) : nullptr;
        for (int x = 0; x < out.width(); ++x) {
            // Outside the mask nothing shows; inside, black keeps the pixel and white hides it.
            // A mask pixel that is itself transparent counts as white.
            int keep = 0;
            if (maskRow && x < w) {
                const QRgb m = maskRow[x];
                keep = ((255 - qGray(m)) * qAlpha(m)) / 255;
            }
            const int alpha = (qAlpha(row[x]) * keep) / 255;
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), alpha);
        }
    }
    return out;
}

namespace ResourceFork {

PictureRef GetPicture(int resourceId)
{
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
