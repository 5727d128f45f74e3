#include "settings/SettingsTable.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <limits>

namespace settings {

namespace {

template<class Row>
constexpr bool isLocation = std::is_same_v<std::decay_t<Row>, Location>;

// An Int32 kept as a Short keeps only the values a Short holds.
template<class T>
Stored<T> toStored(T value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value;
    else
        return static_cast<int16_t>(
            std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

bool isNoLocation(const std::string& record)
{
    return record.empty() || platform::textEquals(record, std::string(shell::kNoLocation));
}

std::string recordOf(const platform::FolderItemRef& location)
{
    if (location.isNil())
        return std::string(shell::kNoLocation);
    const std::string record = Module1::CreateAliasRecord(location);
    return record.empty() ? std::string(shell::kNoLocation) : record;
}

} // namespace

void applyFirstStart()
{
    forEachSetting([](const auto& row) {
        if constexpr (isLocation<decltype(row)>)
            *row.global = row.firstStart();
        else
            *row.global = row.firstStart;
    });
}

void applyRestored()
{
    forEachSetting([](const auto& row) {
        if constexpr (isLocation<decltype(row)>) {
            if (row.restored)
                *row.global = row.restored();
        } else {
            *row.global = row.restored;
        }
    });
}

void applyCurrentFile(const PrefsV4& prefs)
{
    forEachSetting([&prefs](const auto& row) {
        if constexpr (isLocation<decltype(row)>) {
            // A record that no longer resolves gives no location.
            const std::string& record = prefs.*row.current;
            if (!isNoLocation(record))
                *row.global = Module1::ReadAliasRecord(record);
        } else if (prefs.has(row.group)) {
            *row.global = prefs.*row.current;
        }
    });
}

void applyOlderFile(const PrefsV2& prefs)
{
    forEachOption([&prefs](const auto& row) {
        if (row.older && prefs.*row.older)
            *row.global = *(prefs.*row.older);
    });
}

void fillCurrentFile(PrefsV4& prefs)
{
    forEachSetting([&prefs](const auto& row) {
        if constexpr (isLocation<decltype(row)>)
            prefs.*row.current = recordOf(*row.global);
        else
            prefs.*row.current = toStored(*row.global);
    });
}

} // namespace settings
