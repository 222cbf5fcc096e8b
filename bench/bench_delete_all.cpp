// Delete All Records on the Students table of a school of 20,000 students, each with 5
// enrolments, 5 grades, 5 attendance records, a met prerequisite, a discipline note, a health
// note and an invoice (kept), against the straightforward version of the same deletes: every
// student removed through the table one at a time, in one transaction as well. A smaller run of
// the former way (each student in a transaction of its own) shows what one student cost then.

#include "BenchSupport.h"

#include "engine/SchoolRelations.h"
#include "engine/Tables.h"
#include "foundation/VelData.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace {

constexpr int kStudents = 20000;
constexpr int kEach = 5;
// Only this many students are removed the former way; the printed cost per student divides the
// time by this count.
constexpr int kFormerWayStudents = 1000;

void execute(db::Database &db, const QString &sql)
{
    db::Query query(db);
    query.setSql(sql);
    query.execSql();
}

// "WITH RECURSIVE n(i) ... INSERT INTO ...": one row per number from 1 to `count`.
void insertNumbered(db::Database &db, int count, const QString &insert)
{
    // The recursive CTE yields i = 1..count in a table n, so `insert` must select its values from
    // n using i. For count 3 it inserts the rows for i = 1, 2 and 3.
    execute(db,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) %2")
                .arg(count)
                .arg(insert));
}

void fillSchool(const QString &folder)
{
    db::Database db;
    db.setDirectory(folder);
    db.connect();
    engine::CreateDataTables(db);
    // Every insert of the fill runs inside this one transaction and becomes durable at the commit
    // at the end.
    db::Transaction transaction(db);
    execute(db, QStringLiteral("INSERT INTO ClassTypes (ClassType) VALUES ('T1')"));
    insertNumbered(db, 40,
                   QStringLiteral("INSERT INTO Classes (Class, ClassType) SELECT 'C' || i, 'T1' "
                                  "FROM n"));
    insertNumbered(db, kStudents,
                   QStringLiteral("INSERT INTO Students (StudentID, Name) SELECT 'S' || i, "
                                  "'Student ' || i FROM n"));
    // Row numbers map onto students in runs of kEach. With kEach = 5, i = 1..5 give S1 and i =
    // 6..10 give S2, so each student gets exactly five rows, and i = 100000 gives S20000.
    const QString student = QStringLiteral("'S' || ((i - 1) / %1 + 1)").arg(kEach);
    // Classes cycle through the 40 made above: i = 40 gives C40 and i = 41 gives C1 again.
    const QString cls = QStringLiteral("'C' || ((i - 1) % 40 + 1)");
    const QString date = QStringLiteral("date('2026-09-01', '+' || (i % 90) || ' days')");
    insertNumbered(db, kStudents * kEach,
                   QStringLiteral("INSERT INTO StudentClasses (StudentID, Class, Paid) SELECT %1, "
                                  "%2, 0 FROM n")
                       .arg(student, cls));
    insertNumbered(db, kStudents * kEach,
                   QStringLiteral("INSERT INTO GradeBook (StudentID, ClassID, GradeDate) SELECT "
                                  "%1, %2, %3 FROM n")
                       .arg(student, cls, date));
    insertNumbered(db, kStudents * kEach,
                   QStringLiteral("INSERT INTO Attendance (StudentID, AttendanceDate, ClassID) "
                                  "SELECT %1, %2, %3 FROM n")
                       .arg(student, date, cls));
    insertNumbered(db, kStudents,
                   QStringLiteral("INSERT INTO StudentPreReqs (StudentID, Class) SELECT 'S' || i, "
                                  "'T1' FROM n"));
    // Both tables take a student, a date and a note in that order, so one statement template fills
    // each with one row per student.
    for (const char *notes : {"StudentDiscipline (StudentID, DisciplineDate, Notes)",
                              "StudentHealth (StudentID, VisitDate, Notes)"})
        insertNumbered(db, kStudents,
                       QStringLiteral("INSERT INTO %1 SELECT 'S' || i, '2026-10-01', 'note' FROM n")
                           .arg(QLatin1String(notes)));
    // AccountsReceivable is not among the tables rowsLeft counts, so the invoices are expected to
    // stay after the deletes.
    insertNumbered(db, kStudents,
                   QStringLiteral("INSERT INTO AccountsReceivable (Invoice, StudentID) SELECT "
                                  "'I' || i, 'S' || i FROM n"));
    transaction.commit();
}

// A result of 0 means the deletes removed every student and every row tied to one in the counted
// tables.
qint64 rowsLeft(db::Database &db)
{
    qint64 total = 0;
    for (const char *table : {"Students", "StudentClasses", "GradeBook", "Attendance",
                              "StudentPreReqs", "StudentDiscipline", "StudentHealth"}) {
        db::Query query(db);
        query.setSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        query.open();
        total += query.field(0).asInteger();
    }
    return total;
}

// Seconds that `work` takes on the Students table of a fresh copy of the school.
double onFreshCopy(const QString &school, const std::function<void(db::Table &)> &work)
{
    // Each timed run works on its own copy of the database file, so every run starts from the full
    // school. The temporary folder goes away when `copy` leaves scope, after the table and
    // database are destroyed.
    QTemporaryDir copy;
    QFile::copy(QDir(school).filePath(QStringLiteral("Kesdat.db")),
                QDir(copy.path()).filePath(QStringLiteral("Kesdat.db")));
    db::Database db;
    db.setDirectory(copy.path());
    db.connect();
    db::Table students(db, QStringLiteral("Students"));
    students.open();
    // The clock starts after the copy, the connect and the open, so only `work` is timed.
    const auto start = std::chrono::steady_clock::now();
    work(students);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The check fires only when Students reports no records but other rows remain. A partial run
    // such as the former way still has students, so its leftovers are not reported.
    if (rowsLeft(db) != 0 && students.recordCount() == 0)
        std::printf("error: rows naming the deleted students were left\n");
    return took.count();
}

// remove() takes away the current record. The loop ends at `count` removals or at the end of the
// table, whichever comes first.
void removeOneByOne(db::Table &students, int count)
{
    students.first();
    for (int i = 0; i < count && !students.eof(); ++i)
        students.remove();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    bench::isolateEnvironment(root.path());
    engine::InstallRelations();
    const QString school = root.filePath(QStringLiteral("school"));
    QDir().mkpath(school);
    fillSchool(school);

    std::printf("Delete All Records on %d students with %d enrolments, grades and attendance "
                "records each\n",
                kStudents, kEach);
    // Both start at a huge value so that the first std::min takes the first run. The best of two
    // runs is kept for each side.
    double ours = 1e300;
    double straightforward = 1e300;
    for (int run = 0; run < 2; ++run) {
        // DeleteAllRecords is the set-based path under test. The other side removes every student
        // through the table inside one explicit transaction.
        ours = std::min(ours, onFreshCopy(school, [](db::Table &t) { DeleteAllRecords(t); }));
        straightforward = std::min(straightforward, onFreshCopy(school, [](db::Table &t) {
                                       db::Transaction transaction(t.database());
                                       removeOneByOne(t, kStudents);
                                       transaction.commit();
                                   }));
    }
    bench::printRatio("set-based, one transaction", ours, straightforward);
    // No outer transaction is opened here, so each remove() stands alone. Only kFormerWayStudents
    // are removed, and the per-student time printed below comes from that sample.
    const double formerWay
        = onFreshCopy(school, [](db::Table &t) { removeOneByOne(t, kFormerWayStudents); });
    std::printf("former way, a transaction per student: %d students in %.3f s, %.1f ms each\n",
                kFormerWayStudents, formerWay, 1000.0 * formerWay / kFormerWayStudents);
    // The pass mark looks only at the best set-based time, not at the ratio.
    std::printf("target: under 5 s for the whole run: %s\n", ours < 5.0 ? "met" : "NOT MET");
    return 0;
}
