#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Delimited-text export and import of a table, as the data manager and the import wizard use
// them. Date and time formats use the program's letters: d, dd, m, mm, y/yy (two digits), yyyy
// for dates; h, hh, n, nn, s, ss, z, zzz and "am/pm" for times.
namespace db {

class DataSet;
class Table;

struct DelimitedFormat
{
    QChar delimiter = QLatin1Char(',');
    bool header = false; // the first line holds the field names
    QStringList fields {}; // the fields written or filled, in order; empty = all in field order
    QString dateFormat = QStringLiteral("yyyy-mm-dd");
    QString timeFormat = QStringLiteral("hh:nn");
    QChar decimal = QLatin1Char('.');
};

// Writes every row of `set`, from the first, to `path`. Values whose text holds the delimiter, a
// double quote or a line break (a decimal comma under a comma delimiter, say) are enclosed in
// double quotes (inner quotes doubled); empty values are written as nothing.
void exportDelimited(DataSet &set, const QString &path, const DelimitedFormat &format);

// Appends one row to `table` per line of `path` (after the header line when there is one), the
// columns filling the fields in order; quoted values may hold delimiters, doubled quotes and
// line breaks. Runs in one transaction: a value that does not convert or a key violation leaves
// the table as it was and raises the error, naming the line. Returns the rows appended.
int importDelimited(Table &table, const QString &path, const DelimitedFormat &format);

} // namespace db
