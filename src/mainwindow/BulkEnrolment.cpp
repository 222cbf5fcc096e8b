#include "mainwindow/BulkEnrolment.h"

#include "engine/ClassClash.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/VelStrings.h"

namespace {

// The index of the comma that ends the first field (a comma inside double quotes does not), or
// the line's length when there is none.
qsizetype firstFieldEnd(const QString &line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u',' && !quoted)
            return i;
    }
    return line.size();
}

} // namespace

BulkEnrolmentLine ReadBulkEnrolmentLine(const QString &line)
{
    BulkEnrolmentLine read;
    if (line.count(QLatin1Char('"')) % 2 != 0) {
        read.Problem = TranslateText(QStringLiteral("a double quote is not closed"));
        return read;
    }
    read.StudentID = GetCsvField(line, QLatin1Char(','), 0);
    read.ClassTypes = engine::splitCommaText(line.mid(firstFieldEnd(line) + 1));
    if (read.StudentID.isEmpty())
        read.Problem = TranslateText(QStringLiteral("no student ID"));
    else if (read.ClassTypes.isEmpty())
        read.Problem = TranslateText(QStringLiteral("no class type"));
    else if (read.ClassTypes.contains(QString()))
        read.Problem
            = TranslateText(QStringLiteral("an empty class type has no sections, so no schedule"));
    return read;
}
