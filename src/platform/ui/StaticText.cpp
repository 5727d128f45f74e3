#include "platform/ui/StaticText.h"

#include "platform/ui/ControlSupport.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform {

namespace {

// A label that fits its text again whenever its size changes (by code or by the window's
// anchors).
class FittingLabel : public QLabel {
public:
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        if (onResize)
            onResize();
    }
};

// A label's text may shrink to this share of its design size, and never below the smallest
// size that stays readable, before it is cut.
constexpr double kSmallestShare = 0.8;
constexpr int kSmallestPixels = 9;

int widestLine(const QFontMetrics& metrics, const QStringList& lines)
{
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

StaticText::StaticText() : m_label(new FittingLabel)
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    static_cast<FittingLabel*>(m_label)->onResize = [this] { fitText(); };
    setWidget(m_label);

    // The text style is applied by fitText, which sizes the font for the room there is.
    TextFont.bind(nullptr, [this](const std::string&) { fitText(); });
    TextSize.bind(nullptr, [this](const double&) { fitText(); });
    Bold.bind(nullptr, [this](const bool&) { fitText(); });
    Italic.bind(nullptr, [this](const bool&) { fitText(); });
    Underline.bind(nullptr, [this](const bool&) { fitText(); });
    Text.bind(nullptr, [this](const std::string&) { fitText(); });
    TextAlign.bind(nullptr, [this](const int&) { updateLook(); });
    Multiline.bind(nullptr, [this](const bool&) { updateLook(); });
    TextColor.bind(nullptr, [this](const Color&) { updateLook(); });
    Transparent.bind(nullptr, [this](const bool&) { updateLook(); });
    updateLook();
}

StaticText::~StaticText() = default;

int StaticText::shownTextWidth() const
{
    return widestLine(QFontMetrics(m_label->font()), m_label->text().split(QLatin1Char('\n')));
}

std::string StaticText::shownText() const { return ui::fromQtText(m_label->text()); }

void StaticText::fitText()
{
    // Design sizes are the framework's points, one pixel each on the display the layout was
    // drawn for; as pixels here they keep the layout's proportions whatever the desktop's
    // resolution. The family stays the desktop's.
    QFont font = ui::fontFor(TextFont.stored(), 0, Bold.stored(), Italic.stored(), Underline.stored());
    const double designSize = TextSize.stored();
    if (designSize > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(designSize))));
    const QString full = ui::toQtText(Text.stored());
    const int room = m_label->contentsRect().width();
    if (room <= 0 || full.isEmpty()) {
        m_label->setFont(font);
        m_label->setText(full);
        return;
    }
    const int designPixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    const int smallest = std::max(kSmallestPixels, static_cast<int>(std::floor(designPixels * kSmallestShare)));
    if (Multiline.stored()) {
        // Wrapped text may shrink the same way to fit the label's height; what still does not
        // fit stays as the label cuts it at its bottom edge.
        const int height = m_label->contentsRect().height();
        for (int pixels = designPixels; pixels > smallest; --pixels) {
            const QRect needed =
                QFontMetrics(font).boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, full);
            if (needed.height() <= height)
                break;
            font.setPixelSize(pixels - 1);
        }
        m_label->setFont(font);
        m_label->setText(full);
        return;
    }
    const QStringList lines = full.split(QLatin1Char('\n'));
    // Smaller first, as far as stays readable; what still does not fit is cut with an ellipsis.
    for (int pixels = designPixels; pixels >= smallest; --pixels) {
        if (pixels != designPixels)
            font.setPixelSize(pixels);
        if (widestLine(QFontMetrics(font), lines) <= room) {
            m_label->setFont(font);
            m_label->setText(full);
            return;
        }
    }
    const QFontMetrics metrics(font);
    QStringList cut;
    for (const QString& line : lines)
        cut << metrics.elidedText(line, Qt::ElideRight, room);
    m_label->setFont(font);
    m_label->setText(cut.join(QLatin1Char('\n')));
}

void StaticText::updateLook()
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (TextAlign.stored() == AlignCenter)
        horizontal = Qt::AlignHCenter;
    else if (TextAlign.stored() == AlignRight)
        horizontal = Qt::AlignRight;
    m_label->setAlignment(horizontal | Qt::AlignTop);
    m_label->setWordWrap(Multiline.stored());
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, ui::toQColor(TextColor.stored()));
    m_label->setPalette(palette);
    m_label->setAutoFillBackground(!Transparent.stored());
    fitText();
}

} // namespace platform
