/*
 * Tests the enrolment rules of the data module on small schools that each test writes in SQL
 * through the SchoolFolder fixture's open(). The rules covered are: when two sections clash (term,
 * day list and time), type, room and line conflicts, full sections, who may be enrolled, the list
 * of available classes with the reason each section is refused, eligible class types,
 * all-or-nothing enrolment, and the class combinations built from the tables. Several tests switch
 * AppConfig->IsAdmin or AppConfig->SchedulingType to 1 partway through, to show how by-group
 * scheduling changes a rule.
 */
#include "SchoolFolder.h"

#include "foundation/Config.h"

namespace {

// Pairs of sections A<n>/B<n>, one pair per case of the clash rule.
struct ClashCase
{
    const char *what;
    const char *rowA; // Term, Days, StartTime, EndTime
    const char *rowB;
    bool clash;
};

// In each case rowA and rowB hold Term, Days, StartTime and EndTime as SQL literals, stored as
// sections A<i> and B<i>. A zero-length section still clashes with a longer one that starts at the
// same moment, but two zero-length ones do not.
const std::vector<ClashCase> kClashCases = {
    {"one ends when the other starts", "'Fall','Mo','09:00','10:00'", "'Fall','Mo','10:00','11:00'",
     false},
    {"one minute of overlap", "'Fall','Mo','09:00','10:00'", "'Fall','Mo','09:59','11:00'", true},
    {"same start, one empty", "'Fall','Mo','09:00','09:00'", "'Fall','Mo','09:00','09:30'", true},
    {"both empty at one moment", "'Fall','Mo','09:00','09:00'", "'Fall','Mo','09:00','09:00'",
     false},
    {"a blank separates days", "'Fall','Mo,We','09:00','10:00'", "'Fall','We Fr','09:00','10:00'",
     true},
    {"day codes compare exactly", "'Fall','Mo','09:00','10:00'", "'Fall','mo','09:00','10:00'",
     false},
    {"empty items meet", "'Fall','Mo,,Tu','09:00','10:00'", "'Fall',',Fr','09:00','10:00'", true},
    {"a trailing comma adds no item", "'Fall','Mo,','09:00','10:00'",
     "'Fall',',Fr','09:00','10:00'", false},
    {"terms compare exactly", "'Fall','Mo','09:00','10:00'", "'fall','Mo','09:00','10:00'", false},
    {"no shared day", "'Fall','Mo,We','09:00','10:00'", "'Fall','Tu,Th','09:00','10:00'", false},
};

class EnrolRules : public SchoolFolder
{
};

TEST_F(EnrolRules, ClashRuleThroughTheTables)
{
    // One INSERT per case: %1 is the case index, and %2/%3 are the two rows' literal values.
    QString rows;
    for (std::size_t i = 0; i < kClashCases.size(); ++i)
        rows += QStringLiteral("INSERT INTO Classes (Class, Term, Days, StartTime, EndTime) VALUES "
                               "('A%1', %2), ('B%1', %3);\n")
                    .arg(i)
                    .arg(QLatin1String(kClashCases[i].rowA), QLatin1String(kClashCases[i].rowB));
    open(rows.toUtf8().constData());
    for (std::size_t i = 0; i < kClashCases.size(); ++i) {
        const QString a = QStringLiteral("A%1").arg(i);
        const QString b = QStringLiteral("B%1").arg(i);
        EXPECT_EQ(dm->ClassesConflict(a, b), kClashCases[i].clash) << kClashCases[i].what;
        // Each pair is also tested the other way round, since a clash must not depend on the order
        // of its arguments.
        EXPECT_EQ(dm->ClassesConflict(b, a), kClashCases[i].clash) << kClashCases[i].what;
    }
    // A key that is not there clashes with nothing.
    EXPECT_FALSE(dm->ClassesConflict(QStringLiteral("A1"), QStringLiteral("nope")));
    EXPECT_FALSE(dm->ClassesConflict(QStringLiteral("nope"), QStringLiteral("A1")));
    // A quoted item may hold a comma.
    EXPECT_TRUE(dm->ListsIntersect(QStringLiteral("\"Mo,Tu\" We"), QStringLiteral("\"Mo,Tu\"")));
    EXPECT_FALSE(dm->ListsIntersect(QStringLiteral("\"Mo,Tu\" We"), QStringLiteral("Mo,Tu")));
}

TEST_F(EnrolRules, SameTypeRoomAndLineConflicts)
{
    open(R"(
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Room) VALUES
  ('M1', 'Math', 'Fall', 'Mo', '09:00', '10:00', 'R1'),
  ('M2', 'Math', 'Fall', 'Mo,Tu', '13:00', '14:00', 'R2'),
  ('M3', 'Math', 'Spring', 'Mo', '13:00', '14:00', 'R1'),
  ('A1', 'Art', 'Fall', 'Mo', '09:30', '10:30', 'R2'),
  ('A2', 'Art', 'Fall', 'Mo', '09:30', '10:30', 'R1');
)");
    EXPECT_TRUE(dm->ClassTypesConflict(QStringLiteral("M1"), QStringLiteral("M2")));
    EXPECT_FALSE(dm->ClassTypesConflict(QStringLiteral("M1"), QStringLiteral("M3")));
    EXPECT_FALSE(dm->ClassTypesConflict(QStringLiteral("M1"), QStringLiteral("A2")));
    EXPECT_FALSE(dm->ClassTypesConflict(QStringLiteral("M1"), QStringLiteral("nope")));

    // An empty room means the class's own room (R1), where A2 clashes; in R2 A1 does.
    EXPECT_TRUE(dm->FindClassConflict(QStringLiteral("M1"), QString()));
    EXPECT_TRUE(dm->FindClassConflict(QStringLiteral("M1"), QStringLiteral("R2")));
    EXPECT_FALSE(dm->FindClassConflict(QStringLiteral("M1"), QStringLiteral("R3")));
    EXPECT_FALSE(dm->FindClassConflict(QStringLiteral("nope"), QString()));
    // FindClassConflict leaves the shared query qry closed.
    EXPECT_FALSE(dm->qry.active());

    // The second argument is a tab-separated line of sections. M1 clashes with A1 there, while its
    // own key in the line (the next check) is no conflict.
    EXPECT_TRUE(dm->SectionConflicts(QStringLiteral("M1"), QStringLiteral("M2\tA1\tM3")));
    EXPECT_FALSE(dm->SectionConflicts(QStringLiteral("M1"), QStringLiteral("M1\tM2\tM3")));
    EXPECT_FALSE(dm->SectionConflicts(QStringLiteral("M1"), QString()));
}

TEST_F(EnrolRules, FullSections)
{
    open(R"(
INSERT INTO Classes (Class, Capacity) VALUES ('Zero', 0), ('Empty', NULL), ('Two', 2),
  ('OneLeft', 2), ('Thirty', 30);
INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'Two'), ('S2', 'Two'),
  ('S1', 'OneLeft'), ('G1', 'Thirty');
)");
    const auto full = [&] {
        QStringList names;
        for (const char *name : {"Zero", "Empty", "Two", "OneLeft", "Thirty", "nope"})
            if (dm->ClassIsFull(QLatin1String(name)))
                names << QLatin1String(name);
        return names;
    };
    // Capacity 0 and a NULL capacity both count as full. Two has 2 students of 2; OneLeft has 1 of
    // 2 and is not full. An unknown class counts as full.
    EXPECT_EQ(full(), QStringList({"Zero", "Empty", "Two", "nope"}));
    // Under scheduling by groups one enrolled group fills a section, whatever its capacity.
    AppConfig->SchedulingType = 1;
    EXPECT_EQ(full(), QStringList({"Two", "OneLeft", "Thirty"}));
    // The capacity checks leave the enrolment table without an index set.
    EXPECT_EQ(dm->tblStudentClasses.indexName(), QString());
}

TEST_F(EnrolRules, OnlyStudentsOrGroupsMayBeEnrolled)
{
    open(R"(
INSERT INTO Students (StudentID, Name) VALUES ('S1', 'Ann');
INSERT INTO Groups ("Group", Grade) VALUES ('G1', 5);
)");
    const auto enrollees = [&] {
        QStringList ids;
        for (const char *id : {"S1", "s1", "G1", "", "ZZZ"})
            if (dm->EnrolleeExists(QLatin1String(id)))
                ids << QLatin1String(id);
        return ids;
    };
    // Matching is exact, so "s1", an empty id and an unknown id fail. Under by-group scheduling
    // only groups count.
    EXPECT_EQ(enrollees(), QStringList {"S1"});
    AppConfig->SchedulingType = 1;
    EXPECT_EQ(enrollees(), QStringList {"G1"});
}

// Student S1 of grade 5, enrolled in E1 (Monday 09:00 to 10:00), has met prerequisite Y.
class AvailableClasses : public SchoolFolder
{
protected:
    void SetUp() override
    {
        open(R"(
INSERT INTO Students (StudentID, Grade) VALUES ('S1', 5), ('S0', NULL);
INSERT INTO StudentPreReqs (StudentID, Class) VALUES ('S1', 'Y');
INSERT INTO ClassTypes (ClassType, Grade, PreReqs) VALUES ('G5', 5, ''), ('G6', 6, ''),
  ('Any', NULL, ''), ('NeedsX', 5, 'X,Y'), ('NeedsY', NULL, 'Y');
INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'E1');
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Capacity, Security) VALUES
  ('E1', 'G5', 'Fall', 'Mo', '09:00', '10:00', 10, ''),
  ('Clash', 'G5', 'Fall', 'Mo', '09:30', '10:30', 10, ''),
  ('Full', 'G5', 'Fall', 'Tu', '09:00', '10:00', 0, ''),
  ('Grade6', 'G6', 'Fall', 'Tu', '09:00', '10:00', 10, ''),
  ('NoType', 'Gone', 'Fall', 'Tu', '09:00', '10:00', 10, ''),
  ('OkAny', 'Any', 'Fall', 'Mo', '10:00', '11:00', 10, ''),
  ('OkG5', 'G5', 'Spring', 'Mo', '09:00', '10:00', 10, ''),
  ('OkLowerA', 'G5', 'Fall', 'We', '09:00', '10:00', 10, 'a'),
  ('OkPreReq', 'NeedsY', 'Fall', 'Th', '09:00', '10:00', 10, ''),
  ('PreReqX', 'NeedsX', 'Fall', 'Th', '09:00', '10:00', 10, ''),
  ('Protected', 'G5', 'Fall', 'We', '09:00', '10:00', 10, 'A');
)");
    }

    QStringList available(bool ignorePreReqs, const QString &student = QStringLiteral("S1"))
    {
        // The list starts with a stale entry to show that FillAvailableClasses replaces the list
        // rather than appending to it.
        QStringList list {QStringLiteral("stale")};
        // E1 is passed as already taken, so sections that clash with it, and E1 itself, are left
        // out.
        dm->FillAvailableClasses(list, {QStringLiteral("E1")}, student, ignorePreReqs);
        return list;
    }
};

TEST_F(AvailableClasses, EachRuleRejectsItsSection)
{
    AppConfig->IsAdmin = false;
    // Clash overlaps E1; Full has capacity 0; Grade6 is another grade; PreReqX lacks X; Protected
    // has Security 'A' for a non-administrator. OkLowerA's lower-case 'a' does not protect it, and
    // NoType, whose type is not in ClassTypes, is still offered.
    EXPECT_EQ(available(false), QStringList({"NoType", "OkAny", "OkG5", "OkLowerA", "OkPreReq"}));
    EXPECT_EQ(available(true),
              QStringList({"NoType", "OkAny", "OkG5", "OkLowerA", "OkPreReq", "PreReqX"}));
    AppConfig->IsAdmin = true;
    EXPECT_TRUE(available(false).contains(QStringLiteral("Protected")));
    // A student without a grade may take only class types without one.
    EXPECT_EQ(available(true, QStringLiteral("S0")), QStringList({"NoType", "OkAny", "OkPreReq"}));
    // Under scheduling by groups prerequisites are never tested.
    AppConfig->SchedulingType = 1;
    EXPECT_TRUE(dm->CheckPreReqs(QStringLiteral("S1"), QStringLiteral("PreReqX"), false));
}

TEST_F(AvailableClasses, SingleRules)
{
    EXPECT_TRUE(dm->GradeMatches(QStringLiteral("S1"), QStringLiteral("5")));
    // An empty grade matches any student.
    EXPECT_TRUE(dm->GradeMatches(QStringLiteral("S1"), QString()));
    EXPECT_FALSE(dm->GradeMatches(QStringLiteral("S1"), QStringLiteral("6")));
    EXPECT_FALSE(dm->GradeMatches(QStringLiteral("S0"), QStringLiteral("5")));
    EXPECT_FALSE(dm->GradeMatches(QStringLiteral("nobody"), QStringLiteral("5")));
    AppConfig->IsAdmin = false;
    EXPECT_FALSE(dm->CanEditClass(QStringLiteral("Protected")));
    EXPECT_TRUE(dm->CanEditClass(QStringLiteral("OkLowerA")));
    // An unknown class is editable; only Security 'A' stops a non-administrator here.
    EXPECT_TRUE(dm->CanEditClass(QStringLiteral("nope")));
    EXPECT_TRUE(dm->CheckPreReqs(QStringLiteral("S1"), QStringLiteral("NeedsY"), true));
    EXPECT_FALSE(dm->CheckPreReqs(QStringLiteral("S1"), QStringLiteral("NeedsX"), true));
    // A class type with no row has no prerequisites to miss.
    EXPECT_TRUE(dm->CheckPreReqs(QStringLiteral("S1"), QStringLiteral("nope"), false));
    EXPECT_TRUE(dm->IsEnrolled(QStringLiteral("S1"), QStringLiteral("E1")));
    EXPECT_FALSE(dm->IsEnrolled(QStringLiteral("S1"), QStringLiteral("OkG5")));
    EXPECT_TRUE(dm->IsEnrolledInClassType(QStringLiteral("S1"), QStringLiteral("G5")));
    // An id containing a quote matches no student and raises no error.
    EXPECT_FALSE(dm->IsEnrolledInClassType(QStringLiteral("S1'--"), QStringLiteral("G5")));
}

TEST_F(AvailableClasses, EligibleClassTypes)
{
    QStringList list {QStringLiteral("stale")};
    // G5 is taken already, G6 is another grade, NeedsX lacks X.
    dm->FillEligibleClassTypes(QStringLiteral("S1"), list, false);
    // The stale entry is replaced too. G5, G6 and NeedsX drop out for the reasons above, and
    // passing true lets NeedsX in.
    EXPECT_EQ(list, QStringList({"Any", "NeedsY"}));
    dm->FillEligibleClassTypes(QStringLiteral("S1"), list, true);
    EXPECT_EQ(list, QStringList({"Any", "NeedsX", "NeedsY"}));
}

TEST_F(AvailableClasses, EnrolmentIsAllOrNothing)
{
    const QString enrolments = QStringLiteral("SELECT Class FROM StudentClasses WHERE StudentID = "
                                              "'S1' ORDER BY Class");
    // OkG5 would be stored first; E1 breaks the key, so neither stays.
    EXPECT_FALSE(
        dm->EnrolStudentInClasses(QStringLiteral("OkG5\tE1\tOkAny"), QStringLiteral("S1")));
    EXPECT_EQ(column(enrolments), QStringList({"E1"}));
    EXPECT_EQ(dm->tblStudentClasses.state(), db::DataSetState::Browse);
    EXPECT_FALSE(dm->DB.inTransaction());

    // Keys are trimmed of surrounding blanks before they are stored.
    EXPECT_TRUE(dm->EnrolStudentInClasses(QStringLiteral("OkG5\t OkAny "), QStringLiteral("S1")));
    EXPECT_EQ(column(enrolments), QStringList({"E1", "OkAny", "OkG5"}));
    // An empty line succeeds and stores nothing.
    EXPECT_TRUE(dm->EnrolStudentInClasses(QString(), QStringLiteral("S1")));
    EXPECT_EQ(column(enrolments).size(), 3);
    // Neither the failed nor the successful enrolment showed a dialog.
    EXPECT_TRUE(folder.dialogs->shown().empty());
}

// Math has sections M1 to M3, Art A1 and A2; A1 clashes with M2. X is enrolled in A1.
class Combinations : public SchoolFolder
{
protected:
    void SetUp() override
    {
        open(R"(
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Capacity, Security) VALUES
  ('M1', 'Math', 'Fall', 'Mo', '08:00', '09:00', 10, ''),
  ('A1', 'Art', 'Fall', 'Mo', '10:00', '11:00', 10, ''),
  ('M2', 'Math', 'Fall', 'Mo', '10:30', '11:30', 10, ''),
  ('A2', 'Art', 'Fall', 'Tu', '10:00', '11:00', 10, ''),
  ('M3', 'Math', 'Fall', 'We', '08:00', '09:00', 10, '');
INSERT INTO StudentClasses (StudentID, Class) VALUES ('X', 'A1');
)");
    }

    // BuildClassCombinations must report success, and it must replace the stale entry in the
    // result.
    QStringList lines(const QStringList &types, const QString &student = QStringLiteral("NEW"))
    {
        QStringList result {QStringLiteral("stale")};
        EXPECT_TRUE(dm->BuildClassCombinations(types, result, student));
        return result;
    }
};

TEST_F(Combinations, LinesInProductOrderWithoutClashesFullOrProtected)
{
    // Math varies fastest. M2 (Mo 10:30-11:30) clashes with A1 (Mo 10:00-11:00), so M2\tA1 is
    // missing. With Drama, which has no sections, or with no types, the result is empty.
    EXPECT_EQ(lines({"Math", "Art"}),
              QStringList({"M1\tA1", "M3\tA1", "M1\tA2", "M2\tA2", "M3\tA2"}));
    // X keeps A1, which M2 clashes with.
    EXPECT_EQ(lines({"Math"}, QStringLiteral("X")), QStringList({"M1", "M3"}));
    EXPECT_EQ(lines({"Math", "Drama"}), QStringList());
    EXPECT_EQ(lines({}), QStringList());
    // The same type twice: a line may hold one section twice.
    EXPECT_EQ(lines({"Art", "Art"}), QStringList({"A1\tA1", "A2\tA1", "A1\tA2", "A2\tA2"}));

    // The changes go through the setup connection, which is closed before the module reads again.
    folder.setupDatabase().execute(
        QStringLiteral("UPDATE Classes SET Capacity = 0 WHERE Class = 'M1'; "
                       "UPDATE Classes SET Security = 'A' WHERE Class = 'A2'"));
    folder.closeSetupDatabase();
    // M1 is now full, so it drops out. A2 is protected but still offered, because the config is an
    // administrator's until the next line.
    EXPECT_EQ(lines({"Math", "Art"}), QStringList({"M3\tA1", "M2\tA2", "M3\tA2"}));
    AppConfig->IsAdmin = false;
    QStringList same {QStringLiteral("Math"), QStringLiteral("Art")};
    // The same list is both the wanted types and the result, so the types must be read before the
    // list is overwritten. As a non-administrator A2 drops out, which leaves only M3\tA1.
    EXPECT_TRUE(dm->BuildClassCombinations(same, same, QStringLiteral("NEW")));
    EXPECT_EQ(same, QStringList({"M3\tA1"}));
}

} // namespace
