/*
 * Describes the earliest layouts of the school tables as db::TableDef values built from small
 * helpers. Earliest returns the whole list and takes the tables whose layout never changed
 * straight from engine::CurrentTable. EarliestOf picks one table from that list by name.
 * Instructors11 gives the 1.1 layout of Instructors, which adds one field.
 */
#include "OldTables.h"

#include "engine/Tables.h"

namespace old_tables {

namespace {

using db::FieldType;
using Compression = db::IndexCompression;

// Builds a string field of size 0 unless a type and size are given; the other FieldDef members
// keep their defaults.
db::FieldDef f(const char *name, FieldType type = FieldType::String, int size = 0)
{
    db::FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = type;
    def.size = size;
    return def;
}

db::FieldDef s(const char *name, int size)
{
    return f(name, FieldType::String, size);
}

db::IndexDef primary(const char *fields, Compression compression = Compression::None)
{
    // Builds an index with an empty name and the flag set. The field list uses semicolons, as in
    // Student;DateAttended.
    return {QString(), QString::fromLatin1(fields), true, compression};
}

db::IndexDef index(const char *name)
{
    // Builds a secondary index over one field, named after that field.
    return {QString::fromLatin1(name), QString::fromLatin1(name), false, Compression::None};
}

// The description repeats the name, and major and minor give the table's version.
db::TableDef t(const char *name, int major, int minor, std::vector<db::FieldDef> fields,
               std::vector<db::IndexDef> indexes)
{
    db::TableDef def;
    def.name = QString::fromLatin1(name);
    def.description = def.name;
    def.versionMajor = major;
    def.versionMinor = minor;
    def.fields = std::move(fields);
    def.indexes = std::move(indexes);
    return def;
}

// Builds the fields shared by the person tables: the key first with size 15, then any extra
// fields.
std::vector<db::FieldDef> person(const char *key, std::vector<db::FieldDef> more)
{
    std::vector<db::FieldDef> fields
        = {s(key, 15),        s("Name", 30),     s("Classifications", 30), s("Phone", 20),
           s("Address1", 30), s("Address2", 30), s("Notes", 100)};
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

} // namespace

std::vector<db::TableDef> Earliest()
{
    // Students is the only table at version 0.0, and Requirements is the only one with no index.
    std::vector<db::TableDef> tables = {
        t("Attendance", 1, 0,
          {s("Student", 15), f("DateAttended", FieldType::Date), s("Note", 100),
           f("PartialDay", FieldType::Boolean)},
          {primary("Student;DateAttended")}),
        t("Rooms", 1, 0, {s("RoomID", 15), s("Description", 20)}, {primary("RoomID")}),
        t("ClassTimes", 1, 0,
          {f("StartTime", FieldType::Time), f("EndTime", FieldType::Time), s("Day", 10),
           s("Description", 30), f("Break", FieldType::Boolean)},
          {primary("StartTime;EndTime;Day")}),
        t("ClassTypes", 1, 0, {s("ClassType", 14), s("Description", 30), s("PreReqs", 100)},
          {primary("ClassType")}),
        t("Classes", 1, 1,
          {s("Class", 10), s("Description", 30), s("Notes", 100), s("Room", 15),
           f("Capacity", FieldType::Integer), s("Security", 1), f("StartTime", FieldType::Time),
           f("EndTime", FieldType::Time), s("Days", 30), s("Term", 15), s("Instructor", 15),
           s("Building", 15)},
          {primary("Class")}),
        t("GradeBook", 1, 0,
          {s("StudentID", 15), f("Graded", FieldType::Date), f("PercentGrade", FieldType::Float),
           s("LetterGrade", 3), s("Note", 100)},
          {primary("StudentID;Graded")}),
        t("StudentClasses", 1, 0, {s("Student", 15), s("Class", 15)},
          {primary("Student;Class"), index("Class")}),
        t("StudentPreReqs", 1, 0, {s("Student", 15), s("Class", 15)}, {primary("Student;Class")}),
        t("Students", 0, 0, person("StudentId", {s("Classes", 150)}),
          {primary("StudentId"), index("Name"), index("Classes")}),
        t("Users", 1, 2,
          {[] {
               // LoginID is the only field marked required, and the Users primary index is the
               // only one with trailing compression.
               db::FieldDef login = s("LoginID", 30);
               login.required = true;
               return login;
           }(),
           f("LastIn", FieldType::DateTime), f("LastOut", FieldType::DateTime)},
          {primary("LoginID", Compression::Trailing)}),
        t("Instructors", 1, 0, person("Instructor", {}), {primary("Instructor")}),
        t("Groups", 1, 0, {s("Group", 10), f("Grade", FieldType::Integer)},
          {primary("Group"), index("Grade")}),
        t("Requirements", 1, 0,
          {s("ClassType", 14), s("Days", 30), f("StartTime", FieldType::Time),
           f("EndTime", FieldType::Time), s("InstructorID", 15),
           f("ClassDuration", FieldType::Integer), s("RoomType", 10),
           f("NumberOfClasses", FieldType::Integer)},
          {}),
    };
    // These tables are copied from the current definitions, so a change there changes this list
    // too.
    for (const char *unchanged : {"Terms", "Buildings", "Security", "Holidays", "StudentDiscipline",
                                  "StudentHealth", "AccountsReceivable"})
        tables.push_back(engine::CurrentTable(QString::fromLatin1(unchanged)));
    return tables;
}

db::TableDef EarliestOf(const char *table)
{
    // Rebuilds the whole list on each call and scans it by name. An unknown name gives a default
    // TableDef.
    for (const db::TableDef &def : Earliest())
        if (def.name == QLatin1String(table))
            return def;
    return {};
}

db::TableDef Instructors11()
{
    // Uses the same person fields as the earliest layout, plus ClassQualifications of 250
    // characters, at version 1.1.
    return t("Instructors", 1, 1, person("Instructor", {s("ClassQualifications", 250)}),
             {primary("Instructor")});
}

} // namespace old_tables
