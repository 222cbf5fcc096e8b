/*
 * Reads a typed date by trying a fixed series of formats on the whitespace-collapsed text, and the
 * first valid result wins. ISO is tried first, then the locale's short form, then month names, and
 * finally day-first numeric forms. Any format without a four-digit year has its year reset to the
 * century nearest the current year. NotADateMessage builds the refusal text with examples.
 */
#include "platform/widgets/TypedDate.h"

#include <QLocale>
#include <QStringList>

namespace widgets {

namespace {

// A year read from two digits as the one nearest today: 80 years back to 20 ahead.
QDate withCentury(const QDate &date)
{
    // Years of 100 or more, such as any four-digit year, pass through unchanged.
    if (!date.isValid() || date.year() >= 100)
        return date;
    const int thisYear = QDate::currentDate().year();
    // Puts the two digits in the current century, then moves them one century. If the current year
    // ends in 30, "55" is 25 ahead, more than 20, so it drops a century; "05" is 25 back and
    // stays.
    int year = thisYear - thisYear % 100 + date.year() % 100;
    if (year > thisYear + 20)
        year -= 100;
    else if (year <= thisYear - 80)
        year += 100;
    return QDate(year, date.month(), date.day());
}

// The text read with `format` (QDate::fromString's letters) in `locale`; a two-digit year is the
// one nearest today.
QDate readAs(const QLocale &locale, const QString &text, const QString &format)
{
    const QDate date = locale.toDate(text, format);
    if (!date.isValid() || format.contains(QStringLiteral("yyyy")))
        return date;
    // year % 100 discards whatever century the library assigned before the year is placed again.
    return withCentury(QDate(date.year() % 100, date.month(), date.day()));
}

} // namespace

QDate ParseTypedDate(const QString &typed)
{
    const QString text = typed.simplified();
    // Empty or all-whitespace text gives an invalid QDate.
    if (text.isEmpty())
        return {};
    const QLocale c = QLocale::c();
    const QLocale here;
    if (const QDate date = readAs(c, text, QStringLiteral("yyyy-M-d")); date.isValid())
        return date;
    // Tried before the day-first forms, so in a locale whose short form puts the month first,
    // "3/4/26" is read month first.
    if (const QDate date = readAs(here, text, here.dateFormat(QLocale::ShortFormat));
        date.isValid())
        return date;
    for (const QLocale &locale : {here, c})
        for (const char *form : {"d MMM yyyy", "d MMMM yyyy", "d MMM yy", "d MMMM yy"})
            if (const QDate date = readAs(locale, text, QString::fromLatin1(form)); date.isValid())
                return date;
    for (const char *form : {"d/M/yyyy", "d.M.yyyy", "d-M-yyyy", "d/M/yy", "d.M.yy"})
        if (const QDate date = readAs(c, text, QString::fromLatin1(form)); date.isValid())
            return date;
    return {};
}

QString NotADateMessage(const QString &text)
{
    return QStringLiteral("\"%1\" is not a date. Type a date such as 2026-12-20, 20 Dec 2026 or "
                          "20/12/2026.")
        .arg(text.trimmed());
}

} // namespace widgets
