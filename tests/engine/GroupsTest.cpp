/*
 * Runs AssignGroups on small school folders and checks how students are dealt into the groups of
 * their grade. Each parameterised case loads its SQL through open, answers Yes to the confirmation
 * in advance, runs the deal, then compares every StudentID:Group pair in key order and whether the
 * overflow message appeared. The fixed tests cover declining, cancelling through the status
 * dialog, and FindGroupWithRoom called on its own.
 */
#include "SchoolFolder.h"

#include "engine/fStatusDialog.h"

#include <QPushButton>
#include <QTimer>

namespace {

// One dealing scenario: name becomes the test's name, rows is the SQL given to open, and overflow
// says whether the too-many-students text must be among the dialog texts.
struct GroupCase
{
    const char *name;
    const char *rows;
    QStringList groups; // "StudentID:Group" in key order
    bool overflow = false;
};

// Lets gtest show a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const GroupCase &c, std::ostream *out)
{
    *out << c.name;
}

class GroupRun : public SchoolFolder, public testing::WithParamInterface<GroupCase>
{
};

// The cases show these rules. A NULL or zero capacity gives no places. A grade with no groups
// clears its students' groups without the message. Students without a grade go to a group that has
// no grade.
TEST_P(GroupRun, DealsStudentsOverTheGroupsOfTheirGrade)
{
    open(GetParam().rows);
    // The answer is queued before the call, so the confirmation that AssignGroups asks for gets
    // Yes without a user.
    folder.dialogs->answer(ui::Answer::Yes);
    dm->AssignGroups();
    EXPECT_EQ(column(QStringLiteral("SELECT StudentID || ':' || \"Group\" FROM Students ORDER BY "
                                    "StudentID")),
              GetParam().groups);
    EXPECT_EQ(folder.dialogs->texts().contains(
                  QStringLiteral("There are more students than the current groups allow.")),
              GetParam().overflow);
    // Whatever the outcome, the deal must leave no open transaction, the primary index current and
    // no range on the groups table.
    EXPECT_FALSE(dm->DB.inTransaction());
    EXPECT_EQ(dm->tblStudents.indexName(), QString());
    EXPECT_FALSE(dm->tblGroups.hasRange());
}

// In InTurn the groups take students in turn: S1 goes to 3A, S2 to 3B and S3 to 3A, and S1's old
// group is replaced. In FullGroupPassedOver, 3A is skipped once its single place is used, so S3
// goes to 3B. In MoreStudentsThanPlaces, grade 3 has four places for five students, so S5 stays
// without a group and the message is shown. T1 also ends empty, although 4A has room.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupRun,
    testing::Values(GroupCase {"InTurn",
                               R"(
INSERT INTO Groups ("Group", Grade, Capacity) VALUES ('3A', 3, 2), ('3B', 3, 2);
INSERT INTO Students (StudentID, Grade, "Group") VALUES ('S1', 3, 'old'), ('S2', 3, ''),
  ('S3', 3, '');
)",
                               {"S1:3A", "S2:3B", "S3:3A"}},
                    GroupCase {"FullGroupPassedOver",
                               R"(
INSERT INTO Groups ("Group", Grade, Capacity) VALUES ('3A', 3, 1), ('3B', 3, 2);
INSERT INTO Students (StudentID, Grade) VALUES ('S1', 3), ('S2', 3), ('S3', 3);
)",
                               {"S1:3A", "S2:3B", "S3:3B"}},
                    GroupCase {"MoreStudentsThanPlaces",
                               R"(
INSERT INTO Groups ("Group", Grade, Capacity) VALUES ('3A', 3, 2), ('3B', 3, 2),
  ('4A', 4, 5);
INSERT INTO Students (StudentID, Grade) VALUES ('S1', 3), ('S2', 3), ('S3', 3), ('S4', 3),
  ('S5', 3), ('T1', 4);
)",
                               {"S1:3A", "S2:3B", "S3:3A", "S4:3B", "S5:", "T1:"},
                               true},
                    GroupCase {"CapacityZeroOrEmpty",
                               R"(
INSERT INTO Groups ("Group", Grade, Capacity) VALUES ('4A', 4, NULL), ('3A', 3, 0), ('3B', 3, 1);
INSERT INTO Students (StudentID, Grade) VALUES ('S1', 3), ('T1', 4);
)",
                               {"S1:3B", "T1:"},
                               true},
                    GroupCase {"NoGroupForTheGrade",
                               R"(
INSERT INTO Groups ("Group", Grade, Capacity) VALUES ('3A', 3, 2);
INSERT INTO Students (StudentID, Grade, "Group") VALUES ('S1', 5, 'old'), ('S2', 3, ''),
  ('S3', 5, NULL);
)",
                               {"S1:", "S2:3A", "S3:"}},
                    GroupCase {"WithoutAGrade",
                               R"(
INSERT INTO Groups ("Group", Grade, Capacity) VALUES ('N', NULL, 2), ('3A', 3, 2);
INSERT INTO Students (StudentID, Grade) VALUES ('S1', NULL), ('S2', 3), ('S3', NULL);
)",
                               {"S1:N", "S2:3A", "S3:N"}},
                    // The students without a group fill the group without a name until they
                    // are dealt out.
                    GroupCase {"AGroupWithoutAName",
                               R"(
INSERT INTO Groups ("Group", Grade, Capacity) VALUES ('', 3, 2), ('3A', 3, 5);
INSERT INTO Students (StudentID, Grade) VALUES ('S1', 3), ('S2', 3), ('S3', 3), ('S4', 3);
)",
                               {"S1:3A", "S2:3A", "S3:3A", "S4:"}},
                    // The students dealt out in an earlier grade have left it.
                    GroupCase {"AGroupWithoutANameAfterAnotherGrade",
                               R"(
INSERT INTO Groups ("Group", Grade, Capacity) VALUES ('3A', 3, 2), ('', 4, 3), ('4A', 4, 5);
INSERT INTO Students (StudentID, Grade) VALUES ('S1', 3), ('S2', 3), ('T1', 4), ('T2', 4);
)",
                               {"S1:3A", "S2:3A", "T1:", "T2:4A"}}),
    [](const testing::TestParamInfo<GroupCase> &info) { return info.param.name; });

class Groups : public SchoolFolder
{
};

TEST_F(Groups, DecliningChangesNothing)
{
    open(R"(
INSERT INTO Groups ("Group", Grade, Capacity) VALUES ('3A', 3, 2);
INSERT INTO Students (StudentID, Grade, "Group") VALUES ('S1', 3, 'old');
)");
    // With No, AssignGroups returns before touching any student, so S1 keeps 'old'.
    folder.dialogs->answer(ui::Answer::No);
    dm->AssignGroups();
    EXPECT_EQ(column(QStringLiteral("SELECT \"Group\" FROM Students")), QStringList({"old"}));
}

TEST_F(Groups, CancelKeepsEveryStudentsGroup)
{
    open(R"(
INSERT INTO Groups ("Group", Grade, Capacity) VALUES ('3A', 3, 2);
INSERT INTO Students (StudentID, Grade, "Group") VALUES ('S1', 3, 'old');
)");
    // A zero-interval timer fires once an event loop runs. If the status dialog exists by then,
    // its Cancel button is clicked while the deal is running.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (frmStatusDialog)
            frmStatusDialog->btnCancel->click();
    });
    cancel.start(0);
    folder.dialogs->answer(ui::Answer::Yes);
    dm->AssignGroups();
    EXPECT_EQ(column(QStringLiteral("SELECT \"Group\" FROM Students")), QStringList({"old"}));
    // Cancelling puts back the old group and adds no second message text.
    EXPECT_EQ(folder.dialogs->texts().size(), 1);
    EXPECT_FALSE(dm->DB.inTransaction());
}

TEST_F(Groups, FullnessOfOneGroupAndOfTheGrade)
{
    open(R"(
INSERT INTO Groups ("Group", Grade, Capacity) VALUES ('3A', 3, 2), ('3B', 3, 2);
INSERT INTO Students (StudentID, Grade, "Group") VALUES ('S1', 9, '3A'), ('S2', 3, '3A'),
  ('S3', 3, '3B');
)");
    bool currentFull = true;
    bool allFull = true;
    // 3A holds S1 and S2, which fills both of its places, even though S1 is in grade 9. 3B still
    // has one of its two places free, so the grade is not full.
    dm->FindGroupWithRoom(QStringLiteral("3A"), QStringLiteral("3"), currentFull, allFull);
    EXPECT_TRUE(currentFull);
    EXPECT_FALSE(allFull);
    dm->FindGroupWithRoom(QStringLiteral("3B"), QStringLiteral("3"), currentFull, allFull);
    EXPECT_FALSE(currentFull);
    EXPECT_FALSE(allFull);
    // Grade 7 has no groups, so the current group counts as not full and the whole grade as full.
    // 3A is therefore judged only among the groups of the grade asked for.
    dm->FindGroupWithRoom(QStringLiteral("3A"), QStringLiteral("7"), currentFull, allFull);
    EXPECT_FALSE(currentFull);
    EXPECT_TRUE(allFull);
}

} // namespace
