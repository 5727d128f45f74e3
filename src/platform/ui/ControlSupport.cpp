/*
 * Translates between the program's values and Qt's: colours, fonts, line ends and key texts. The
 * free functions keep no state of their own. bindTextStyle ties a control's text properties to its
 * widget, building the whole font anew through fontFor whenever one of them changes.
 */
#include "platform/ui/ControlSupport.h"

#include "platform/ui/TextStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform::ui {

QColor toQColor(const Color& color)
{
    return QColor(color.Red, color.Green, color.Blue);
}

Color fromQColor(const QColor& color)
{
    return Color(color.red(), color.green(), color.blue());
}

// Starts from the application's font and overrides only what is asked for, so an unknown setting
// never has to be spelled out by the caller.
QFont fontFor(const std::string& family, double size, bool bold, bool italic, bool underline)
{
    QFont font = QApplication::font();
    if (!family.empty() && family != "System" && family != "SmallSystem")
        font.setFamily(QString::fromStdString(family));
    // Two points below the interface font but not under 6: 9 gives 7, and 7 gives 6. A font sized
    // in pixels reports -1 points and so gives 6 too.
    if (family == "SmallSystem" && size <= 0)
        font.setPointSizeF(std::max(6.0, font.pointSizeF() - 2));
    if (size > 0)
        font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

QString toQtText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    // The pair must go first; replacing the single CR first would turn one CR LF into two line
    // ends.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

std::string fromQtText(const QString& text)
{
    QString s = text;
    // Besides U+2029 between paragraphs, Qt text can hold U+2028 for a line break within a
    // paragraph; both become one CR.
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
    s.replace(QChar::LineSeparator, QLatin1Char('\r'));
    s.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return s.toStdString();
}

// The named keys are looked up before the event's text, since Qt gives no text for the arrows and
// the same text for Return and Enter. Shift+Tab arrives as Key_Backtab and answers 9 like Tab.
std::string keyText(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return: return std::string(1, char(13));
    case Qt::Key_Enter: return std::string(1, char(3));
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return std::string(1, char(9));
    case Qt::Key_Backspace: return std::string(1, char(8));
    case Qt::Key_Delete: return std::string(1, char(127));
    case Qt::Key_Escape: return std::string(1, char(27));
    case Qt::Key_Left: return std::string(1, char(28));
    case Qt::Key_Right: return std::string(1, char(29));
    case Qt::Key_Up: return std::string(1, char(30));
    case Qt::Key_Down: return std::string(1, char(31));
    case Qt::Key_Home: return std::string(1, char(1));
    case Qt::Key_End: return std::string(1, char(4));
    case Qt::Key_PageUp: return std::string(1, char(11));
    case Qt::Key_PageDown: return std::string(1, char(12));
    default: break;
    }
    return event->text().toStdString();
}

} // namespace platform::ui

namespace platform {

void TextStyle::bindTextStyle(QWidget* widget)
{
    // Design sizes are the framework's points, one pixel each on the display the layouts were
    // drawn for; as pixels here a control's text keeps the proportions of its design bounds
    // whatever the desktop's resolution, as the labels' text does.
    auto apply = [this, widget] {
        // Size 0 keeps fontFor from setting points, as TextSize is applied in pixels below.
        QFont font = ui::fontFor(TextFont.stored(), 0, Bold.stored(), Italic.stored(), Underline.stored());
        // 12.5 rounds to 13 pixels; 0.3 rounds to 0 and is raised to 1, because Qt does not accept
        // a pixel size of 0. A TextSize of 0 or below keeps the interface font's size.
        if (TextSize.stored() > 0)
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(TextSize.stored()))));
        widget->setFont(font);
    };
    TextFont.bind(nullptr, [apply](const std::string&) { apply(); });
    TextSize.bind(nullptr, [apply](const double&) { apply(); });
    Bold.bind(nullptr, [apply](const bool&) { apply(); });
    Italic.bind(nullptr, [apply](const bool&) { apply(); });
    Underline.bind(nullptr, [apply](const bool&) { apply(); });
    // Gives the widget the values the properties already hold, without waiting for a first change.
    apply();
}

} // namespace platform
