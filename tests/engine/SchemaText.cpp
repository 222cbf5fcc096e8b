/*
 * Renders a table definition as the compact text the schema tests compare. Each field becomes
 * "name type", plus the size for strings, "=default" when set, " req" when required and " hash" or
 * " enc" by protection. Each index becomes its name or "primary", its fields joined by ";" in
 * parentheses, and its compression, all joined by ", ".
 */
#include "SchemaText.h"

#include <QStringList>

namespace schema_text {

namespace {

// One or two letters per type. "?" covers any value outside the listed enumerators.
QString typeCode(db::FieldType type)
{
    switch (type) {
    case db::FieldType::String:
        return QStringLiteral("S");
    case db::FieldType::Integer:
        return QStringLiteral("I");
    case db::FieldType::Word:
        return QStringLiteral("W");
    case db::FieldType::Boolean:
        return QStringLiteral("B");
    case db::FieldType::Currency:
        return QStringLiteral("C");
    case db::FieldType::Date:
        return QStringLiteral("D");
    case db::FieldType::Time:
        return QStringLiteral("T");
    case db::FieldType::DateTime:
        return QStringLiteral("DT");
    case db::FieldType::Float:
        return QStringLiteral("F");
    case db::FieldType::Memo:
        return QStringLiteral("M");
    }
    return QStringLiteral("?");
}

// An uncompressed index adds nothing after its parentheses.
QString compressionText(db::IndexCompression compression)
{
    switch (compression) {
    case db::IndexCompression::None:
        return {};
    case db::IndexCompression::Duplicate:
        return QStringLiteral(" dup");
    case db::IndexCompression::Trailing:
        return QStringLiteral(" trail");
    case db::IndexCompression::Full:
        return QStringLiteral(" full");
    }
    return {};
}

} // namespace

QString fieldsOf(const db::TableDef &def)
{
    QStringList parts;
    for (const db::FieldDef &f : def.fields) {
        QString text = f.name + QLatin1Char(' ') + typeCode(f.type);
        // Only string fields carry a size, as in "Class S15" but "Capacity I".
        if (f.type == db::FieldType::String)
            text += QString::number(f.size);
        if (!f.defaultValue.isEmpty())
            text += QLatin1Char('=') + f.defaultValue;
        if (f.required)
            text += QStringLiteral(" req");
        // A field has a single protection value, so at most one of " hash" and " enc" is added.
        if (f.protection == db::Protection::PasswordHash)
            text += QStringLiteral(" hash");
        if (f.protection == db::Protection::Encrypted)
            text += QStringLiteral(" enc");
        parts << text;
    }
    return parts.join(QStringLiteral(", "));
}

QString indexesOf(const db::TableDef &def)
{
    QStringList parts;
    for (const db::IndexDef &i : def.indexes)
        parts << (i.primary ? QStringLiteral("primary") : i.name) + QLatin1Char('(')
                + i.fieldList().join(QLatin1Char(';')) + QLatin1Char(')')
                + compressionText(i.compression);
    return parts.join(QStringLiteral(", "));
}

QString versionOf(const db::TableDef &def)
{
    // Major 1 and minor 7 give "1.7".
    return QStringLiteral("%1.%2").arg(def.versionMajor).arg(def.versionMinor);
}

} // namespace schema_text
