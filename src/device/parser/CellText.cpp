#include "device/CellText.h"

#include "platform/core/Date.h"

#include <charconv>

namespace device {

namespace {

constexpr uint32_t kSecondsPerDay = 86400;

} // namespace

std::string paddedDecimal(int64_t value, int minDigits)
{
    // The magnitude as unsigned, so that the most negative value has one too.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const int count = static_cast<int>(end - digits);
    std::string out;
    out.reserve(static_cast<size_t>(count + 2));
    if (value < 0)
        out += '-';
    for (int i = count; i < minDigits; ++i)
        out += '0';
    out.append(digits, end);
    return out;
}

std::string sizeText(uint32_t bytes)
{
    // Tenths of a megabyte, rounded half away from zero. Computed in integers: bytes * 10 / 2^20
    // is exact, so the halfway cases (262,144 bytes are 0.25 MB) round the same on every machine.
    const uint64_t tenths = (static_cast<uint64_t>(bytes) * 10 + 524288) / 1048576;
    std::string out = paddedDecimal(static_cast<int64_t>(tenths / 10), 1);
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
    out += " MB";
    return out;
}

std::string timeText(int32_t milliseconds)
{
    // Both divisions cut toward zero, as the integer arithmetic of the framework does.
    const int64_t seconds = milliseconds / 1000;
    const int64_t minutes = seconds / 60;
    std::string out = paddedDecimal(minutes, 1);
    out += ':';
    out += paddedDecimal(seconds - 60 * minutes, 2);
    return out;
}

std::string ratingText(int32_t rating)
{
    if (rating == 0)
        return {};
    // rating / 20 has at most two decimals: hundredths = rating * 5.
    const int64_t hundredths = static_cast<int64_t>(rating) * 5;
    const uint64_t magnitude = static_cast<uint64_t>(hundredths < 0 ? -hundredths : hundredths);
    std::string out = (hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100);
    const unsigned fraction = static_cast<unsigned>(magnitude % 100);
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            out += static_cast<char>('0' + fraction % 10);
    }
    return out;
}

std::string ratingText(uint8_t rating) { return ratingText(static_cast<int32_t>(rating)); }

constexpr uint32_t kDaySlots = 4096;

DateTextCache::DateTextCache()
{
    m_days.resize(kDaySlots);
    // Whether this locale's short time shows seconds decides how finely its texts are kept.
    m_clockShowsSeconds = platform::Date::fromTotalSeconds(0).ShortTime() != platform::Date::fromTotalSeconds(1).ShortTime();
    m_clock.resize(m_clockShowsSeconds ? kSecondsPerDay : kSecondsPerDay / 60);
}

const std::string& DateTextCache::dayText(uint32_t day)
{
    // Each day has two slots, so that two days a load keeps meeting that share one slot do not
    // push each other out (a few hundred days in 4,096 slots share some); a new day takes the
    // second slot when the first is held.
    auto& first = m_days[day % kDaySlots];
    if (!first.second.empty() && first.first == day)
        return first.second;
    auto& second = m_days[(day * 2654435761u >> 20) % kDaySlots];
    if (!second.second.empty() && second.first == day)
        return second.second;
    auto& [slotDay, text] = first.second.empty() ? first : second;
    text = platform::Date::fromTotalSeconds(static_cast<double>(day) * kSecondsPerDay).ShortDate();
    slotDay = day;
    return text;
}

namespace {

// The place of the only occurrence of `marker` in `text`, or npos.
size_t onlyOccurrence(const std::string& text, const char* marker)
{
    const size_t at = text.find(marker);
    if (at == std::string::npos || text.find(marker, at + 1) != std::string::npos)
        return std::string::npos;
    return at;
}

void putTwoDigits(std::string& text, size_t at, uint32_t value)
{
    text[at] = static_cast<char>('0' + value / 10);
    text[at + 1] = static_cast<char>('0' + value % 10);
}

} // namespace

// The clock texts of one hour, from one text of the platform's: 37 minutes and 48 seconds past
// the hour, with the digits of the other minutes (and seconds) put in their places. A second
// text (5 minutes 9 seconds past) checks that the locale writes them as two plain digits;
// where it does not, each minute (or second) is asked for on its own.
DateTextCache::HourPattern& DateTextCache::hourPattern(uint32_t hour)
{
    HourPattern& pattern = m_hours[hour];
    if (pattern.known)
        return pattern;
    pattern.known = true;
    const double start = hour * 3600.0;
    pattern.text = platform::Date::fromTotalSeconds(start + 37 * 60 + (m_clockShowsSeconds ? 48 : 0)).ShortTime();
    pattern.minuteAt = onlyOccurrence(pattern.text, "37");
    pattern.secondAt = m_clockShowsSeconds ? onlyOccurrence(pattern.text, "48") : std::string::npos;
    const bool placed = pattern.minuteAt != std::string::npos && (!m_clockShowsSeconds || pattern.secondAt != std::string::npos);
    if (placed) {
        std::string probe = pattern.text;
        putTwoDigits(probe, pattern.minuteAt, 5);
        if (m_clockShowsSeconds)
            putTwoDigits(probe, pattern.secondAt, 9);
        pattern.usable = probe == platform::Date::fromTotalSeconds(start + 5 * 60 + (m_clockShowsSeconds ? 9 : 0)).ShortTime();
    }
    return pattern;
}

const std::string& DateTextCache::clockText(uint32_t secondOfDay)
{
    const uint32_t slot = m_clockShowsSeconds ? secondOfDay : secondOfDay / 60;
    std::string& text = m_clock[slot];
    if (text.empty()) {
        const HourPattern& pattern = hourPattern(secondOfDay / 3600);
        if (pattern.usable) {
            text = pattern.text;
            putTwoDigits(text, pattern.minuteAt, secondOfDay / 60 % 60);
            if (m_clockShowsSeconds)
                putTwoDigits(text, pattern.secondAt, secondOfDay % 60);
        } else {
            text = platform::Date::fromTotalSeconds(m_clockShowsSeconds ? secondOfDay : slot * 60.0).ShortTime();
        }
    }
    return text;
}

std::string DateTextCache::text(uint32_t seconds)
{
    const std::string& day = dayText(seconds / kSecondsPerDay);
    const std::string& clock = clockText(seconds % kSecondsPerDay);
    std::string out;
    out.reserve(day.size() + 2 + clock.size());
    out += day;
    out += "  ";
    out += clock;
    return out;
}

} // namespace device
