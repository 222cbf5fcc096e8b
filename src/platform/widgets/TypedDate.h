#pragma once

#include <QDate>
#include <QString>

// Dates as people type them into a date field.
namespace widgets {

// The date `text` names, in any of the forms a user types: "2026-12-20", "20 Dec 2026" (or the
// month's full name), the locale's short form (its own order of day and month wins where the
// text fits it), and the day first "20/12/2026" (also with "." or "-"). A two-digit year falls
// within 80 years before and 20 after today. An invalid QDate when the text is no date.
QDate ParseTypedDate(const QString &text);

// The message refusing `text`, which is no date.
QString NotADateMessage(const QString &text);

} // namespace widgets
