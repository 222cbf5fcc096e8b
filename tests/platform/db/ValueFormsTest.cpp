/*
 * Checks that db::toStorage turns a field type, a size and an input value into one fixed SqlValue
 * form, and that it throws err::ConversionError for values the type cannot hold. Each FormCase
 * goes through toStorage and is compared by its kind and by the text that textOf makes of it, so
 * integer, real and text results share one column of expected strings. A last test sends
 * millisecond times through timeToStorage and back through timeFromStorage.
 */
#include "CaseName.h"
#include "platform/db/Value.h"
#include "platform/errors/Exceptions.h"

#include <gtest/gtest.h>

using db::FieldType;
using db::SqlValue;

namespace {

// One table row: type, size and input go into toStorage, and kind and stored are what must come
// out.
struct FormCase
{
    FieldType type;
    // The character limit of a String field; the other types here pass 0.
    int size;
    QVariant in;
    SqlValue::Kind kind;
    QString stored; // text form, or the number as text
};

// gtest calls this to print a failing parameter: the type as its integer, then the input as text.
void PrintTo(const FormCase &c, std::ostream *os)
{
    *os << int(c.type) << " " << c.in.toString().toStdString();
}

class StorageForm : public ::testing::TestWithParam<FormCase>
{
};

// Renders any stored value as one string so that every case can compare against stored; Null
// results fall to the text branch, and the Null cases expect empty text.
QString textOf(const SqlValue &v)
{
    switch (v.kind) {
    case SqlValue::Int:
        return QString::number(v.i);
    case SqlValue::Real:
        // With 15 significant digits the stored rounding shows: 12.345678 must come back as
        // 12.3457, while the default six digits would print 12.3457 even if nothing had been
        // rounded.
        return QString::number(v.d, 'g', 15);
    default:
        return QString::fromUtf8(v.bytes);
    }
}

TEST_P(StorageForm, StoresTheFixedForm)
{
    const FormCase &c = GetParam();
    const SqlValue v = db::toStorage(c.type, c.size, c.in, QStringLiteral("F"));
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(textOf(v), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, StorageForm,
    ::testing::Values(
        FormCase {FieldType::Time, 0, QTime(8, 30), SqlValue::Text, "08:30"},
        FormCase {FieldType::Time, 0, QTime(8, 30, 15), SqlValue::Text, "08:30:15"},
        FormCase {FieldType::Time, 0, QTime(8, 30, 0, 5), SqlValue::Text, "08:30:00.005"},
        FormCase {FieldType::Time, 0, QStringLiteral("9:05"), SqlValue::Text, "09:05"},
        // 10:00 as a day fraction must not come out as 09:59:59.999
        FormCase {FieldType::Time, 0, 10.0 / 24.0, SqlValue::Text, "10:00"},
        FormCase {FieldType::Time, 0, QString(), SqlValue::Null, ""},
        FormCase {FieldType::Date, 0, QDate(2004, 3, 5), SqlValue::Text, "2004-03-05"},
        FormCase {FieldType::DateTime, 0, QDateTime(QDate(2004, 3, 15), QTime(14, 5, 9)),
                  SqlValue::Text, "2004-03-15 14:05:09"},
        FormCase {FieldType::Boolean, 0, true, SqlValue::Int, "1"},
        FormCase {FieldType::Boolean, 0, QStringLiteral("False"), SqlValue::Int, "0"},
        FormCase {FieldType::Currency, 0, 12.345678, SqlValue::Real, "12.3457"},
        FormCase {FieldType::String, 5, QStringLiteral("abcdefgh"), SqlValue::Text, "abcde"},
        // A field's size counts an emoji as one character.
        FormCase {FieldType::String, 3, QStringLiteral("😀😀😀😀"), SqlValue::Text, "😀😀😀"},
        FormCase {FieldType::String, 3, QStringLiteral("a😀b😀"), SqlValue::Text, "a😀b"},
        FormCase {FieldType::String, 5, QVariant(), SqlValue::Text, ""},
        FormCase {FieldType::Integer, 0, QStringLiteral(""), SqlValue::Null, ""},
        FormCase {FieldType::Integer, 0, QStringLiteral(" 42 "), SqlValue::Int, "42"}),
    testing_support::PrintedName());

// In order: text that is not a number, 70000 for a Word field, an hour of 25, and a date with dots
// instead of the ISO form.
TEST(StorageFormErrors, RefuseValuesTheTypeCannotHold)
{
    EXPECT_THROW(db::toStorage(FieldType::Integer, 0, QStringLiteral("abc"), "F"),
                 err::ConversionError);
    EXPECT_THROW(db::toStorage(FieldType::Word, 0, 70000, "F"), err::ConversionError);
    EXPECT_THROW(db::toStorage(FieldType::Time, 0, QStringLiteral("25:00"), "F"),
                 err::ConversionError);
    EXPECT_THROW(db::toStorage(FieldType::Date, 0, QStringLiteral("15.03.2004"), "F"),
                 err::ConversionError);
}

TEST(StorageFormErrors, TimesReadBackExactly)
{
    // 86399999 is the last millisecond of a day; each time must come back unchanged from its
    // stored text.
    for (int msecs : {0, 1, 59999, 8 * 3600000 + 30 * 60000, 86399999})
        EXPECT_EQ(db::timeFromStorage(db::timeToStorage(msecs)), msecs) << msecs;
    // "8:3" has a one-digit minute and does not parse, which timeFromStorage reports as -1.
    EXPECT_EQ(db::timeFromStorage(QStringLiteral("8:3")), -1);
}

} // namespace
