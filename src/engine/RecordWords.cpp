/*
 * Words the texts the engine shows about records: record names, the messages for duplicate, empty,
 * missing and in-use keys, and the questions asked before a delete. A fixed list of namings
 * matches a table name, without regard to case, to a word taken from the configuration or from
 * translated text, and to whether its key reads "with ID". Counts come from COUNT(*) statements
 * over each relation that RelationsOwnedBy returns for the table. consequencesOf sorts those
 * counts by the relation's delete rule, and the question builders join them into sentences.
 * InstallKeyWording passes four of these functions to the database layer.
 */
#include "engine/RecordWords.h"

#include "engine/DataMod.h"
#include "engine/SchoolRelations.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "platform/db/KeyWording.h"
#include "platform/db/Query.h"

#include <vector>

namespace engine {

namespace {

// The article follows the first letter of InSentence's form of the word, in either case:
// "Instructor" gets "an ". An empty word gets "a ".
QString withArticle(const QString &word)
{
    const QString lower = InSentence(word);
    const bool vowel
        = !lower.isEmpty() && QStringLiteral("aeiou").contains(lower.front().toLower());
    return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + lower;
}

// How a table's records are named: the entity word and whether the key reads "with ID".
struct Naming
{
    // Compared with the table name without regard to case.
    const char *table;
    // A function rather than a stored text, so the configured term is read each time a name is
    // built.
    QString (*word)();
    // True for the tables whose key reads "<word> with ID <key>" in duplicate messages and "<word>
    // ID" in empty-key messages.
    bool keyIsId;
};

QString studentWord()
{
    return AppConfig->StudentTerm;
}
QString classWord()
{
    return AppConfig->ClassTerm;
}
QString instructorWord()
{
    return AppConfig->InstructorTerm;
}
QString roomWord()
{
    return AppConfig->RoomTerm;
}
QString termWord()
{
    return AppConfig->TermTerm;
}
QString classTypeWord()
{
    // Built from the configured class term, e.g. "Course" followed by the translated "type".
    return AppConfig->ClassTerm + QLatin1Char(' ') + TranslateText(QStringLiteral("type"));
}
QString buildingWord()
{
    return TranslateText(QStringLiteral("Building"));
}
QString groupWord()
{
    return TranslateText(QStringLiteral("Group"));
}
QString invoiceWord()
{
    return TranslateText(QStringLiteral("Invoice"));
}
QString userWord()
{
    return TranslateText(QStringLiteral("User"));
}

const std::vector<Naming> &namings()
{
    // Built on the first call and kept. Users and Security share the user word.
    static const std::vector<Naming> list = {
        {"Students", studentWord, true},
        {"Instructors", instructorWord, true},
        {"Rooms", roomWord, true},
        {"Terms", termWord, true},
        {"Classes", classWord, false},
        {"ClassTypes", classTypeWord, false},
        {"Buildings", buildingWord, false},
        {"Groups", groupWord, false},
        {"AccountsReceivable", invoiceWord, false},
        {"Users", userWord, false},
        {"Security", userWord, false},
    };
    return list;
}

const Naming *namingOf(const QString &table)
{
    // Linear search, first match wins. Callers fall back to the table name or a generic word when
    // this returns null.
    for (const Naming &n : namings())
        if (table.compare(QLatin1String(n.table), Qt::CaseInsensitive) == 0)
            return &n;
    return nullptr;
}

QString valueOf(const QStringList &fields, const QStringList &values, const char *field)
{
    // The field name is found without regard to case. A missing field, or too few values, gives an
    // empty string rather than an index error.
    const qsizetype i = fields.indexOf(QLatin1String(field), Qt::CaseInsensitive);
    return i < 0 || i >= values.size() ? QString() : values[i];
}

qint64 countOf(db::Database &database, const QString &sql, const QString &key)
{
    db::Query query(database);
    query.setSql(sql);
    // Only the single-key statement has a :key parameter. The all-records statement is passed a
    // null key and binds nothing.
    if (!key.isNull())
        query.setParam(QStringLiteral("key"), key);
    query.open();
    // Reads the first column of the first row, the COUNT(*) value.
    const qint64 count = query.field(0).asInteger();
    query.close();
    return count;
}

// How many rows of `relation` name the record `key` of its owner; with a null key, name any
// record of it.
qint64 rowsNaming(db::Database &database, const SchoolRelation &relation, const QString &key)
{
    const QString child = QuotedIdentifier(relation.child);
    const QString field = QuotedIdentifier(relation.field);
    // With a null key this counts the child rows whose field holds a key that exists in the owner
    // table. Rows naming a missing owner record are not counted.
    if (key.isNull())
        return countOf(database,
                       QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IN (SELECT %3 FROM %4)")
                           .arg(child, field, QuotedIdentifier(relation.key),
                                QuotedIdentifier(relation.owner)),
                       key);
    return countOf(
        database, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :key").arg(child, field), key);
}

// What deleting records of a table does to the rows naming them, counted by rule.
struct Consequences
{
    QStringList deleted; // "5 enrolments"
    QStringList emptied;
    QStringList kept;
    qint64 emptiedRows = 0;
    qint64 keptRows = 0;
};

// The consequences of deleting the records `keys` of `table`, or every record when `all`.
Consequences consequencesOf(db::Database &database, const QString &table, const QStringList &keys,
                            bool all)
{
    Consequences c;
    for (const SchoolRelation *relation : RelationsOwnedBy(table)) {
        // For a list of keys, the counts of the keys are summed, one statement per key per
        // relation.
        qint64 count = 0;
        if (all)
            count = rowsNaming(database, *relation, QString());
        else
            for (const QString &key : keys)
                count += rowsNaming(database, *relation, key);
        // A relation that names none of the records adds no phrase to any list.
        if (count == 0)
            continue;
        switch (relation->onDelete) {
        case db::OnOwnerDelete::Cascade:
            // Cascaded rows are only listed. The delete questions name them, and no row total is
            // kept for them.
            c.deleted << CountedRows(relation->rows, count);
            break;
        case db::OnOwnerDelete::SetEmpty:
            c.emptied << CountedRows(relation->rows, count);
            // The totals sum all relations of a rule. They only choose between singular and plural
            // sentences.
            c.emptiedRows += count;
            break;
        case db::OnOwnerDelete::Keep:
            c.kept << CountedRows(relation->rows, count);
            c.keptRows += count;
            break;
        }
    }
    return c;
}

// What stays after the delete: "The 8 classes are kept without a room. The 2 invoices are
// kept."; empty when nothing names the records or everything naming them goes.
QString whatStays(const Consequences &c, const QString &table)
{
    QStringList sentences;
    if (!c.emptied.isEmpty()) {
        const Naming *naming = namingOf(table);
        // The singular form is used only when exactly one row in total is emptied. A table without
        // a naming says "without it".
        sentences << TranslateText(c.emptiedRows == 1
                                       ? QStringLiteral("The %1 is kept without %2.")
                                       : QStringLiteral("The %1 are kept without %2."))
                         .arg(JoinedParts(c.emptied),
                              naming ? withArticle(naming->word())
                                     : TranslateText(QStringLiteral("it")));
    }
    if (!c.kept.isEmpty())
        sentences << TranslateText(c.keptRows == 1 ? QStringLiteral("The %1 is kept.")
                                                   : QStringLiteral("The %1 are kept."))
                         .arg(JoinedParts(c.kept));
    return sentences.join(QLatin1Char(' '));
}

// `question` followed by what stays.
QString withWhatStays(const QString &question, const Consequences &c, const QString &table)
{
    const QString stays = whatStays(c, table);
    return stays.isEmpty() ? question : question + QLatin1Char(' ') + stays;
}

// What UsageText() says, read from `database`.
QString usageIn(db::Database &database, const QString &table, const QString &key)
{
    QStringList parts;
    // One phrase per relation that names the key. The relation's usage pattern takes the counted
    // rows as its %1.
    for (const SchoolRelation *relation : RelationsOwnedBy(table)) {
        const qint64 count = rowsNaming(database, *relation, key);
        if (count > 0)
            parts << TranslateText(QLatin1String(relation->usage))
                         .arg(CountedRows(relation->uses, count));
    }
    if (parts.isEmpty())
        return {};
    // The record name leads, then the phrases joined with "and", then a full stop.
    return RecordName(table, key) + QLatin1Char(' ') + JoinedParts(parts) + QLatin1Char('.');
}

// The refusal of a change of a key in use: the records that name it would name nothing.
QString KeyInUseRefusal(db::Database &database, const QString &table, const QString &oldKey,
                        const QString &newKey)
{
    // With no configuration this returns an empty text.
    if (!AppConfig)
        return {};
    const QString usage = usageIn(database, table, oldKey);
    if (usage.isEmpty())
        return {};
    // The usage sentence comes first, then the refusal naming both keys, so the user sees what
    // still uses the old key.
    return usage + QLatin1Char(' ')
        + TranslateText(QStringLiteral("%1 cannot become %2 while they use it: insert a new "
                                       "record for %2, or change them first."))
              .arg(oldKey, newKey);
}

// "Room NOWHERE does not exist."
QString MissingKeyMessage(const QString &table, const QString &, const QString &value)
{
    // With no configuration this returns an empty text.
    if (!AppConfig)
        return {};
    return TranslateText(QStringLiteral("%1 does not exist.")).arg(RecordName(table, value));
}

} // namespace

QString QuotedIdentifier(const char *identifier)
{
    // Wraps the identifier in double quotes, the SQL form for a quoted name.
    return QLatin1Char('"') + QLatin1String(identifier) + QLatin1Char('"');
}

QString JoinedParts(const QStringList &parts)
{
    // Zero parts give an empty string and one part is returned as it is. Three parts give "a, b
    // and c".
    if (parts.size() < 2)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ')
        + TranslateText(QStringLiteral("and")) + QLatin1Char(' ') + parts.back();
}

QString RecordName(const QString &table, const QString &key)
{
    const Naming *naming = namingOf(table);
    // A table with no naming is named by its own table name, e.g. "Holidays 2".
    return (naming ? naming->word() : table) + QLatin1Char(' ') + key;
}

QString DuplicateKeyPhrase(const QString &table, const QStringList &fields,
                           const QStringList &values)
{
    // Without the configuration there are no entity words; the engine's own wording serves.
    if (!AppConfig)
        return {};
    const auto is = [&table](const char *name) {
        return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // Only single-value keys of named tables get this form, e.g. Rooms with "101" becomes "a <room
    // word> with ID 101 already exists". Multi-field keys go on to the checks by table below.
    if (const Naming *naming = namingOf(table); naming && values.size() == 1) {
        const QString pattern = naming->keyIsId ? QStringLiteral("%1 with ID %2 already exists")
                                                : QStringLiteral("%1 %2 already exists");
        return TranslateText(pattern).arg(withArticle(naming->word()), values.front());
    }
    if (is("StudentClasses"))
        return TranslateText(QStringLiteral("%1 %2 is already enrolled in %3 %4"))
            .arg(InSentence(AppConfig->StudentTerm), valueOf(fields, values, "StudentID"),
                 InSentence(AppConfig->ClassTerm), valueOf(fields, values, "Class"));
    if (is("StudentPreReqs"))
        return TranslateText(QStringLiteral("%1 %2 already has the prerequisite %3"))
            .arg(InSentence(AppConfig->StudentTerm), valueOf(fields, values, "StudentID"),
                 valueOf(fields, values, "Class"));
    if (is("Holidays"))
        return TranslateText(QStringLiteral("a holiday on %1 already exists"))
            .arg(valueOf(fields, values, "HolidayDate"));
    // An empty Day reads as every day. QString::arg fills the lowest-numbered marker first, so the
    // every-day pattern takes start and end into %2 and %3 without a %1.
    if (is("ClassTimes")) {
        const QString day = valueOf(fields, values, "Day");
        return (day.isEmpty()
                    ? TranslateText(QStringLiteral("a class time every day from %2 to %3 already "
                                                   "exists"))
                    : TranslateText(QStringLiteral("a class time on %1 from %2 to %3 already "
                                                   "exists"))
                          .arg(day))
            .arg(valueOf(fields, values, "StartTime"), valueOf(fields, values, "EndTime"));
    }
    // Any other table gives an empty phrase.
    return {};
}

QString EmptyKeyMessage(const QString &table, const QString &)
{
    const Naming *naming = namingOf(table);
    if (!naming || !AppConfig)
        return {};
    // For example, "<room word> ID must not be empty." for a table whose key is an ID, and "<class
    // word> must not be empty." otherwise.
    const QString label = naming->keyIsId ? naming->word() + QStringLiteral(" ID") : naming->word();
    return label + QLatin1Char(' ') + TranslateText(QStringLiteral("must not be empty."));
}

void InstallKeyWording()
{
    // Hands over the four functions in the order duplicate, empty, in use, missing.
    db::setKeyWording({DuplicateKeyPhrase, EmptyKeyMessage, KeyInUseRefusal, MissingKeyMessage});
}

QString UsageText(TDM &dm, const QString &table, const QString &key)
{
    return usageIn(dm.DB, table, key);
}

QString DeleteQuestion(TDM &dm, const QString &table, const QStringList &keys)
{
    // At most ten usage lines are listed. With 13 keys in use, ten lines are followed by "3 more
    // records are in use."
    constexpr qsizetype kListed = 10;
    QStringList lines;
    qsizetype used = 0;
    for (const QString &key : keys) {
        const QString usage = UsageText(dm, table, key);
        if (usage.isEmpty())
            continue;
        if (++used <= kListed)
            lines << usage;
    }
    if (used > kListed)
        lines << TranslateText(QStringLiteral("%1 more records are in use.")).arg(used - kListed);
    const bool named = namingOf(table) != nullptr;
    const Consequences c = consequencesOf(dm.DB, table, keys, false);
    const QString dependents = JoinedParts(c.deleted);
    if (keys.size() == 1) {
        // A single record already named by a usage line is called "it". Otherwise it is named when
        // its table has a naming, and called "the selected record" when it does not.
        const QString record = used > 0 ? TranslateText(QStringLiteral("it"))
            : named                     ? RecordName(table, keys.front())
                                        : TranslateText(QStringLiteral("the selected record"));
        lines << withWhatStays(
            dependents.isEmpty()
                ? TranslateText(QStringLiteral("Delete %1?")).arg(record)
                : TranslateText(QStringLiteral("Delete %1 and its %2?")).arg(record, dependents),
            c, table);
    } else {
        lines << withWhatStays(
            dependents.isEmpty()
                ? TranslateText(QStringLiteral("Delete the %1 selected records?")).arg(keys.size())
                : TranslateText(QStringLiteral("Delete the %1 selected records and their %2?"))
                      .arg(QString::number(keys.size()), dependents),
            c, table);
    }
    // One key gives a single paragraph. Several keys put each usage line and the question on their
    // own lines.
    return lines.join(keys.size() == 1 ? QLatin1Char(' ') : QLatin1Char('\n'));
}

QString DeleteAllQuestion(TDM &dm, const QString &table, const QString &caption)
{
    // The counts use a null key, so every existing record of the table is counted at once.
    const Consequences c = consequencesOf(dm.DB, table, {}, true);
    QString question = TranslateText(QStringLiteral("Delete all records in the")) + QLatin1Char(' ')
        + caption + QLatin1Char(' ') + TranslateText(QStringLiteral("table?"));
    if (!c.deleted.isEmpty())
        question += QLatin1Char(' ')
            + TranslateText(QStringLiteral("Their %1 are deleted with them."))
                  .arg(JoinedParts(c.deleted));
    return withWhatStays(question, c, table);
}

QString DeletedWithAllText(TDM &dm, const QString &table)
{
    // The cascaded rows only, e.g. "5 enrolments and 2 invoices", or empty when no rows would be
    // deleted with them.
    return JoinedParts(consequencesOf(dm.DB, table, {}, true).deleted);
}

QString DeletedWithText(TDM &dm, const QString &table, const QStringList &keys)
{
    return JoinedParts(consequencesOf(dm.DB, table, keys, false).deleted);
}

} // namespace engine
