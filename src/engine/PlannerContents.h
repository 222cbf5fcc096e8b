#pragma once

#include "platform/widgets/ColorNumber.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TDM;
class TSchedule;
namespace db {
class Field;
class Table;
} // namespace db

// What the planner shows: the break periods as grey bars and the classes that the schedule view
// filter chooses, one entry per class and day. The main window turns the entries into planner
// items; nothing is kept between two builds.
namespace engine {

struct PlannerEntry
{
    QString key; // Classes.Class; empty for a break bar
    int position = 0; // day column, 0-based
    int startMs = 0;
    int endMs = 0;
    std::optional<widgets::ColorNumber> color; // none: the planner's default colours
    QStringList text;
    bool background = false;
};

inline constexpr widgets::ColorNumber kChosenClassColor = widgets::colorWhite;
inline constexpr widgets::ColorNumber kOfferedClassColor = widgets::colorSilver;

// The condition on Classes that keeps the view filter's term or date, to be appended to a
// statement: " AND UPPER([Term]) = 'FALL'", " AND StartDate <= '2025-01-13' AND EndDate >=
// '2025-01-13'", or empty when the filter chooses neither.
QString TermCondition(const TSchedule &filter);

// The table filters that the view filter's condition runs as may read Classes and StudentClasses
// and nothing else. When the table engine refuses the condition, the filter stays off and the
// condition is cleared from the view filter (its SQL condition, and Filter when that is the
// condition), so that it is not tried again; the caller reports it.

// Filters `classes` by `condition`; false when the condition was refused.
bool FilterClassesBy(db::Table &classes, const QString &condition, TSchedule &filter);
// Calls `each` on every row of `classes` that passes `condition` (on every row when `filtering`
// is false) and `extraCondition` (as ClassesPassing takes it), and lifts the filter again. Both
// conditions go into one table filter, so only the rows that pass are read. A condition refused
// by the table engine, or stopped at the time limit of user SQL, is cleared as above: `restart`
// then undoes what `each` did, `each` runs on every row that passes `extraCondition`, and the
// result is false.
bool ForEachClassPassing(db::Table &classes, const QString &condition,
                         const QString &extraCondition, TSchedule &filter, bool filtering,
                         const std::function<void()> &each, const std::function<void()> &restart);
// Whether the planner takes `condition` as its filter on Classes; the data module's tables are
// left as they are.
bool ClassConditionAccepted(TDM &dm, const QString &condition);
// The enrolled classes of the student that `condition` (a filter on StudentClasses) names;
// false when the condition was refused (the list is then empty).
bool StudentClassesBy(TDM &dm, const QString &condition, TSchedule &filter, QStringList &list);

// Those of `classes` for which "SELECT Class FROM Classes WHERE Class = <class>" followed by
// `extraCondition` finds a row (TDM::ClassExists), as stored in Classes, read with one query for
// all of them. The condition is built by the program (" AND ..."); it may only read.
QSet<QString> ClassesPassing(TDM &dm, const QString &extraCondition, const QStringList &classes);

// ClassesPassing for fills that ask about the same classes many times under one extra condition:
// each class is looked up once, the first time it is asked about.
class PassingClasses
{
public:
    PassingClasses(TDM &dm, const QString &extraCondition);
    const QString &extraCondition() const { return m_extraCondition; }
    // ClassesPassing(dm, extraCondition, classes).
    QSet<QString> of(const QStringList &classes);

private:
    TDM &m_dm;
    const QString m_extraCondition;
    QHash<QString, bool> m_passes; // by the key as the table engine seeks it
};

// The colour of the current row of the data module's Classes table: its class type's colour,
// else its own Color, else none.
std::optional<widgets::ColorNumber> ClassColor(TDM &dm);

// ClassColor for fills that colour many classes: the class types' colours are read once.
class ClassColors
{
public:
    explicit ClassColors(TDM &dm);
    // The colour of a class of `classType` whose own Color field is `ownColor`.
    std::optional<widgets::ColorNumber> of(const QString &classType,
                                           const db::Field &ownColor) const;
    // The same for a class whose ClassType field is `classType`, sought by its stored text where
    // the key needs no cut.
    std::optional<widgets::ColorNumber> of(const db::Field &classType,
                                           const db::Field &ownColor) const;

private:
    std::optional<widgets::ColorNumber> of(const QByteArray &classType,
                                           const db::Field &ownColor) const;

    QHash<QByteArray, int> m_typeColors; // by the type's stored text; -1: the type has no colour
};

// One background bar per break period (of any day) in each of `positions` positions; the bar in
// position 0 carries the period's description.
std::vector<PlannerEntry> BreakEntries(db::Table &classTimes, int positions);

struct PlannerClasses
{
    std::vector<PlannerEntry> entries;
    // The view filter's condition when the table engine refused it (then the condition has been
    // cleared from the filter and every class of the term is shown); empty otherwise.
    QString refusedCondition;
};

// The class entries for the week of `days` (one abbreviation per position, matched as a part of
// a class's Days), for the view filter's `condition`. A condition that names a student
// ("[StudentID] = ...") shows the student's enrolled classes, and in show-all mode also, in silver,
// those the filter's student could still take; any other condition is a filter on Classes. In
// show-all mode without a student every class is shown, white when it is the filter's room, class
// or instructor, silver otherwise; outside it a class takes ClassColor. Only classes that pass
// `termCondition` (TermCondition) appear.
PlannerClasses ClassEntries(TDM &dm, TSchedule &filter, const QString &condition,
                            const QString &termCondition, const QStringList &days, bool showAll);

} // namespace engine
