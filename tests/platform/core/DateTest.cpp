// Dates on the 1904 epoch, their parts and their text forms (the tests run with TZ=UTC and the
// C locale, which gives the US forms).

#include "platform/core/Date.h"
#include "platform/testing/EventLoop.h"
#include "support/Environment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

using platform::Date;

namespace {

TEST(Date, TotalSecondsCountFrom1904AsLocalTime)
{
    struct Case {
        // Seconds since 1904-01-01 00:00:00, followed by the parts and the SQL text expected for
        // them.
        double totalSeconds;
        int year, month, day, hour, minute, second;
        const char* sql;
    };
    // 1970 begins 66 years after 1904: 66 * 365 + 17 leap days = 24107 days, times 86400 =
    // 2082844800. Negative values count back from the epoch, and a fraction is dropped, so 10.75
    // gives second 10.
    const std::vector<Case> cases = {
        {0, 1904, 1, 1, 0, 0, 0, "1904-01-01 00:00:00"},
        {59, 1904, 1, 1, 0, 0, 59, "1904-01-01 00:00:59"},
        {86399, 1904, 1, 1, 23, 59, 59, "1904-01-01 23:59:59"},
        {86400 * 59, 1904, 2, 29, 0, 0, 0, "1904-02-29 00:00:00"}, // 1904 is a leap year
        {2082844800.0, 1970, 1, 1, 0, 0, 0, "1970-01-01 00:00:00"},
        {3284582400.0, 2008, 1, 31, 0, 0, 0, "2008-01-31 00:00:00"},
        {3284582400.0 + 15 * 3600 + 4 * 60 + 5, 2008, 1, 31, 15, 4, 5, "2008-01-31 15:04:05"},
        {4294967295.0, 2040, 2, 6, 6, 28, 15, "2040-02-06 06:28:15"}, // the largest unsigned device date
        {-1, 1903, 12, 31, 23, 59, 59, "1903-12-31 23:59:59"},
        {10.75, 1904, 1, 1, 0, 0, 10, "1904-01-01 00:00:10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const Date d = Date::fromTotalSeconds(c.totalSeconds);
        EXPECT_EQ(d.Year(), c.year);
        EXPECT_EQ(d.Month(), c.month);
        EXPECT_EQ(d.Day(), c.day);
        EXPECT_EQ(d.Hour(), c.hour);
        EXPECT_EQ(d.Minute(), c.minute);
        EXPECT_EQ(d.Second(), c.second);
        EXPECT_EQ(d.SQLDateTime(), c.sql);
        EXPECT_EQ(d.SQLDate(), std::string(c.sql).substr(0, 10));
        // The way back from parts to seconds yields whole seconds: the cast turns 10.75 into 10,
        // and the negative branch stands for the table's one negative value, -1.
        EXPECT_DOUBLE_EQ(Date(c.year, c.month, c.day, c.hour, c.minute, c.second).TotalSeconds(),
                         static_cast<double>(static_cast<long long>(c.totalSeconds >= 0 ? c.totalSeconds : -1)));
    }
}

// Each setter works on the date left by the step before, so these steps depend on their order. A
// part outside its range moves the next larger one.
TEST(Date, PartsCarryOver)
{
    Date d(2008, 12, 31, 23, 59, 59);
    d.setSecond(60);
    EXPECT_EQ(d.SQLDateTime(), "2009-01-01 00:00:00");
    d.setMonth(13);
    EXPECT_EQ(d.SQLDate(), "2010-01-01");
    // Month 0 is the December before, so 2010 becomes 2009.
    d.setMonth(0);
    EXPECT_EQ(d.SQLDate(), "2009-12-01");
    // Day 0 is the last day of the month before, here November 30th.
    d.setDay(0);
    EXPECT_EQ(d.SQLDate(), "2009-11-30");
    d = Date(2008, 1, 31);
    // The day stays 31 when the month changes; February 2008 has 29 days, which leaves 31 - 29 = 2
    // in March.
    d.setMonth(2);
    EXPECT_EQ(d.SQLDate(), "2008-03-02") << "February 31st runs into March";
    d.setYear(2009);
    // Hour -1 is 23:00 on the day before, which takes March 2nd back to the 1st.
    d.setHour(-1);
    EXPECT_EQ(d.SQLDateTime(), "2009-03-01 23:00:00");
    // Days of the week count from Sunday as 1.
    EXPECT_EQ(Date(2008, 1, 31).DayOfWeek(), 5); // a Thursday
    EXPECT_EQ(Date(1904, 1, 1).DayOfWeek(), 6);  // a Friday
    EXPECT_EQ(Date(2008, 12, 31).DayOfYear(), 366);
}

TEST(Date, TextForms)
{
    struct Case {
        Date date;
        const char* shortDate;
        const char* shortTime;
        const char* abbreviated;
        const char* longDate;
        const char* longTime;
    };
    // The rows cover midnight and noon, both shown as 12, and one-digit and two-digit months and
    // days. The short date keeps only two digits of the year, so 1904 ends in 04.
    const std::vector<Case> cases = {
        {Date(2008, 1, 31, 15, 4, 5), "1/31/08", "3:04 PM", "Jan 31, 2008", "Thursday, January 31, 2008", "3:04:05 PM"},
        {Date(1904, 1, 1, 0, 0, 0), "1/1/04", "12:00 AM", "Jan 1, 1904", "Friday, January 1, 1904", "12:00:00 AM"},
        {Date(2010, 12, 9, 12, 30, 0), "12/9/10", "12:30 PM", "Dec 9, 2010", "Thursday, December 9, 2010",
         "12:30:00 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.SQLDateTime());
        EXPECT_EQ(c.date.ShortDate(), c.shortDate);
        EXPECT_EQ(c.date.ShortTime(), c.shortTime);
        EXPECT_EQ(c.date.AbbreviatedDate(), c.abbreviated);
        EXPECT_EQ(c.date.LongDate(), c.longDate);
        EXPECT_EQ(c.date.LongTime(), c.longTime);
    }
}

TEST(Date, UnixTimeConvertsThroughLocalTime)
{
    // 2008-01-31 15:04:05 UTC, in zones behind, at and ahead of UTC (Chatham by 13 h 45 min in
    // its summer, which moves the day).
    struct Case {
        const char* zone;
        const char* local;
    };
    for (const Case c : {Case{"UTC", "2008-01-31 15:04:05"}, Case{"America/New_York", "2008-01-31 10:04:05"},
                         Case{"Pacific/Chatham", "2008-02-01 04:49:05"}}) {
        SCOPED_TRACE(c.zone);
        // The zone must be set before the date is made, because the conversion uses it. The
        // variable lasts for one pass of the loop, and the check after the loop relies on UTC
        // being back.
        testsupport::EnvironmentVariable zone("TZ", c.zone);
        // One instant in all three zones: New York is 5 hours behind, so 15:04:05 becomes
        // 10:04:05, while Chatham's 13:45 ahead gives 28:49:05, which is 04:49:05 the next day.
        const Date d = Date::fromUnixTime(1201791845);
        EXPECT_EQ(d.SQLDateTime(), c.local);
        // Going back through the same zone must return the original count.
        EXPECT_EQ(d.unixTime(), 1201791845);
    }
    EXPECT_DOUBLE_EQ(Date::fromUnixTime(0).TotalSeconds(), Date::kUnixEpochOffset) << "in the tests' UTC";
}

TEST(Date, NowFollowsTheClockOrTheTestClock)
{
    // The clock may tick between calls, so the date is held between two readings and may equal
    // either.
    const std::time_t before = std::time(nullptr);
    const Date now;
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(now.unixTime(), before);
    EXPECT_LE(now.unixTime(), after);
    {
        // Replaces the current time for this block only, for both the default constructor and
        // now().
        platform::testing::FixedClock clock(Date(2008, 1, 31, 9, 0, 0));
        EXPECT_EQ(Date().SQLDateTime(), "2008-01-31 09:00:00");
        EXPECT_EQ(Date::now().ShortDate(), "1/31/08");
    }
    // The real clock must be back: the fixed 2008 time would be earlier than the first reading.
    EXPECT_GE(Date().unixTime(), before);
}

} // namespace
