#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Delimited-text export and import of a table, as the data manager and the import wizard use
// them. Date and time formats use the program's letters: d, dd, m, mm, y/yy (two digits), yyyy
// for dates; h, hh, n, nn, s, ss, z, zzz and "am/pm" for times.
namespace db {

class DataSet;
class Table;
struct FieldDef;

struct DelimitedFormat
{
    QChar delimiter = QLatin1Char(',');
    bool header = false; // the first line holds the field names
    QStringList fields {}; // the fields written or filled, in order; empty = all in field order
    QString dateFormat = QStringLiteral("yyyy-mm-dd");
    QString timeFormat = QStringLiteral("hh:nn");
    QChar decimal = QLatin1Char('.');
    // Export: when set, the text written for a field in place of its formatted text (a form's
    // masking of protected fields); quoted as any value.
    std::function<QString(const FieldDef &def, const QString &text)> shown {};
};

// Writes every row of `set`, from the first, to `path`. Values whose text holds the delimiter, a
// double quote or a line break (a decimal comma under a comma delimiter, say) are enclosed in
// double quotes (inner quotes doubled); empty values are written as nothing.
void exportDelimited(DataSet &set, const QString &path, const DelimitedFormat &format);

struct ImportResult
{
    int rows = 0; // the rows appended
    int cutValues = 0; // text values longer than their field, stored cut to its size
    std::vector<int> cutLines {}; // the lines that held them, in order
};

// Appends one row to `table` per line of `path`, a UTF-8 text (after the header line when there
// is one), the columns filling the fields in order; quoted values may hold delimiters, doubled
// quotes and line breaks. Runs in one transaction: text that is not UTF-8, a quoted value that is
// not closed, a value holding a NUL character, a value beyond the fields filled, a value that
// does not convert or a key violation leaves the table as it was and raises the error, naming
// the line. A text longer than its field is stored cut to the field's size and counted.
ImportResult importDelimited(Table &table, const QString &path, const DelimitedFormat &format);

// importDelimited() of lines already read; a line break ends a line as in a file.
ImportResult importDelimitedText(Table &table, const QString &text, const DelimitedFormat &format);

} // namespace db
