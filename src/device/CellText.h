#pragma once

// The display texts of the song table's cells, built from the numbers of a track record.
// They give exactly what the framework's Format patterns give ("0.0", "#", "00"), written out
// by hand because a database load builds a few hundred thousand of them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace device {

// Decimal digits with a leading "-" when negative, padded with zeros to `minDigits` digits
// (the patterns "#" and "00" are 1 and 2).
std::string paddedDecimal(int64_t value, int minDigits);

// Size column: bytes / 1024 / 1024 with one decimal, rounded half away from zero, + " MB".
std::string sizeText(uint32_t bytes);

// Time column: whole minutes, ":", two-digit seconds, from a length in milliseconds
// (225,999 ms give "3:45", 59,999 ms "0:59", 3,600,000 ms "60:00").
std::string timeText(int32_t milliseconds);

// Rating column: the stars (rating / 20) as the shortest decimal ("3", "2.5", "0.05"); empty
// for 0.
std::string ratingText(uint8_t rating);
// The same for a rating of any size, as the Play Counts file stores it (negative gives "-").
std::string ratingText(int32_t rating);

// Date columns: the platform's short date, two blanks, its short time, for seconds since
// 1904-01-01 taken as local wall-clock time. The platform's texts are asked for once per day
// and twice per hour (the other minutes and seconds are written into the hour's text) and kept,
// so that a load formats its dates without asking the platform three times per song.
class DateTextCache {
public:
    DateTextCache();
    std::string text(uint32_t seconds);
    // Its two parts: the short date and the short time.
    const std::string& dateOf(uint32_t seconds) { return dayText(seconds / 86400); }
    const std::string& timeOf(uint32_t seconds) { return clockText(seconds % 86400); }

private:
    const std::string& dayText(uint32_t day);
    const std::string& clockText(uint32_t secondOfDay);
    struct HourPattern {
        bool known = false;
        bool usable = false;
        std::string text;
        size_t minuteAt = 0;
        size_t secondAt = 0;
    };
    HourPattern& hourPattern(uint32_t hour);

    // By day number since 1904-01-01, in a table of two slots per day (its low bits, a hash): a
    // load's dates fall on a limited number of days, and a day that finds both slots held by
    // others is only asked for again.
    std::vector<std::pair<uint32_t, std::string>> m_days;
    std::vector<std::string> m_clock;   // by minute (or second) of the day
    HourPattern m_hours[24];
    bool m_clockShowsSeconds = false;
};

} // namespace device
