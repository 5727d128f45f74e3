/*
 * Turns a moment, held as one double of seconds since 1904, into calendar fields and texts and
 * back. The part getters and the text writers split the count through parts(); the field
 * constructor and the part setters fold fields back into it through setParts(). Both lean on two
 * inverse helpers that count days from 1970, shifted by kDays1904. The display texts and
 * fromDisplayText() share one set of locale forms, built on first use, so that a text written here
 * can be read back. The default constructor looks at a process-wide override before it asks the
 * clock.
 */
#include "platform/core/Date.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <optional>

namespace platform {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years run from March here, so January and February belong to the year before and a leap day
    // falls at the year's end.
    y -= m <= 2;
    // An era is 400 years, or 146097 days; the -399 makes the division round down for negative
    // years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0. For 1904-01-01 the year is 1903 and this gives 306;
    // with era 4 and year 303 of the era the result is -24107.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil: finds the era, the year in it, then the day and month counted from
// March.
void civilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out of the day count before dividing by 365, so the last day of a leap
    // year does not spill into the next one.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March: 0 is March, 9 December, 10 January. January and February then
    // get the following calendar year.
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// Division that rounds down, for b other than 0. floorDiv(-1, 86400) is -1 where plain division
// gives 0, which would put the last second before 1904 on the wrong day.
int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// -24107; subtracted to go from days since 1970 to days since 1904, added to go back.
const int64_t kDays1904 = daysFromCivil(1904, 1, 1);

// One slot for the whole process, without a lock; empty means that the real clock counts.
std::optional<double>& nowOverride()
{
    static std::optional<double> value;
    return value;
}

// The user's locale; the C and POSIX locales have no date forms of their own, so they get
// the US ones.
struct Forms {
    QLocale locale;
    QString shortDate, shortTime, longDate, longTime, abbreviatedDate;
};

// Built once, at the first call; a later change of the system locale is not picked up.
const Forms& forms()
{
    static const Forms f = [] {
        Forms r;
        const QLocale system = QLocale::system();
        if (system.language() == QLocale::C) {
            r.locale = QLocale(QLocale::English, QLocale::UnitedStates);
            r.shortDate = QStringLiteral("M/d/yy");
            r.shortTime = QStringLiteral("h:mm AP");
            r.longDate = QStringLiteral("dddd, MMMM d, yyyy");
            r.longTime = QStringLiteral("h:mm:ss AP");
            r.abbreviatedDate = QStringLiteral("MMM d, yyyy");
            return r;
        }
        r.locale = system;
        r.shortDate = system.dateFormat(QLocale::ShortFormat);
        r.shortTime = system.timeFormat(QLocale::ShortFormat);
        r.longDate = system.dateFormat(QLocale::LongFormat);
        // The long time form names the zone, which these local dates do not have.
        r.longTime = system.timeFormat(QLocale::LongFormat).remove(QStringLiteral("t")).trimmed();
        // The long date without the weekday and with abbreviated month names.
        QString abbreviated = r.longDate;
        // The longer patterns go first: removing the bare "dddd" at once would leave its comma
        // behind. "dddd, MMMM d, yyyy" ends as "MMM d, yyyy".
        abbreviated.remove(QStringLiteral("dddd, ")).remove(QStringLiteral("dddd "));
        abbreviated.remove(QStringLiteral("dddd"));
        abbreviated.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
        r.abbreviatedDate = abbreviated.trimmed();
        return r;
    }();
    return f;
}

std::string toStd(const QString& s)
{
    return s.toStdString();
}

} // namespace

Date::Date()
{
    if (nowOverride()) {
        m_totalSeconds = *nowOverride();
        return;
    }
    *this = fromUnixTime(std::time(nullptr));
}

// Starts from explicit fields rather than Date(), so the clock and the override are not consulted;
// the count is then replaced whole, fraction included.
Date Date::fromTotalSeconds(double totalSeconds)
{
    Date d(1904, 1, 1);
    d.m_totalSeconds = totalSeconds;
    return d;
}

Date Date::fromUnixTime(std::time_t seconds)
{
    std::tm local{};
    localtime_r(&seconds, &local);
    // std::tm counts years from 1900 and months from 0.
    return Date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// m_totalSeconds is still 0 here, so setParts() finds no fraction to carry over.
Date::Date(int year, int month, int day, int hour, int minute, int second)
{
    setParts(year, month, day, hour, minute, second);
}

// Fractions of a second are dropped, since parts() rounds down.
std::time_t Date::unixTime() const
{
    const Parts p = parts();
    std::tm local{};
    local.tm_year = p.year - 1900;
    local.tm_mon = p.month - 1;
    local.tm_mday = p.day;
    local.tm_hour = p.hour;
    local.tm_min = p.minute;
    local.tm_sec = p.second;
    // A negative value lets mktime work out whether daylight saving time applies at that moment.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

Date::Parts Date::parts() const
{
    // Rounding down keeps the time of day within 0 to 86399 before 1904 as well: -0.5 becomes -1,
    // which is day -1, second 86399, or 1903-12-31 23:59:59.
    const auto whole = static_cast<int64_t>(std::floor(m_totalSeconds));
    const int64_t days = floorDiv(whole, 86400);
    const int64_t secondsOfDay = whole - days * 86400;
    Parts p{};
    civilFromDays(days + kDays1904, p.year, p.month, p.day);
    p.hour = static_cast<int>(secondsOfDay / 3600);
    p.minute = static_cast<int>(secondsOfDay / 60 % 60);
    p.second = static_cast<int>(secondsOfDay % 60);
    return p;
}

void Date::setParts(int year, int month, int day, int hour, int minute, int second)
{
    // Months carry into years, then days, hours, minutes and seconds carry through the count.
    const int64_t monthIndex = static_cast<int64_t>(month) - 1;
    // Month 13 has index 12 and becomes January of the next year; month 0 has index -1 and becomes
    // December of the year before.
    const int64_t y = year + floorDiv(monthIndex, 12);
    const int64_t m = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    // Counts from the first of the month, so a day past its end runs on: February 30, 2008 is
    // March 1.
    const int64_t days = daysFromCivil(y, m, 1) + (static_cast<int64_t>(day) - 1) - kDays1904;
    // The part setters pass whole seconds only; the old fraction is added again so that changing
    // the hour, say, does not lose it.
    const double fraction = m_totalSeconds - std::floor(m_totalSeconds);
    m_totalSeconds = static_cast<double>(days * 86400 + static_cast<int64_t>(hour) * 3600 +
                                         static_cast<int64_t>(minute) * 60 + second) +
                     fraction;
}

int Date::Year() const { return parts().year; }
int Date::Month() const { return parts().month; }
int Date::Day() const { return parts().day; }
int Date::Hour() const { return parts().hour; }
int Date::Minute() const { return parts().minute; }
int Date::Second() const { return parts().second; }

int Date::DayOfWeek() const
{
    const int64_t days = floorDiv(static_cast<int64_t>(std::floor(m_totalSeconds)), 86400);
    // 1904-01-01 was a Friday (6 in 1 = Sunday counting).
    const int64_t index = ((days + 5) % 7 + 7) % 7;
    return static_cast<int>(index) + 1;
}

int Date::DayOfYear() const
{
    const Parts p = parts();
    return static_cast<int>(daysFromCivil(p.year, p.month, p.day) - daysFromCivil(p.year, 1, 1)) + 1;
}

// A day that the new year lacks moves on: February 29, 2008 set to 2007 becomes March 1, 2007.
void Date::setYear(int year)
{
    const Parts p = parts();
    setParts(year, p.month, p.day, p.hour, p.minute, p.second);
}

// The day is kept and may overflow the new month: January 31, 2008 set to month 2 becomes March 2.
// When several parts change, the order of the setters therefore matters.
void Date::setMonth(int month)
{
    const Parts p = parts();
    setParts(p.year, month, p.day, p.hour, p.minute, p.second);
}

void Date::setDay(int day)
{
    const Parts p = parts();
    setParts(p.year, p.month, day, p.hour, p.minute, p.second);
}

void Date::setHour(int hour)
{
    const Parts p = parts();
    setParts(p.year, p.month, p.day, hour, p.minute, p.second);
}

void Date::setMinute(int minute)
{
    const Parts p = parts();
    setParts(p.year, p.month, p.day, p.hour, minute, p.second);
}

void Date::setSecond(int second)
{
    const Parts p = parts();
    setParts(p.year, p.month, p.day, p.hour, p.minute, second);
}

// Independent of the locale.
std::string Date::SQLDate() const
{
    const Parts p = parts();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buffer;
}

std::string Date::SQLDateTime() const
{
    const Parts p = parts();
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return buffer;
}

std::string Date::ShortDate() const
{
    const Parts p = parts();
    const QDate date(p.year, p.month, p.day);
    // QDate has no year 0, for one; such dates fall back to the SQL form instead of an empty text.
    return date.isValid() ? toStd(forms().locale.toString(date, forms().shortDate)) : SQLDate();
}

std::string Date::ShortTime() const
{
    const Parts p = parts();
    // Needs no validity check: parts() keeps the hour, minute and second in range.
    return toStd(forms().locale.toString(QTime(p.hour, p.minute, p.second), forms().shortTime));
}

std::string Date::AbbreviatedDate() const
{
    const Parts p = parts();
    const QDate date(p.year, p.month, p.day);
    return date.isValid() ? toStd(forms().locale.toString(date, forms().abbreviatedDate)) : SQLDate();
}

std::string Date::LongDate() const
{
    const Parts p = parts();
    const QDate date(p.year, p.month, p.day);
    return date.isValid() ? toStd(forms().locale.toString(date, forms().longDate)) : SQLDate();
}

std::string Date::LongTime() const
{
    const Parts p = parts();
    return toStd(forms().locale.toString(QTime(p.hour, p.minute, p.second), forms().longTime));
}

// Tries the formats in order and takes the first that parses. What the text leaves out is zero: a
// date alone gives midnight, a short time gives second 0.
std::optional<Date> Date::fromDisplayText(const std::string& text)
{
    // The forms this class writes, joined as the program joins them: a short date with two
    // blanks or one before the short time (the song list's cells), a long date and a long time
    // (the clone's texts), the SQL form, or a date alone.
    const QString t = QString::fromStdString(text).trimmed();
    const Forms& f = forms();
    const QString formats[] = {
        f.shortDate + QStringLiteral("  ") + f.shortTime, f.shortDate + QStringLiteral(" ") + f.shortTime,
        f.longDate + QStringLiteral(" ") + f.longTime,    f.longDate + QStringLiteral(" ") + f.shortTime,
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),            f.shortDate,
        f.longDate,                                       QStringLiteral("yyyy-MM-dd"),
    };
    for (const QString& format : formats) {
        QDateTime parsed = f.locale.toDateTime(t, format);
        if (!parsed.isValid())
            continue;
        QDate day = parsed.date();
        // A two-digit year reads as 19yy; the program's short dates lie mostly after 1970.
        if (format.contains(QStringLiteral("yy")) && !format.contains(QStringLiteral("yyyy")) && day.year() < 1970)
            day = day.addYears(100);
        const QTime time = parsed.time();
        // Goes through the fields, so no time zone conversion takes place.
        return Date(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second());
    }
    return std::nullopt;
}

// Applies to Date() and now() until clearNowOverride(); fromUnixTime() still converts the time it
// is given.
void Date::setNowOverride(double totalSeconds)
{
    nowOverride() = totalSeconds;
}

void Date::clearNowOverride()
{
    nowOverride().reset();
}

} // namespace platform
