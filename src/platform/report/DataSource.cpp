/*
 * Linear search in which the first case-insensitive match wins, so duplicate names resolve to the
 * lowest index.
 */
#include "platform/report/DataSource.h"

namespace report {

int indexOfName(const QStringList &names, const QString &name)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace report
