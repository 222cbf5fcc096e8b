/*
 * Builds the per-table upgrade steps from small change constructors and turns a chosen transition
 * into edits on a table's stored structure. makeSteps lists each table's transitions in version
 * order, and UpgradeSteps keeps that list once built. TransitionFor picks the transition that
 * matches a table's stored major.minor. ApplyTransition then runs its changes in list order
 * through applyChange and stamps the version 1.(fromMinor + 1). A bad position, a missing index,
 * or a name absent from the current structure ends in an InvalidField engine error.
 */
#include "engine/UpgradeSteps.h"

#include "engine/DBUpdate.h"
#include "engine/DataMod.h"
#include "engine/Tables.h"
#include "platform/db/EngineCode.h"
#include "platform/errors/Exceptions.h"

namespace engine {

namespace {

using Kind = StructureChange::Kind;

// Each helper fills StructureChange in member order: kind, position, name, text, size; changes
// that find their target by name carry position -1.
StructureChange rename(int position, const char *name)
{
    return {Kind::RenameField, position, QString::fromLatin1(name), {}, 0};
}

StructureChange resize(int position, int size)
{
    return {Kind::ResizeField, position, {}, {}, size};
}

StructureChange require(int position, const char *defaultValue)
{
    return {Kind::RequireField, position, {}, QString::fromLatin1(defaultValue), 0};
}

StructureChange insert(int position, const char *name)
{
    return {Kind::InsertField, position, QString::fromLatin1(name), {}, 0};
}

StructureChange append(const char *name)
{
    return {Kind::AppendField, -1, QString::fromLatin1(name), {}, 0};
}

StructureChange deleteField(const char *name)
{
    return {Kind::DeleteField, -1, QString::fromLatin1(name), {}, 0};
}

StructureChange indexFields(const char *index, const char *fields)
{
    return {Kind::SetIndexFields, -1, QString::fromLatin1(index), QString::fromLatin1(fields), 0};
}

StructureChange primaryFields(const char *fields)
{
    return indexFields("", fields);
}

StructureChange addIndex(const char *name, const char *fields = "")
{
    return {Kind::AddIndex, -1, QString::fromLatin1(name), QString::fromLatin1(fields), 0};
}

StructureChange deleteIndex(const char *name)
{
    return {Kind::DeleteIndex, -1, QString::fromLatin1(name), {}, 0};
}

// acceptsOlderMajor stays false, so the transition matches only a stored major of exactly 1.
Transition from(int minor, std::vector<StructureChange> changes, TransitionHook before = {})
{
    return {minor, false, std::move(changes), std::move(before)};
}

// The first transition of a table whose oldest files may carry a major version below 1.
Transition fromAnyMajor(int minor, std::vector<StructureChange> changes)
{
    return {minor, true, std::move(changes), {}};
}

std::vector<UpgradeStep> makeSteps()
{
    // ConvertClassQualifications returns nothing, so this hook always reports success and the
    // Instructors 1.1 transition always goes on to its structure changes.
    const auto convertQualifications = [](TDM &dm) {
        ConvertClassQualifications(dm);
        return true;
    };
    const auto migrateStudentClasses = [](TDM &dm) { return dm.MigrateStudentClasses(); };
    // Changes within a transition run in list order, so each position counts the fields as earlier
    // changes left them. In GradeBook 1.0, rename(1, "GradeDate") renames the second field before
    // insert(1, "ClassID") moves it to position 2. In Classes 1.4, insert(10, "EndDate") lands
    // right after the StartDate just put at 9.
    return {
        {"UpdateAttendanceTable",
         QStringLiteral("Attendance"),
         {from(0,
               {rename(0, "StudentID"), rename(1, "AttendanceDate"), insert(2, "ClassID"),
                insert(3, "InstructorID"), primaryFields("StudentID;AttendanceDate;ClassID")})}},
        {"UpdateRoomsTable",
         QStringLiteral("Rooms"),
         {from(0, {resize(1, 30)}),
          from(1,
               {append("RoomType"), append("Capacity"), addIndex("RoomType"),
                addIndex("Capacity")})}},
        {"UpdateClassTimesTable",
         QStringLiteral("ClassTimes"),
         {from(0, {addIndex("Day", "Day"), addIndex("Break")}),
          from(1, {indexFields("Day", "Day;StartTime")})}},
        {"UpdateClassTypesTable",
         QStringLiteral("ClassTypes"),
         {fromAnyMajor(0, {append("Grade"), addIndex("Grade")}), from(1, {append("Color")}),
          from(2, {append("Cost")})}},
        {"UpdateClassesTable",
         QStringLiteral("Classes"),
         {fromAnyMajor(1, {resize(0, kKeyWidth)}),
          from(2, {insert(1, "ClassType"), addIndex("ClassType")}), from(3, {append("Email")}),
          from(4,
               {insert(9, "StartDate"), insert(10, "EndDate"), append("RoomType"),
                addIndex("StartDate"), addIndex("EndDate"), addIndex("RoomType")}),
          from(5, {append("Color")}),
          from(6, {append("CreditHours"), addIndex("Capacity"), addIndex("InstructorTerm")})}},
        {"UpdateGradeBookTable",
         QStringLiteral("GradeBook"),
         {from(0,
               {rename(1, "GradeDate"), insert(1, "ClassID"),
                primaryFields("StudentID;ClassID;GradeDate")})}},
        {"UpdateStudentClassesTable",
         QStringLiteral("StudentClasses"),
         {from(0, {append("Paid")}),
          from(1, {rename(0, "StudentID"), primaryFields("StudentID;Class")})}},
        {"UpdateStudentPreReqsTable",
         QStringLiteral("StudentPreReqs"),
         {from(0, {rename(0, "StudentID"), primaryFields("StudentID;Class")})}},
        {"UpdateStudentsTable",
         QStringLiteral("Students"),
         {fromAnyMajor(0, {resize(7, 200)}), from(1, {resize(7, 250)}),
          from(2, {deleteField("Classes"), deleteIndex("Classes")}, migrateStudentClasses),
          from(3, {append("Group"), append("Grade"), addIndex("Group"), addIndex("Grade")}),
          from(4,
               {append("Phone2"), append("Phone3"), append("Phone4"), append("AltAddress1"),
                append("AltAddress2")}),
          from(
              5,
              {insert(6, "State"), insert(7, "PostalCode"), append("Ethnicity"), append("Gender")}),
          from(6,
               {rename(0, "StudentID"), insert(6, "City"), append("BirthDate"), append("Color"),
                primaryFields("StudentID")})}},
        {"UpdateUsersTable",
         QStringLiteral("Users"),
         {from(2, {addIndex("LastOut")}), from(3, {addIndex("LastIn")}),
          from(4, {addIndex("LastInLastOut")})}},
        {"UpdateInstructorsTable",
         QStringLiteral("Instructors"),
         {fromAnyMajor(0, {append("ClassQualifications")}),
          from(1,
               {insert(6, "State"), insert(7, "PostalCode"), append("Priority"),
                append("AvailableFrom"), append("AvailableTo")},
               convertQualifications),
          from(2,
               {rename(0, "InstructorID"), insert(6, "City"), append("MaxClassSize"),
                append("MaxClasses"), primaryFields("InstructorID"), addIndex("Priority"),
                addIndex("ClassQualifications"), addIndex("MaxClassSize"),
                addIndex("MaxClasses")})}},
        {"UpdateGroupsTable",
         QStringLiteral("Groups"),
         {from(0, {append("Capacity"), addIndex("Capacity")})}},
        {"UpdateRequirementsTable",
         QStringLiteral("Requirements"),
         {from(0, {addIndex("ClassType")}), from(1, {require(7, "0")})}},
    };
}

// Every failed lookup ends here, so each structure error carries InvalidField and names the table
// by def.name.
[[noreturn]] void refuse(const db::TableDef &def, const QString &what)
{
    throw err::EngineError(db::EngineCode::InvalidField,
                           QStringLiteral("The table '%1' has no %2").arg(def.name, what));
}

// Positions count from 0 over the stored fields; with three fields, position 3 is refused.
db::FieldDef &fieldAt(db::TableDef &def, int position)
{
    if (position < 0 || position >= int(def.fields.size()))
        refuse(def, QStringLiteral("field at position %1").arg(position));
    return def.fields[position];
}

// An empty name selects the primary index, so the message says "primary index" instead of quoting
// an empty name.
db::IndexDef &indexNamed(db::TableDef &def, const QString &name)
{
    db::IndexDef *found = def.index(name);
    if (!found)
        refuse(def,
               name.isEmpty() ? QStringLiteral("primary index")
                              : QStringLiteral("index '%1'").arg(name));
    return *found;
}

// Adds a copy of the current field's definition with copyFrom cleared, so whatever the current
// structure names there is not carried into a field an upgrade adds.
db::FieldDef currentField(const QString &table, const QString &name)
{
    const db::TableDef &current = CurrentTable(table);
    const db::FieldDef *found = current.field(name);
    if (!found)
        refuse(current, QStringLiteral("field '%1'").arg(name));
    db::FieldDef added = *found;
    added.copyFrom.clear();
    return added;
}

db::IndexDef currentIndex(const QString &table, const QString &name)
{
    const db::TableDef &current = CurrentTable(table);
    const db::IndexDef *found = current.index(name);
    if (!found)
        refuse(current, QStringLiteral("index '%1'").arg(name));
    return *found;
}

// `table` is the bare name used to look up current structures; `def` is the stored structure being
// edited in place.
void applyChange(const StructureChange &change, const QString &table, db::TableDef &def)
{
    switch (change.kind) {
    case Kind::RenameField:
        fieldAt(def, change.position).name = change.name;
        break;
    case Kind::ResizeField:
        fieldAt(def, change.position).size = change.size;
        break;
    case Kind::RequireField: {
        db::FieldDef &f = fieldAt(def, change.position);
        f.required = true;
        f.defaultValue = change.text;
        break;
    }
    case Kind::InsertField:
        def.insertField(change.position, currentField(table, change.name));
        break;
    case Kind::AppendField:
        def.fields.push_back(currentField(table, change.name));
        break;
    case Kind::DeleteField:
        // Checking first turns a missing field into an InvalidField error instead of leaving it to
        // removeField.
        if (def.fieldIndex(change.name) < 0)
            refuse(def, QStringLiteral("field '%1'").arg(change.name));
        def.removeField(change.name);
        break;
    case Kind::SetIndexFields:
        indexNamed(def, change.name).fields = change.text;
        break;
    // Any index of the same name is removed before the copy is pushed at the end, so no duplicate
    // is left. A non-empty text overrides the current fields: ClassTimes 1.0 adds "Day" on Day
    // alone, and 1.1 widens it to Day;StartTime.
    case Kind::AddIndex: {
        db::IndexDef added = currentIndex(table, change.name);
        if (!change.text.isEmpty())
            added.fields = change.text;
        def.removeIndex(change.name);
        def.indexes.push_back(added);
        break;
    }
    case Kind::DeleteIndex:
        // The lookup is made only for its check; its result is discarded.
        indexNamed(def, change.name);
        def.removeIndex(change.name);
        break;
    }
}

} // namespace

// The function-local static is built on the first call; C++ makes that initialisation run once
// even with concurrent callers.
const std::vector<UpgradeStep> &UpgradeSteps()
{
    static const std::vector<UpgradeStep> steps = makeSteps();
    return steps;
}

// Returns the first matching transition in list order. A major of 1 matches on fromMinor alone, a
// major below 1 also needs acceptsOlderMajor, and a major above 1 never matches. Example: Classes
// stored at 0.1 matches fromAnyMajor(1), but 0.2 gets nullptr because from(2) does not accept an
// older major.
const Transition *TransitionFor(const UpgradeStep &step, int major, int minor)
{
    for (const Transition &t : step.transitions)
        if (t.fromMinor == minor && (major == 1 || (t.acceptsOlderMajor && major < 1)))
            return &t;
    return nullptr;
}

// Sets the version from the transition rather than from def: Rooms at 1.0 becomes 1.1, and a major
// below 1 becomes 1. The description is reset to the bare table name.
void ApplyTransition(const Transition &transition, db::TableDef &def)
{
    const QString table = db::tableNameOf(def.name);
    for (const StructureChange &change : transition.changes)
        applyChange(change, table, def);
    def.versionMajor = 1;
    def.versionMinor = transition.fromMinor + 1;
    def.description = table;
}

// Dropping LastInLastOut and setting minor 4 lets TransitionFor pick Users' from(4), which adds
// that index back from the current structure.
db::TableDef NewUsersTable()
{
    db::TableDef def = CurrentTable(QStringLiteral("Users"));
    def.removeIndex(QStringLiteral("LastInLastOut"));
    def.versionMinor = 4;
    return def;
}

} // namespace engine
