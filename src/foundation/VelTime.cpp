/*
 * Converts times of day between milliseconds, day fractions and text, and reads ISO-style dates.
 * Every millisecond value is first wrapped into one day. Both time parsers go through readClock.
 * ParseStorageTime then demands the fixed stored layout, while ParseUserTime adds the locale's
 * separator and an AM or PM marker before or after the clock.
 */
#include "foundation/VelTime.h"

#include "foundation/TextChars.h"
#include "platform/errors/Exceptions.h"

#include <QStringList>

#include <cmath>

namespace {

// Years of one or two digits fall into the hundred years that begin this many years ago.
constexpr int kCenturyWindow = 50;

int timeOfDay(int ms)
{
    // The double modulo also wraps negative values: -1 becomes kMsPerDay - 1, and kMsPerDay
    // becomes 0.
    return ((ms % kMsPerDay) + kMsPerDay) % kMsPerDay;
}

// A run of one to `maxDigits` ASCII digits starting at `at`, which moves past it.
std::optional<int> readNumber(const QString &s, qsizetype &at, int maxDigits)
{
    const qsizetype start = at;
    int value = 0;
    while (at < s.size() && text::isAsciiDigit(s[at]) && at - start < maxDigits) {
        value = value * 10 + (s[at].unicode() - u'0');
        ++at;
    }
    // Fails when no digit was read or when a digit follows the allowed count, so a run that is too
    // long is rejected rather than cut short.
    if (at == start || (at < s.size() && text::isAsciiDigit(s[at])))
        return std::nullopt;
    return value;
}

void skipBlanks(const QString &s, qsizetype &at)
{
    while (at < s.size() && text::isBlank(s[at]))
        ++at;
}

// Consumes an AM or PM marker at `at`: 0 for AM, 12 for PM, nothing when there is none.
std::optional<int> readMarker(const QString &s, qsizetype &at, const QLocale &locale)
{
    const QStringView rest = QStringView(s).mid(at);
    for (const auto &[marker, baseHour] :
         {std::pair {locale.amText(), 0}, std::pair {locale.pmText(), 12},
          std::pair {QStringLiteral("AM"), 0}, std::pair {QStringLiteral("PM"), 12}}) {
        // The locale's markers are tried before the English AM and PM, with case ignored; an empty
        // locale marker is skipped because it would match anything.
        if (!marker.isEmpty() && rest.startsWith(marker, Qt::CaseInsensitive)) {
            at += marker.size();
            return baseHour;
        }
    }
    return std::nullopt;
}

// The character the locale puts between hours and minutes (':' where it shows none).
QChar timeSeparator(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // Example: the format "h.mm AP" gives ".", the character right after the run of h's.
    qsizetype at = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (at < 0)
        return u':';
    while (at < format.size() && format[at].toLower() == u'h')
        ++at;
    return at < format.size() && !format[at].isLetter() ? format[at] : QChar(u':');
}

// Hours, then optionally minutes and seconds, each after a separator (':' or `separator`), and a
// fraction of a second after a full stop. Minutes and seconds above 59 fail; the caller checks
// the hours, which depend on the clock.
struct ClockReading
{
    int values[4] = {}; // hours, minutes, seconds, milliseconds
    int widths[4] = {}; // digits read for each
    int parts = 0;

    int hours() const { return values[0]; }
    int ms() const
    {
        // The values are read as stored, so the hours must already be on the 24-hour clock before
        // this is called.
        return values[0] * kMsPerHour + values[1] * kMsPerMinute + values[2] * 1000 + values[3];
    }
};

std::optional<ClockReading> readClock(const QString &text, qsizetype &at, QChar separator)
{
    constexpr int maxDigits[4] = {2, 2, 2, 3};
    ClockReading clock;
    // `parts` ends as the number of fields read. Reading stops quietly when no separator follows,
    // so "7" is one part and "7:30" is two.
    for (; clock.parts < 4; ++clock.parts) {
        if (clock.parts > 0) {
            const bool fraction = clock.parts == 3;
            if (at >= text.size()
                || (fraction ? text[at] != u'.' : text[at] != u':' && text[at] != separator))
                break;
            ++at;
        }
        const qsizetype start = at;
        const std::optional<int> value = readNumber(text, at, maxDigits[clock.parts]);
        if (!value)
            return std::nullopt;
        clock.values[clock.parts] = *value;
        clock.widths[clock.parts] = int(at - start);
    }
    if (clock.values[1] > 59 || clock.values[2] > 59)
        return std::nullopt;
    // ".5" is half a second.
    for (int width = clock.widths[3]; width > 0 && width < 3; ++width)
        clock.values[3] *= 10;
    return clock;
}

} // namespace

double TimeToDayFraction(int ms)
{
    return double(ms) / kMsPerDay;
}

int DayFractionToMs(double dayFraction)
{
    if (!std::isfinite(dayFraction))
        return 0;
    // Only the part after the whole days counts, so -0.25 becomes 0.75. Rounding a value close to
    // 1 can give kMsPerDay, which timeOfDay turns into 0.
    const double fraction = dayFraction - std::floor(dayFraction);
    return timeOfDay(int(std::llround(fraction * kMsPerDay)));
}

QString FormatIsoDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QDate ParseIsoDate(const QString &s)
{
    // Two parts are a month and day in the current year; three are a year, month and day. Each
    // part is trimmed of blanks and must have one to four digits. A bad part stops the loop, so
    // there are fewer numbers than parts, the date stays invalid and the call throws.
    const QStringList parts = s.split(u'-');
    QList<int> numbers;
    int yearDigits = 0;
    if (parts.size() == 2 || parts.size() == 3) {
        for (const QString &part : parts) {
            const QString digits = text::trimBlanks(part);
            qsizetype at = 0;
            const std::optional<int> number = readNumber(digits, at, 4);
            if (!number || at != digits.size())
                break;
            numbers << *number;
            if (numbers.size() == 1)
                yearDigits = int(digits.size());
        }
    }

    QDate date;
    if (numbers.size() == parts.size()) {
        const int currentYear = QDate::currentDate().year();
        if (numbers.size() == 2) {
            date = QDate(currentYear, numbers[0], numbers[1]);
        } else {
            int year = numbers[0];
            // Years written with one or two digits are windowed, including ones with a leading
            // zero such as "05"; "0005" is taken as written.
            if (yearDigits <= 2) {
                const int centuryBase = currentYear - kCenturyWindow;
                // Example: with centuryBase 1975 the base is 1900, so 80 gives 1980, and 20 gives
                // 1920, which is below 1975 and becomes 2020.
                year += centuryBase / 100 * 100;
                if (year < centuryBase)
                    year += 100;
            }
            date = QDate(year, numbers[1], numbers[2]);
        }
    }
    if (!date.isValid())
        throw err::ConversionError(QStringLiteral("'%1' is not a valid date").arg(s));
    return date;
}

QString FormatShortTime(int ms)
{
    const int t = timeOfDay(ms);
    return QString::asprintf("%02d:%02d", t / kMsPerHour, t / kMsPerMinute % 60);
}

QString FormatStorageTime(int ms)
{
    const int t = timeOfDay(ms);
    QString result = FormatShortTime(t);
    const int seconds = t / 1000 % 60;
    const int millis = t % 1000;
    // Example: 3723004 ms gives "01:02:03.004" and 3720000 gives "01:02"; 500 ms past a minute
    // adds ":00.500", because the seconds are written whenever milliseconds are.
    if (seconds != 0 || millis != 0)
        result += QString::asprintf(":%02d", seconds);
    if (millis != 0)
        result += QString::asprintf(".%03d", millis);
    return result;
}

std::optional<int> ParseStorageTime(const QString &text)
{
    qsizetype at = 0;
    const std::optional<ClockReading> clock = readClock(text, at, u':');
    // Passing ':' as the separator limits stored times to colons. Minutes and seconds must be
    // exactly two digits while hours may have one or two, so "9:05" parses and "9:5" does not.
    if (!clock || at != text.size() || clock->parts < 2 || clock->hours() > 23
        || clock->widths[1] != 2 || (clock->parts > 2 && clock->widths[2] != 2))
        return std::nullopt;
    return clock->ms();
}

std::optional<int> ParseUserTime(const QString &text, const QLocale &locale)
{
    qsizetype at = 0;
    skipBlanks(text, at);
    // The marker may stand before or after the clock; once one has been read, no second marker is
    // looked for.
    std::optional<int> baseHour = readMarker(text, at, locale);
    skipBlanks(text, at);
    std::optional<ClockReading> clock = readClock(text, at, timeSeparator(locale));
    if (!clock)
        return std::nullopt;
    skipBlanks(text, at);
    if (!baseHour) {
        baseHour = readMarker(text, at, locale);
        skipBlanks(text, at);
    }
    if (at != text.size())
        return std::nullopt;

    int &hours = clock->values[0];
    if (baseHour) {
        // Example: "12 AM" gives hour 0, "12 PM" gives 12 and "1 PM" gives 13; "0 PM" and "13 PM"
        // fail.
        if (hours == 0 || hours > 12)
            return std::nullopt;
        hours = hours % 12 + *baseHour;
    } else if (hours > 23) {
        return std::nullopt;
    }
    return clock->ms();
}

bool IsValidTime(const QString &s, const QLocale &locale)
{
    return ParseUserTime(s, locale).has_value();
}

bool Is24HourClock(const QLocale &locale)
{
    // Quoted stretches of a format are literal text; an 'a' or 'A' outside them is the AM/PM
    // marker of a 12-hour clock.
    const QStringList pieces = locale.timeFormat(QLocale::ShortFormat).split(u'\'');
    // The even-numbered pieces lie outside quotes. Example: "h:mm AP" contains "A" and so reports
    // a 12-hour clock.
    for (qsizetype i = 0; i < pieces.size(); i += 2) {
        if (pieces[i].contains(u'a', Qt::CaseInsensitive))
            return false;
    }
    return true;
}
