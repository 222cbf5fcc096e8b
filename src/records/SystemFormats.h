#pragma once

#include <QLocale>
#include <QString>

// The user's regional date and time formats in the program's format letters (d, m, y for dates;
// h, n, s, z and "am/pm" for times), as the import wizard offers them and the table export
// writes them. The locale defaults to the program's (the system's unless set otherwise).
QString SystemShortDateFormat(const QLocale &locale = QLocale());
// The long time format without its time-zone part, which a time of day does not carry.
QString SystemLongTimeFormat(const QLocale &locale = QLocale());
