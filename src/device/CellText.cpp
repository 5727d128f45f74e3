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

std::string ratingText(uint8_t rating)
{
    if (rating == 0)
        return {};
    // rating / 20 has at most two decimals: hundredths = rating * 5.
    const unsigned hundredths = static_cast<unsigned>(rating) * 5;
    std::string out = std::to_string(hundredths / 100);
    const unsigned fraction = hundredths % 100;
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            out += static_cast<char>('0' + fraction % 10);
    }
    return out;
}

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
    auto& [slotDay, text] = m_days[day % kDaySlots];
    if (text.empty() || slotDay != day) {
        text = platform::Date::fromTotalSeconds(static_cast<double>(day) * kSecondsPerDay).ShortDate();
        slotDay = day;
    }
    return text;
}

const std::string& DateTextCache::clockText(uint32_t secondOfDay)
{
    const uint32_t slot = m_clockShowsSeconds ? secondOfDay : secondOfDay / 60;
    std::string& text = m_clock[slot];
    if (text.empty())
        text = platform::Date::fromTotalSeconds(m_clockShowsSeconds ? secondOfDay : slot * 60.0).ShortTime();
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

void DateTextCache::append(std::string& out, uint32_t seconds)
{
    out += dayText(seconds / kSecondsPerDay);
    out += "  ";
    out += clockText(seconds % kSecondsPerDay);
}

} // namespace device
