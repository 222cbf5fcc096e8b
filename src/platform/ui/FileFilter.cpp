/*
 * Converts pipe-separated pairs of description and patterns into Qt's file-filter syntax.
 */
#include "platform/ui/FileFilter.h"

#include <QStringList>

namespace ui {

QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are taken two at a time, so a lone trailing description is dropped. For example,
    // "Text|*.txt;*.log|All" gives "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries.append(parts[i].trimmed() + QStringLiteral(" (") + patterns.simplified()
                       + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace ui
