/*
 * Converts between a caller's QVariant values and the SqlValue storage forms of each field type,
 * and reads and writes the date, time and date-time texts those forms use. toStorage picks one
 * helper per type. Each helper turns blank text into NULL and throws err::ConversionError through
 * notValid for anything its type cannot hold. fromStorage works the other way and accepts any
 * stored kind, so values written by other SQL still read back as the field's type. The stored-form
 * checks are templates over QString and byte views, so they can test UTF-8 bytes without
 * converting them.
 */
#include "platform/db/Value.h"

#include "platform/db/Characters.h"
#include "platform/errors/Exceptions.h"

#include <cmath>

namespace db {

namespace {

// 86,400,000; timeValue wraps day fractions by it.
constexpr int kMsecsPerDay = 24 * 60 * 60 * 1000;

// Always throws; the message quotes the raw value, the type word and the field.
[[noreturn]] void notValid(const QVariant &value, const char *what, const QString &fieldName)
{
    throw err::ConversionError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                                   .arg(value.toString(), QLatin1String(what), fieldName));
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

// Bool counts as a number, so Booleans pass into integer and real fields as 0 or 1.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// The text a text field stores for any value: Booleans as "True"/"False", dates and times in their
// storage forms, doubles with 15 significant digits so 1.0/3 gives "0.333333333333333".
QString textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return dateToStorage(value.toDate());
    case QMetaType::QTime:
        return timeToStorage(value.toTime());
    case QMetaType::QDateTime:
        return dateTimeToStorage(value.toDateTime());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

// Text is trimmed and must parse whole; blank text is NULL. Doubles are rounded to the nearest
// integer, so 2.4 gives 2.
SqlValue integerValue(FieldType type, const QVariant &value, const QString &fieldName)
{
    qint64 n = 0;
    if (isText(value)) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        bool ok = false;
        n = text.toLongLong(&ok);
        if (!ok)
            notValid(value, "integer", fieldName);
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        n = qRound64(value.toDouble());
    } else if (isNumber(value)) {
        n = value.toLongLong();
    } else {
        notValid(value, "integer", fieldName);
    }
    // Range checks run on the converted number, so a Word from the text "65536" or the double -0.6
    // (rounded to -1) is refused.
    if (type == FieldType::Word && (n < 0 || n > 65535))
        notValid(value, "word", fieldName);
    if (type == FieldType::Integer && (n < INT32_MIN || n > INT32_MAX))
        notValid(value, "integer", fieldName);
    return SqlValue::integer(n);
}

// Any non-zero number is true, so 0.5 stores 1. Texts match case-insensitively after trimming:
// "Yes" gives 1, "N" gives 0, and "2" throws.
SqlValue booleanValue(const QVariant &value, const QString &fieldName)
{
    if (!isText(value)) {
        if (!isNumber(value))
            notValid(value, "boolean", fieldName);
        return SqlValue::integer(value.toDouble() != 0 ? 1 : 0);
    }
    const QString text = value.toString().trimmed().toLower();
    if (text.isEmpty())
        return {};
    if (text == u"true" || text == u"t" || text == u"yes" || text == u"y" || text == u"1")
        return SqlValue::integer(1);
    if (text == u"false" || text == u"f" || text == u"no" || text == u"n" || text == u"0")
        return SqlValue::integer(0);
    notValid(value, "boolean", fieldName);
}

SqlValue realValue(FieldType type, const QVariant &value, const QString &fieldName)
{
    double v = 0;
    if (isText(value)) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        bool ok = false;
        v = text.toDouble(&ok);
        if (!ok)
            notValid(value, "floating point", fieldName);
    } else if (isNumber(value)) {
        v = value.toDouble();
    } else {
        notValid(value, "floating point", fieldName);
    }
    // Four decimals: 1.23456 stores 1.2346.
    if (type == FieldType::Currency)
        v = std::round(v * 10000.0) / 10000.0;
    return SqlValue::real(v);
}

SqlValue dateValue(FieldType type, const QVariant &value, const QString &fieldName)
{
    // Dates and date texts in storage form are taken without a date-time in local time, whose
    // making asks the system for the time zone every time.
    QDateTime dt;
    if (value.typeId() == QMetaType::QDate) {
        const QDate date = value.toDate();
        if (type == FieldType::Date && date.isValid())
            return SqlValue::text(dateToStorage(date));
        // A QDate for a DateTime field, or an invalid date, goes through a midnight date-time; an
        // invalid date leaves it invalid and throws below.
        dt = QDateTime(date, QTime(0, 0));
    } else if (value.typeId() == QMetaType::QDateTime) {
        dt = value.toDateTime();
    } else if (isText(value)) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        if (type == FieldType::Date && isStoredDate(text))
            return SqlValue::text(text);
        // Other text is tried as a stored date-time first. A text whose first ten characters form
        // a date but whose rest is no time still gives that date at midnight.
        dt = dateTimeFromStorage(text);
        if (!dt.isValid() && dateFromStorage(text).isValid())
            dt = QDateTime(dateFromStorage(text), QTime(0, 0));
    }
    // Types other than date, date-time and text leave dt invalid and are refused here.
    if (!dt.isValid())
        notValid(value, type == FieldType::Date ? "date" : "date and time", fieldName);
    // A Date field keeps only the date part, so a date-time's time of day is dropped.
    return SqlValue::text(type == FieldType::Date ? dateToStorage(dt.date())
                                                  : dateTimeToStorage(dt));
}

SqlValue timeValue(const QVariant &value, const QString &fieldName)
{
    int msecs = -1;
    switch (value.typeId()) {
    case QMetaType::QTime:
        msecs = value.toTime().isValid() ? value.toTime().msecsSinceStartOfDay() : -1;
        break;
    case QMetaType::QDateTime:
        msecs = value.toDateTime().time().msecsSinceStartOfDay();
        break;
    case QMetaType::Double: {
        // A day fraction, as the program's time arithmetic produces it.
        const double fraction = value.toDouble() - std::floor(value.toDouble());
        // 0.75 gives 64,800,000 ms, which is "18:00". The modulo turns a fraction that rounds up
        // to a whole day into "00:00" instead of a time past midnight.
        msecs = static_cast<int>(std::llround(fraction * kMsecsPerDay)) % kMsecsPerDay;
        break;
    }
    default:
        if (isText(value)) {
            const QString text = value.toString().trimmed();
            if (text.isEmpty())
                return {};
            // An exact "HH:MM" text is stored as it stands, skipping the parse and rewrite.
            if (isStoredHourMinute(text))
                return SqlValue::text(text);
            msecs = timeFromStorage(text);
        }
    }
    if (msecs < 0)
        notValid(value, "time", fieldName);
    return SqlValue::text(timeToStorage(msecs));
}

int codeOf(QChar c)
{
    return c.unicode();
}

// The byte is taken as unsigned so UTF-8 bytes above 127 never look like negative codes.
int codeOf(char c)
{
    return static_cast<unsigned char>(c);
}

// The number written by the decimal digits text[from, from + count); -1 when one is not a digit.
template<typename Text> int digitsAt(Text text, qsizetype from, qsizetype count)
{
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const int c = codeOf(text[i]);
        // A non-digit gives -1, which every caller's range check then refuses.
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

template<typename Text> bool storedDate(Text text)
{
    // Exactly ten characters with dashes at 4 and 7. A year from 1000 excludes leading-zero years
    // such as "0999", and QDate::isValid refuses impossible days and the -1 of a non-digit.
    if (text.size() != 10 || codeOf(text[4]) != '-' || codeOf(text[7]) != '-')
        return false;
    const int year = digitsAt(text, 0, 4);
    return year >= 1000 && QDate::isValid(year, digitsAt(text, 5, 2), digitsAt(text, 8, 2));
}

template<typename Text> bool storedHourMinute(Text text)
{
    // Two-digit hours only, so "7:05" is not in stored form and is rewritten as "07:05" through
    // timeFromStorage.
    if (text.size() != 5 || codeOf(text[2]) != ':')
        return false;
    const int h = digitsAt(text, 0, 2);
    const int m = digitsAt(text, 3, 2);
    return h >= 0 && h <= 23 && m >= 0 && m <= 59;
}

// Null gives a null QString; text and blob bytes are both read as UTF-8.
QString textFromStorage(const SqlValue &value)
{
    switch (value.kind) {
    case SqlValue::Null:
        return QString();
    case SqlValue::Int:
        return QString::number(value.i);
    case SqlValue::Real:
        return QString::number(value.d, 'g', 15);
    default:
        return QString::fromUtf8(value.bytes);
    }
}

} // namespace

bool isStoredDate(QStringView text)
{
    return storedDate(text);
}

bool isStoredDate(QByteArrayView text)
{
    return storedDate(text);
}

bool isStoredHourMinute(QStringView text)
{
    return storedHourMinute(text);
}

bool isStoredHourMinute(QByteArrayView text)
{
    return storedHourMinute(text);
}

bool isTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::Memo;
}

QString timeToStorage(int msecs)
{
    // Hours are not wrapped at 24, so callers pass less than a day.
    const int h = msecs / 3600000;
    const int m = msecs / 60000 % 60;
    const int s = msecs / 1000 % 60;
    const int z = msecs % 1000;
    QString text
        = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    // 45,296,789 ms gives h 12, m 34, s 56, z 789 and so "12:34:56.789", while 45,240,000 ms gives
    // just "12:34".
    if (s != 0 || z != 0)
        text += QStringLiteral(":%1").arg(s, 2, 10, QLatin1Char('0'));
    if (z != 0)
        text += QStringLiteral(".%1").arg(z, 3, 10, QLatin1Char('0'));
    return text;
}

QString timeToStorage(const QTime &time)
{
    return timeToStorage(time.msecsSinceStartOfDay());
}

int timeFromStorage(const QString &text)
{
    // The forms the engine stores, "hh:mm" and "hh:mm:ss", read without splitting the text.
    if ((text.size() == 5 || text.size() == 8) && text[2] == QLatin1Char(':')
        && (text.size() == 5 || text[5] == QLatin1Char(':'))) {
        const int h = digitsAt(text, 0, 2);
        const int m = digitsAt(text, 3, 2);
        const int s = text.size() == 8 ? digitsAt(text, 6, 2) : 0;
        if (h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59)
            return ((h * 60 + m) * 60 + s) * 1000;
    }
    // The general form: a one-digit hour is allowed ("7:05"), but the minutes must have two
    // digits, and a third part may carry a fraction of a second.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return -1;
    bool okH = false, okM = false;
    const int h = parts[0].toInt(&okH);
    const int m = parts[1].toInt(&okM);
    int s = 0, z = 0;
    if (!okH || !okM || parts[1].size() != 2 || h < 0 || h > 23 || m < 0 || m > 59)
        return -1;
    if (parts.size() == 3) {
        const QStringList sec = parts[2].split(QLatin1Char('.'));
        bool okS = false, okZ = true;
        s = sec[0].toInt(&okS);
        if (sec.size() > 2 || !okS || s < 0 || s > 59)
            return -1;
        if (sec.size() == 2)
            z = sec[1].leftJustified(3, QLatin1Char('0')).left(3).toInt(&okZ);
        if (!okZ)
            return -1;
    }
    return ((h * 60 + m) * 60 + s) * 1000 + z;
}

QString dateToStorage(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dateTimeToStorage(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDate dateFromStorage(const QString &text)
{
    // Reads only the first ten characters, so a date-time text also yields its date. QDate gives
    // an invalid date for a month such as 13.
    if (text.size() < 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return {};
    bool okY = false, okM = false, okD = false;
    const int y = QStringView(text).left(4).toInt(&okY);
    const int m = QStringView(text).mid(5, 2).toInt(&okM);
    const int d = QStringView(text).mid(8, 2).toInt(&okD);
    return okY && okM && okD ? QDate(y, m, d) : QDate();
}

QDateTime dateTimeFromStorage(const QString &text)
{
    // A bare date is midnight of that day.
    if (text.size() == 10)
        return QDateTime(dateFromStorage(text), QTime(0, 0));
    const QDate date = dateFromStorage(text);
    const int msecs = timeFromStorage(text.mid(11));
    // Needs a space after the date and at least "HH:MM" after it, so the shortest date-time text
    // has 16 characters.
    if (!date.isValid() || msecs < 0 || text.size() < 16 || text[10] != QLatin1Char(' '))
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs));
}

// Text types are never NULL: a null value becomes empty text, and a String is cut to `size`
// characters when size is positive.
SqlValue toStorage(FieldType type, int size, const QVariant &value, const QString &fieldName)
{
    if (isTextType(type)) {
        QString text = value.isNull() ? QString() : textOf(value);
        if (type == FieldType::String && size > 0 && characterCount(text) > size)
            text = leftCharacters(text, size);
        SqlValue v = SqlValue::text(text);
        // A null QString gives null bytes; the bytes are set to an empty array so the value stays
        // an empty text.
        if (v.bytes.isNull())
            v.bytes = QByteArray("", 0);
        return v;
    }
    // For other types a null value is NULL, as blank text is inside each helper. A type without a
    // case also stores NULL.
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::Integer:
    case FieldType::Word:
        return integerValue(type, value, fieldName);
    case FieldType::Boolean:
        return booleanValue(value, fieldName);
    case FieldType::Currency:
    case FieldType::Float:
        return realValue(type, value, fieldName);
    case FieldType::Date:
    case FieldType::DateTime:
        return dateValue(type, value, fieldName);
    case FieldType::Time:
        return timeValue(value, fieldName);
    default:
        return {};
    }
}

QVariant fromStorage(FieldType type, const SqlValue &value)
{
    // Text fields always read as a non-null QString, so a stored NULL becomes "".
    if (isTextType(type))
        return textFromStorage(value).isNull() ? QString(QLatin1String(""))
                                               : textFromStorage(value);
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::Integer:
    case FieldType::Word:
        // Reals are rounded, and text that is no number reads as 0.
        return value.kind == SqlValue::Int ? value.i
            : value.kind == SqlValue::Real ? qRound64(value.d)
                                           : textFromStorage(value).toLongLong();
    case FieldType::Boolean:
        // Stored text is true only for "1" or "true" in any case; every other text is false.
        return value.kind == SqlValue::Text
            ? textFromStorage(value) == u"1" || textFromStorage(value).toLower() == u"true"
            : (value.kind == SqlValue::Real ? value.d : value.i) != 0;
    case FieldType::Currency:
    case FieldType::Float:
        return value.kind == SqlValue::Int ? double(value.i)
            : value.kind == SqlValue::Real ? value.d
                                           : textFromStorage(value).toDouble();
    case FieldType::Date:
        return dateFromStorage(textFromStorage(value));
    case FieldType::Time: {
        const int msecs = timeFromStorage(textFromStorage(value));
        // Unreadable time text reads as an empty value rather than throwing.
        return msecs < 0 ? QVariant() : QVariant(QTime::fromMSecsSinceStartOfDay(msecs));
    }
    case FieldType::DateTime:
        return dateTimeFromStorage(textFromStorage(value));
    default:
        return {};
    }
}

// Booleans are INTEGER, and dates and times are TEXT, so their storage forms stay texts that
// compare in date and time order.
QString sqlTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Boolean:
        return QStringLiteral("INTEGER");
    case FieldType::Currency:
    case FieldType::Float:
        return QStringLiteral("REAL");
    default:
        return QStringLiteral("TEXT");
    }
}

} // namespace db
