/*
 * Tests the table upgrade that runs when the data module opens a data folder. Tables created at
 * older definitions must end at the structure engine::CurrentTables gives, with their rows carried
 * across. A refused step, or tables in use elsewhere, must leave a table as it was. Structures are
 * compared as text built by schema_text from version, fields and indexes, so one mismatch shows in
 * full. Each test builds a folder with DataFolderFixture, adds rows, then calls openDataModule,
 * which runs the upgrade; the fixture's dialogs record any message shown.
 */
#include "DataFolderFixture.h"
#include "OldTables.h"
#include "SchemaText.h"

#include "engine/Tables.h"
#include "platform/db/Schema.h"

#include <gtest/gtest.h>

namespace {

// The only message expected when another connection holds the folder while the upgrade needs to
// restructure a table.
const QString kInUseMessage = QStringLiteral(
    "Database Update Failed. This new version requires database updates. Make sure no one else "
    "is using the software and restart.");

// Renders the definition as stored in the folder as "version fields / indexes", in the same form
// as currentStructureOf, so a plain string comparison covers every part.
QString structureOf(db::Database &database, const QString &table)
{
    const db::TableDef def = db::readTableDef(database, table);
    return schema_text::versionOf(def) + QLatin1Char(' ') + schema_text::fieldsOf(def) + " / "
        + schema_text::indexesOf(def);
}

// The same text for the definition the program expects now, so it can be compared directly with
// structureOf.
QString currentStructureOf(const QString &table)
{
    const db::TableDef &def = engine::CurrentTable(table);
    return schema_text::versionOf(def) + QLatin1Char(' ') + schema_text::fieldsOf(def) + " / "
        + schema_text::indexesOf(def);
}

// An old data folder: every table at the earliest version the upgrade accepts, with a few rows.
void createEarliestFolder(DataFolderFixture &folder)
{
    for (const db::TableDef &def : old_tables::Earliest())
        folder.createTable(def);
    folder.addRows(QStringLiteral("Classes"),
                   {{"MATH1", "Algebra", "", "101", 20}, {"ART1", "Drawing", "", "102", 12}});
    // Ann's last field holds the old class list "MATH1,Art 1"; split at the comma and at the
    // blank, it yields MATH1, Art and 1, the three StudentClasses rows checked below.
    folder.addRows(
        QStringLiteral("Students"),
        {{"S1", "Ann", "", "", "", "", "", "MATH1,Art 1"}, {"S2", "Bob", "", "", "", "", "", ""}});
    folder.addRows(QStringLiteral("Instructors"), {{"I1", "Iris"}});
    folder.addRows(QStringLiteral("Attendance"), {{"S1", QDate(2024, 3, 4), "late", true}});
    folder.addRows(QStringLiteral("GradeBook"), {{"S1", QDate(2024, 3, 5), 91.5, "A", "good"}});
    folder.addRows(QStringLiteral("StudentPreReqs"), {{"S1", "Math"}});
}

TEST(Upgrade, OneOpeningCarriesEveryTableFromItsEarliestVersionToTheCurrentOne)
{
    DataFolderFixture folder;
    createEarliestFolder(folder);
    folder.openDataModule();

    for (const db::TableDef &def : engine::CurrentTables()) {
        SCOPED_TRACE(def.name.toStdString());
        // Users is checked separately below, because an upgraded Users table ends with a different
        // set of indexes than a newly created one.
        if (def.name == QLatin1String("Users"))
            continue;
        EXPECT_EQ(structureOf(folder.database(), def.name), currentStructureOf(def.name));
    }
    // A Users table of an older folder gets its indexes by the steps and no "LoginID" index.
    EXPECT_EQ(structureOf(folder.database(), QStringLiteral("Users")),
              QStringLiteral("1.5 LoginID S30 req, LastIn DT, LastOut DT / primary(LoginID) trail, "
                             "LastOut(LastOut) dup, LastIn(LastIn) dup, "
                             "LastInLastOut(LastIn;LastOut) dup"));
    // Any dialog text is printed on failure, so an unexpected message shows what it said.
    EXPECT_TRUE(folder.dialogs->texts().isEmpty())
        << folder.dialogs->texts().join('\n').toStdString();

    // Rows keep their values under renamed and moved fields; one enrolment per item of the old
    // class lists, where a blank separates items as a comma does.
    EXPECT_EQ(folder.rowsOf(QStringLiteral("StudentClasses"), QStringLiteral("Class")),
              QStringList({"S1|1|False", "S1|Art|False", "S1|MATH1|False"}));
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Attendance"), QStringLiteral("StudentID")),
              QStringList({"S1|2024-03-04|||late|True"}));
    EXPECT_EQ(folder.rowsOf(QStringLiteral("GradeBook"), QStringLiteral("StudentID")),
              QStringList({"S1||2024-03-05|91.5|A|good"}));
    EXPECT_EQ(folder.rowsOf(QStringLiteral("StudentPreReqs"), QStringLiteral("StudentID")),
              QStringList({"S1|Math"}));
    const QStringList classes = folder.rowsOf(QStringLiteral("Classes"), QStringLiteral("Class"));
    ASSERT_EQ(classes.size(), 2);
    // Only the start of the row is compared, which covers the renamed and moved fields holding
    // their old values.
    EXPECT_TRUE(classes[1].startsWith(QStringLiteral("MATH1||Algebra||101|20|")));
}

// With every other table current and Users absent, opening creates Users exactly as currently
// defined and puts one row into it.
TEST(Upgrade, MissingUsersTableIsCreatedWithEveryIndex)
{
    DataFolderFixture folder;
    for (const db::TableDef &def : engine::CurrentTables())
        if (def.name != QLatin1String("Users"))
            folder.createTable(def);
    folder.openDataModule();

    EXPECT_EQ(structureOf(folder.database(), QStringLiteral("Users")),
              currentStructureOf(QStringLiteral("Users")));
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Users"), QStringLiteral("LoginID")).size(), 1);
}

// Instructors starts at the old 1.1 definition, whose last field lists sections; the upgrade turns
// that list into the class types of the named sections.
TEST(Upgrade, QualificationListsNameClassTypesOnceEach)
{
    DataFolderFixture folder;
    for (const db::TableDef &def : engine::CurrentTables())
        folder.createTable(def.name == QLatin1String("Instructors") ? old_tables::Instructors11()
                                                                    : def);
    folder.addRows(QStringLiteral("Classes"),
                   {{"M1", "Math"}, {"M2", "Math"}, {"A1", "Art"}, {"A2", "Arts"}});
    // M1 and M2 are both Math; Art comes after Arts and is found inside it; X is no section.
    folder.addRows(QStringLiteral("Instructors"),
                   {{"I1", "Iris", "", "", "", "", "", "M1,M2 X"},
                    {"I2", "Ivan", "", "", "", "", "", "A2,A1"}});
    folder.openDataModule();

    EXPECT_EQ(structureOf(folder.database(), QStringLiteral("Instructors")),
              currentStructureOf(QStringLiteral("Instructors")));
    const QStringList rows = folder.rowsOf(QStringLiteral("Instructors"), QStringLiteral("Name"));
    ASSERT_EQ(rows.size(), 2);
    // Field 10 of the row is the converted list. I1's M1 and M2 are both Math, so "Math" appears
    // once, and X names no class, so it adds nothing.
    EXPECT_EQ(rows[0].section('|', 10, 10), QStringLiteral("Math"));
    // A2 gives Arts first; Art from A1 is found inside "Arts", so it is not added and the value
    // stays "Arts".
    EXPECT_EQ(rows[1].section('|', 10, 10), QStringLiteral("Arts"));
}

TEST(Upgrade, RefusedMigrationLeavesStudentsAtItsOldVersionWithoutMessage)
{
    DataFolderFixture folder;
    for (const db::TableDef &def : engine::CurrentTables())
        if (def.name != QLatin1String("Students"))
            folder.createTable(def);
    // Students is created at version 1.2 from its earliest definition, with its last field's size
    // changed, so the migration starts from 1.2.
    db::TableDef students = old_tables::EarliestOf("Students");
    students.versionMajor = 1;
    students.versionMinor = 2;
    students.fields.back().size = 250;
    folder.createTable(students);
    // The same class twice in one list breaks the enrolment key.
    folder.addRows(QStringLiteral("Students"), {{"S1", "Ann", "", "", "", "", "", "M1,M1"}});
    // "M1,M1" would give two StudentClasses rows with the same key. The migration is refused:
    // Students stays at 1.2, no enrolment is written, and no message is shown.
    folder.openDataModule();

    EXPECT_EQ(
        schema_text::versionOf(db::readTableDef(folder.database(), QStringLiteral("Students"))),
        QStringLiteral("1.2"));
    EXPECT_TRUE(folder.rowsOf(QStringLiteral("StudentClasses"), QStringLiteral("Class")).isEmpty());
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Students"), QStringLiteral("Name")),
              QStringList({"S1|Ann||||||M1,M1"}));
    EXPECT_TRUE(folder.dialogs->texts().isEmpty());
}

// Rooms at its earliest version and Instructors at 1.1 both need restructuring, while the other
// tables are current.
TEST(Upgrade, TablesInUseElsewhereStayAsTheyWereWithOneMessage)
{
    DataFolderFixture folder;
    for (const db::TableDef &def : engine::CurrentTables()) {
        if (def.name == QLatin1String("Instructors"))
            folder.createTable(old_tables::Instructors11());
        else if (def.name == QLatin1String("Rooms"))
            folder.createTable(old_tables::EarliestOf("Rooms"));
        else
            folder.createTable(def);
    }
    folder.addRows(QStringLiteral("Classes"), {{"M1", "Math"}});
    folder.addRows(QStringLiteral("Instructors"), {{"I1", "Iris", "", "", "", "", "", "M1"}});
    // The fixture's setup connection is closed, so the only other connection when the module opens
    // is otherCopy.
    folder.closeSetupDatabase();

    // A second connection to the same folder, held open while the module opens.
    db::Database otherCopy;
    otherCopy.setDirectory(folder.dataDir());
    otherCopy.connect();
    folder.openDataModule();

    // Exactly one message, and the module stays connected despite the refusal.
    EXPECT_EQ(folder.dialogs->texts(), QStringList({kInUseMessage}));
    EXPECT_TRUE(folder.database().isConnected());
    EXPECT_EQ(schema_text::versionOf(db::readTableDef(folder.database(), QStringLiteral("Rooms"))),
              QStringLiteral("1.0"));
    // The conversion shares the refused restructure's fate: the list still names the section,
    // to be converted once when the table can be restructured.
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Instructors"), QStringLiteral("Name")),
              QStringList({"I1|Iris||||||M1"}));

    // Once the other connection is gone, a fresh opening upgrades without a message and converts
    // the list to "Math".
    otherCopy.disconnect();
    folder.closeDataModule();
    // Clearing the recorded dialogs makes the next check see only the second opening's messages.
    folder.dialogs->clear();
    folder.openDataModule();
    EXPECT_TRUE(folder.dialogs->texts().isEmpty());
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Instructors"), QStringLiteral("Name"))
                  .first()
                  .section('|', 10, 10),
              QStringLiteral("Math"));
}

TEST(Upgrade, VersionsOutsideTheTransitionsAreLeftAlone)
{
    DataFolderFixture folder;
    for (const db::TableDef &def : engine::CurrentTables()) {
        db::TableDef made = def;
        if (def.name == QLatin1String("Rooms"))
            made = old_tables::EarliestOf("Rooms"), made.versionMajor = 0, made.versionMinor = 9;
        if (def.name == QLatin1String("Groups"))
            made.versionMajor = 2, made.versionMinor = 0;
        folder.createTable(made);
    }
    folder.openDataModule();

    EXPECT_EQ(schema_text::versionOf(db::readTableDef(folder.database(), QStringLiteral("Rooms"))),
              QStringLiteral("0.9"));
    EXPECT_EQ(schema_text::versionOf(db::readTableDef(folder.database(), QStringLiteral("Groups"))),
              QStringLiteral("2.0"));
    EXPECT_TRUE(folder.dialogs->texts().isEmpty());
}

} // namespace
