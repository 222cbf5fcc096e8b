#pragma once

#include <QString>
#include <QStringList>

class TDM;

// The tables' records in the school's own words (the configured entity words): how a record is
// named, what a duplicate or empty key means, and what still uses a record before it is deleted.
namespace engine {

// `identifier` in double quotes, for SQL text.
QString QuotedIdentifier(const char *identifier);
// "a, b and c" ("and" translated); the one part alone, or empty.
QString JoinedParts(const QStringList &parts);

// "Room R101", "Student 9A01"; the table and key for a table without an entity word.
QString RecordName(const QString &table, const QString &key);
// "a room with ID R101 already exists"; empty for a table this module has no words for.
QString DuplicateKeyPhrase(const QString &table, const QStringList &fields,
                           const QStringList &values);
// "Room ID must not be empty."
QString EmptyKeyMessage(const QString &table, const QString &field);
// Makes the table engine word its key errors as above, from now on.
void InstallKeyWording();

// What still uses the record `key` of `table`: "Room R101 is used by 8 classes."; empty when
// nothing does or the table has no such uses.
QString UsageText(TDM &dm, const QString &table, const QString &key);
// The question before the records `keys` of `table` are deleted, naming each one that is still
// in use, what goes with them and what stays: "Room R101 is used by 8 classes. Delete it? The
// 8 classes are kept without a room.". At most ten uses are listed.
QString DeleteQuestion(TDM &dm, const QString &table, const QStringList &keys);
// The question before every record of `table` (shown as `caption`) is deleted, with what goes
// with them and what stays: "Delete all records in the Students table? Their 581 enrolments
// are deleted with them. The 12 invoices are kept.".
QString DeleteAllQuestion(TDM &dm, const QString &table, const QString &caption);
// The rows that go when every record of `table` is deleted: "581 enrolments and 20 grades";
// empty when none do.
QString DeletedWithAllText(TDM &dm, const QString &table);
// The rows that go when the records `keys` of `table` are deleted: "15 enrolments"; empty when
// none do.
QString DeletedWithText(TDM &dm, const QString &table, const QStringList &keys);

} // namespace engine
