/*
 * Checks a school's tables for rows that break its rules and returns one readable line per fault.
 * SchoolFaults runs four passes against one database, and each pass appends to the same fault
 * list. The first two passes, checkKeys and checkPlaces, query the tables directly. classesOf then
 * reads every class once, sorted by key, with its type's grade and prerequisites joined in. That
 * one vector feeds both the pairwise clash pass and the enrolment pass, so the two passes see the
 * same rows in the same order.
 */
#include "engine/SchoolFaults.h"

#include "engine/ClassClash.h"
#include "engine/DataModRows.h"
#include "engine/SchoolRelations.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace engine {

namespace {

// One row of Classes, holding the fields the clash and enrolment passes need, plus the grade and
// prerequisite list of the class's type taken from the join in classesOf.
struct SchoolClass
{
    SectionFields section;
    QString room;
    QString instructor;
    qint64 capacity = 0;
    QString grade; // of its class type
    QStringList preReqs; // of its class type
};

// The first column of every row of `sql`.
QStringList column(db::Database &database, const QString &sql)
{
    // Runs a statement with no bound parameters, so `sql` must be complete text. It collects field
    // 0 of every row as text, in the order the statement returns them.
    db::Query query(database);
    query.setSql(sql);
    query.open();
    QStringList values;
    for (query.first(); !query.eof(); query.next())
        values << query.field(0).asString();
    return values;
}

// For each declared relation in force, finds the values of the child field that match no key of
// the owner. Example: the Classes.Room relation gives SELECT DISTINCT "Room" FROM "Classes" WHERE
// "Room" <> '' AND "Room" NOT IN (SELECT "RoomID" FROM "Rooms"). Empty references are never
// reported, and DISTINCT yields one fault per missing value rather than one per row. It then
// checks the comma-separated type lists, which no relation covers.
void checkKeys(db::Database &database, QStringList &faults)
{
    for (const SchoolRelation &r : SchoolRelations()) {
        // StudentClasses.StudentID is declared twice, once against Students and once against
        // Groups. Only the relation matching the scheduling setting is checked, so group IDs are
        // not reported as missing students.
        if (!InForce(r))
            continue;
        // %2 appears twice; QString::arg with four arguments fills %1 to %4 in order, so the field
        // name goes into both places.
        const QString sql = QStringLiteral("SELECT DISTINCT \"%2\" FROM \"%1\" WHERE \"%2\" <> '' "
                                           "AND \"%2\" NOT IN (SELECT \"%4\" FROM \"%3\")")
                                .arg(QLatin1String(r.child), QLatin1String(r.field),
                                     QLatin1String(r.owner), QLatin1String(r.key));
        for (const QString &value : column(database, sql))
            faults << QStringLiteral("%1.%2 \"%3\" names no row of %4.")
                          .arg(QLatin1String(r.child), QLatin1String(r.field), value,
                               QLatin1String(r.owner));
    }
    // The known class type names, which are matched exactly and with letter case counted by
    // QStringList::contains.
    const QStringList types = column(database, QStringLiteral("SELECT ClassType FROM ClassTypes"));
    // Both tables hold a comma-separated list of class types in column 1, with the row's own key
    // in column 0 for the message. One loop checks both.
    const std::pair<QString, QString> lists[] = {
        {QStringLiteral("ClassTypes"), QStringLiteral("SELECT ClassType, PreReqs FROM ClassTypes")},
        {QStringLiteral("Instructors"),
         QStringLiteral("SELECT InstructorID, ClassQualifications FROM Instructors")},
    };
    for (const auto &[table, sql] : lists) {
        db::Query query(database);
        query.setSql(sql);
        query.open();
        for (query.first(); !query.eof(); query.next())
            for (const QString &item : splitCommaText(query.field(1).asString()))
                if (!types.contains(item))
                    faults << QStringLiteral("%1 \"%2\" lists the class type \"%3\", which does "
                                             "not exist.")
                                  .arg(table, query.field(0).asString(), item);
    }
}

// Both checks use inner joins, so a class with an empty or dangling Room or Instructor drops out
// here. checkKeys reports those instead. An empty RoomType on a class accepts a room of any type.
void checkPlaces(db::Database &database, QStringList &faults)
{
    const QString wrongRoom
        = QStringLiteral("SELECT c.Class FROM Classes c JOIN Rooms r ON r.RoomID = c.Room "
                         "WHERE c.RoomType <> '' AND c.RoomType <> r.RoomType ORDER BY c.Class");
    for (const QString &key : column(database, wrongRoom))
        faults << QStringLiteral("Class \"%1\" is in a room of another type.").arg(key);
    // The class's type must appear exactly as one item of the instructor's comma-separated
    // qualifications, or the class gets a fault.
    db::Query query(database);
    query.setSql(
        QStringLiteral("SELECT c.Class, c.ClassType, i.ClassQualifications FROM Classes c "
                       "JOIN Instructors i ON i.InstructorID = c.Instructor ORDER BY c.Class"));
    query.open();
    for (query.first(); !query.eof(); query.next())
        if (!splitCommaText(query.field(2).asString()).contains(query.field(1).asString()))
            faults << QStringLiteral("The instructor of class \"%1\" does not teach %2.")
                          .arg(query.field(0).asString(), query.field(1).asString());
}

// The LEFT JOIN keeps classes whose type is empty or names no ClassTypes row, so every class takes
// part in the clash and capacity checks.
std::vector<SchoolClass> classesOf(db::Database &database)
{
    db::Query query(database);
    query.setSql(
        QStringLiteral("SELECT c.*, t.Grade AS TypeGrade, t.PreReqs AS TypePreReqs FROM Classes c "
                       "LEFT JOIN ClassTypes t ON t.ClassType = c.ClassType ORDER BY c.Class"));
    query.open();
    std::vector<SchoolClass> classes;
    for (query.first(); !query.eof(); query.next())
        classes.push_back(
            {sectionFieldsOf(query), query.fieldByName(QStringLiteral("Room")).asString(),
             query.fieldByName(QStringLiteral("Instructor")).asString(),
             query.fieldByName(QStringLiteral("Capacity")).asInteger(),
             query.fieldByName(QStringLiteral("TypeGrade")).asString(),
             splitCommaText(query.fieldByName(QStringLiteral("TypePreReqs")).asString())});
    return classes;
}

// Compares each unordered pair once, because b starts after a. For example, 4 classes give 6
// comparisons. The vector is sorted by class key, so x's key comes before y's in every message.
void checkClashes(const std::vector<SchoolClass> &classes, QStringList &faults)
{
    for (size_t a = 0; a < classes.size(); ++a)
        for (size_t b = a + 1; b < classes.size(); ++b) {
            const SchoolClass &x = classes[a];
            const SchoolClass &y = classes[b];
            // The time test runs first, and room and instructor are compared only for pairs that
            // overlap in time.
            if (!sectionsClash(x.section, y.section))
                continue;
            const auto clash = [&](const char *what, const QString &who) {
                faults << QStringLiteral("%1 \"%2\" has classes \"%3\" and \"%4\" at one time.")
                              .arg(QLatin1String(what), who, x.section.key, y.section.key);
            };
            // An empty room or instructor means unassigned, not shared, so two unassigned classes
            // never clash. A pair that shares both a room and an instructor gives two faults.
            if (!x.room.isEmpty() && x.room == y.room)
                clash("Room", x.room);
            if (!x.instructor.isEmpty() && x.instructor == y.instructor)
                clash("Instructor", x.instructor);
        }
}

// Builds in-memory lookups, then walks the enrolments ordered by student. Each student's earlier
// classes are therefore in `enrolled` when a later one is read, and each pair of a student's
// classes is tested once. The pointers in byKey point into `classes`, which the caller keeps alive
// for the whole call.
void checkEnrolments(db::Database &database, const std::vector<SchoolClass> &classes,
                     QStringList &faults)
{
    QHash<QString, const SchoolClass *> byKey;
    for (const SchoolClass &c : classes)
        byKey.insert(c.section.key, &c);
    QHash<QString, QString> grades;
    db::Query students(database);
    students.setSql(QStringLiteral("SELECT StudentID, Grade FROM Students"));
    students.open();
    for (students.first(); !students.eof(); students.next())
        grades.insert(students.field(0).asString(), students.field(1).asString());
    // For each student, the set of class types the student has met as prerequisites.
    QHash<QString, QSet<QString>> met;
    db::Query preReqs(database);
    preReqs.setSql(QStringLiteral("SELECT StudentID, Class FROM StudentPreReqs"));
    preReqs.open();
    for (preReqs.first(); !preReqs.eof(); preReqs.next())
        met[preReqs.field(0).asString()].insert(preReqs.field(1).asString());

    QHash<QString, QList<const SchoolClass *>> enrolled;
    QHash<QString, qint64> counts;
    db::Query rows(database);
    rows.setSql(QStringLiteral("SELECT StudentID, Class FROM StudentClasses ORDER BY StudentID, "
                               "Class"));
    rows.open();
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString student = rows.field(0).asString();
        const SchoolClass *c = byKey.value(rows.field(1).asString());
        if (!c || !grades.contains(student))
            continue; // reported as a key that names no row
        // The seat is counted before the grade and prerequisite checks, so an enrolment that
        // breaks a rule still fills a seat for the capacity check below.
        ++counts[c->section.key];
        // A type with an empty grade accepts any grade. Otherwise the student's grade must equal
        // it as text.
        if (!c->grade.isEmpty() && c->grade != grades.value(student))
            faults << QStringLiteral("Student \"%1\" is not in the grade of class \"%2\".")
                          .arg(student, c->section.key);
        // Each prerequisite type missing from the student's met set gives its own fault.
        for (const QString &type : c->preReqs)
            if (!met.value(student).contains(type))
                faults << QStringLiteral("Student \"%1\" takes class \"%2\" without having met %3.")
                              .arg(student, c->section.key, type);
        // std::as_const lets the range-for read the list without a modifying access. The current
        // class is appended only after this test, so it is never compared with itself.
        for (const SchoolClass *other : std::as_const(enrolled[student]))
            if (sectionsClash(other->section, c->section))
                faults << QStringLiteral("Student \"%1\" has classes \"%2\" and \"%3\" at one "
                                         "time.")
                              .arg(student, other->section.key, c->section.key);
        enrolled[student] << c;
    }
    // Runs after all rows are counted. A class with no enrolments reads 0. Example: capacity 20
    // and 23 counted rows give "Class "X" has 23 students for 20 seats."
    for (const SchoolClass &c : classes)
        if (counts.value(c.section.key) > c.capacity)
            faults << QStringLiteral("Class \"%1\" has %2 students for %3 seats.")
                          .arg(c.section.key)
                          .arg(counts.value(c.section.key))
                          .arg(c.capacity);
}

} // namespace

// The passes append in this order, so reference faults come first and enrolment faults last. An
// empty result means every check passed.
QStringList SchoolFaults(db::Database &database)
{
    QStringList faults;
    checkKeys(database, faults);
    checkPlaces(database, faults);
    const std::vector<SchoolClass> classes = classesOf(database);
    checkClashes(classes, faults);
    checkEnrolments(database, classes, faults);
    return faults;
}

} // namespace engine
