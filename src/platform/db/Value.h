#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>

#include <cstdint>

// Field types and the value forms kept in storage. The forms are fixed so that SQL text written
// by the program compares correctly with stored values: times "HH:MM" (":SS", ".zzz" only when
// not zero), dates "yyyy-MM-dd", date-times "yyyy-MM-dd HH:MM:SS", Booleans 0/1, currency
// rounded to 4 decimals; strings are never NULL, other types are NULL when empty.
namespace db {

enum class FieldType {
    String,
    Integer,
    Word,
    Boolean,
    Currency,
    Date,
    Time,
    DateTime,
    Float,
    Memo
};

// One value as SQLite stores it; text is kept as UTF-8 so a walk converts only what it reads.
struct SqlValue
{
    enum Kind : std::uint8_t { Null, Int, Real, Text, Blob };
    Kind kind = Null;
    qint64 i = 0;
    double d = 0;
    QByteArray bytes;

    static SqlValue integer(qint64 v) { return {Int, v, 0, {}}; }
    static SqlValue real(double v) { return {Real, 0, v, {}}; }
    static SqlValue text(const QString &v) { return {Text, 0, 0, v.toUtf8()}; }
    static SqlValue blob(const QByteArray &v) { return {Blob, 0, 0, v}; }
    bool isNull() const { return kind == Null; }
    bool operator==(const SqlValue &o) const
    {
        return kind == o.kind && i == o.i && d == o.d && bytes == o.bytes;
    }
};

bool isTextType(FieldType type);

// Storage form of a time of day from whole milliseconds since midnight.
QString timeToStorage(int msecs);
QString timeToStorage(const QTime &time);
// Milliseconds since midnight of "H:MM", "HH:MM:SS" or "HH:MM:SS.zzz"; -1 when not a time.
int timeFromStorage(const QString &text);
QString dateToStorage(const QDate &date);
QString dateTimeToStorage(const QDateTime &dateTime);
QDate dateFromStorage(const QString &text);
QDateTime dateTimeFromStorage(const QString &text);
// Whether `text` is a date or a time of day written exactly in its storage form ("yyyy-MM-dd",
// a year from 1000; "HH:MM"), so it is stored and written out as it stands.
bool isStoredDate(QStringView text);
bool isStoredDate(QByteArrayView text);
bool isStoredHourMinute(QStringView text);
bool isStoredHourMinute(QByteArrayView text);

// Converts a caller's value to its storage form for a field of `type` and `size` (strings are cut
// to size). Throws err::ConversionError for a value the type cannot hold; `fieldName` names the
// field in that message.
SqlValue toStorage(FieldType type, int size, const QVariant &value, const QString &fieldName);
// The caller's form of a stored value: QString, qint64, bool, double, QDate, QTime or QDateTime;
// a null QVariant for an empty non-string value.
QVariant fromStorage(FieldType type, const SqlValue &value);
// The SQL type a column of `type` is declared with; its affinity keeps the storage forms intact.
QString sqlTypeOf(FieldType type);

} // namespace db
