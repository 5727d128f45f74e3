/*
 * Keeps header lines as name and value pairs in a vector, so a repeated name stays as separate
 * lines.
 */
#include "platform/net/InternetHeaders.h"

#include <QString>

namespace platform {

void InternetHeaders::AppendHeader(const std::string& name, const std::string& value)
{
    m_lines.emplace_back(name, value);
}

std::string InternetHeaders::Name(int index) const
{
    // Tested before the cast, which would turn -1 into a huge unsigned index.
    if (index < 0 || index >= Count())
        return std::string();
    return m_lines[std::size_t(index)].first;
}

std::string InternetHeaders::Value(int index) const
{
    if (index < 0 || index >= Count())
        return std::string();
    return m_lines[std::size_t(index)].second;
}

// A header present with an empty value gives the same result as a missing one.
std::string InternetHeaders::Value(const std::string& name) const
{
    const QString wanted = QString::fromStdString(name);
    for (const auto& [key, value] : m_lines)
        if (QString::fromStdString(key).compare(wanted, Qt::CaseInsensitive) == 0)
            return value;
    return std::string();
}

} // namespace platform
