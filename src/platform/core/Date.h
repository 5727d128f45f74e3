#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace platform {

// The framework's date: a moment as local wall-clock time, counted in seconds since 1904-01-01
// 00:00:00 (TotalSeconds, a double; earlier moments are negative). Reading the parts and the
// texts never converts time zones: a device's stored seconds show as they were written. Only
// fromUnixTime/unixTime (file times, the clock) convert between the system clock and local time.
// Setting a part outside its range carries over (month 13 is January of the next year).
class Date {
public:
    // Now, in local time (or the test clock's fixed moment, see setNowOverride).
    Date();
    static Date now() { return Date(); }
    static Date fromTotalSeconds(double totalSeconds);
    static Date fromUnixTime(std::time_t seconds);
    Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    double TotalSeconds() const { return m_totalSeconds; }
    void setTotalSeconds(double totalSeconds) { m_totalSeconds = totalSeconds; }
    // Seconds since 1970 UTC of this local time (the system's time-zone rules).
    std::time_t unixTime() const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    // 1 Sunday ... 7 Saturday; 1 ... 366.
    int DayOfWeek() const;
    int DayOfYear() const;
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);
    void setHour(int hour);
    void setMinute(int minute);
    void setSecond(int second);

    // "2008-01-31", "2008-01-31 15:04:05".
    std::string SQLDate() const;
    std::string SQLDateTime() const;
    // Forms of the user's locale; where the locale is C or POSIX, the US forms
    // "1/31/08", "3:04 PM", "Jan 31, 2008", "Thursday, January 31, 2008", "3:04:05 PM".
    std::string ShortDate() const;
    std::string ShortTime() const;
    std::string AbbreviatedDate() const;
    std::string LongDate() const;
    std::string LongTime() const;

    // The date that one of the texts above (or a short or long date and time joined by blanks)
    // names; nothing when the text is none of them.
    static std::optional<Date> fromDisplayText(const std::string& text);

    friend bool operator==(const Date& a, const Date& b) { return a.m_totalSeconds == b.m_totalSeconds; }
    friend bool operator<(const Date& a, const Date& b) { return a.m_totalSeconds < b.m_totalSeconds; }

    // Seconds between 1904-01-01 and 1970-01-01.
    static constexpr double kUnixEpochOffset = 2082844800.0;

    // Test seam: a fixed "now" for every new Date() (TotalSeconds), or the real clock again.
    static void setNowOverride(double totalSeconds);
    static void clearNowOverride();

private:
    struct Parts {
        int year, month, day, hour, minute, second;
    };
    Parts parts() const;
    void setParts(int year, int month, int day, int hour, int minute, int second);

    double m_totalSeconds = 0;
};

} // namespace platform
