#pragma once

#include "platform/errors/Exceptions.h"

#include <QStringList>

#include <functional>

// How the key errors of the tables read to the user. The layers above know the school's words
// for the tables and set them once; until then the errors name the tables and fields.
namespace db {

class Database;

struct KeyWording
{
    // The phrase for a row whose key another row has, starting in lower case so that it can
    // follow a line number: "a room with ID R101 already exists". `values` are the refused
    // row's values of `fields`, as text.
    std::function<QString(const QString &table, const QStringList &fields,
                          const QStringList &values)>
        duplicate;
    // The message for a row whose key, a text the user types, is empty: "Room ID must not be
    // empty."
    std::function<QString(const QString &table, const QString &field)> emptyKey;
    // The message refusing to change the key `oldKey` of a row of `table` in database `db` to
    // `newKey` while other rows name it.
    std::function<QString(Database &db, const QString &table, const QString &oldKey,
                          const QString &newKey)>
        keyInUse;
    // The message for a reference naming no row: "Room NOWHERE does not exist." `table` and
    // `field` are the named table and its key field, `value` the reference.
    std::function<QString(const QString &table, const QString &field, const QString &value)>
        missingKey;
};

void setKeyWording(KeyWording wording);
QString keyInUseMessage(Database &db, const QString &table, const QString &oldKey,
                        const QString &newKey);
QString missingKeyMessage(const QString &table, const QString &field, const QString &value);
QString duplicateKeyPhrase(const QString &table, const QStringList &fields,
                           const QStringList &values);
QString emptyKeyMessage(const QString &table, const QString &field);

// The fields that the engine's message "UNIQUE constraint failed: T.A, T.B" names: A and B.
QStringList violatedFields(const QString &engineMessage);

// A row refused because another row has its key. Its message is the phrase with a capital first
// letter; phrase() is the phrase itself, for joining after a line number.
class KeyViolationError : public err::EngineError
{
public:
    explicit KeyViolationError(const QString &phrase);
    QString phrase() const { return m_phrase; }

private:
    QString m_phrase;
};

} // namespace db
