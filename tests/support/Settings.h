#pragma once

#include "platform/files/FolderItem.h"
#include "settings/SettingsTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The value of every setting of the settings table, taken when it is made: to compare the
// settings as a whole, and to put them back.
class SettingsValues {
public:
    SettingsValues()
    {
        settings::forEachSetting([this](const auto& row) {
            if constexpr (std::is_same_v<std::decay_t<decltype(row)>, settings::Location>)
                m_locations.push_back(*row.global);
            else
                m_options.push_back(static_cast<int32_t>(*row.global));
        });
    }

    void restore() const
    {
        size_t option = 0;
        size_t location = 0;
        settings::forEachSetting([&](const auto& row) {
            using Row = std::decay_t<decltype(row)>;
            if constexpr (std::is_same_v<Row, settings::Location>)
                *row.global = m_locations[location++];
            else
                *row.global = static_cast<std::decay_t<decltype(*row.global)>>(m_options[option++]);
        });
    }

    // Locations count as equal when they name the same path.
    bool operator==(const SettingsValues& other) const
    {
        if (m_options != other.m_options || m_locations.size() != other.m_locations.size())
            return false;
        for (size_t i = 0; i < m_locations.size(); ++i)
            if (pathOf(m_locations[i]) != pathOf(other.m_locations[i]))
                return false;
        return true;
    }

private:
    static std::string pathOf(const platform::FolderItemRef& item)
    {
        return item.isNil() ? std::string() : item->POSIXPath();
    }

    std::vector<int32_t> m_options;
    std::vector<platform::FolderItemRef> m_locations;
};

// Puts every setting back, when it ends, as it was when it began.
class SettingsScope {
public:
    ~SettingsScope() { m_saved.restore(); }

private:
    SettingsValues m_saved;
};

} // namespace testsupport
