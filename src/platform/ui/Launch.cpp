/*
 * Hands web addresses and existing files to the desktop's default applications. Both functions
 * check their argument first, then give it to the test handler when one is set, and otherwise go
 * to QDesktopServices.
 */
#include "platform/ui/Launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace platform {

namespace {

std::function<bool(const std::string&)>& testHandler()
{
    static std::function<bool(const std::string&)> handler;
    return handler;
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
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void setLaunchHandlerForTesting(std::function<bool(const std::string&)> handler)
{
    testHandler() = std::move(handler);
}

} // namespace platform
