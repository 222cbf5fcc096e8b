/*
 * Checks that a newly created data folder holds every current table with the expected version,
 * fields, indexes and description. It reads each table's stored definition and renders it as text
 * through schema_text. The table list's length is compared with CurrentTables first, so a table
 * there without an entry here fails. Creating and opening the folder must raise no dialog text.
 */
#include "DataFolderFixture.h"
#include "SchemaText.h"

#include "engine/Tables.h"
#include "platform/db/Schema.h"

#include <gtest/gtest.h>

namespace {

// One table's expected structure in schema_text notation. Fields read as "name type size", and
// indexes as "name(field;field) compression" with the primary key named primary.
struct TableCase
{
    const char *table;
    const char *version;
    const char *fields;
    const char *indexes;
};

// The tables of a new data folder as the structure of the data folder lays them down. String
// sizes that the structure leaves open are chosen so that keys that name one another are equally
// wide (15 for class, student, instructor, room, term and building keys, 14 for class types, 10
// for groups, 30 for login names).
const TableCase kTables[] = {
    {"Classes", "1.7",
     "Class S15, ClassType S15, Description S30, Notes S100, Room S15, Capacity I, Security S1, "
     "StartTime T, EndTime T, StartDate D, EndDate D, Days S30, Term S15, Instructor S15, "
     "Building S15, Email S30, RoomType S10, Color I, CreditHours I",
     "primary(Class), ClassType(ClassType) full, StartDate(StartDate) dup, EndDate(EndDate) dup, "
     "RoomType(RoomType) full, Capacity(Capacity) dup, InstructorTerm(Instructor;Term) full"},
    {"Rooms", "1.2", "RoomID S15, Description S30, RoomType S10, Capacity I",
     "primary(RoomID), RoomType(RoomType) full, Capacity(Capacity) dup"},
    {"Instructors", "1.3",
     "InstructorID S15, Name S30, Classifications S30, Phone S20, Address1 S30, Address2 S30, "
     "City S15, State S2, PostalCode S10, Notes S100, ClassQualifications S250, Priority W, "
     "AvailableFrom T, AvailableTo T, MaxClassSize W, MaxClasses W",
     "primary(InstructorID), Priority(Priority) dup, ClassQualifications(ClassQualifications) "
     "full, MaxClassSize(MaxClassSize) dup, MaxClasses(MaxClasses) dup"},
    {"Users", "1.5", "LoginID S30 req, LastIn DT, LastOut DT",
     "primary(LoginID) trail, LastIn(LastIn) dup, LastOut(LastOut) dup, LoginID(LoginID) full, "
     "LastInLastOut(LastIn;LastOut) dup"},
    {"Students", "1.7",
     "StudentID S15, Name S30, Classifications S30, Phone S20, Address1 S30, Address2 S30, "
     "City S15, State S2, PostalCode S10, Notes S100, Group S10, Grade I, Phone2 S20, Phone3 S20, "
     "Phone4 S20, AltAddress1 S25, AltAddress2 S25, Ethnicity S1, Gender B, BirthDate D, Color I",
     "primary(StudentID), Name(Name), Group(Group) full, Grade(Grade) dup"},
    {"Terms", "1.0", "TermID S15, Description S30", "primary(TermID)"},
    {"Buildings", "1.0", "Building S15, Description S30", "primary(Building)"},
    {"Security", "1.0", "LoginID S30 req, Password S128 req hash", "primary(LoginID)"},
    {"StudentClasses", "1.2", "StudentID S15, Class S15, Paid B=False",
     "primary(StudentID;Class), Class(Class)"},
    {"StudentPreReqs", "1.1", "StudentID S15, Class S15", "primary(StudentID;Class)"},
    {"ClassTypes", "1.3", "ClassType S14, Description S30, PreReqs S100, Grade I, Color I, Cost C",
     "primary(ClassType), Grade(Grade) dup"},
    {"Attendance", "1.1",
     "StudentID S15, AttendanceDate D, ClassID S15, InstructorID S15, Note S100, PartialDay B",
     "primary(StudentID;AttendanceDate;ClassID)"},
    {"Groups", "1.1", "Group S10, Grade I, Capacity W",
     "primary(Group), Grade(Grade), Capacity(Capacity) dup"},
    {"ClassTimes", "1.2", "StartTime T, EndTime T, Day S10, Description S30, Break B",
     "primary(StartTime;EndTime;Day), Day(Day;StartTime) full, Break(Break) dup"},
    {"GradeBook", "1.1",
     "StudentID S15, ClassID S15, GradeDate D, PercentGrade F, LetterGrade S3, Note S100",
     "primary(StudentID;ClassID;GradeDate)"},
    {"Requirements", "1.2",
     "ClassType S14, Days S30, StartTime T, EndTime T, InstructorID S15, ClassDuration I, "
     "RoomType S10, NumberOfClasses I=0 req",
     "ClassType(ClassType) full"},
    {"Holidays", "1.0", "HolidayDate D, Holiday S30", "primary(HolidayDate)"},
    {"StudentDiscipline", "1.0", "StudentID S15, DisciplineDate D, Notes S250",
     "StudentID(StudentID)"},
    {"StudentHealth", "1.0", "StudentID S15, VisitDate D, Notes S250", "StudentID(StudentID)"},
    {"AccountsReceivable", "1.0",
     "Invoice S15, StudentID S15, Term S15, Amount C, InvoiceDate D, PayDate D, PaymentType I, "
     "CardNumber S20 enc, CardExpireDate S7 enc, CardSecurityCode S4 enc, "
     "AuthorizationNumber S20, Phone S20, BillingAddress S60, Notes S100",
     "primary(Invoice), StudentID(StudentID)"},
};

TEST(SchemaConformance, NewDataFolderHoldsEveryTableAtItsCurrentStructure)
{
    DataFolderFixture folder;
    folder.createCurrentTables();
    folder.openDataModule();

    // ASSERT stops the test before the loop when the counts differ, so a missing or extra table is
    // reported once instead of as per-table failures.
    ASSERT_EQ(std::size(kTables), engine::CurrentTables().size());
    for (const TableCase &c : kTables) {
        SCOPED_TRACE(c.table);
        // Reads the definition back from the opened database, so the comparison covers what
        // creating the folder actually wrote.
        const db::TableDef stored
            = db::readTableDef(folder.database(), QString::fromLatin1(c.table));
        EXPECT_EQ(schema_text::versionOf(stored), QString::fromLatin1(c.version));
        EXPECT_EQ(schema_text::fieldsOf(stored), QString::fromLatin1(c.fields));
        EXPECT_EQ(schema_text::indexesOf(stored), QString::fromLatin1(c.indexes));
        // Each table's stored description is expected to equal its name.
        EXPECT_EQ(stored.description, QString::fromLatin1(c.table));
    }
    // The fixture's dialogs record texts that would be shown to the user. An empty list means
    // creation and opening raised no message.
    EXPECT_TRUE(folder.dialogs->texts().isEmpty());
}

} // namespace
