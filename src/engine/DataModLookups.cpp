/*
 * Answers single-value lookups and fills pick lists from the data module's tables (classes, class
 * types, rooms, instructors, students, enrolments, groups, terms) and from its shared query.
 * GetClassEnrolmentCount, GetClassesOfType, GetStudentIDByName and FillStudentClassList change a
 * shared table's index, range or filter for one read. Each of them undoes that change with a
 * RestoreAfter, so it ends with the call even when a read throws. CopyGridToScheduleTable is the
 * one writer: it turns a grid into text rows for the temporary schedule table.
 */
#include "engine/DataMod.h"

#include "engine/DataModRows.h"
#include "engine/ScheduleScript.h"
#include "engine/Tables.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Security.h"
#include "foundation/VelDBISAM.h"
#include "platform/db/Characters.h"
#include "platform/db/Schema.h"
#include "platform/ui/DialogService.h"
#include "platform/widgets/ScheduleGridModel.h"

#include <functional>

using engine::primaryIndexAfter;
using engine::RestoreAfter;

namespace {

// Index name that lookUpOnPrimary and GetClassInfoText select before a key search.
const QString kPrimary;

// Adds the field of every row from the first, in the data set's current order.
void addEach(db::DataSet &set, const QString &fieldName, QStringList &list)
{
    // Starting at the first row makes the set's earlier position irrelevant; the cursor is left
    // past the last row.
    set.first();
    while (!set.eof()) {
        list << set.fieldByName(fieldName).asString();
        set.next();
    }
}

// Clears `list` first, then refreshes so the list reflects the table's current rows, in the order
// of its current index.
void fillFromTable(db::Table &table, const QString &fieldName, QStringList &list)
{
    list.clear();
    OpenTable(table);
    table.refresh();
    addEach(table, fieldName, list);
}

// The field of the row found by `key` on the open table's current index; empty on a miss.
QString fieldOfKey(db::Table &table, const QString &key, const QString &fieldName)
{
    return table.findKey({key}) ? table.fieldByName(fieldName).asString() : QString();
}

// Unlike lookUpOnPrimary, it searches with whatever index the table currently has selected.
QString lookUp(db::Table &table, const QString &key, const QString &fieldName)
{
    OpenTable(table);
    return fieldOfKey(table, key, fieldName);
}

// Opens the table once, so a table that cannot be opened shows its message once.
QString lookUpOnPrimary(db::Table &table, const QString &key, const QString &fieldName)
{
    OpenTable(table);
    table.setIndexName(kPrimary);
    return fieldOfKey(table, key, fieldName);
}

} // namespace

// Counts StudentClasses rows by ranging the Class index from Class to Class; for example, three
// enrolments give 3. The guard is destroyed after recordCount() has run, so the range is lifted
// only once the count has been read.
int TDM::GetClassEnrolmentCount(const QString &Class)
{
    OpenTable(tblStudentClasses);
    const RestoreAfter restore = primaryIndexAfter(tblStudentClasses);
    tblStudentClasses.setIndexName(QStringLiteral("Class"));
    tblStudentClasses.setRange({Class}, {Class});
    return tblStudentClasses.recordCount();
}

// Empty when the class is not found, and also when its Email field is empty.
QString TDM::GetClassEmail(const QString &Class)
{
    return lookUpOnPrimary(tblClasses, Class, QStringLiteral("Email"));
}

QString TDM::GetClassTypeGrade(const QString &ClassType)
{
    return lookUpOnPrimary(tblClassTypes, ClassType, QStringLiteral("Grade"));
}

// Joins the Class of every class of that type with TAB, for example "A1\tA2", in the ClassType
// index's order; an unknown type gives an empty string.
QString TDM::GetClassesOfType(const QString &ClassType)
{
    OpenTable(tblClasses);
    const RestoreAfter restore = primaryIndexAfter(tblClasses);
    tblClasses.setIndexName(QStringLiteral("ClassType"));
    tblClasses.setRange({ClassType}, {ClassType});
    QStringList classes;
    addEach(tblClasses, QStringLiteral("Class"), classes);
    return classes.join(QLatin1Char('\t'));
}

QString TDM::GetClassType(const QString &Class)
{
    return lookUp(tblClasses, Class, QStringLiteral("ClassType"));
}

// Returns -1 both for an unknown type and for a null Color, so callers cannot tell the two apart;
// ClassColor tests for this -1.
int TDM::GetClassTypeColor(const QString &ClassType)
{
    OpenTable(tblClassTypes);
    if (!tblClassTypes.findKey({ClassType}))
        return -1;
    const db::Field color = tblClassTypes.fieldByName(QStringLiteral("Color"));
    return color.isNull() ? -1 : int(color.asInteger());
}

QString TDM::GetInstructorName(const QString &InstructorID)
{
    return lookUpOnPrimary(tblInstructors, InstructorID, QStringLiteral("Name"));
}

// An empty ID returns 0 before the table is opened; an unknown room also gives 0.
int TDM::GetRoomCapacity(const QString &RoomID)
{
    if (RoomID.isEmpty())
        return 0;
    OpenTable(tblRooms);
    if (!tblRooms.findKey({RoomID}))
        return 0;
    return int(tblRooms.fieldByName(QStringLiteral("Capacity")).asInteger());
}

// Only one StudentID is returned even when several students share the name; an unknown name gives
// empty.
QString TDM::GetStudentIDByName(const QString &Name)
{
    OpenTable(tblStudents);
    const RestoreAfter restore = primaryIndexAfter(tblStudents);
    tblStudents.setIndexName(QStringLiteral("Name"));
    return tblStudents.findKey({Name})
        ? tblStudents.fieldByName(QStringLiteral("StudentID")).asString()
        : QString();
}

// ExtraCondition is appended verbatim after the WHERE clause, so it has to begin with a connective
// such as AND; an empty one tests the key alone. The query is left open.
bool TDM::ClassExists(const QString &Class, const QString &ExtraCondition)
{
    qry.close();
    // The extra condition comes from the user's view filter: it may read, never change.
    const db::AccessScope access(qry, db::SqlAccess::ReadOnly);
    qry.setSql(QStringLiteral("SELECT Class FROM Classes WHERE Class = :Class"));
    qry.addSql(ExtraCondition);
    qry.clearParams();
    qry.setParam(QStringLiteral("Class"), Class);
    qry.open();
    return !qry.isEmpty();
}

// Reads tblClasses' current row, so the caller must position the table first; a token that
// ScheduleScriptField does not map gives empty text.
QString TDM::GetClassField(const QString &Token)
{
    const char *field = engine::ScheduleScriptField(Token);
    return field ? tblClasses.fieldByName(QLatin1String(field)).asString() : QString();
}

// Expands the configured schedule script against the current tblClasses row, resolving each token
// through GetClassField.
QString TDM::ExpandScheduleScript()
{
    return engine::ExpandScript(AppConfig->ScheduleScript,
                                [this](const QString &token) { return GetClassField(token); });
}

// Each line pairs a configured or translated label with a field's display text. The enrolled line
// comes from GetClassEnrolmentCount, which also opens tblStudentClasses. The lines are joined with
// CR LF into one dialog.
void TDM::GetClassInfoText(const QString &Class)
{
    OpenTable(tblClasses);
    tblClasses.setIndexName(kPrimary);
    tblClasses.findKey({Class});
    const auto text = [this](const char *field) {
        return tblClasses.fieldByName(QLatin1String(field)).displayText();
    };
    const QString colon = QStringLiteral(": ");
    const QStringList lines = {
        AppConfig->ClassTerm + colon + Class + QLatin1Char(' ') + text("Description"),
        AppConfig->RoomTerm + colon + text("Room"),
        TranslateText(QStringLiteral("Start time")) + colon + text("StartTime"),
        TranslateText(QStringLiteral("End time")) + QLatin1Char(' ') + text("EndTime"),
        TranslateText(QStringLiteral("Days")) + colon + text("Days"),
        AppConfig->InstructorTerm + colon + text("Instructor"),
        AppConfig->TermTerm + colon + text("Term"),
        TranslateText(QStringLiteral("Capacity")) + colon + text("Capacity"),
        TranslateText(QStringLiteral("Enrolled")) + colon
            + QString::number(GetClassEnrolmentCount(Class)),
        TranslateText(QStringLiteral("Notes")) + colon + text("Notes"),
    };
    ui::dialogs().showMessage(lines.join(QStringLiteral("\r\n")));
}

void TDM::CopyGridToScheduleTable(const widgets::ScheduleGridModel &Grid, const QString &Key)
{
    // A grid has few colours: each one's number and TAB is made once, and an empty cell's text
    // is that lead alone.
    QHash<widgets::ColorNumber, QString> leads;
    // One list per grid row: Key first, then one text per column as colour number, TAB, cell text.
    // For example, colour 5 with "Math" gives "5\tMath", and colour 5 with an empty cell gives
    // "5\t".
    std::vector<QStringList> rows(size_t(Grid.rowCount()));
    for (int r = 0; r < Grid.rowCount(); ++r) {
        QStringList &row = rows[size_t(r)];
        row.reserve(Grid.columnCount() + 1);
        row << Key;
        for (int c = 0; c < Grid.columnCount(); ++c) {
            const widgets::ColorNumber color = Grid.effectiveColor(c, r);
            auto lead = leads.constFind(color);
            if (lead == leads.cend())
                lead = leads.insert(color, QString::number(color) + QLatin1Char('\t'));
            const QString cell = Grid.cell(c, r);
            row << (cell.isEmpty() ? *lead : *lead + cell);
        }
    }
    // All rows are handed over in one call, after the whole grid has been read.
    tblScheduleTmp.appendTextRows(rows);
}

void TDM::FillRoomList(QStringList &List)
{
    fillFromTable(tblRooms, QStringLiteral("RoomID"), List);
}

// Reads through the shared qry sorted by Class rather than through tblClasses, so that table's
// position is untouched; qry is closed afterwards.
void TDM::FillClassList(QStringList &List)
{
    List.clear();
    qry.close();
    qry.setSql(QStringLiteral("SELECT Class FROM Classes ORDER BY Class"));
    qry.open();
    addEach(qry, QStringLiteral("Class"), List);
    qry.close();
}

// The bookmark taken before the refresh returns the cursor to the class type it was on once the
// walk has passed the end.
void TDM::FillClassTypeList(QStringList &List)
{
    List.clear();
    OpenTable(tblClassTypes);
    const db::DataSet::Bookmark here = tblClassTypes.bookmark();
    tblClassTypes.refresh();
    addEach(tblClassTypes, QStringLiteral("ClassType"), List);
    tblClassTypes.gotoBookmark(here);
}

// Filter is a table filter expression. The guard switches filtering off and refreshes when the
// function ends, including when setFilter or the walk throws. The filter text itself stays set.
void TDM::FillStudentClassList(QStringList &List, const QString &Filter)
{
    List.clear();
    OpenTable(tblStudentClasses);
    const RestoreAfter lift([this] {
        tblStudentClasses.setFiltered(false);
        tblStudentClasses.refresh();
    });
    tblStudentClasses.setFilter(Filter);
    tblStudentClasses.setFiltered(true);
    tblStudentClasses.refresh();
    addEach(tblStudentClasses, QStringLiteral("Class"), List);
}

void TDM::FillStudentList(QStringList &List)
{
    List.clear();
    OpenTable(tblStudents);
    // Only the key column, in the order of the primary index: a large school's list without
    // reading every student's other fields.
    db::Query query(DB);
    query.setSql(QStringLiteral("SELECT StudentID FROM Students"));
    // With security enabled, a non-admin user's list holds at most their own StudentID.
    if (Secure && Secure->Enabled && !AppConfig->IsAdmin) {
        query.addSql(QStringLiteral("WHERE StudentID = :User"));
        // Cut to the key's size, as the table engine cuts a range it is given.
        query.setParam(QStringLiteral("User"),
                       db::leftCharacters(Secure->UserName, engine::kKeyWidth));
    }
    // rowid orders rows with equal IDs, so the list order is fixed.
    query.addSql(QStringLiteral("ORDER BY StudentID, rowid"));
    query.open();
    addEach(query, QStringLiteral("StudentID"), List);
}

void TDM::FillGroupList(QStringList &List)
{
    fillFromTable(tblGroups, QStringLiteral("Group"), List);
}

void TDM::FillInstructorList(QStringList &List)
{
    fillFromTable(tblInstructors, QStringLiteral("InstructorID"), List);
}

void TDM::FillTermList(QStringList &List)
{
    fillFromTable(tblTerms, QStringLiteral("TermID"), List);
}
