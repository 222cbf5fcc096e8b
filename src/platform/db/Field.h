#pragma once

#include "platform/db/Value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// A handle on one field of a data set's current row (or of its edit buffer while editing).
// Setters need the data set in edit or insert state; a value the field's type cannot hold
// raises err::ConversionError. Strings are cut silently to the field's size.
namespace db {

class DataSet;
struct FieldDef;

class Field
{
public:
    Field(DataSet *set, int index) : m_set(set), m_index(index) { }

    QString name() const;
    FieldType type() const;
    int size() const;
    bool required() const;
    int index() const { return m_index; }

    QVariant value() const;
    void setValue(const QVariant &value);

    QString asString() const;
    // The stored form (DataSet::storedValue).
    const SqlValue *stored() const;
    void setAsString(const QString &value) { setValue(value); }
    qint64 asInteger() const;
    void setAsInteger(qint64 value) { setValue(value); }
    double asFloat() const;
    void setAsFloat(double value) { setValue(value); }
    bool asBoolean() const;
    void setAsBoolean(bool value) { setValue(value); }
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &value) { setValue(value); }
    QDate asDate() const;
    void setAsDate(const QDate &value) { setValue(value); }
    QTime asTime() const;
    void setAsTime(const QTime &value) { setValue(value); }
    // Empty: NULL, or an empty text for string fields.
    bool isNull() const;
    void clear() { setValue(QVariant()); }
    // The text a grid shows: Booleans "True"/"False", currency with two decimals, times and
    // dates in their storage forms.
    QString displayText() const;

private:
    DataSet *m_set;
    int m_index;
};

} // namespace db
