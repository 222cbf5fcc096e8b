/*
 * Checks that engine::SectionBook answers as the direct table queries do. For several lists of
 * wanted class types, the first combination the book returns must equal the first line that
 * BuildClassCombinations builds, both before and after each enrolment. The book is filled by read
 * or refresh. Each enrolment written through EnrolStudentInClasses is then passed to the book by
 * countEnrolment, so the two agree only when both calls are made. The suite repeats this for
 * scheduling by students, with and without administrator rights, and by groups. A second test
 * shows that refresh picks up rows written through another connection.
 */
#include "SchoolFolder.h"

#include "engine/SectionBook.h"
#include "foundation/Config.h"

#include "CaseName.h"

namespace {

// One run of the suite: the name it prints, the value put into AppConfig->SchedulingType (0 for
// students, 1 for groups as instantiated) and the value of AppConfig->IsAdmin.
struct BookCase
{
    const char *name;
    quint16 schedulingType;
    bool admin;
};

// Lets gtest name a failing case by its name alone.
void PrintTo(const BookCase &c, std::ostream *out)
{
    *out << c.name;
}

// Math: M1 takes one student, M2 is protected, M3 has no capacity, M4 is roomy; Art: A1 already
// has a student, A2 takes one. M1 and M2 clash with A1. Students X and S0 to S2, and groups of
// the same names for scheduling by groups.
class SectionBookMatchesTheTables : public SchoolFolder,
                                    public testing::WithParamInterface<BookCase>
{
protected:
    void SetUp() override
    {
        open(R"(
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Capacity, Security) VALUES
  ('M1', 'Math', 'Fall', 'Mo', '08:00', '09:00', 1, ''),
  ('A1', 'Art', 'Fall', 'Mo', '08:30', '11:00', 5, ''),
  ('M2', 'Math', 'Fall', 'Mo', '10:30', '11:30', 2, 'A'),
  ('A2', 'Art', 'Fall', 'Tu', '10:00', '11:00', 1, ''),
  ('M3', 'Math', 'Fall', 'We', '08:00', '09:00', NULL, ''),
  ('M4', 'Math', 'Fall', 'Th', '08:00', '09:00', 5, '');
INSERT INTO Students (StudentID) VALUES ('X'), ('S0'), ('S1'), ('S2');
INSERT INTO Groups ("Group") VALUES ('X'), ('S0'), ('S1'), ('S2');
INSERT INTO StudentClasses (StudentID, Class) VALUES ('X', 'A1');
)");
        // Both settings are set before any test body reads the book or queries the tables, so both
        // sides see the same scheduling type and rights.
        AppConfig->SchedulingType = GetParam().schedulingType;
        AppConfig->IsAdmin = GetParam().admin;
    }

    // The book's answer against the data module's for each list of wanted types.
    void expectSameFirstLines(const engine::SectionBook &book, const QString &student)
    {
        // The lists include a repeated type, a type with no sections and an empty list, so the
        // comparison also covers a result of "no combination" and empty input.
        const std::vector<QStringList> wanted {{"Math", "Art"}, {"Art", "Math"}, {"Art", "Art"},
                                               {"Math"},        {"Drama"},       {}};
        for (const QStringList &types : wanted) {
            QStringList lines;
            dm->BuildClassCombinations(types, lines, student);
            const std::optional<QString> first = book.firstCombination(types, student);
            EXPECT_EQ(first.has_value(), !lines.isEmpty()) << types.join(',').toStdString();
            // Both sides give an empty QString when nothing is found, so this check compares real
            // first lines only when both sides found one.
            EXPECT_EQ(first.value_or(QString()), lines.value(0)) << types.join(',').toStdString();
        }
    }
};

TEST_P(SectionBookMatchesTheTables, BeforeAndAfterEachEnrolment)
{
    engine::SectionBook book;
    book.read(*dm);
    // X keeps A1; S0 to S2 start with nothing and keep what they are enrolled in.
    expectSameFirstLines(book, QStringLiteral("X"));
    // Lists are tab-separated, and the third has blanks around A1, so countEnrolment must read
    // them as EnrolStudentInClasses does. S0 takes M1, which holds one student, so M1 is full for
    // every later student.
    const QStringList enrolments {"M1\tA2", "M4", " A1 \tM4"};
    for (qsizetype i = 0; i < enrolments.size(); ++i) {
        const QString student = QStringLiteral("S%1").arg(i);
        expectSameFirstLines(book, student);
        // The tables are written first and the book told afterwards; ASSERT stops the run if the
        // write fails, so the book never counts an enrolment that did not happen.
        ASSERT_TRUE(dm->EnrolStudentInClasses(enrolments[i], student));
        book.countEnrolment(student, enrolments[i]);
        expectSameFirstLines(book, student);
        expectSameFirstLines(book, QStringLiteral("X"));
    }
    // The blanks around A1 in S2's list are not kept in the classes the book records.
    EXPECT_EQ(book.classesOf(QStringLiteral("S2")), QStringList({"A1", "M4"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SectionBookMatchesTheTables,
                         testing::Values(BookCase {"ByStudents", 0, true},
                                         BookCase {"ByStudentsNotAdministrator", 0, false},
                                         BookCase {"ByGroups", 1, true}),
                         testing_support::CaseName());

class SectionBookRefresh : public SchoolFolder
{
};

// M1 and M2 each hold one student. S1 first gets M1. Once another connection enrols X in M1,
// refresh sees M1 full and S1 gets M2. Once S1 is enrolled in M2 and counted, both are full, so S2
// gets no combination.
TEST_F(SectionBookRefresh, ReadsAgainWhenAnotherCopyHasWritten)
{
    open(R"(
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Capacity) VALUES
  ('M1', 'Math', 'Fall', 'Mo', '08:00', '09:00', 1), ('M2', 'Math', 'Fall', 'Tu', '08:00', '09:00', 1);
INSERT INTO Students (StudentID) VALUES ('S1');
)");
    const QStringList math {QStringLiteral("Math")};
    engine::SectionBook book;
    book.refresh(*dm);
    EXPECT_EQ(book.firstCombination(math, QStringLiteral("S1")), QStringLiteral("M1"));
    folder.setupDatabase().execute(
        QStringLiteral("INSERT INTO StudentClasses (StudentID, Class) VALUES ('X', 'M1')"));
    folder.closeSetupDatabase();
    book.refresh(*dm);
    EXPECT_EQ(book.firstCombination(math, QStringLiteral("S1")), QStringLiteral("M2"));
    ASSERT_TRUE(dm->EnrolStudentInClasses(QStringLiteral("M2"), QStringLiteral("S1")));
    book.countEnrolment(QStringLiteral("S1"), QStringLiteral("M2"));
    book.refresh(*dm);
    EXPECT_FALSE(book.firstCombination(math, QStringLiteral("S2")));
}

} // namespace
