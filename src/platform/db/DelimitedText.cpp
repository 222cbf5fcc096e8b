/*
 * Writes a data set's rows to a delimited text file and appends the rows of such a text to a
 * table. Formats turns the program's date and time letters into Qt's once per call. On export,
 * each value is either copied from its stored bytes by appendStored or formatted and quoted by
 * exportValue, and the output is buffered and written in 64 KiB chunks. On import, the whole text
 * is split into records by nextRecord, checked by checkRecord and converted field by field by
 * importValue. All rows go in under one transaction, and a failure is raised again with the
 * record's first line number.
 */
#include "platform/db/DelimitedText.h"

#include "platform/db/Characters.h"
#include "platform/db/Database.h"
#include "platform/db/EngineCode.h"
#include "platform/db/KeyWording.h"
#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace db {

namespace {

// The program's format letters as Qt's.
QString qtFormat(const QString &format, bool time)
{
    QString f = format;
    // "am/pm" is replaced before the letters are mapped so that its 'm' is not turned into a
    // month; the resulting "AP" passes through unchanged.
    f.replace(QLatin1String("am/pm"), QLatin1String("AP"), Qt::CaseInsensitive);
    QString out;
    // The loop works on runs of one repeated letter. For example, the date "dd/mm/yy" becomes
    // "dd/MM/yy" and the time "hh:nn" becomes "hh:mm"; under a time, 'm' is kept as it is.
    for (qsizetype i = 0; i < f.size();) {
        qsizetype run = 1;
        while (i + run < f.size() && f[i + run] == f[i])
            ++run;
        const QChar c = f[i];
        const QString letters = f.mid(i, run);
        if (c == QLatin1Char('m') && !time)
            out += QString(run, QLatin1Char('M'));
        else if (c == QLatin1Char('n'))
            out += QString(run, QLatin1Char('m'));
        else if (c == QLatin1Char('y'))
            out += run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        else
            out += letters;
        i += run;
    }
    return out;
}

// A time format and its shorter forms without the trailing parts (milliseconds, then seconds),
// so that "8:30" reads under a format that also names seconds and milliseconds.
QStringList timeForms(const QString &format)
{
    // This matches a trailing "AP", with any spaces before it, so that the marker is kept on every
    // shorter form.
    static const QRegularExpression marker(QStringLiteral("\\s*AP$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString suffix = marker.match(format).captured();
    QString body = format.left(format.size() - suffix.size());
    QStringList forms {format};
    for (;;) {
        qsizetype cut = body.size();
        while (cut > 0 && body[cut - 1].isLetter())
            --cut;
        // A body made only of letters has no trailing part left to drop.
        if (cut == 0)
            break;
        body.truncate(cut - 1);
        if (std::all_of(body.begin(), body.end(), [](QChar c) { return c.isLetter(); }))
            break;
        forms << body + suffix;
    }
    return forms;
}

// Holds the export and import forms derived from a DelimitedFormat, so that the letters are
// converted once per call rather than once per value.
struct Formats
{
    explicit Formats(const DelimitedFormat &format)
        : date(qtFormat(format.dateFormat, false)), time(qtFormat(format.timeFormat, true)),
          decimal(format.decimal), storedDates(date == QLatin1String("yyyy-MM-dd")),
          storedTimes(time == QLatin1String("hh:mm")), times(timeForms(time))
    {
    }
    QString date, time;
    QChar decimal;
    // The formats are the storage forms: values in those forms pass unconverted.
    bool storedDates;
    bool storedTimes;
    // These are the time forms that import tries, the full one first and then each shorter one, as
    // built by timeForms.
    QStringList times;
};

// Any value holding the delimiter (a decimal comma, a date separator), a double quote or a line
// break is enclosed in double quotes, its inner quotes doubled, so that it reads back as one.
QString quotedIfNeeded(QString text, QChar delimiter)
{
    // A carriage return counts as well as a line feed, because nextRecord ends a record at either
    // one.
    if (text.contains(delimiter) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1Char('"'), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

// The text of a field's value in the export's formats, before any quoting.
QString exportText(const Field &field, const Formats &f)
{
    // Field::isNull also counts an empty text value as null, so both kinds are written as nothing.
    if (field.isNull())
        return {};
    switch (field.type()) {
    case FieldType::Date:
        return field.asDate().toString(f.date);
    case FieldType::Time:
        return field.asTime().toString(f.time);
    case FieldType::DateTime:
        return field.asDateTime().toString(f.date + QLatin1Char(' ') + f.time);
    case FieldType::Float:
    case FieldType::Currency:
        // The text comes from asString, for example "3.5", and the point is swapped for the
        // export's decimal mark. Under a ',' mark this gives "3,5", which quotedIfNeeded then
        // quotes when the delimiter is also ','.
        return field.asString().replace(QLatin1Char('.'), f.decimal);
    default:
        return field.asString();
    }
}

QString exportValue(DataSet &set, int p, const Formats &f, const DelimitedFormat &format)
{
    const QString text = exportText(set.field(p), f);
    // The shown callback sees the formatted text and replaces it before quoting, so a masked value
    // is quoted by the same rules as any other.
    return quotedIfNeeded(format.shown ? format.shown(set.fieldDef(p), text) : text,
                          format.delimiter);
}

// Appends to `line` the bytes exportValue() would give for `value`, a stored value of a field
// of `type`, where they are the stored bytes themselves; false where the value needs
// exportValue().
bool appendStored(QByteArray &line, FieldType type, const SqlValue *value, const Formats &f,
                  const QByteArray &delimiter)
{
    // With no stored value, the caller falls back on exportValue.
    if (!value)
        return false;
    // A null is written as nothing, which is also what exportValue gives for it.
    if (value->isNull())
        return true;
    const QByteArray &bytes = value->bytes;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        // Text is copied only if it would not need quoting and is valid UTF-8; anything else goes
        // through exportValue, which quotes it.
        if (value->kind != SqlValue::Text || bytes.contains(delimiter) || bytes.contains('"')
            || bytes.contains('\n') || bytes.contains('\r') || !bytes.isValidUtf8())
            return false;
        line += bytes;
        return true;
    case FieldType::Integer:
    case FieldType::Word:
        if (value->kind != SqlValue::Int)
            return false;
        line += QByteArray::number(value->i);
        return true;
    case FieldType::Date:
        // Stored dates pass only when the export uses the storage form and the bytes are checked
        // to be in that form.
        if (!f.storedDates || value->kind != SqlValue::Text || !isStoredDate(bytes))
            return false;
        line += bytes;
        return true;
    case FieldType::Time:
        if (!f.storedTimes || value->kind != SqlValue::Text || !isStoredHourMinute(bytes))
            return false;
        line += bytes;
        return true;
    // Other types, such as floats, Booleans and date-times, always go through exportValue.
    default:
        return false;
    }
}

// The next record of `text` from `pos`: its values, or nothing at the end. Characters are
// taken into a value by runs, between the quotes, delimiters and line breaks that end them.
// `lines` counts the line breaks passed, those inside quoted values too. A quoted value that is
// not closed before the end of the text raises a parser error.
std::optional<QStringList> nextRecord(const QString &text, qsizetype &pos, QChar delimiter,
                                      int &lines)
{
    if (pos >= text.size())
        return std::nullopt;
    QStringList values;
    values.reserve(16);
    QString value;
    bool quoted = false;
    // `run` marks where the characters not yet added to `value` begin, and take() adds text[run,
    // pos).
    qsizetype run = pos;
    const auto take = [&] { value += QStringView(text).sliced(run, pos - run); };
    // A CR followed by LF is counted only at the LF, so CRLF inside a quoted value counts as one
    // line.
    const auto lineBreakAt = [&](qsizetype i) {
        return text[i] == QLatin1Char('\n')
            || (text[i] == QLatin1Char('\r')
                && (i + 1 == text.size() || text[i + 1] != QLatin1Char('\n')));
    };
    while (pos < text.size()) {
        const QChar c = text[pos];
        // Characters inside quotes are skipped here and added later by take() as one run, when the
        // closing quote is reached.
        if (quoted) {
            if (c != QLatin1Char('"')) {
                if (lineBreakAt(pos))
                    ++lines;
                ++pos;
                continue;
            }
            take();
            if (pos + 1 < text.size() && text[pos + 1] == QLatin1Char('"')) {
                value += c;
                ++pos;
            } else {
                quoted = false;
            }
        } else if (c == QLatin1Char('"')) {
            take();
            quoted = true;
        } else if (c == delimiter) {
            take();
            values << value;
            value.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            take();
            ++pos;
            if (c == QLatin1Char('\r') && pos < text.size() && text[pos] == QLatin1Char('\n'))
                ++pos;
            ++lines;
            values << value;
            return values;
        } else {
            ++pos;
            continue;
        }
        // The quote or delimiter just handled is left out of the next run.
        run = ++pos;
    }
    if (quoted)
        throw err::ParserError(QStringLiteral("a quoted value is not closed."));
    // The last record may end without a line break. A text that ends with one returns no empty
    // record, because pos has already reached the end.
    take();
    values << value;
    return values;
}

// The number of the line of `bytes` that holds the first byte sequence that is not UTF-8.
int firstLineNotUtf8(const QByteArray &bytes)
{
    int number = 1;
    // Lines are split at LF only, and numbering starts at 1.
    for (QByteArrayView rest(bytes); !rest.isEmpty(); ++number) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end);
        if (!line.isValidUtf8())
            return number;
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
    }
    // This is reached only if every line is valid, and it gives one past the last line.
    return number;
}

// Refuses a record that cannot be stored as it stands: a NUL character, which would end the
// value, or a value beyond the fields that are filled, which would be lost.
void checkRecord(const QStringList &values, size_t fields, const QString &tableName)
{
    for (const QString &value : values)
        if (value.contains(QChar(0)))
            throw err::ConversionError(QStringLiteral("a value holds a NUL character."));
    // Extra values that hold only spaces are accepted, so that a trailing delimiter is allowed.
    // With three fields, "a,b,c," passes, while "a,b,c,d" raises "4 fields, where the table T
    // takes 3."
    for (qsizetype k = qsizetype(fields); k < values.size(); ++k)
        if (!values[k].trimmed().isEmpty())
            throw err::ConversionError(QStringLiteral("%1 fields, where the table %2 takes %3.")
                                           .arg(values.size())
                                           .arg(tableName)
                                           .arg(fields));
}

QVariant importValue(FieldType type, const QString &raw, const Formats &f)
{
    const QString text = raw.trimmed();
    // A blank value becomes a null QVariant, which leaves the field empty.
    if (text.isEmpty())
        return {};
    switch (type) {
    case FieldType::Date: {
        // The storage form goes to the field as it stands, as it would after parsing.
        if (f.storedDates && isStoredDate(text))
            return text;
        QDate d = QDate::fromString(text, f.date);
        // Qt reads a two-digit year as 19yy, so years before 1950 are moved a century on: "05"
        // gives 2005, while "75" stays 1975.
        if (d.isValid() && !f.date.contains(QLatin1String("yyyy")) && d.year() < 1950)
            d = d.addYears(100);
        // A date that does not parse is passed on as its text.
        return d.isValid() ? QVariant(d) : QVariant(text);
    }
    case FieldType::Time:
        if (f.storedTimes && isStoredHourMinute(text))
            return text;
        // The full time form is tried first and then each shorter one, so "8:30" parses under
        // "hh:mm:ss".
        for (const QString &form : f.times) {
            const QTime t = QTime::fromString(text, form);
            if (t.isValid())
                return t;
        }
        return text;
    case FieldType::DateTime:
        for (const QString &form : f.times) {
            const QDateTime dt = QDateTime::fromString(text, f.date + QLatin1Char(' ') + form);
            if (dt.isValid())
                return dt;
        }
        return text;
    case FieldType::Float:
    case FieldType::Currency:
        // The decimal mark becomes a point, so "3,5" under a ',' mark becomes "3.5".
        return QString(text).replace(f.decimal, QLatin1Char('.'));
    default:
        // Other types, strings among them, receive the value untrimmed, keeping its spaces.
        return raw;
    }
}

std::vector<int> fieldPositions(DataSet &set, const QStringList &fields)
{
    std::vector<int> positions;
    // With no field list, every field is used in field order; otherwise the names are trimmed and
    // looked up in the given order.
    if (fields.isEmpty()) {
        for (int i = 0; i < set.fieldCount(); ++i)
            positions.push_back(i);
    } else {
        for (const QString &name : fields)
            positions.push_back(set.fieldByName(name.trimmed()).index());
    }
    return positions;
}

} // namespace

void exportDelimited(DataSet &set, const QString &path, const DelimitedFormat &format)
{
    QFile file(path);
    // Text mode lets the platform translate each '\n' as it is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw err::FileCreateError(QStringLiteral("Cannot create file \"%1\"").arg(path));
    const Formats f(format);
    const std::vector<int> positions = fieldPositions(set, format.fields);
    // The delimiter is encoded once as UTF-8 bytes for the byte path.
    const QByteArray delimiter = QString(format.delimiter).toUtf8();
    // Half a surrogate pair is a delimiter only as text, where it may join the next character;
    // values shown otherwise than stored go through their text too.
    const bool byteLines = !format.delimiter.isSurrogate() && !format.shown;
    QByteArray out;
    if (format.header) {
        QStringList names;
        for (int p : positions)
            names << set.fieldDef(p).name;
        // The header names are joined without quoting.
        out += names.join(format.delimiter).toUtf8() + '\n';
    }
    // The buffer is written out once it reaches 65,536 bytes, which bounds memory on large tables.
    constexpr qsizetype kWriteAt = 1 << 16;
    // Controls are disabled for the whole walk and enabled again on both the normal and the error
    // path.
    set.disableControls();
    try {
        QStringList values;
        for (set.first(); !set.eof(); set.next()) {
            if (byteLines) {
                for (size_t k = 0; k < positions.size(); ++k) {
                    // The delimiter goes before every value except the first.
                    if (k > 0)
                        out += delimiter;
                    const int p = positions[k];
                    if (!appendStored(out, set.fieldDef(p).type, set.storedValue(p), f, delimiter))
                        out += exportValue(set, p, f, format).toUtf8();
                }
            } else {
                values.clear();
                for (int p : positions)
                    values << exportValue(set, p, f, format);
                out += values.join(format.delimiter).toUtf8();
            }
            out += '\n';
            if (out.size() >= kWriteAt) {
                file.write(out);
                out.clear();
            }
        }
    } catch (...) {
        set.enableControls();
        throw;
    }
    set.enableControls();
    file.write(out);
    file.flush();
    // A write failure in any chunk, or in the final flush, shows up here.
    if (file.error() != QFile::NoError)
        throw err::FileCreateError(QStringLiteral("Cannot write file \"%1\"").arg(path));
}

ImportResult importDelimited(Table &table, const QString &path, const DelimitedFormat &format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw err::FileOpenError(QStringLiteral("Cannot open file \"%1\"").arg(path));
    // The whole file is read at once, so that its UTF-8 check and the line numbers cover all of
    // it.
    const QByteArray bytes = file.readAll();
    if (!bytes.isValidUtf8())
        throw err::ConversionError(
            QStringLiteral("Line %1: the text is not UTF-8.").arg(firstLineNotUtf8(bytes)));
    return importDelimitedText(table, QString::fromUtf8(bytes), format);
}

ImportResult importDelimitedText(Table &table, const QString &text, const DelimitedFormat &format)
{
    if (!table.active())
        table.open();
    const Formats f(format);
    const std::vector<int> positions = fieldPositions(table, format.fields);
    Database &db = table.database();
    // The transaction is started and ended only if none was running; otherwise the caller's
    // transaction takes the rows and decides their fate.
    const bool own = !db.inTransaction();
    if (own)
        db.startTransaction();
    // `line` is the first line of the current record, and `passed` counts the line breaks consumed
    // so far.
    int line = 1;
    int passed = 0;
    ImportResult result;
    table.disableControls();
    try {
        qsizetype pos = 0;
        // The header record is skipped, but its line breaks are still counted.
        if (format.header)
            nextRecord(text, pos, format.delimiter, passed);
        for (;;) {
            line = passed + 1;
            const auto values = nextRecord(text, pos, format.delimiter, passed);
            if (!values)
                break;
            // A blank line, or one holding only spaces, appends no row.
            if (values->size() == 1 && values->first().trimmed().isEmpty())
                continue;
            // The record is checked before append(), so a refused record leaves no new row behind.
            checkRecord(*values, positions.size(), table.tableName());
            bool cut = false;
            table.append();
            // When a record has fewer values than fields, the remaining fields are left as
            // append() set them.
            for (size_t k = 0; k < positions.size() && qsizetype(k) < values->size(); ++k) {
                const FieldDef &def = table.fieldDef(positions[k]);
                const QVariant value = importValue(def.type, values->at(qsizetype(k)), f);
                // The value is counted as cut when its character count exceeds the field's size.
                if (def.type == FieldType::String && def.size > 0
                    && characterCount(value.toString()) > def.size) {
                    cut = true;
                    ++result.cutValues;
                }
                table.field(positions[k]).setValue(value);
            }
            table.post();
            ++result.rows;
            // A record's line is recorded once, however many of its values were cut.
            if (cut)
                result.cutLines.push_back(line);
        }
        if (own)
            db.commit();
    } catch (const err::KesError &e) {
        // The pending append is cancelled before rollback, so the table's state matches the
        // rolled-back data.
        table.cancel();
        table.enableControls();
        if (own)
            db.rollback();
        // A key violation is reported by its phrase rather than its message.
        const auto *duplicate = dynamic_cast<const KeyViolationError *>(&e);
        const QString message = QStringLiteral("Line %1: %2")
                                    .arg(line)
                                    .arg(duplicate ? duplicate->phrase() : e.message());
        if (e.kind() == err::Kind::Engine)
            throw err::EngineError(static_cast<const err::EngineError &>(e).code(), message);
        if (e.kind() == err::Kind::DataSet)
            throw err::DataSetError(message);
        if (e.kind() == err::Kind::Parser)
            throw err::ParserError(message);
        throw err::ConversionError(message);
    }
    table.enableControls();
    return result;
}

} // namespace db
