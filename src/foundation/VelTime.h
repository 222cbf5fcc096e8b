#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

// Dates and times of day in the fixed text forms the program writes into settings files, SQL
// text and the tables, whatever the user's regional settings.
//
// A time of day is an `int` of milliseconds since midnight (0 to kMsPerDay - 1); the program
// computes times only in whole milliseconds. A day-fraction value (the time of day as a fraction
// of a day) exists only where an outside format holds one, converted by the two functions below.

constexpr int kMsPerMinute = 60 * 1000;
constexpr int kMsPerHour = 60 * kMsPerMinute;
constexpr int kMsPerDay = 24 * kMsPerHour;

// The fraction of a day that `ms` stands for.
double TimeToDayFraction(int ms);
// The time of day of a day-fraction value (whole days are dropped), rounded to the nearest
// millisecond; a value that rounds up to the next midnight gives 0.
int DayFractionToMs(double dayFraction);

// "yyyy-MM-dd".
QString FormatIsoDate(const QDate &date);

// Reads year, month and day separated by '-' ("2024-09-02"). A year of one or two digits is put
// into the hundred years that begin fifty years before the current one; two numbers are read as
// month and day of the current year. Throws err::ConversionError ("'<s>' is not a valid date")
// for anything else, an empty text included.
QDate ParseIsoDate(const QString &s);

// "hh:nn" on a 24-hour clock (00:00 to 23:59), for SQL text. Seconds are dropped.
QString FormatShortTime(int ms);

// The storage form of a time of day in the tables: "HH:MM", with ":SS" and then ".zzz" only when
// they are not zero, so that texts compare in the order of the times.
QString FormatStorageTime(int ms);
// Reads the storage form back ("H:MM" with an optional ":SS" and an optional ".z" to ".zzz");
// nothing for any other text or a time outside the day.
std::optional<int> ParseStorageTime(const QString &text);

// Whether the range start1..end1 overlaps start2..end2. Ranges that only touch do not overlap;
// neither range needs to start before it ends.
constexpr bool RangesOverlap(int start1, int end1, int start2, int end2)
{
    return end2 > start1 && start2 < end1;
}

// Reads a time of day as a user types it under the locale's clock: hours with optional minutes,
// seconds and milliseconds, and the locale's AM/PM texts (or "AM"/"PM") before or after it;
// nothing when the text is not a valid time.
std::optional<int> ParseUserTime(const QString &text, const QLocale &locale = QLocale::system());
// Whether ParseUserTime accepts `s`.
bool IsValidTime(const QString &s, const QLocale &locale = QLocale::system());

// Whether the locale's short time format is a 24-hour clock (it shows no AM/PM marker).
bool Is24HourClock(const QLocale &locale = QLocale::system());
