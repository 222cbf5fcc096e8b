/*
 * Keeps one table of owners (Students and Classes) together with the tables whose rows hang on
 * their keys, and serves it in two ways. InstallDependentRows hands triples of dependent table,
 * field and owner key to the db layer's hook. The two text functions count each kind of dependent
 * row with COUNT(*) queries and join the counts into one phrase. Owner names are matched without
 * regard to letter case.
 */
#include "engine/DependentRecords.h"

#include "engine/DataMod.h"
#include "engine/RecordWords.h"
#include "foundation/Include.h"
#include "platform/db/DependentRows.h"
#include "platform/db/Query.h"

#include <vector>

namespace engine {

namespace {

struct Dependent
{
    const char *table;
    const char *field;
    const char *plural;
    const char *singular;
};

struct Owner
{
    const char *table;
    const char *key;
    std::vector<Dependent> dependents;
};

const std::vector<Owner> &owners()
{
    // Each entry carries the plural and singular words used in the count phrase; the dependent
    // field names here equal their owner's key.
    static const std::vector<Owner> list {
        {"Students",
         "StudentID",
         {{"StudentClasses", "StudentID", "enrolments", "enrolment"},
          {"StudentPreReqs", "StudentID", "met prerequisites", "met prerequisite"},
          {"GradeBook", "StudentID", "grades", "grade"},
          {"Attendance", "StudentID", "attendance records", "attendance record"},
          {"StudentDiscipline", "StudentID", "discipline notes", "discipline note"},
          {"StudentHealth", "StudentID", "health notes", "health note"}}},
        {"Classes", "Class", {{"StudentClasses", "Class", "enrolments", "enrolment"}}},
    };
    return list;
}

const Owner *ownerOf(const QString &table)
{
    for (const Owner &owner : owners())
        if (table.compare(QLatin1String(owner.table), Qt::CaseInsensitive) == 0)
            return &owner;
    return nullptr;
}

// The counts of each kind of dependent row, joined: "5 enrolments and 2 grades".
QString countsText(TDM &dm, const Owner &owner, const QString &where, const QStringList &keys)
{
    QStringList parts;
    for (const Dependent &dependent : owner.dependents) {
        db::Query query(dm.DB);
        query.setSql(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 %3")
                .arg(QuotedIdentifier(dependent.table), QuotedIdentifier(dependent.field), where));
        qint64 count = 0;
        // With no keys, the loop runs once without a parameter, which is how
        // AllDependentRowsText's subquery form is counted. Otherwise the query runs once per key
        // and the counts are summed; for example, keys A and B with 2 and 3 enrolments give 5.
        for (const QString &key : keys.isEmpty() ? QStringList {QString()} : keys) {
            if (!keys.isEmpty())
                query.setParam(QStringLiteral("key"), key);
            query.open();
            count += query.field(0).asInteger();
            query.close();
        }
        // Kinds with no rows are left out, and a count of 1 takes the singular word, translated.
        if (count > 0)
            parts << QString::number(count) + QLatin1Char(' ')
                    + TranslateText(
                         QLatin1String(count == 1 ? dependent.singular : dependent.plural));
    }
    return JoinedParts(parts);
}

} // namespace

void InstallDependentRows()
{
    // Called with a table name; for a table that is not an owner, it returns no rows.
    db::setDependentRows([](const QString &table) {
        std::vector<db::DependentRows> rows;
        if (const Owner *owner = ownerOf(table))
            for (const Dependent &dependent : owner->dependents)
                rows.push_back({QLatin1String(dependent.table), QLatin1String(dependent.field),
                                QLatin1String(owner->key)});
        return rows;
    });
}

QString DependentRowsText(TDM &dm, const QString &table, const QStringList &keys)
{
    const Owner *owner = ownerOf(table);
    // An empty key list gives empty text without running any query.
    if (!owner || keys.isEmpty())
        return {};
    return countsText(dm, *owner, QStringLiteral("= :key"), keys);
}

QString AllDependentRowsText(TDM &dm, const QString &table)
{
    const Owner *owner = ownerOf(table);
    if (!owner)
        return {};
    // The subquery counts the rows whose key exists in the owner table, that is, the rows
    // belonging to every record of it.
    return countsText(dm, *owner,
                      QStringLiteral("IN (SELECT %1 FROM %2)")
                          .arg(QuotedIdentifier(owner->key), QuotedIdentifier(owner->table)),
                      {});
}

} // namespace engine
