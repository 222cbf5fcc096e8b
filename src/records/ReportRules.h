#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The rules by which the reports window reads a template's SQL: which filter boxes apply, the
// conditions they add, and the key column of a grid report.

// The filter boxes that a template's SQL can use.
struct TReportBoxes
{
    bool Student = false;
    bool Instructor = false;
    bool Class = false;
    bool Room = false;

    bool operator==(const TReportBoxes &) const = default;
};

// The boxes a template enables, by the table names its SQL text mentions (any letter case).
TReportBoxes ReportBoxesFor(const QString &Sql);

// The values the window's filters hold: a box's text only while it is enabled, else empty.
struct TReportFilterValues
{
    QString Student;
    QString Instructor;
    QString Class;
    QString Room;
    QString Memo;
};

// A filter box.
enum class TReportBox { Student, Instructor, Class, Room };

// One condition a filter box adds: the column it compares with the box's value.
struct TReportCondition
{
    TReportBox Box;
    QString Column;
    QString Value;

    // "[Column] = " and the value as a quoted SQL literal.
    QString text() const;
};

// The conditions the filled boxes add to a template's SQL, in order, by the table names its SQL
// text mentions (a box may add two, comparing different columns).
std::vector<TReportCondition> ReportBoxConditions(const QString &Sql,
                                                  const TReportFilterValues &Values);

// The conditions joined by " AND " that the filters add to a template's SQL, box values as quoted
// SQL literals, the memo's condition last as typed.
QString ReportConditions(const QString &Sql, const TReportFilterValues &Values);

// The column of a grid report's key query: the word after its first "select ", double quotes
// removed.
QString ReportKeyField(const QString &Sql);

// The templates to list among `Names` (CR LF separated), sorted by name in any letter case: all
// but those whose names begin with "fr" in lower case, which belong to other windows.
QStringList ListedReports(const QString &Names);

// Moves the templates of the old format out of the way once per installation: when the folder
// "Old/" of `ReportsDir` does not exist it is made and the old files are moved into it (the old
// template example into "Examples/"); a file that cannot be moved stays. False when "Old/"
// could not be made.
bool MoveOldReportFiles(const QString &ReportsDir);
