/*
 * Keeps the report flag and the line callbacks in function-local statics, built on first use, so
 * other sources can register lines even during static initialisation.
 */
#include "platform/runtime/StartupReport.h"

namespace platform {

namespace {

bool& requestedFlag()
{
    static bool requested = false;
    return requested;
}

std::vector<std::function<std::string()>>& extraLines()
{
    static std::vector<std::function<std::string()>> lines;
    return lines;
}

} // namespace

bool startupReportRequested()
{
    return requestedFlag();
}

void setStartupReportRequested(bool requested)
{
    requestedFlag() = requested;
}

void addStartupReportLine(std::function<std::string()> line)
{
    extraLines().push_back(std::move(line));
}

std::vector<std::string> startupReportExtraLines()
{
    std::vector<std::string> lines;
    // Calls run in registration order, afresh each time; a callback must not add lines itself,
    // since growing the vector would invalidate this loop's iterators.
    for (const auto& line : extraLines())
        lines.push_back(line());
    return lines;
}

} // namespace platform
