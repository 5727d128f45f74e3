#pragma once

// Internals shared by the window and list code of the platform's UI (Qt side only).

#include <QEvent>
#include <QString>

#include <string>

namespace platform::detail {

// Sent (not posted) to a control's widget just before Control::Refresh repaints it, so that a
// widget holding back updates (a list filling in a burst) brings its view up to date first.
QEvent::Type refreshRequestEventType();

inline QString toQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }
inline std::string toStdString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace platform::detail
