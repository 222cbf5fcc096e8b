/*
 * Builds the planner's entries from Classes: one entry per class and matching day position, plus
 * break bars. Classes are narrowed by a user's view condition, the program's extra condition and a
 * term condition. The user's condition runs as a table filter under FilterTablesScope; a refusal
 * or timeout clears it from the TSchedule and falls back to the program's own filter.
 * ClassEntryBuilder takes either the student path (enrolments first, then optionally available
 * classes) or the filtered walk. It colours entries through ClassColors, or as chosen or offered
 * when all classes are shown.
 */
#include "engine/PlannerContents.h"

#include "engine/DataMod.h"
#include "engine/ScheduleScript.h"
#include "engine/SqlValues.h"
#include "engine/Tables.h"
#include "foundation/Schedule.h"
#include "foundation/VelDBISAM.h"
#include "platform/db/EngineCode.h"
#include "platform/db/TimeLimit.h"
#include "platform/errors/Exceptions.h"

#include <QSet>

namespace engine {

namespace {

// The view filter's condition is typed by a user (or read from the settings file): it may read
// the classes and the enrolments, nothing else.
const QStringList kFilterTables {QStringLiteral("Classes"), QStringLiteral("StudentClasses")};

// Gives a table's filter the view filter's narrow access for the lifetime of the scope.
class FilterTablesScope
{
public:
    // Saves the table's previous filter tables and restores them in the destructor, so the
    // narrowing lasts only for the scope, even when the filter throws.
    explicit FilterTablesScope(db::Table &table) : m_table(table), m_previous(table.filterTables())
    {
        m_table.setFilterTables(kFilterTables);
    }
    ~FilterTablesScope() { m_table.setFilterTables(m_previous); }
    FilterTablesScope(const FilterTablesScope &) = delete;
    FilterTablesScope &operator=(const FilterTablesScope &) = delete;

private:
    db::Table &m_table;
    QStringList m_previous;
};

// The table engine refused the condition, or stopped it at the time limit of user SQL.
bool isRefusal(const err::EngineError &e)
{
    // Only these two codes count as the condition's fault; any other engine error propagates to
    // the caller.
    return e.code() == db::InvalidFilter || e.code() == db::TimedOut;
}

// Sets `condition` as the filter of `table` and switches it on, under the view filter's narrow
// access; false, with the filter empty, when the table engine refuses the condition or stops it.
bool applyFilter(db::Table &table, const QString &condition)
{
    FilterTablesScope scope(table);
    try {
        table.setFilter(condition);
        table.setFiltered(true);
        return true;
    } catch (const err::EngineError &e) {
        if (!isRefusal(e))
            throw;
    }
    // After a refusal, the rejected condition is removed from the table's filter.
    table.setFilter(QString());
    return false;
}

void clearRefused(TSchedule &filter, const QString &condition)
{
    // SQLFilter is always dropped, but Filter only when it holds the refused text, so a different
    // stored Filter survives.
    filter.SQLFilter.clear();
    if (filter.Filter == condition)
        filter.Filter.clear();
}

// The program's extra condition (" AND ...") as a table filter of its own.
QString ownCondition(const QString &extraCondition)
{
    // "Class = Class" gives the leading " AND ..." a left operand; for example, " AND Room = 'B2'"
    // becomes "Class = Class AND Room = 'B2'".
    return extraCondition.isEmpty() ? QString() : QStringLiteral("Class = Class") + extraCondition;
}

// A user's condition and the program's one as one table filter. The engine refuses a condition
// whose parentheses close one they did not open, so the user's part stays inside its own.
QString bothConditions(const QString &condition, const QString &own)
{
    if (condition.trimmed().isEmpty())
        return own;
    if (own.isEmpty())
        return condition;
    // For example, "Days = 'M'" with own "Class = Class AND Term = 'F'" gives "(Days = 'M') AND
    // (Class = Class AND Term = 'F')".
    return QLatin1Char('(') + condition + QStringLiteral(") AND (") + own + QLatin1Char(')');
}

// Filters `table` by the program's own condition (or lifts the filter when there is none).
void applyOwnFilter(db::Table &table, const QString &own)
{
    FilterTablesScope scope(table);
    table.setFilter(own);
    // An empty own condition switches filtering off rather than filtering by empty text.
    table.setFiltered(!own.isEmpty());
}

// The fields of a Classes row that every entry reads.
struct RowFields
{
    // The fields are fetched once per build and read for every row, so their values are taken at
    // whatever row the table is on.
    explicit RowFields(db::Table &classes)
        : key(classes.fieldByName(QStringLiteral("Class"))),
          days(classes.fieldByName(QStringLiteral("Days"))),
          start(classes.fieldByName(QStringLiteral("StartTime"))),
          end(classes.fieldByName(QStringLiteral("EndTime"))),
          type(classes.fieldByName(QStringLiteral("ClassType"))),
          color(classes.fieldByName(QStringLiteral("Color")))
    {
    }
    db::Field key;
    db::Field days;
    db::Field start;
    db::Field end;
    db::Field type;
    db::Field color;
};

class ClassEntryBuilder
{
public:
    ClassEntryBuilder(TDM &dm, TSchedule &filter, const QString &condition, const QStringList &days,
                      bool showAll)
        : m_dm(dm), m_filter(filter), m_condition(condition), m_days(days), m_showAll(showAll),
          m_colors(dm)
    {
    }

    // The fields and the script are bound only after tblClasses is opened; m_result is moved out,
    // so one builder yields one result.
    PlannerClasses build(const QString &termCondition)
    {
        m_termCondition = termCondition;
        OpenTable(m_dm.tblClasses);
        m_fields.emplace(m_dm.tblClasses);
        m_script.emplace(m_dm);
        OpenTable(m_dm.tblStudents);
        // A condition that names a StudentID is read as enrolments from StudentClasses; any other
        // condition goes straight to Classes.
        if (m_condition.contains(QLatin1String("[StudentID] = ")))
            addStudentClasses();
        else
            addFilteredClasses();
        return std::move(m_result);
    }

private:
    void addStudentClasses()
    {
        QStringList enrolled;
        // A refused condition is recorded, but the build continues with an empty list, so showAll
        // can still add available classes.
        if (!StudentClassesBy(m_dm, m_condition, m_filter, enrolled))
            m_result.refusedCondition = m_condition;
        addByKey(enrolled);
        if (m_showAll) {
            QStringList available;
            m_dm.FillAvailableClasses(available, enrolled, m_filter.StudentFilter, false);
            addByKey(available);
        }
    }

    void addByKey(const QStringList &classes)
    {
        db::Table &tbl = m_dm.tblClasses;
        // Term filtering runs for all keys up front; a key's row is added only when findKey finds
        // it and its stored Class is in the passing set.
        const QSet<QString> inTerm = ClassesPassing(m_dm, m_termCondition, classes);
        tbl.setIndexName(QString());
        const db::Field key = tbl.fieldByName(QStringLiteral("Class"));
        for (const QString &cls : classes)
            if (tbl.findKey({cls}) && inTerm.contains(key.asString()))
                addCurrentRow();
    }

    void addFilteredClasses()
    {
        db::Table &tbl = m_dm.tblClasses;
        // Filtering is skipped only when all classes are shown and no student is chosen. On a
        // timeout, ForEachClassPassing walks again, so the restart lambda drops the entries
        // already added.
        const bool filtering = !(m_showAll && m_filter.StudentFilter.isEmpty());
        if (!ForEachClassPassing(
                tbl, m_condition, m_termCondition, m_filter, filtering, [&] { addCurrentRow(); },
                [&] { m_result.entries.clear(); }))
            m_result.refusedCondition = m_condition;
    }

    // The classes of the filter's student (TDM::IsEnrolled for each), read on first use.
    const QSet<QString> &studentClasses()
    {
        // The enrolment set is read with one query the first time a row needs it and reused for
        // the rest of the build.
        if (!m_studentClasses) {
            m_studentClasses.emplace();
            db::Query query(m_dm.DB);
            query.setSql(
                QStringLiteral("SELECT Class FROM StudentClasses WHERE StudentID = :StudentID"));
            query.setParam(QStringLiteral("StudentID"), m_filter.StudentFilter);
            query.open();
            for (query.first(); !query.eof(); query.next())
                m_studentClasses->insert(query.field(0).asString());
        }
        return *m_studentClasses;
    }

    std::optional<widgets::ColorNumber> colorOfCurrentRow()
    {
        db::Table &tbl = m_dm.tblClasses;
        // Without showAll, the colour comes from the class type or the row's own Color. With
        // showAll, each row is either chosen or offered; for example, a class in the filter's room
        // gets kChosenClassColor.
        if (!m_showAll)
            return m_colors.of(m_fields->type, m_fields->color);
        const auto text = [&tbl](const char *field) {
            return tbl.fieldByName(QLatin1String(field)).asString();
        };
        const QString cls = text("Class");
        const bool chosen = (!m_filter.RoomFilter.isEmpty() && m_filter.RoomFilter == text("Room"))
            || (!m_filter.ClassFilter.isEmpty() && m_filter.ClassFilter == cls)
            || (!m_filter.InstructorFilter.isEmpty()
                && m_filter.InstructorFilter == text("Instructor"))
            || (!m_filter.StudentFilter.isEmpty() && studentClasses().contains(cls));
        return chosen ? kChosenClassColor : kOfferedClassColor;
    }

    void addCurrentRow()
    {
        const QString days = m_fields->days.asString();
        std::optional<PlannerEntry> entry;
        // A class gets an entry at every position whose day code its Days text contains; for
        // example, Days "MWF" with m_days M, T, W gives positions 0 and 2.
        for (int p = 0; p < m_days.size(); ++p) {
            if (!days.contains(m_days.at(p)))
                continue;
            // The entry, with its colour and script text, is built on the first matching day and
            // copied for the others.
            if (!entry) {
                entry = PlannerEntry {m_fields->key.asString(),
                                      0,
                                      FieldTimeMs(m_fields->start),
                                      FieldTimeMs(m_fields->end),
                                      colorOfCurrentRow(),
                                      {m_script->expandCurrentRow()},
                                      false};
            }
            entry->position = p;
            m_result.entries.push_back(*entry);
        }
    }

    TDM &m_dm;
    TSchedule &m_filter;
    const QString m_condition;
    const QStringList &m_days;
    bool m_showAll;
    const ClassColors m_colors;
    QString m_termCondition;
    std::optional<RowFields> m_fields;
    std::optional<ScheduleScriptExpander> m_script;
    std::optional<QSet<QString>> m_studentClasses;
    PlannerClasses m_result;
};

} // namespace

// On false, the refused condition has been cleared from the schedule filter and the table is not
// filtered by it.
bool FilterClassesBy(db::Table &classes, const QString &condition, TSchedule &filter)
{
    if (applyFilter(classes, condition))
        return true;
    clearRefused(filter, condition);
    return false;
}

bool ForEachClassPassing(db::Table &classes, const QString &condition,
                         const QString &extraCondition, TSchedule &filter, bool filtering,
                         const std::function<void()> &each, const std::function<void()> &restart)
{
    const QString own = ownCondition(extraCondition);
    const auto walk = [&] {
        for (classes.first(); !classes.eof(); classes.next())
            each();
    };
    const auto lift = [&] {
        if (classes.filtered()) {
            classes.setFiltered(false);
            classes.refresh();
        }
    };
    // When filtering, the user's and the program's conditions run as one filter. Otherwise, or
    // after a refusal, the program's own condition applies alone, so extraCondition always holds.
    const bool accepted = filtering && applyFilter(classes, bothConditions(condition, own));
    if (filtering && !accepted)
        clearRefused(filter, condition);
    if (!accepted)
        applyOwnFilter(classes, own);
    try {
        walk();
        // lift runs on every exit path, so the shared Classes table is left unfiltered.
        lift();
        // True unless the user's condition was refused; with filtering off there is nothing to
        // refuse.
        return accepted || !filtering;
    } catch (const err::EngineError &e) {
        lift();
        // Only a timeout during the walk is recovered here; any other error propagates after the
        // filter is lifted.
        if (e.code() != db::TimedOut)
            throw;
    } catch (...) {
        lift();
        throw;
    }
    // After a timeout, the user's condition is dropped, restart discards what each() produced, and
    // the walk is redone under the own condition alone.
    clearRefused(filter, condition);
    restart();
    applyOwnFilter(classes, own);
    walk();
    lift();
    return false;
}

bool ClassConditionAccepted(TDM &dm, const QString &condition)
{
    // Tests the condition on a separate Table object of the same table, so tblClasses' filter and
    // position stay untouched.
    db::Table probe(dm.DB, dm.tblClasses.tableName());
    probe.open();
    return applyFilter(probe, condition);
}

bool StudentClassesBy(TDM &dm, const QString &condition, TSchedule &filter, QStringList &list)
{
    // The narrowed tables apply while FillStudentClassList sets the condition as the
    // StudentClasses filter.
    FilterTablesScope scope(dm.tblStudentClasses);
    try {
        dm.FillStudentClassList(list, condition);
        return true;
    } catch (const err::EngineError &e) {
        if (!isRefusal(e))
            throw;
    }
    list.clear();
    clearRefused(filter, condition);
    return false;
}

QSet<QString> ClassesPassing(TDM &dm, const QString &extraCondition, const QStringList &classes)
{
    // Cut to the key's size, as the table engine cuts a key it seeks.
    QStringList keys;
    for (const QString &cls : classes)
        keys << cls.left(kKeyWidth);
    QSet<QString> passing;
    db::Query &qry = dm.qry;
    const db::AccessScope access(qry, db::SqlAccess::ReadOnly);
    // The extra condition is placed inside parentheses after the key test, and each returned Class
    // goes into the set.
    ForEachRowOfKeys(qry, QStringLiteral("SELECT Class FROM Classes WHERE Class "), keys,
                     QStringLiteral(" AND (Class = Class\n") + extraCondition + QLatin1Char(')'),
                     [&] { passing.insert(qry.field(0).asString()); });
    return passing;
}

PassingClasses::PassingClasses(TDM &dm, const QString &extraCondition)
    : m_dm(dm), m_extraCondition(extraCondition)
{
}

// Caches pass or fail per cut key, so each class is queried at most once per object; for example,
// asking A, B and then B, C queries A, B and then C alone. The result holds cut keys.
QSet<QString> PassingClasses::of(const QStringList &classes)
{
    QStringList unknown;
    for (const QString &cls : classes)
        if (!m_passes.contains(cls.left(kKeyWidth)))
            unknown << cls;
    if (!unknown.isEmpty()) {
        const QSet<QString> passing = ClassesPassing(m_dm, m_extraCondition, unknown);
        for (const QString &cls : unknown)
            m_passes.insert(cls.left(kKeyWidth), passing.contains(cls.left(kKeyWidth)));
    }
    QSet<QString> passing;
    for (const QString &cls : classes)
        if (m_passes.value(cls.left(kKeyWidth)))
            passing.insert(cls.left(kKeyWidth));
    return passing;
}

std::optional<widgets::ColorNumber> ClassColor(TDM &dm)
{
    db::Table &tbl = dm.tblClasses;
    // The class type's colour wins over the row's own Color, and neither gives no colour. This
    // reads tblClasses' current row, and GetClassTypeColor moves tblClassTypes.
    const int typeColor
        = dm.GetClassTypeColor(tbl.fieldByName(QStringLiteral("ClassType")).asString());
    if (typeColor != -1)
        return typeColor;
    const db::Field own = tbl.fieldByName(QStringLiteral("Color"));
    if (!own.isNull())
        return widgets::ColorNumber(own.asInteger());
    return std::nullopt;
}

// Loads every class type's colour in one query, keyed by the stored text bytes when present,
// otherwise by the UTF-8 of the string; a null Color is stored as -1.
ClassColors::ClassColors(TDM &dm)
{
    db::Query query(dm.DB);
    query.setSql(QStringLiteral("SELECT ClassType, Color FROM ClassTypes"));
    query.open();
    for (query.first(); !query.eof(); query.next()) {
        const db::Field type = query.field(0);
        const db::Field color = query.field(1);
        const db::SqlValue *stored = type.stored();
        m_typeColors.insert(stored && stored->kind == db::SqlValue::Text ? stored->bytes
                                                                         : type.asString().toUtf8(),
                            color.isNull() ? -1 : int(color.asInteger()));
    }
}

std::optional<widgets::ColorNumber> ClassColors::of(const QString &classType,
                                                    const db::Field &ownColor) const
{
    // Looked up as the table engine seeks a key: cut to the key field's size.
    return of(classType.left(kClassTypeWidth).toUtf8(), ownColor);
}

std::optional<widgets::ColorNumber> ClassColors::of(const db::Field &classType,
                                                    const db::Field &ownColor) const
{
    // A text of no more bytes than the key's size has no more characters either: no cut.
    const db::SqlValue *stored = classType.stored();
    if (!stored || stored->kind != db::SqlValue::Text || stored->bytes.size() > kClassTypeWidth)
        return of(classType.asString(), ownColor);
    return of(stored->bytes, ownColor);
}

std::optional<widgets::ColorNumber> ClassColors::of(const QByteArray &classType,
                                                    const db::Field &ownColor) const
{
    // -1 means no type colour, so the lookup falls through to the row's own Color.
    const int typeColor = m_typeColors.value(classType, -1);
    if (typeColor != -1)
        return typeColor;
    if (!ownColor.isNull())
        return widgets::ColorNumber(ownColor.asInteger());
    return std::nullopt;
}

QString TermCondition(const TSchedule &filter)
{
    // DateFilterType 0 compares terms upper-cased, and type 1 keeps classes whose StartDate to
    // EndDate span contains DateFilter. Any other type, or an empty value, adds nothing.
    if (filter.DateFilterType == 0 && !filter.TermFilter.isEmpty())
        return QStringLiteral(" AND UPPER([Term]) = ") + QuotedSql(filter.TermFilter.toUpper());
    if (filter.DateFilterType == 1 && !filter.DateFilter.isEmpty())
        return QStringLiteral(" AND StartDate <= ") + QuotedSql(filter.DateFilter)
            + QStringLiteral(" AND EndDate >= ") + QuotedSql(filter.DateFilter);
    return {};
}

std::vector<PlannerEntry> BreakEntries(db::Table &classTimes, int positions)
{
    std::vector<PlannerEntry> entries;
    OpenTable(classTimes);
    try {
        classTimes.setIndexName(QStringLiteral("Break"));
        // Ranging the Break index on true walks only the break rows.
        classTimes.setRange({true}, {true});
        for (classTimes.first(); !classTimes.eof(); classTimes.next()) {
            PlannerEntry bar {{},
                              0,
                              FieldTimeMs(classTimes.fieldByName(QStringLiteral("StartTime"))),
                              FieldTimeMs(classTimes.fieldByName(QStringLiteral("EndTime"))),
                              widgets::colorSilver,
                              {},
                              true};
            // One bar per planner position; only the first bar carries the description.
            for (int p = 0; p < positions; ++p) {
                bar.position = p;
                bar.text = p == 0
                    ? QStringList {classTimes.fieldByName(QStringLiteral("Description")).asString()}
                    : QStringList {};
                entries.push_back(bar);
            }
        }
    } catch (...) {
        // The index is reset whether or not the walk throws.
        classTimes.setIndexName(QString());
        throw;
    }
    classTimes.setIndexName(QString());
    return entries;
}

PlannerClasses ClassEntries(TDM &dm, TSchedule &filter, const QString &condition,
                            const QString &termCondition, const QStringList &days, bool showAll)
{
    // A fresh builder per call, since build moves its result out.
    return ClassEntryBuilder(dm, filter, condition, days, showAll).build(termCondition);
}

} // namespace engine
