// The cell texts agree with what the framework's Format patterns and dates give.

#include "device/CellText.h"

#include "platform/core/Date.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>

#include <charconv>

TEST(CellText, SizeMatchesThePatternZeroPointZero)
{
    // Around the halfway points (262,144 bytes are exactly 0.25 MB) and the ends of the range.
    std::vector<uint32_t> sizes = {0, 1, 52428, 52429, 104857, 104858, 262143, 262144, 262145, 4404019,
                                   1048576, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t k = 1; k < 4000; k += 3)
        sizes.push_back(k * 52429u / 2);
    for (uint32_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(device::sizeText(bytes), platform::Format(bytes / 1024.0 / 1024.0, "0.0") + " MB");
    }
    EXPECT_EQ(device::sizeText(4404019), "4.2 MB");
    EXPECT_EQ(device::sizeText(262144), "0.3 MB");
}

TEST(CellText, TimeIsMinutesAndTwoDigitSeconds)
{
    for (int32_t ms : {0, 999, 1000, 59999, 60000, 225999, 3600000, 123456789, -1, -1000, -61000, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(ms);
        const int32_t s = ms / 1000;
        const int32_t m = s / 60;
        EXPECT_EQ(device::timeText(ms), platform::Format(m, "#") + ":" + platform::Format(s - 60 * m, "00"));
    }
    EXPECT_EQ(device::timeText(59999), "0:59");
    EXPECT_EQ(device::timeText(3600000), "60:00");
}

TEST(CellText, TrackNumberHasAtLeastTwoDigits)
{
    for (int64_t n : std::initializer_list<int64_t>{0, 7, 12, 99, 123, -3, 2147483647LL, -2147483648LL}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(device::paddedDecimal(n, 2), platform::Format(static_cast<double>(n), "00"));
    }
}

TEST(CellText, RatingIsTheShortestDecimalOfTheStars)
{
    for (int r = 0; r <= 255; ++r) {
        SCOPED_TRACE(r);
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, r / 20.0).ptr;
        const std::string shortest(buffer, end);
        EXPECT_EQ(device::ratingText(static_cast<uint8_t>(r)), shortest == "0" ? "" : shortest);
    }
    EXPECT_EQ(device::ratingText(100), "5");
    EXPECT_EQ(device::ratingText(30), "1.5");
}

TEST(CellText, DateTextIsShortDateTwoBlanksShortTime)
{
    device::DateTextCache cache;
    // Repeats of a day and of a minute come from the cache and must read the same.
    for (uint32_t seconds : {0u, 1u, 59u, 60u, 86399u, 86400u, 3000000000u, 3000000059u, 3000000000u, 0x7FFFFFFFu,
                             0x80000000u, 0xFFFFFFFFu, 0u}) {
        SCOPED_TRACE(seconds);
        const platform::Date d = platform::Date::fromTotalSeconds(seconds);
        EXPECT_EQ(cache.text(seconds), d.ShortDate() + "  " + d.ShortTime());
    }
}

TEST(CellText, DaysThatShareACacheSlotEachReadAsTheirOwn)
{
    // Days 4,096 apart share their first slot; taken in turns, each must still give its own date.
    device::DateTextCache cache;
    for (int round = 0; round < 3; ++round)
        for (uint32_t day : {100u, 4196u, 8292u, 12388u, 100u + 4096u * 12u}) {
            const uint32_t seconds = day * 86400u + 3600u;
            const platform::Date d = platform::Date::fromTotalSeconds(seconds);
            ASSERT_EQ(cache.text(seconds), d.ShortDate() + "  " + d.ShortTime()) << day;
        }
}

TEST(CellText, EveryMinuteAndSecondOfTheDayReadsAsThePlatformWritesIt)
{
    // The cache writes a minute's digits into its hour's text; every clock text must still be
    // the platform's own.
    device::DateTextCache cache;
    const uint32_t day = 40000u * 86400u;
    for (uint32_t second = 0; second < 86400; second += 7) {
        const platform::Date d = platform::Date::fromTotalSeconds(day + second);
        ASSERT_EQ(cache.text(day + second), d.ShortDate() + "  " + d.ShortTime()) << second;
    }
}
