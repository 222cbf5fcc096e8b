/*
 * Defines the schema of the data folder's tables. makeTables builds each TableDef from small
 * helpers that set a field's type, size, requirement and protection, and an index's fields and
 * compression. CurrentTables builds the list once and keeps it static. CurrentTable finds one
 * definition by name, ignoring letter case. CreateDataTables creates every table inside one
 * transaction.
 */
#include "engine/Tables.h"

#include "platform/db/Database.h"
#include "platform/db/EngineCode.h"
#include "platform/errors/Exceptions.h"

namespace engine {

namespace {

using db::FieldType;
using Compression = db::IndexCompression;

// The starting point for every field; everything other than name and type keeps the FieldDef
// defaults.
db::FieldDef field(const char *name, FieldType type)
{
    db::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    return f;
}

db::FieldDef text(const char *name, int size)
{
    db::FieldDef f = field(name, FieldType::String);
    f.size = size;
    return f;
}

// The default value is empty unless one is given; NumberOfClasses passes "0".
db::FieldDef required(db::FieldDef f, const char *defaultValue = "")
{
    f.required = true;
    f.defaultValue = QString::fromLatin1(defaultValue);
    return f;
}

db::FieldDef protectedBy(db::FieldDef f, db::Protection protection)
{
    f.protection = protection;
    return f;
}

// A primary index has an empty name. `fields` may join several fields with ';', as
// "StudentID;Class" does.
db::IndexDef primary(const char *fields, Compression compression = Compression::None)
{
    return {QString(), QString::fromLatin1(fields), true, compression};
}

db::IndexDef index(const char *name, const char *fields, Compression compression)
{
    return {QString::fromLatin1(name), QString::fromLatin1(fields), false, compression};
}

// An index over a single field, named after that field.
db::IndexDef index(const char *name, Compression compression = Compression::None)
{
    return index(name, name, compression);
}

// Each table's description is its name, and its major version is always 1; only the minor version
// differs between tables.
db::TableDef table(const char *name, int minor, std::vector<db::FieldDef> fields,
                   std::vector<db::IndexDef> indexes)
{
    db::TableDef t;
    t.name = QString::fromLatin1(name);
    t.description = t.name;
    t.versionMajor = 1;
    t.versionMinor = minor;
    t.fields = std::move(fields);
    t.indexes = std::move(indexes);
    return t;
}

// Short names for the index compression kinds used below.
constexpr auto Dup = Compression::Duplicate;
constexpr auto Trail = Compression::Trailing;
constexpr auto Full = Compression::Full;

// A string wide enough for a hashed password: libsodium's Argon2id string form.
constexpr int kPasswordHashWidth = 128;

// Personal fields shared in shape by Instructors and Students (positions 1 to 5 and 9).
std::vector<db::FieldDef> person(const char *key, std::vector<db::FieldDef> after)
{
    // The ten shared fields come first, in this order, and the table's own fields in `after`
    // follow Notes.
    std::vector<db::FieldDef> fields = {
        text(key, kKeyWidth), text("Name", 30),     text("Classifications", 30),
        text("Phone", 20),    text("Address1", 30), text("Address2", 30),
        text("City", 15),     text("State", 2),     text("PostalCode", 10),
        text("Notes", 100),
    };
    fields.insert(fields.end(), after.begin(), after.end());
    return fields;
}

std::vector<db::TableDef> makeTables()
{
    std::vector<db::TableDef> t;
    // Room, Instructor, Term, Building and ClassType hold keys of other tables, as declared in
    // SchoolRelations. The compound InstructorTerm index orders classes by instructor, then term.
    t.push_back(
        table("Classes", 7,
              {text("Class", kKeyWidth), text("ClassType", 15), text("Description", 30),
               text("Notes", 100), text("Room", kKeyWidth), field("Capacity", FieldType::Integer),
               text("Security", 1), field("StartTime", FieldType::Time),
               field("EndTime", FieldType::Time), field("StartDate", FieldType::Date),
               field("EndDate", FieldType::Date), text("Days", 30), text("Term", kKeyWidth),
               text("Instructor", kKeyWidth), text("Building", kKeyWidth), text("Email", 30),
               text("RoomType", 10), field("Color", FieldType::Integer),
               field("CreditHours", FieldType::Integer)},
              {primary("Class"), index("ClassType", Full), index("StartDate", Dup),
               index("EndDate", Dup), index("RoomType", Full), index("Capacity", Dup),
               index("InstructorTerm", "Instructor;Term", Full)}));
    t.push_back(table("Rooms", 2,
                      {text("RoomID", kKeyWidth), text("Description", 30), text("RoomType", 10),
                       field("Capacity", FieldType::Integer)},
                      {primary("RoomID"), index("RoomType", Full), index("Capacity", Dup)}));
    t.push_back(table(
        "Instructors", 3,
        person("InstructorID",
               {text("ClassQualifications", 250), field("Priority", FieldType::Word),
                field("AvailableFrom", FieldType::Time), field("AvailableTo", FieldType::Time),
                field("MaxClassSize", FieldType::Word), field("MaxClasses", FieldType::Word)}),
        {primary("InstructorID"), index("Priority", Dup), index("ClassQualifications", Full),
         index("MaxClassSize", Dup), index("MaxClasses", Dup)}));
    // LoginID is both the primary key, with trailing compression, and the field of a separate
    // full-compression index.
    t.push_back(table("Users", 5,
                      {required(text("LoginID", kLoginWidth)), field("LastIn", FieldType::DateTime),
                       field("LastOut", FieldType::DateTime)},
                      {primary("LoginID", Trail), index("LastIn", Dup), index("LastOut", Dup),
                       index("LoginID", Full), index("LastInLastOut", "LastIn;LastOut", Dup)}));
    // Group has the same width as the key of Groups, which it references.
    t.push_back(table(
        "Students", 7,
        person("StudentID",
               {text("Group", kGroupWidth), field("Grade", FieldType::Integer), text("Phone2", 20),
                text("Phone3", 20), text("Phone4", 20), text("AltAddress1", 25),
                text("AltAddress2", 25), text("Ethnicity", 1), field("Gender", FieldType::Boolean),
                field("BirthDate", FieldType::Date), field("Color", FieldType::Integer)}),
        {primary("StudentID"), index("Name"), index("Group", Full), index("Grade", Dup)}));
    t.push_back(table("Terms", 0, {text("TermID", kKeyWidth), text("Description", 30)},
                      {primary("TermID")}));
    t.push_back(table("Buildings", 0, {text("Building", kKeyWidth), text("Description", 30)},
                      {primary("Building")}));
    // Both fields are required, and the password is stored under the PasswordHash protection at
    // the hash width.
    t.push_back(table(
        "Security", 0,
        {required(text("LoginID", kLoginWidth)),
         required(protectedBy(text("Password", kPasswordHashWidth), db::Protection::PasswordHash))},
        {primary("LoginID")}));
    // The lambda builds the Paid field inline so its default can be set. The primary index lets a
    // student hold each class at most once, and the Class index serves lookups by class.
    t.push_back(table("StudentClasses", 2,
                      {text("StudentID", kKeyWidth), text("Class", kKeyWidth),
                       [] {
                           db::FieldDef paid = field("Paid", FieldType::Boolean);
                           paid.defaultValue = QStringLiteral("False");
                           return paid;
                       }()},
                      {primary("StudentID;Class"), index("Class")}));
    // The primary index stores each met prerequisite of a student once.
    t.push_back(table("StudentPreReqs", 1, {text("StudentID", kKeyWidth), text("Class", kKeyWidth)},
                      {primary("StudentID;Class")}));
    t.push_back(table("ClassTypes", 3,
                      {text("ClassType", kClassTypeWidth), text("Description", 30),
                       text("PreReqs", 100), field("Grade", FieldType::Integer),
                       field("Color", FieldType::Integer), field("Cost", FieldType::Currency)},
                      {primary("ClassType"), index("Grade", Dup)}));
    // The primary index allows one attendance record per student, date and class.
    t.push_back(table("Attendance", 1,
                      {text("StudentID", kKeyWidth), field("AttendanceDate", FieldType::Date),
                       text("ClassID", kKeyWidth), text("InstructorID", kKeyWidth),
                       text("Note", 100), field("PartialDay", FieldType::Boolean)},
                      {primary("StudentID;AttendanceDate;ClassID")}));
    // The Grade index takes the default, no compression, while Capacity uses duplicate
    // compression.
    t.push_back(table("Groups", 1,
                      {text("Group", kGroupWidth), field("Grade", FieldType::Integer),
                       field("Capacity", FieldType::Word)},
                      {primary("Group"), index("Grade"), index("Capacity", Dup)}));
    // The primary index keeps two periods of the same day and times from both being stored.
    t.push_back(
        table("ClassTimes", 2,
              {field("StartTime", FieldType::Time), field("EndTime", FieldType::Time),
               text("Day", 10), text("Description", 30), field("Break", FieldType::Boolean)},
              {primary("StartTime;EndTime;Day"), index("Day", "Day;StartTime", Full),
               index("Break", Dup)}));
    // The primary index allows one grade per student, class and date.
    t.push_back(table("GradeBook", 1,
                      {text("StudentID", kKeyWidth), text("ClassID", kKeyWidth),
                       field("GradeDate", FieldType::Date), field("PercentGrade", FieldType::Float),
                       text("LetterGrade", 3), text("Note", 100)},
                      {primary("StudentID;ClassID;GradeDate")}));
    // Requirements keep the order in which they were entered: the table has no primary index.
    t.push_back(
        table("Requirements", 2,
              {text("ClassType", kClassTypeWidth), text("Days", 30),
               field("StartTime", FieldType::Time), field("EndTime", FieldType::Time),
               text("InstructorID", kKeyWidth), field("ClassDuration", FieldType::Integer),
               text("RoomType", 10), required(field("NumberOfClasses", FieldType::Integer), "0")},
              {index("ClassType", Full)}));
    // The primary index allows one holiday per date.
    t.push_back(table("Holidays", 0, {field("HolidayDate", FieldType::Date), text("Holiday", 30)},
                      {primary("HolidayDate")}));
    // With no primary index, a student may have any number of notes, even several on one date.
    t.push_back(table("StudentDiscipline", 0,
                      {text("StudentID", kKeyWidth), field("DisciplineDate", FieldType::Date),
                       text("Notes", 250)},
                      {index("StudentID")}));
    t.push_back(table(
        "StudentHealth", 0,
        {text("StudentID", kKeyWidth), field("VisitDate", FieldType::Date), text("Notes", 250)},
        {index("StudentID")}));
    // The card fields are stored under the Encrypted protection.
    const auto card = [](const char *name, int size) {
        return protectedBy(text(name, size), db::Protection::Encrypted);
    };
    t.push_back(
        table("AccountsReceivable", 0,
              {text("Invoice", kKeyWidth), text("StudentID", kKeyWidth), text("Term", kKeyWidth),
               field("Amount", FieldType::Currency), field("InvoiceDate", FieldType::Date),
               field("PayDate", FieldType::Date), field("PaymentType", FieldType::Integer),
               card("CardNumber", 20), card("CardExpireDate", 7), card("CardSecurityCode", 4),
               text("AuthorizationNumber", 20), text("Phone", 20), text("BillingAddress", 60),
               text("Notes", 100)},
              {primary("Invoice"), index("StudentID")}));
    return t;
}

} // namespace

const std::vector<db::TableDef> &CurrentTables()
{
    // Built on the first call and shared by every later call.
    static const std::vector<db::TableDef> tables = makeTables();
    return tables;
}

const db::TableDef &CurrentTable(const QString &name)
{
    // The name is first passed through db::tableNameOf and then matched ignoring letter case. A
    // name that matches no table throws an EngineError with the TableMissing code.
    const QString wanted = db::tableNameOf(name);
    for (const db::TableDef &def : CurrentTables())
        if (def.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return def;
    throw err::EngineError(db::EngineCode::TableMissing,
                           QStringLiteral("'%1' is not a table of the data folder").arg(name));
}

void CreateDataTables(db::Database &database)
{
    // The commit runs only after every table has been created.
    db::Transaction transaction(database);
    for (const db::TableDef &def : CurrentTables())
        db::createTable(database, def);
    transaction.commit();
}

} // namespace engine
