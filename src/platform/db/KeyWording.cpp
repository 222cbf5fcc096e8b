/*
 * Builds the user-facing texts of key errors from one process-wide KeyWording that setKeyWording
 * replaces. Each message function calls its callback when one is set and uses its result unless it
 * is empty; otherwise it falls back to a generic text naming the table and fields. violatedFields
 * reads field names out of an engine constraint message, and KeyViolationError keeps a
 * duplicate-key phrase both as given and with a capital first letter.
 */
#include "platform/db/KeyWording.h"

#include "platform/db/EngineCode.h"

namespace db {

namespace {

// A function-local static, so every message function reads the same wording; it starts with no
// callbacks set, so each message uses its fallback until setKeyWording runs.
KeyWording &wording()
{
    static KeyWording current;
    return current;
}

// Upper-cases only the first character; an empty text is returned as it is, since front() needs a
// character to read.
QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.front().toUpper() + text.mid(1);
}

} // namespace

void setKeyWording(KeyWording next)
{
    wording() = std::move(next);
}

QString duplicateKeyPhrase(const QString &table, const QStringList &fields,
                           const QStringList &values)
{
    if (wording().duplicate) {
        const QString phrase = wording().duplicate(table, fields, values);
        if (!phrase.isEmpty())
            return phrase;
    }
    QStringList pairs;
    // Pairs stop at the shorter list, so a field without a value is left out: fields {ID, Name}
    // with values {R101} give "ID R101".
    for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i)
        pairs << fields[i] + QLatin1Char(' ') + values[i];
    return QStringLiteral("a record of %1 with %2 already exists")
        .arg(table, pairs.join(QStringLiteral(", ")));
}

QString emptyKeyMessage(const QString &table, const QString &field)
{
    if (wording().emptyKey) {
        const QString message = wording().emptyKey(table, field);
        if (!message.isEmpty())
            return message;
    }
    return QStringLiteral("%1 of %2 must not be empty.").arg(field, table);
}

QString keyInUseMessage(Database &db, const QString &table, const QString &oldKey,
                        const QString &newKey)
{
    if (wording().keyInUse) {
        const QString message = wording().keyInUse(db, table, oldKey, newKey);
        if (!message.isEmpty())
            return message;
    }
    return QStringLiteral("%1 of %2 is used by other records and cannot become %3.")
        .arg(oldKey, table, newKey);
}

QString missingKeyMessage(const QString &table, const QString &field, const QString &value)
{
    if (wording().missingKey) {
        const QString message = wording().missingKey(table, field, value);
        if (!message.isEmpty())
            return message;
    }
    return QStringLiteral("%1 %2 does not exist in %3.").arg(field, value, table);
}

QStringList violatedFields(const QString &engineMessage)
{
    const qsizetype colon = engineMessage.indexOf(QLatin1Char(':'));
    QStringList fields;
    // A message with no colon names no fields and gives an empty list.
    if (colon < 0)
        return fields;
    for (const QString &part : engineMessage.mid(colon + 1).split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        // Keeps what follows the last dot, so "T.A" gives "A"; a name with no dot is kept whole,
        // because lastIndexOf gives -1 and mid(0) is the whole text.
        fields << name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    }
    return fields;
}

KeyViolationError::KeyViolationError(const QString &phrase)
    : err::EngineError(KeyViolation, capitalised(phrase)), m_phrase(phrase)
{
}

} // namespace db
