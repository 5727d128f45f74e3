#include "platform/ui/Fonts.h"

#include "platform/ui/UiDetail.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace platform {

namespace {

std::vector<std::string>& testFonts()
{
    static std::vector<std::string> names;
    return names;
}

const std::vector<std::string>& systemFonts()
{
    // The list is read once (the RTF reader asks for it for every font it looks up), as soon as
    // there is a GUI application to ask.
    static std::vector<std::string> names;
    if (names.empty() && QGuiApplication::instance())
        for (const QString& family : QFontDatabase::families())
            names.push_back(detail::toStdString(family));
    return names;
}

const std::vector<std::string>& installed()
{
    return testFonts().empty() ? systemFonts() : testFonts();
}

} // namespace

int FontCount()
{
    return static_cast<int>(installed().size());
}

std::string Font(int index)
{
    const auto& names = installed();
    if (index < 0 || static_cast<size_t>(index) >= names.size())
        return "";
    return names[static_cast<size_t>(index)];
}

void setInstalledFontsForTesting(std::vector<std::string> names)
{
    testFonts() = std::move(names);
}

} // namespace platform
