/*
 * Converts the locale's Qt date and time formats into the program's letters. Dates only turn Qt's
 * month letter M into m. Times turn H into h and minutes m into n, drop the zone letter t and
 * quoted text, and write any a/ap marker as "am/pm"; example: "HH:mm:ss t" becomes "hh:nn:ss".
 */
#include "records/SystemFormats.h"

QString SystemShortDateFormat(const QLocale &locale)
{
    return locale.dateFormat(QLocale::ShortFormat).replace(QLatin1Char('M'), QLatin1Char('m'));
}

QString SystemLongTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // Quoted literal text has no counterpart in the program's letters.
            while (++i < format.size() && format[i] != QLatin1Char('\''))
                ;
        } else if (c == QLatin1Char('t')) {
            continue;
        } else if (c == QLatin1Char('H')) {
            out += QLatin1Char('h');
        } else if (c == QLatin1Char('m')) {
            out += QLatin1Char('n');
        } else if (c.toLower() == QLatin1Char('a')) {
            // An "ap" or "AP" pair is consumed whole, so it yields one "am/pm", not two.
            if (i + 1 < format.size() && format[i + 1].toLower() == QLatin1Char('p'))
                ++i;
            out += QLatin1String("am/pm");
        } else {
            out += c;
        }
    }
    // Trimming removes the space that a dropped trailing t leaves behind.
    return out.trimmed();
}
