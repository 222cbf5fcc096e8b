/*
 * A Field reads and writes one field of its DataSet by index, looking up the definition and value
 * there on each call. The as* readers turn the value into the requested type, reading the stored
 * text or integer first where the data set has one. A null value gives zero, false or an empty
 * result, and text that does not parse raises ConversionError naming the value.
 */
#include "platform/db/Field.h"

#include "platform/db/DataSet.h"
#include "platform/errors/Exceptions.h"

namespace db {

namespace {

// Under this day zero, asFloat turns 1899-12-31 into 1 and 1900-01-01 into 2.
const QDate kDayZero(1899, 12, 30); // day 0 of the program's date-time numbers

[[noreturn]] void cannotConvert(const Field &field, const char *to)
{
    throw err::ConversionError(
        QStringLiteral("'%1' is not a valid %2 value").arg(field.asString(), QLatin1String(to)));
}

} // namespace

QString Field::name() const
{
    return m_set->fieldDef(m_index).name;
}

FieldType Field::type() const
{
    return m_set->fieldDef(m_index).type;
}

int Field::size() const
{
    return m_set->fieldDef(m_index).size;
}

bool Field::required() const
{
    return m_set->fieldDef(m_index).required;
}

QVariant Field::value() const
{
    return m_set->value(m_index);
}

void Field::setValue(const QVariant &value)
{
    m_set->setValue(m_index, value);
}

const SqlValue *Field::stored() const
{
    return m_set->storedValue(m_index);
}

QString Field::asString() const
{
    // The data set's text is preferred. Only a null QString falls through, so an empty stored text
    // is returned as it is.
    QString stored = m_set->text(m_index);
    if (!stored.isNull())
        return stored;
    const QVariant v = value();
    if (v.isNull())
        return isTextType(type()) ? v.toString() : QString();
    switch (type()) {
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Currency:
    case FieldType::Float:
        // 'g' with 15 significant digits gives 0.1 as "0.1" rather than with trailing digits.
        return QString::number(v.toDouble(), 'g', 15);
    case FieldType::Date:
        return dateToStorage(v.toDate());
    case FieldType::Time:
        return timeToStorage(v.toTime());
    case FieldType::DateTime:
        return dateTimeToStorage(v.toDateTime());
    default:
        return v.toString();
    }
}

qint64 Field::asInteger() const
{
    const FieldType t = type();
    // A stored integer of an integer field is returned without going through QVariant.
    if (const SqlValue *stored = m_set->storedValue(m_index); stored
        && stored->kind == SqlValue::Int && (t == FieldType::Integer || t == FieldType::Word))
        return stored->i;
    const QVariant v = value();
    // isNull also treats an empty text as null, so an empty string field reads as 0 instead of
    // raising.
    if (isNull())
        return 0;
    switch (type()) {
    case FieldType::Integer:
    case FieldType::Word:
        return v.toLongLong();
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    case FieldType::Currency:
    case FieldType::Float:
        // qRound64 rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qRound64(v.toDouble());
    case FieldType::String:
    case FieldType::Memo: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            cannotConvert(*this, "integer");
        return n;
    }
    default:
        cannotConvert(*this, "integer");
    }
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (isNull())
        return 0;
    switch (type()) {
    case FieldType::Time:
        // A time is a fraction of a day: 06:00 gives 0.25 and 12:00 gives 0.5.
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    case FieldType::Date:
        return double(kDayZero.daysTo(v.toDate()));
    case FieldType::DateTime:
        return double(kDayZero.daysTo(v.toDateTime().date()))
            + v.toDateTime().time().msecsSinceStartOfDay() / 86400000.0;
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    case FieldType::String:
    case FieldType::Memo: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            cannotConvert(*this, "floating point");
        return d;
    }
    default:
        return v.toDouble();
    }
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (isNull())
        return false;
    switch (type()) {
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::Integer:
    case FieldType::Word:
        return v.toLongLong() != 0;
    case FieldType::String:
    case FieldType::Memo: {
        const QString t = v.toString().trimmed().toLower();
        // The accepted words are compared after trimming and lower-casing, so " YES " is true.
        if (t == u"true" || t == u"t" || t == u"yes" || t == u"y" || t == u"1")
            return true;
        if (t == u"false" || t == u"f" || t == u"no" || t == u"n" || t == u"0")
            return false;
        cannotConvert(*this, "boolean");
    }
    default:
        cannotConvert(*this, "boolean");
    }
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (isNull())
        return {};
    switch (type()) {
    case FieldType::Date:
        // A date becomes midnight of that day, and a time is placed on day zero.
        return QDateTime(v.toDate(), QTime(0, 0));
    case FieldType::Time:
        return QDateTime(kDayZero, v.toTime());
    case FieldType::DateTime:
        return v.toDateTime();
    case FieldType::String:
    case FieldType::Memo: {
        // Text is read by dateTimeFromStorage, and an invalid result raises an error.
        QDateTime dt = dateTimeFromStorage(v.toString().trimmed());
        if (!dt.isValid())
            cannotConvert(*this, "date and time");
        return dt;
    }
    default:
        cannotConvert(*this, "date and time");
    }
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

QTime Field::asTime() const
{
    // A time of day is read as it is: pairing it with a day would look up the local time zone.
    if (type() == FieldType::Time)
        return isNull() ? QTime() : value().toTime();
    if (type() == FieldType::String || type() == FieldType::Memo) {
        // A negative result from timeFromStorage means the text is not a time, so the code falls
        // back on asDateTime.
        const int msecs = timeFromStorage(asString().trimmed());
        if (msecs >= 0)
            return QTime::fromMSecsSinceStartOfDay(msecs);
    }
    // Here a date gives midnight and a date-time gives its own time.
    return asDateTime().time();
}

bool Field::isNull() const
{
    const QVariant v = value();
    // For text types an empty string counts as null, as well as a null variant.
    return v.isNull() || (isTextType(type()) && v.toString().isEmpty());
}

QString Field::displayText() const
{
    // Currency is shown with exactly two decimals: 3.456 gives "3.46".
    if (type() == FieldType::Currency && !isNull())
        return QString::number(value().toDouble(), 'f', 2);
    return asString();
}

} // namespace db
