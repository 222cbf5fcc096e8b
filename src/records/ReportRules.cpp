/*
 * Reads a template's SQL text by lowercase substring matches on table names to decide which filter
 * boxes apply and which column conditions their values add, then joins those conditions and the
 * memo through AddCondition. It also takes a grid report's key column from the word after the
 * first "select ", filters and sorts the names of templates to list, and moves old-format
 * templates aside once per reports folder.
 */
#include "records/ReportRules.h"

#include "engine/SqlValues.h"
#include "foundation/VelFile.h"
#include "foundation/VelSQL.h"
#include "foundation/VelStrings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Case-sensitive substring tests, so callers lowercase the text first and pass lowercase words;
// true at the first word found, false for an empty list.
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

} // namespace

TReportBoxes ReportBoxesFor(const QString &Sql)
{
    // Lowercasing once makes every match below ignore letter case.
    const QString s = Sql.toLower();
    // "studentclasses" contains "classes", so classes is always true when studentClasses is; the
    // Instructor and Room rules below test !studentClasses to tell them apart. Example: "FROM
    // StudentClasses" turns on Student and Class but not Instructor or Room.
    const bool classes = s.contains(QLatin1String("classes"));
    const bool studentClasses = s.contains(QLatin1String("studentclasses"));
    TReportBoxes boxes;
    boxes.Student = containsAny(
        s, {"attendance", "studentclasses", "studentprereqs", "students", "gradebook"});
    boxes.Instructor = (classes && !studentClasses) || s.contains(QLatin1String("requirements"))
        || s.contains(QLatin1String("instructors"));
    boxes.Class = classes;
    boxes.Room = (classes && !studentClasses) || s.contains(QLatin1String("rooms"));
    return boxes;
}

QString TReportCondition::text() const
{
    return QLatin1Char('[') + Column + QStringLiteral("] = ") + engine::QuotedSql(Value);
}

std::vector<TReportCondition> ReportBoxConditions(const QString &Sql,
                                                  const TReportFilterValues &Values)
{
    const QString t = Sql.toLower();
    std::vector<TReportCondition> conditions;
    // A condition is added only when its table rule matches and the box holds text, so an empty
    // box adds nothing even where its table is mentioned.
    const auto add = [&](TReportBox box, const QString &value, bool applies, const char *column) {
        if (applies && !value.isEmpty())
            conditions.push_back({box, QString::fromLatin1(column), value});
    };
    add(TReportBox::Student, Values.Student,
        containsAny(t, {"attendance", "studentclasses", "studentprereqs", "students"}),
        "StudentID");
    add(TReportBox::Student, Values.Student, t.contains(QLatin1String("gradebook")), "StudentID");
    // This "classes" test also matches StudentClasses, unlike the Instructor rule in
    // ReportBoxesFor; it adds a condition only when Values.Instructor is not empty.
    add(TReportBox::Instructor, Values.Instructor, t.contains(QLatin1String("classes")),
        "Instructor");
    add(TReportBox::Instructor, Values.Instructor, t.contains(QLatin1String("requirements")),
        "InstructorID");
    add(TReportBox::Instructor, Values.Instructor, t.contains(QLatin1String("instructors")),
        "InstructorID");
    add(TReportBox::Class, Values.Class, t.contains(QLatin1String("classes")), "Class");
    add(TReportBox::Room, Values.Room, t.contains(QLatin1String("classes")), "Room");
    add(TReportBox::Room, Values.Room, t.contains(QLatin1String("rooms")), "RoomID");
    return conditions;
}

QString ReportConditions(const QString &Sql, const TReportFilterValues &Values)
{
    QString result;
    for (const TReportCondition &condition : ReportBoxConditions(Sql, Values))
        result = AddCondition(result, condition.text());
    // The memo is appended after every box condition, as typed and not quoted.
    if (!Values.Memo.isEmpty())
        result = AddCondition(result, Values.Memo);
    return result;
}

QString ReportKeyField(const QString &Sql)
{
    const qsizetype select = Sql.indexOf(QLatin1String("select "), 0, Qt::CaseInsensitive);
    // The word starts at the 1-based position just after "select "; without one, at position 7.
    // A comma after it ("SELECT StudentID, Name") ends the key's name.
    QString word = GetWordAt(Sql, int(select) + 8).remove(QLatin1Char('"'));
    if (word.endsWith(QLatin1Char(',')))
        word.chop(1);
    return word;
}

QStringList ListedReports(const QString &Names)
{
    QStringList listed;
    // Blank lines between CR LF pairs are skipped; the "fr" test is case-sensitive, so "FrReport"
    // is still listed.
    for (const QString &name : Names.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (!name.startsWith(QLatin1String("fr")))
            listed << name;
    // By name as listed, so "Class list" comes before "Class list long", which the file names
    // with their extension would put first.
    std::stable_sort(listed.begin(), listed.end(), [](const QString &a, const QString &b) {
        // The stable sort keeps names that differ only in letter case in their input order.
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return listed;
}

bool MoveOldReportFiles(const QString &ReportsDir)
{
    // ReportsDir is joined by plain concatenation, so it must already end in a separator.
    const QString old = ReportsDir + QStringLiteral("Old/");
    // The existing folder marks the move as done, so later calls return at once without touching
    // any file.
    if (QDir(old).exists())
        return true;
    if (!QDir().mkpath(old))
        return false;
    for (const char *name : {"ClassesDemo.frf", "frSchedule.frf", "Group.frf", "Instructors.frf"})
        MoveFileReplace(ReportsDir + QString::fromLatin1(name), old + QString::fromLatin1(name));
    const QString example = ReportsDir + QStringLiteral("Template.frf");
    // The example is moved only when it exists and the Examples folder exists or can be made.
    if (QFileInfo::exists(example) && QDir().mkpath(ReportsDir + QStringLiteral("Examples")))
        MoveFileReplace(example, ReportsDir + QStringLiteral("Examples/Template.frf"));
    return true;
}
