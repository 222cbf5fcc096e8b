// The data module's group run on the reference school (2,000 students, 72 groups) and its list of
// the sections a student may still add (6 enrolments, one term of 500 sections), each against the
// same steps written straight on raw SQLite: one statement per lookup, as the rules read. Then the
// instructor and room runs on the reference school and on the large school (10,000 sections over
// two terms), both of which the generator builds with a solution: the search alone on the
// generated rows and the whole run through the data module, medians of 3.
#include "BenchSupport.h"
#include "support/RawStatement.h"
#include "support/ReferenceSchool.h"
#include "support/SchoolFolder.h"

#include "engine/AssignmentSearch.h"
#include "engine/ClassClash.h"
#include "engine/DataMod.h"
#include "engine/DataModRows.h"
#include "engine/Tables.h"
#include "foundation/Config.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

namespace {

// A fixed seed makes the generator build the same school on every run, so results from two builds
// compare like for like.
constexpr unsigned kSeed = 20261214;
// This is the number of sections the first student is enrolled in before the available-sections
// comparison.
constexpr int kEnrolments = 6;

// Answers every question with Yes; the runs' messages are counted and the last one kept.
class YesDialogs : public ui::DialogService
{
public:
    ui::Answer messageBox(const QString &text, const QString &, ui::Icon, ui::Buttons buttons,
                          std::optional<ui::Answer>) override
    {
        // Only boxes with an OK button alone are counted and kept. Questions get Yes and leave
        // both the count and lastMessage untouched.
        if (buttons == ui::Buttons::Ok) {
            ++messages;
            lastMessage = text;
        }
        return buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Yes;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }

    // The count is never reset. main prints it right after the group run, so the printed number
    // covers what was shown up to that point.
    int messages = 0;
    QString lastMessage;
};

// Wall-clock seconds of `work`, the median of 3 runs.
template<typename Work> double medianSecondsOf(Work &&work)
{
    // Each of the three runs is timed once. Sorting puts the median in the middle: 0.30, 0.12 and
    // 0.15 become 0.12, 0.15, 0.30, and 0.15 is returned.
    std::array<double, 3> took {};
    for (double &seconds : took)
        seconds = bench::secondsOf(work, 1);
    std::sort(took.begin(), took.end());
    return took[1];
}

// The search alone on the generated rows (the candidate lines made beforehand): outcome, steps
// and median time.
void searchOnly(const char *label, const std::vector<engine::AssignmentClass> &classes,
                const engine::AssignmentPlan &plan, const engine::AssignmentRules &rules)
{
    // `result` keeps the outcome and step count of the last of the three runs, and those are what
    // get printed.
    engine::AssignmentResult result;
    const double seconds
        = medianSecondsOf([&] { result = engine::searchAssignment(classes, plan, rules); });
    // The step count is cast to unsigned long long so that it matches %llu whatever its declared
    // type is.
    std::printf("  %-30s search %8.3f s  %-18s %10llu steps  %5zu lines\n", label, seconds,
                bench::outcomeText(result.outcome), static_cast<unsigned long long>(result.steps),
                plan.lines.size());
}

// A digest of one Classes column after a run, so that two builds' results can be compared.
QString columnDigest(TDM &dm, const char *field)
{
    // The query reads through the data module's own connection, so it sees what the run just
    // wrote.
    db::Query query(dm.DB);
    // The rows are joined in Class order into a text such as "C1:I3,C2:I7" (example values), and
    // its hash is printed in hex. Two builds whose digests differ assigned this column
    // differently.
    query.setSql(QStringLiteral("SELECT group_concat(Class || ':' || \"%1\", ',') FROM "
                                "(SELECT Class, \"%1\" FROM Classes ORDER BY Class)")
                     .arg(QLatin1String(field)));
    query.open();
    return QString::number(qHash(query.field(0).asString()), 16);
}

// The instructor and room runs of the data module on the whole school: every class in a room of
// the capacity the generator placed it in (which the instructor run reads), then the instructor
// run three times and the room run three times.
void assignmentRuns(const char *name, const bench::ReferenceSchool &school, const QString &data,
                    YesDialogs &answers)
{
    std::printf("\n%s: %zu sections, %zu rooms, %zu instructors\n", name, school.classes.size(),
                school.rooms.size(), school.instructors.size());
    // The per-instructor limits are pushed in the order of school.instructors, the same list
    // planInstructorLines receives.
    engine::AssignmentRules instructorRules;
    for (const engine::InstructorOffer &instructor : school.instructors)
        instructorRules.maxClassesPerTerm.push_back(instructor.maxClasses);
    // The candidate lines are planned here, outside the timed lambda, so only searchAssignment is
    // measured.
    searchOnly("instructor run", school.classes,
               engine::planInstructorLines(school.classes, school.instructors), instructorRules);
    searchOnly("room run", school.classes, engine::planRoomLines(school.classes, school.rooms),
               engine::AssignmentRules {});

    QDir().mkpath(data);
    bench::fillSchoolFolder(data, school);
    bench::placeInGeneratedRooms(data, school);
    // This is set before dm is constructed just below, so the data module made next is on the
    // newly filled folder.
    AppConfig->DataDir = data;
    TDM dm;
    // A member-function pointer lets one lambda time either run. Each of the three runs starts
    // from the data the previous one left, and the message printed is the last one shown across
    // all three.
    const auto whole = [&](const char *label, void (TDM::*run)(), const char *field) {
        const double seconds = medianSecondsOf([&] { (dm.*run)(); });
        std::printf("  %-30s whole run %6.3f s  digest %s  last message: %s\n", label, seconds,
                    qPrintable(columnDigest(dm, field)),
                    answers.lastMessage.isEmpty() ? "(none)" : qPrintable(answers.lastMessage));
        // Clearing after printing makes the next line show only its own run's message.
        answers.lastMessage.clear();
    };
    whole("instructor run, data module", &TDM::AssignInstructors, "Instructor");
    whole("room run, data module", &TDM::AssignRooms, "Room");
}

// One term's sections, every class type, student and group of the school; each tenth section
// filled to its capacity and the others partly, by students who are not in the Students table.
void fillDataFolder(const QString &folder, const bench::ReferenceSchool &school,
                    const QString &term)
{
    db::Database database;
    database.setDirectory(folder);
    database.connect();
    engine::CreateDataTables(database);
    db::Transaction transaction(database);
    db::Query insert(database);
    // The lambda binds every named value of the map, then executes. The statement text must
    // already be set by setSql before each batch.
    const auto run = [&insert](const QVariantMap &values) {
        for (auto it = values.begin(); it != values.end(); ++it)
            insert.setParam(it.key(), it.value());
        insert.execSql();
    };
    insert.setSql(QStringLiteral("INSERT INTO ClassTypes (ClassType, Grade, PreReqs) VALUES (:T, "
                                 ":G, :P)"));
    for (const bench::SchoolClassType &type : school.classTypes)
        run({{"T", type.id}, {"G", type.grade}, {"P", type.preReqs}});
    insert.setSql(QStringLiteral("INSERT INTO Groups (\"Group\", Grade, Capacity) VALUES (:G, "
                                 ":Grade, :C)"));
    for (const bench::SchoolGroup &group : school.groups)
        run({{"G", group.id}, {"Grade", group.grade}, {"C", group.capacity}});
    insert.setSql(QStringLiteral("INSERT INTO Students (StudentID, Grade) VALUES (:S, :G)"));
    for (const bench::SchoolStudent &student : school.students)
        run({{"S", student.id}, {"G", student.grade}});
    int n = 0;
    for (const engine::AssignmentClass &c : school.classes) {
        if (c.term != term)
            continue;
        // The Classes insert is set again for each section because the enrolment insert below
        // replaces the SQL of the same query.
        insert.setSql(QStringLiteral(
            "INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Capacity, "
            "RoomType, Security) VALUES (:C, :T, :Term, :D, :S, :E, :Cap, :R, '')"));
        run({{"C", c.key},
             {"T", c.classType},
             {"Term", c.term},
             {"D", c.days},
             {"S", db::timeToStorage(c.startMs)},
             {"E", db::timeToStorage(c.endMs)},
             {"Cap", c.capacity},
             {"R", c.roomType}});
        insert.setSql(QStringLiteral("INSERT INTO StudentClasses (StudentID, Class) VALUES (:S, "
                                     ":C)"));
        // n counts only the sections of `term`. Every tenth one (n = 0, 10, 20, ...) is filled to
        // capacity and so becomes full. The rest get a third, rounded down, so capacity 30 takes
        // 10 rows and capacity 20 takes 6.
        const int taken = n++ % 10 == 0 ? c.capacity : c.capacity / 3;
        for (int k = 0; k < taken; ++k)
            run({{"S", QStringLiteral("X%1").arg(k)}, {"C", c.key}});
    }
    transaction.commit();
}

using Stmt = bench::RawStatement;

// Stored times longer than five characters are read as HH:mm:ss, others as HH:mm. For example
// "08:30" gives 30,600,000 ms, and text that does not parse gives 0.
int timeMs(const QString &stored)
{
    const QTime time = QTime::fromString(stored, stored.size() > 5 ? "HH:mm:ss" : "HH:mm");
    return time.isValid() ? time.msecsSinceStartOfDay() : 0;
}

// The group run's steps: clear, then per student one group query and one count per group of the
// grade until a group with room is found.
void rawAssignGroups(sqlite3 *db)
{
    // BEGIN and the clearing update go in one exec call. The transaction stays open until the
    // COMMIT at the end, so every placement is written together.
    sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE Students SET \"Group\" = ''", nullptr, nullptr,
                 nullptr);
    Stmt grades(db, "SELECT DISTINCT Grade FROM Groups ORDER BY Grade");
    Stmt groupsOf(db,
                  "SELECT \"Group\", Capacity FROM Groups WHERE Grade = ? ORDER BY Grade, "
                  "rowid");
    Stmt countIn(db, "SELECT Count(StudentID) FROM Students WHERE \"Group\" = ?");
    Stmt studentsOf(db, "SELECT rowid FROM Students WHERE Grade = ? ORDER BY Grade, rowid");
    Stmt place(db, "UPDATE Students SET \"Group\" = ? WHERE rowid = ?");
    std::vector<sqlite3_int64> gradeList;
    // The grades are read into a list first, so that the statements used in the loop below never
    // run while `grades` is still stepping.
    while (grades.step())
        gradeList.push_back(grades.integer(0));
    for (const sqlite3_int64 grade : gradeList) {
        QStringList groups;
        groupsOf.bind(1, grade);
        while (groupsOf.step())
            groups << groupsOf.text(0);
        groupsOf.reset();
        std::vector<sqlite3_int64> students;
        studentsOf.bind(1, grade);
        while (studentsOf.step())
            students.push_back(studentsOf.integer(0));
        studentsOf.reset();
        // `current` walks the grade's groups round-robin and keeps its position from one student
        // to the next. `s` advances only when a student is placed.
        qsizetype current = 0;
        // Every pass re-counts each group of the grade with one statement per group instead of
        // keeping counts in memory. That per-student cost is what the data module is compared
        // against.
        for (std::size_t s = 0; s < students.size();) {
            bool currentFull = false;
            bool allFull = true;
            groupsOf.bind(1, grade);
            while (groupsOf.step()) {
                countIn.bind(1, groupsOf.text(0));
                countIn.step();
                const sqlite3_int64 count = countIn.integer(0);
                countIn.reset();
                // Any group with room clears allFull, and the current group is marked full only
                // when its count has reached its capacity. Example: A (capacity 2, 2 members) and
                // B (capacity 2, 1 member) with current on A. A is full, so no one is placed and
                // current moves to B, and the next pass places the student in B.
                if (count < groupsOf.integer(1))
                    allFull = false;
                else if (groupsOf.text(0) == groups[current])
                    currentFull = true;
            }
            groupsOf.reset();
            // When no group of the grade has room, the grade's remaining students keep the empty
            // group the clearing update gave them.
            if (allFull)
                break;
            if (!currentFull) {
                // bind returns the statement, so two binds chain. The reset after the step lets
                // the same prepared statement serve the next student.
                place.bind(1, groups[current]).bind(2, students[s++]);
                place.step();
                place.reset();
            }
            // Current advances even after a placement, so consecutive students go to different
            // groups in turn.
            current = (current + 1) % groups.size();
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// The available-sections rules, each lookup one statement.
QStringList rawAvailableClasses(sqlite3 *db, const QStringList &enrolled, const QString &student)
{
    Stmt classes(db, "SELECT Class, ClassType FROM Classes ORDER BY Class");
    Stmt classRow(db,
                  "SELECT Capacity, Term, Days, StartTime, EndTime, ClassType FROM Classes "
                  "WHERE Class = ?");
    Stmt enrolledCount(db, "SELECT Count(*) FROM StudentClasses WHERE Class = ?");
    Stmt typeRow(db, "SELECT Grade, PreReqs FROM ClassTypes WHERE ClassType = ?");
    Stmt studentGrade(db, "SELECT Grade FROM Students WHERE StudentID = ?");
    Stmt preReq(db, "SELECT 1 FROM StudentPreReqs WHERE StudentID = ? AND Class = ?");
    // sectionOf reuses classRow, so it must not be called while classRow holds an unreset row.
    // Each call binds, steps and resets it, and an unknown key leaves the fields at their
    // defaults.
    const auto sectionOf = [&](const QString &key) {
        engine::SectionFields section;
        classRow.bind(1, key);
        if (classRow.step()) {
            section.term = classRow.text(1);
            section.days = classRow.text(2);
            section.startMs = timeMs(classRow.text(3));
            section.endMs = timeMs(classRow.text(4));
        }
        classRow.reset();
        return section;
    };
    QStringList list;
    while (classes.step()) {
        const QString key = classes.text(0);
        // Sections the student already has are skipped before any lookup.
        if (enrolled.contains(key))
            continue;
        classRow.bind(1, key);
        classRow.step();
        const sqlite3_int64 capacity = classRow.integer(0);
        classRow.reset();
        enrolledCount.bind(1, key);
        enrolledCount.step();
        // A section is full once its enrolment count reaches its capacity, for example 30 rows in
        // a section of capacity 30.
        const bool full = capacity <= enrolledCount.integer(0);
        enrolledCount.reset();
        if (full)
            continue;
        typeRow.bind(1, classes.text(1));
        const bool typeFound = typeRow.step();
        // A missing type, a NULL grade or an empty grade means no grade rule, so any student
        // passes.
        const QString grade = typeFound && !typeRow.isNull(0) ? typeRow.text(0) : QString();
        const QString preReqs = typeFound ? typeRow.text(1) : QString();
        typeRow.reset();
        if (!grade.isEmpty()) {
            studentGrade.bind(1, student);
            // A student with no row in Students fails every type that has a grade rule.
            const bool matches = studentGrade.step() && studentGrade.text(0) == grade;
            studentGrade.reset();
            if (!matches)
                continue;
        }
        const engine::SectionFields section = sectionOf(key);
        // Every enrolled section is re-read from the database for every candidate, one statement
        // per lookup.
        if (std::any_of(enrolled.begin(), enrolled.end(), [&](const QString &taken) {
                return engine::sectionsClash(sectionOf(taken), section);
            }))
            continue;
        bool met = true;
        // Every item of the type's PreReqs must have a StudentPreReqs row for the student. The
        // first missing item stops the loop, and `met` stays true when there are no items.
        for (const QString &item : engine::splitCommaText(preReqs)) {
            preReq.bind(1, student).bind(2, item);
            met = preReq.step();
            preReq.reset();
            if (!met)
                break;
        }
        if (met)
            list << key;
    }
    return list;
}

// The groups are listed in StudentID order, so two lists compare position by position.
QStringList groupsOfStudents(TDM &dm)
{
    db::Query query(dm.DB);
    query.setSql(QStringLiteral("SELECT \"Group\" FROM Students ORDER BY StudentID"));
    query.open();
    QStringList groups;
    for (query.first(); !query.eof(); query.next())
        groups << query.field(0).asString();
    return groups;
}

} // namespace

int main(int argc, char **argv)
{
    // The environment is redirected before QApplication is created, so the offscreen platform
    // choice is already in place when the application starts.
    QTemporaryDir root;
    bench::isolateEnvironment(root.path());
    QApplication app(argc, argv);

    const bench::ReferenceSchool school = bench::makeReferenceSchool(kSeed);
    // Only the sections of the first generated class's term are written to the data folder.
    const QString term = school.classes.front().term;
    const QString data = root.path() + QStringLiteral("/data/");
    QDir().mkpath(data);
    fillDataFolder(data, school, term);

    const bench::SchoolStudent &student = school.students.front();
    const QStringList enrolled = bench::pickEnrolments(school, term, student.grade, kEnrolments);
    {
        db::Database database;
        database.setDirectory(data);
        database.connect();
        db::Query insert(database);
        insert.setSql(QStringLiteral("INSERT INTO StudentClasses (StudentID, Class) VALUES (:S, "
                                     ":C)"));
        // The student parameter is bound once and kept for every insert; only the class changes.
        insert.setParam(QStringLiteral("S"), student.id);
        for (const QString &key : enrolled) {
            insert.setParam(QStringLiteral("C"), key);
            insert.execSql();
        }
        // The student has met the first prerequisite of every class type.
        insert.setSql(QStringLiteral("INSERT OR IGNORE INTO StudentPreReqs (StudentID, Class) "
                                     "VALUES (:S, :C)"));
        // OR IGNORE keeps a row the table rejects from stopping the loop. Only the first item of
        // each type's PreReqs is inserted.
        for (const bench::SchoolClassType &type : school.classTypes) {
            const QStringList items = engine::splitCommaText(type.preReqs);
            if (!items.isEmpty()) {
                insert.setParam(QStringLiteral("C"), items.front());
                insert.execSql();
            }
        }
    }

    // The settings are made after the data is written and before any TDM is built.
    AppConfig = std::make_unique<TConfig>();
    AppDir = root.path() + QStringLiteral("/");
    AppConfig->DataDir = data;
    AppConfig->IsAdmin = true;
    auto dialogs = std::make_unique<YesDialogs>();
    YesDialogs *answers = dialogs.get();
    // The dialog service takes ownership, and `answers` keeps a plain pointer for reading the
    // count and last message.
    ui::installDialogs(std::move(dialogs));

    sqlite3 *raw = nullptr;
    // This opens a second, raw connection to the same file. The busy timeout lets it wait up to 5
    // s for a lock held by the data module's connection instead of failing at once.
    sqlite3_open((data + db::kDatabaseFileName).toUtf8().constData(), &raw);
    sqlite3_busy_timeout(raw, 5000);
    {
        TDM dm;
        std::printf("Reference school: %zu students, %zu groups; term %s: 500 sections, student "
                    "%s with %lld enrolments\n",
                    school.students.size(), school.groups.size(), qPrintable(term),
                    qPrintable(student.id), static_cast<long long>(enrolled.size()));

        // The data module runs first and its groups are read before the raw run writes into the
        // same table.
        const double ours = bench::secondsOf([&] { dm.AssignGroups(); });
        const QStringList oursGroups = groupsOfStudents(dm);
        const double reference = bench::secondsOf([&] { rawAssignGroups(raw); });
        // The data module's table is refreshed after the raw connection's writes, so it does not
        // keep the values it held before them.
        dm.tblStudents.refresh();
        bench::printRatio("group run, 2,000 students", ours, reference);
        std::printf("  same groups as the raw steps: %s; students without a group: %lld; "
                    "messages: %d\n",
                    oursGroups == groupsOfStudents(dm) ? "yes" : "NO",
                    static_cast<long long>(oursGroups.count(QString())), answers->messages);

        QStringList available;
        // The list fills are short, so each side takes the best of five runs.
        const double fill = bench::secondsOf(
            [&] { dm.FillAvailableClasses(available, enrolled, student.id, false); }, 5);
        QStringList rawList;
        const double rawFill = bench::secondsOf(
            [&] { rawList = rawAvailableClasses(raw, enrolled, student.id); }, 5);
        bench::printRatio("FillAvailableClasses, 500 sections", fill, rawFill);
        std::printf("  sections offered: %lld; same list as the raw steps: %s\n",
                    static_cast<long long>(available.size()), available == rawList ? "yes" : "NO");
    }
    // The raw connection is closed before the assignment runs, which use their own folders.
    sqlite3_close(raw);

    std::printf("\nInstructor and room runs (medians of 3)\n");
    assignmentRuns("Reference school", school, root.path() + QStringLiteral("/reference/"),
                   *answers);
    // The same seed with the large size builds the bigger school, which exists only for this call.
    assignmentRuns("Large school", bench::makeReferenceSchool(kSeed, bench::kLargeSize),
                   root.path() + QStringLiteral("/large/"), *answers);
    // The settings are released last, after every data module has been destroyed.
    AppConfig.reset();
    return 0;
}
