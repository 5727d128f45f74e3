#include "platform/ui/Launch.h"

#include "platform/files/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QUrl>

namespace platform {

namespace {

std::function<bool(const std::string&)>& testHandler()
{
    static std::function<bool(const std::string&)> handler;
    return handler;
}

// Whether the desktop's own tool says that no application opens files of this one's type (by any
// of its names) or of any type it is a kind of. The desktop opener is started and left to run, so a type it has no
// application for would otherwise fail out of sight. Without the tool, or when it fails, there is
// no such answer and the opener decides.
bool desktopHasNoApplicationFor(const QFileInfo& file)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    if (!type.isValid())
        return false;
    QStringList types{type.name()};
    types += type.aliases();
    types += type.allAncestors();
    for (const QString& name : types) {
        Shell query;
        query.TimeOut = 5000;
        query.Execute("xdg-mime", {"query", "default", name.toStdString()});
        if (query.ErrorCode() != 0)
            return false;
        if (!QString::fromStdString(query.Result()).trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace

bool ShowURL(const std::string& url)
{
    const QUrl address(QString::fromStdString(url).trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || address.host().isEmpty())
        return false;
    if (testHandler())
        return testHandler()(address.toString().toStdString());
    return QDesktopServices::openUrl(address);
}

bool openWithDefaultApplication(const std::string& path, bool /*activate*/)
{
    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.exists())
        return false;
    if (testHandler())
        return testHandler()(info.absoluteFilePath().toStdString());
    if (desktopHasNoApplicationFor(info))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void setLaunchHandlerForTesting(std::function<bool(const std::string&)> handler)
{
    testHandler() = std::move(handler);
}

} // namespace platform
