// Every interactive path of the program, and the runs behind the Assign commands, on the reference
// school and on the large school, each against the raw SQLite reads (and writes) the same path
// needs, in the same run. Each line prints our time, the raw time and their ratio; under the
// table, how the instructor and room runs ended.
#include "BenchSupport.h"
#include "support/MemoryProbe.h"
#include "support/RawStatement.h"
#include "support/ReferenceSchool.h"
#include "support/SchoolFolder.h"

#include "engine/ClassClash.h"
#include "engine/CombinationSearch.h"
#include "engine/DataMod.h"
#include "engine/DataModRows.h"
#include "engine/PlannerMove.h"
#include "foundation/Config.h"
#include "foundation/Schedule.h"
#include "foundation/Security.h"
#include "mainwindow/fFind.h"
#include "mainwindow/fMain.h"
#include "mainwindow/fSelClass.h"
#include "platform/db/Database.h"
#include "platform/db/DelimitedText.h"
#include "platform/db/Table.h"
#include "platform/errors/CrashReporter.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DialogService.h"
#include "platform/widgets/CompletingComboBox.h"
#include "platform/widgets/PlannerWidget.h"
#include "records/DetailGrid.h"
#include "records/fTables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTime>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <random>
#include <utility>

namespace {

using bench::RawStatement;

// This is the same seed as the engine benchmark, so both programs build the same reference school.
constexpr unsigned kSeed = 20261214;
constexpr int kEnrolments = 6;
// This is how many class types each wanted line and the candidate-list path ask for.
constexpr int kWantedTypes = 6;
// The grid side reads this many rows. The raw side reads ui::DataSetModel::kPageRows rows, the
// size of the grid's page.
constexpr int kPageRows = 40;

// Answers every question with Yes and every file dialog with nothing.
class YesDialogs : public ui::DialogService
{
public:
    ui::Answer messageBox(const QString &text, const QString &, ui::Icon, ui::Buttons buttons,
                          std::optional<ui::Answer>) override
    {
        // Only boxes with an OK button alone are kept. Questions are answered Yes without being
        // recorded.
        if (buttons == ui::Buttons::Ok)
            lastMessage = text;
        return buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Yes;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }

    // The last message shown with only an OK button.
    QString lastMessage;
};

// Answers as YesDialogs does and gives `path` to every file-open dialog.
class OpenFileDialogs : public YesDialogs
{
public:
    // `path` is handed to every open-file dialog; the bulk enrolment reads it as its wanted file.
    explicit OpenFileDialogs(const QString &path) : m_path(path) { }
    QString openFileName(const QString &, const QString &, const QString &) override
    {
        return m_path;
    }

private:
    QString m_path;
};

// Stored times longer than five characters are read as HH:mm:ss, others as HH:mm. For example
// "14:05:00" gives 50,700,000 ms, and text that does not parse gives 0.
int timeMs(const QString &stored)
{
    const QTime time = QTime::fromString(stored, stored.size() > 5 ? "HH:mm:ss" : "HH:mm");
    return time.isValid() ? time.msecsSinceStartOfDay() : 0;
}

// Reads every column of every row of `sql` with one bound text, as text.
qint64 readAll(sqlite3 *db, const char *sql, const QString &value = QString())
{
    RawStatement stmt(db, sql);
    // A null QString means the statement has no parameter. An empty but non-null string is still
    // bound.
    if (!value.isNull())
        stmt.bind(1, value);
    qint64 sum = 0;
    // Summing the text lengths makes every column be fetched and converted, and gives a value
    // DoNotOptimize can hold.
    while (stmt.step())
        for (int i = 0; i < stmt.columnCount(); ++i)
            sum += stmt.text(i).size();
    return sum;
}

// The section in the first six columns: Class, ClassType, Term, Days, StartTime, EndTime.
engine::SectionFields rawSection(const RawStatement &row)
{
    // The statement's first six columns must come in exactly this order; every caller's SELECT is
    // written to match.
    engine::SectionFields section;
    section.key = row.text(0);
    section.classType = row.text(1);
    section.term = row.text(2);
    section.days = row.text(3);
    section.startMs = timeMs(row.text(4));
    section.endMs = timeMs(row.text(5));
    return section;
}

QString rawStudentGrade(sqlite3 *db, const QString &student)
{
    RawStatement grade(db, "SELECT Grade FROM Students WHERE StudentID = ?");
    grade.bind(1, student);
    // An unknown student gives a null string, which passes only types with no grade rule.
    return grade.step() ? grade.text(0) : QString();
}

QSet<QString> rawMetPreReqs(sqlite3 *db, const QString &student)
{
    RawStatement met(db, "SELECT Class FROM StudentPreReqs WHERE StudentID = ?");
    met.bind(1, student);
    QSet<QString> items;
    while (met.step())
        items.insert(met.text(0));
    return items;
}

// The reads the available-sections rules need, one statement each, and the rules in memory.
QStringList rawAvailableClasses(sqlite3 *db, const QStringList &enrolled, const QString &student)
{
    // All reads are done up front and the rules then run in memory. The engine benchmark's
    // version, by contrast, does one statement per lookup.
    const QString studentGrade = rawStudentGrade(db, student);
    RawStatement types(db, "SELECT ClassType, Grade, PreReqs FROM ClassTypes");
    QHash<QString, std::pair<QString, QString>> typeRows;
    while (types.step())
        typeRows.insert(types.text(0),
                        {types.isNull(1) ? QString() : types.text(1), types.text(2)});
    const QSet<QString> metItems = rawMetPreReqs(db, student);
    // The correlated subquery puts each section's enrolment count in column 7 of the same row.
    RawStatement classes(db,
                         "SELECT C.Class, C.ClassType, C.Term, C.Days, C.StartTime, "
                         "C.EndTime, C.Capacity, (SELECT Count(*) FROM StudentClasses S "
                         "WHERE S.Class = C.Class) FROM Classes C ORDER BY C.Class");
    std::vector<std::pair<engine::SectionFields, bool>> rows;
    while (classes.step()) {
        // A section is full when its capacity (column 6) is at most its count (column 7), for
        // example capacity 25 with 25 rows.
        rows.emplace_back(rawSection(classes), classes.integer(6) <= classes.integer(7));
    }
    // The enrolled sections are collected first, so every candidate can be checked for clashes
    // against all of them.
    std::vector<engine::SectionFields> taken;
    for (const auto &[section, full] : rows)
        if (enrolled.contains(section.key))
            taken.push_back(section);
    QStringList list;
    for (const auto &[section, full] : rows) {
        if (full || enrolled.contains(section.key))
            continue;
        // A class type missing from ClassTypes yields an empty pair, meaning no grade rule and no
        // prerequisites.
        const auto type = typeRows.value(section.classType);
        if (!type.first.isEmpty() && type.first != studentGrade)
            continue;
        if (std::any_of(taken.begin(), taken.end(),
                        [&](const auto &t) { return engine::sectionsClash(t, section); }))
            continue;
        const QStringList items = engine::splitCommaText(type.second);
        // std::all_of is true for an empty list, so a type without prerequisites passes this test.
        if (std::all_of(items.begin(), items.end(),
                        [&](const QString &item) { return metItems.contains(item); }))
            list << section.key;
    }
    return list;
}

// The reads the eligible-types rules need, and the rules in memory.
QStringList rawEligibleTypes(sqlite3 *db, const QString &student)
{
    const QString studentGrade = rawStudentGrade(db, student);
    const QSet<QString> metItems = rawMetPreReqs(db, student);
    RawStatement taken(db,
                       "SELECT DISTINCT C.ClassType FROM StudentClasses S, Classes C WHERE "
                       "S.Class = C.Class AND S.StudentID = ?");
    taken.bind(1, student);
    QSet<QString> takenTypes;
    while (taken.step())
        takenTypes.insert(taken.text(0));
    RawStatement types(db, "SELECT ClassType, Grade, PreReqs FROM ClassTypes ORDER BY ClassType");
    QStringList list;
    while (types.step()) {
        const QStringList items = engine::splitCommaText(types.text(2));
        const QString typeGrade = types.isNull(1) ? QString() : types.text(1);
        // A type is offered only when all its prerequisites are met, the student has no section of
        // it yet, and its grade is empty or equals the student's.
        if (std::all_of(items.begin(), items.end(),
                        [&](const QString &item) { return metItems.contains(item); })
            && !takenTypes.contains(types.text(0))
            && (typeGrade.isEmpty() || typeGrade == studentGrade))
            list << types.text(0);
    }
    return list;
}

// The sections of the wanted types with their enrolment counts, and the same combination search
// on them.
QStringList rawCandidateList(sqlite3 *db, const QStringList &types)
{
    RawStatement sections(db,
                          "SELECT C.Class, C.ClassType, C.Term, C.Days, C.StartTime, "
                          "C.EndTime, C.Capacity, C.Security, (SELECT Count(*) FROM "
                          "StudentClasses S WHERE S.Class = C.Class) FROM Classes C WHERE "
                          "C.ClassType = ? ORDER BY C.ClassType, C.rowid");
    // The request is marked as coming from an administrator, the same as AppConfig->IsAdmin for
    // the data module, so both sides search under the same setting.
    engine::CombinationRequest request;
    request.wantedTypes = types;
    request.userIsAdmin = true;
    // A type listed twice is read only once, so its sections are not added to the request twice.
    QSet<QString> typesRead;
    for (const QString &type : types) {
        if (typesRead.contains(type))
            continue;
        typesRead.insert(type);
        sections.bind(1, type);
        while (sections.step()) {
            engine::CombinationSection section;
            // The base-class part is assigned from the row first, then the fields only
            // CombinationSection has are filled.
            static_cast<engine::SectionFields &>(section) = rawSection(sections);
            // Column 6 is Capacity, 7 is Security and 8 is the enrolment count.
            section.full = sections.integer(6) <= sections.integer(8);
            section.adminOnly = sections.text(7) == QLatin1String("A");
            request.sections.push_back(section);
        }
        sections.reset();
    }
    return engine::buildClassCombinationLines(request);
}

// The student's enrolment rows replaced in one transaction.
void rawSaveEnrolment(sqlite3 *db, const QString &student, const QStringList &classes)
{
    // The delete and all the inserts commit together. The insert statement is reset after each
    // class so it can run again.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    RawStatement drop(db, "DELETE FROM StudentClasses WHERE StudentID = ?");
    drop.bind(1, student).step();
    RawStatement insert(db, "INSERT INTO StudentClasses (StudentID, Class, Paid) VALUES (?, ?, 0)");
    for (const QString &cls : classes) {
        insert.bind(1, student).bind(2, cls).step();
        insert.reset();
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// The three checks of a planner move: the classes of its room, of its instructor and of its
// students that clash with it at the new times.
bool rawMoveConflict(sqlite3 *db, const QString &cls, int startMs, int endMs)
{
    const char *columns = "SELECT C.Class, C.ClassType, C.Term, C.Days, C.StartTime, C.EndTime "
                          "FROM Classes C WHERE ";
    RawStatement row(db, (QByteArray(columns) + "C.Class = ?").constData());
    // A class that does not exist has nothing to clash with, so the check returns no conflict.
    if (!row.bind(1, cls).step())
        return false;
    engine::SectionFields moved = rawSection(row);
    moved.startMs = startMs;
    moved.endMs = endMs;
    RawStatement people(db, "SELECT Room, Instructor FROM Classes WHERE Class = ?");
    people.bind(1, cls).step();
    // This SQL filter keeps only other classes of the same term whose stored start is at or before
    // the new end and whose stored end is at or after the new start. sectionsClash then decides
    // each remaining row.
    const QByteArray mayOverlap
        = " AND C.Class <> ? AND C.Term = ? AND C.StartTime <= ? AND C.EndTime >= ?";
    const auto clashes = [&](const QByteArray &condition, const QString *value) {
        RawStatement rows(db, (QByteArray(columns) + condition + mayOverlap).constData());
        // The condition's own value, if there is one, takes parameter 1 and the overlap parameters
        // follow it. The student check passes the moved class itself as that value.
        int next = 1;
        if (value)
            rows.bind(next++, *value);
        // The new end is bound against StartTime and the new start against EndTime; these are the
        // two halves of the overlap test.
        rows.bind(next, cls)
            .bind(next + 1, moved.term)
            .bind(next + 2, db::timeToStorage(endMs))
            .bind(next + 3, db::timeToStorage(startMs));
        while (rows.step())
            if (engine::sectionsClash(moved, rawSection(rows)))
                return true;
        return false;
    };
    const QString room = people.text(0);
    const QString instructor = people.text(1);
    // The checks short-circuit: the instructor and student queries run only when the earlier
    // checks found no clash. An empty room or instructor skips that check.
    return (!room.isEmpty() && clashes("C.Room = ?", &room))
        || (!instructor.isEmpty() && clashes("C.Instructor = ?", &instructor))
        || clashes("C.Class IN (SELECT T.Class FROM StudentClasses M JOIN StudentClasses T ON "
                   "T.StudentID = M.StudentID WHERE M.Class = ?)",
                   &cls);
}

// The group run's reads and writes: the groups and students of each grade read once, the
// students dealt out in memory, one update per student, in one transaction.
void rawAssignGroups(sqlite3 *db)
{
    sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE Students SET \"Group\" = ''", nullptr, nullptr,
                 nullptr);
    RawStatement groups(db, "SELECT Grade, \"Group\", Capacity FROM Groups ORDER BY Grade, rowid");
    // QMap iterates the grades in ascending order, and each grade's groups stay in rowid order.
    QMap<qint64, std::vector<std::pair<QString, qint64>>> byGrade;
    while (groups.step())
        byGrade[groups.integer(0)].emplace_back(groups.text(1), groups.integer(2));
    RawStatement students(db, "SELECT rowid FROM Students WHERE Grade = ? ORDER BY Grade, rowid");
    RawStatement place(db, "UPDATE Students SET \"Group\" = ? WHERE rowid = ?");
    for (auto it = byGrade.begin(); it != byGrade.end(); ++it) {
        students.bind(1, it.key());
        // counts holds this run's placements per group and starts at 0, which matches the clearing
        // update above.
        std::vector<qint64> counts(it->size(), 0);
        std::size_t current = 0;
        while (students.step()) {
            std::size_t tried = 0;
            // Full groups are skipped round-robin. Example with two groups, both full: tried goes
            // 0 to 1 and 1 to 2 as current moves, then the test 2 < 2 fails while tried becomes 3.
            // That makes tried greater than 2, and the grade stops.
            while (counts[current] >= (*it)[current].second && tried++ < it->size())
                current = (current + 1) % it->size();
            // When every group is full, the grade's remaining students keep the empty group from
            // the clearing update.
            if (tried > it->size())
                break;
            place.bind(1, (*it)[current].first).bind(2, students.integer(0)).step();
            place.reset();
            ++counts[current];
            // Current moves on after each placement, so students are dealt one per group in turn.
            current = (current + 1) % it->size();
        }
        students.reset();
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// One line of the wanted file: a student and the class types wanted for them.
struct WantedLine
{
    QString student;
    QStringList types;
};

// Every student with 6 of the class types of the student's grade, drawn as the search benchmark
// draws them.
std::vector<WantedLine> wantedLines(const bench::ReferenceSchool &school)
{
    // Each call makes a fresh generator from the fixed seed, so two calls give the same lines.
    std::mt19937 random(kSeed);
    std::vector<WantedLine> lines;
    for (const bench::SchoolStudent &student : school.students) {
        QStringList types = school.classTypesOfGrade(student.grade);
        std::shuffle(types.begin(), types.end(), random);
        // mid keeps at most kWantedTypes types; a grade with fewer types gives a shorter list.
        lines.push_back({student.id, types.mid(0, kWantedTypes)});
    }
    return lines;
}

void writeWantedFile(const QString &path, const std::vector<WantedLine> &lines)
{
    QFile file(path);
    // Each line is the student ID followed by its types, comma-separated, for example "S1,T3,T7"
    // (example values). `out` is destroyed before `file`, so the stream is flushed before the file
    // closes.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    QTextStream out(&file);
    for (const WantedLine &line : lines)
        out << line.student << ',' << line.types.join(QLatin1Char(',')) << '\n';
}

// The bulk enrolment's reads and writes: the sections, the students' classes and the enrolment
// counts read once, the first combination of each line's types that clashes neither within
// itself nor with the student's classes found in memory, its rows inserted under a savepoint (a
// failing row undoes the student's), all in one transaction.
void rawBulkEnrolment(sqlite3 *db, const std::vector<WantedLine> &lines)
{
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    RawStatement read(db,
                      "SELECT Class, ClassType, Term, Days, StartTime, EndTime, Capacity, "
                      "Security FROM Classes ORDER BY ClassType, rowid");
    // sections pairs each section with its capacity, and sectionsOfType and sectionOfKey hold
    // indexes into it. Both indexes are taken from size() before the emplace_back, so they point
    // at the row being added.
    std::vector<std::pair<engine::CombinationSection, qint64>> sections;
    QHash<QString, std::vector<std::size_t>> sectionsOfType;
    QHash<QString, std::size_t> sectionOfKey;
    while (read.step()) {
        engine::CombinationSection section;
        static_cast<engine::SectionFields &>(section) = rawSection(read);
        section.adminOnly = read.text(7) == QLatin1String("A");
        sectionsOfType[section.classType].push_back(sections.size());
        sectionOfKey.insert(section.key, sections.size());
        sections.emplace_back(section, read.integer(6));
    }
    // kept maps each student to the sections they already have. It grows as this run enrols, so
    // later lines for the same student see those classes.
    QHash<QString, std::vector<engine::SectionFields>> kept;
    RawStatement taken(db,
                       "SELECT C.Class, C.ClassType, C.Term, C.Days, C.StartTime, C.EndTime, "
                       "SC.StudentID FROM StudentClasses SC JOIN Classes C ON C.Class = SC.Class");
    while (taken.step())
        kept[taken.text(6)].push_back(rawSection(taken));
    QHash<QString, qint64> enrolled;
    RawStatement counts(db, "SELECT Class, Count(*) FROM StudentClasses GROUP BY Class");
    while (counts.step())
        enrolled.insert(counts.text(0), counts.integer(1));
    RawStatement insert(db, "INSERT INTO StudentClasses (StudentID, Class, Paid) VALUES (?, ?, 0)");
    for (const WantedLine &line : lines) {
        engine::CombinationRequest request;
        request.wantedTypes = line.types;
        request.userIsAdmin = true;
        request.keptClasses = kept.value(line.student);
        QSet<QString> typesRead;
        for (const QString &type : line.types) {
            if (typesRead.contains(type))
                continue;
            typesRead.insert(type);
            for (const std::size_t index : sectionsOfType.value(type)) {
                engine::CombinationSection section = sections[index].first;
                // `full` is worked out again for each line from the running counts, so a section
                // this run filled counts as full for later students.
                section.full = sections[index].second <= enrolled.value(section.key);
                request.sections.push_back(section);
            }
        }
        // Only the first combination is used. A line with none is skipped and writes nothing.
        const std::optional<QString> first = engine::CombinationSearch(request).firstLine();
        if (!first)
            continue;
        // The combination line holds the class keys separated by tabs.
        const QStringList classes = first->split(QLatin1Char('\t'));
        sqlite3_exec(db, "SAVEPOINT student", nullptr, nullptr, nullptr);
        bool stored = true;
        for (const QString &cls : classes) {
            insert.bind(1, line.student).bind(2, cls).step();
            insert.reset();
            // Any insert that changes no row marks the student as failed. The remaining classes
            // are still attempted and are then undone together.
            stored = stored && sqlite3_changes(db) == 1;
        }
        // RELEASE after ROLLBACK TO ends the savepoint and leaves the outer transaction open for
        // the next student.
        sqlite3_exec(db, stored ? "RELEASE student" : "ROLLBACK TO student; RELEASE student",
                     nullptr, nullptr, nullptr);
        // The in-memory counts and kept classes change only for a student whose rows were kept, so
        // they match the database.
        if (stored) {
            for (const QString &cls : classes) {
                ++enrolled[cls];
                kept[line.student].push_back(sections[sectionOfKey.value(cls)].first);
            }
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Every enrolment row, in key order.
QStringList rawEnrolmentRows(sqlite3 *db)
{
    // Key order lets the rows of two databases be compared as lists.
    RawStatement rows(db, "SELECT StudentID, Class FROM StudentClasses ORDER BY StudentID, Class");
    QStringList all;
    while (rows.step())
        all << rows.text(0) + QLatin1Char('\t') + rows.text(1);
    return all;
}

// The dialogs installed for the run.
YesDialogs &answers()
{
    // main installs a YesDialogs, and the bulk step installs an OpenFileDialogs only for its own
    // run and then restores the previous one, so the installed service is one of these two.
    return static_cast<YesDialogs &>(ui::dialogs());
}

// How the assignment run just timed ended: every section given a `field`, or the message the
// run showed since the last call. The raw run after it writes back the values it reads, so the
// count stays true.
QString runEnd(sqlite3 *db, const char *field)
{
    // sum(field = '') counts the rows whose field is empty text. For example, the values '', 'I1',
    // '' give a count of 3 and a sum of 2.
    RawStatement empty(db, "SELECT count(*), sum(" + QByteArray(field) + " = '') FROM Classes");
    empty.step();
    const QString sections = empty.text(0);
    const QString unassigned = empty.text(1);
    empty.reset();
    // Taking the message also clears it, so the next call sees only what its own run showed.
    const QString message = std::exchange(answers().lastMessage, QString());
    // The run counts as assigning all sections only when no field is empty and no message was
    // shown.
    if (unassigned == QLatin1String("0") && message.isEmpty())
        return QStringLiteral("assigned all %1 sections").arg(sections);
    return QStringLiteral("%1 of %2 sections unassigned, \"%3\"")
        .arg(unassigned, sections, message);
}

// An assignment run's reads and writes: the term's classes, the candidates, one update per class.
void rawAssignmentRun(sqlite3 *db, const char *candidates, const char *field)
{
    // The candidates are read only so that the raw side pays for that read; the joined read's sum
    // is kept.
    readAll(db, candidates);
    qint64 sum = readAll(db,
                         "SELECT C.*, R.Capacity FROM Classes C LEFT JOIN Rooms R ON R.RoomID "
                         "= C.Room ORDER BY C.Class");
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // All current values are read before the updates start, so the update statement never runs
    // while this query is still stepping.
    RawStatement keys(db, "SELECT Class, " + QByteArray(field) + " FROM Classes ORDER BY Class");
    std::vector<std::pair<QString, QString>> rows;
    while (keys.step())
        rows.emplace_back(keys.text(0), keys.text(1));
    RawStatement write(db, "UPDATE Classes SET " + QByteArray(field) + " = ? WHERE Class = ?");
    for (const auto &[key, value] : rows) {
        write.bind(1, value).bind(2, key).step();
        write.reset();
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // DoNotOptimize keeps the summed read from being treated as unused.
    benchmark::DoNotOptimize(sum);
}

void rawExport(sqlite3 *db, const char *sql, const QString &path)
{
    QFile file(path);
    // Each row becomes one line of double-quoted values joined by commas.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    QTextStream out(&file);
    RawStatement stmt(db, sql);
    while (stmt.step()) {
        QStringList values;
        for (int i = 0; i < stmt.columnCount(); ++i)
            values << QLatin1Char('"') + stmt.text(i) + QLatin1Char('"');
        out << values.join(QLatin1Char(',')) << '\n';
    }
}

// The cells of the first `rows` rows a Detail grid shows.
qint64 readGridPage(DetailGrid &grid, int rows)
{
    // The rows read are capped at the model's row count, so a short table reads only what it has.
    // Columns are read from index 1 on.
    DetailGridModel &model = *grid.gridModel();
    qint64 sum = 0;
    for (int r = 0; r < std::min(rows, model.rowCount()); ++r)
        for (int c = 1; c < model.columnCount(); ++c)
            sum += model.data(model.index(r, c)).toString().size();
    return sum;
}

// Best of three runs of `work`, each after `prepare`, which is not timed.
template<typename Prepare, typename Work> double secondsAfter(Prepare &&prepare, Work &&work)
{
    // `prepare` runs before each timed call, and secondsOf with one repeat times only `work`.
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        prepare();
        best = std::min(best, bench::secondsOf(work, 1));
    }
    return best;
}

// The grid's first page of StudentClasses in the order `order`, as many rows as the grid reads
// at a time.
QByteArray gridPageSql(const char *order)
{
    // For example, the order "Class" gives "SELECT * FROM StudentClasses ORDER BY Class LIMIT "
    // followed by kPageRows.
    return QByteArray("SELECT * FROM StudentClasses ORDER BY ") + order + " LIMIT "
        + QByteArray::number(ui::DataSetModel::kPageRows);
}

// One printed row: the path's name and the two times in seconds.
struct Line
{
    const char *path;
    double ours = 0;
    double raw = 0;
};

void printLines(const char *school, const std::vector<Line> &lines)
{
    // Times are kept in seconds and printed in ms. A zero raw time prints a ratio of 0.
    std::printf("\n%s\n%-48s %10s %10s %7s\n", school, "path", "ours ms", "raw ms", "ratio");
    for (const Line &line : lines)
        std::printf("%-48s %10.2f %10.2f %7.2f\n", line.path, line.ours * 1000, line.raw * 1000,
                    line.raw > 0 ? line.ours / line.raw : 0.0);
}

void runSchool(const char *name, const bench::SchoolSize &size, const QString &root)
{
    // The printed time covers generating the school, filling the folder and enrolling the first
    // student.
    const auto made = std::chrono::steady_clock::now();
    const bench::ReferenceSchool school = bench::makeReferenceSchool(kSeed, size);
    const QString term = school.classes.front().term;
    const QString data = root + QStringLiteral("/") + QLatin1String(name) + QStringLiteral("/");
    QDir().mkpath(data);
    bench::fillSchoolFolder(data, school);
    const bench::SchoolStudent &student = school.students.front();
    const QStringList enrolled = bench::pickEnrolments(school, term, student.grade, kEnrolments);
    // The first student is enrolled in kEnrolments sections of the term before any path runs. The
    // list fills, the dialog's Save and Find use the same list.
    bench::enrolStudent(data, school, student.id, enrolled);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - made;
    std::printf("\n%s: %zu students, %zu class types, %zu sections, %zu rooms, %zu instructors "
                "(made in %.1f s)\n",
                name, school.students.size(), school.classTypes.size(), school.classes.size(),
                school.rooms.size(), school.instructors.size(), took.count());

    // The globals are set before any TDM or window is built, and reset at the end of runSchool so
    // the next school starts fresh.
    bench::setUpMainWindowSettings(root, data, term);
    sqlite3 *raw = nullptr;
    sqlite3_open((data + db::kDatabaseFileName).toUtf8().constData(), &raw);
    // The raw connection waits up to 5 s for locks held by the program's connection instead of
    // failing at once.
    sqlite3_busy_timeout(raw, 5000);
    const char *termSections = "SELECT * FROM Classes WHERE Term = ?";
    const auto readTerm = [&] { benchmark::DoNotOptimize(readAll(raw, termSections, term)); };
    // What a planner or week grid fill reads: the term's sections, the class types' colours and
    // the class times (the break periods and the grid's rows).
    const auto readWeek = [&] {
        readTerm();
        benchmark::DoNotOptimize(readAll(raw, "SELECT ClassType, Color FROM ClassTypes"));
        benchmark::DoNotOptimize(readAll(raw, "SELECT * FROM ClassTimes"));
    };
    std::vector<Line> lines;

    // Builds the main window on the data folder as the program's start does, up to its first
    // planner fill.
    const auto showWindow = [&](TForm1 &form) {
        // Form1 points at the form before FormCreate. The callers clear it before the form is
        // destroyed.
        Form1 = &form;
        form.FormCreate();
        // The window reads the data folder's path from the settings file; this one has none.
        AppConfig->DataDir = data;
        form.RefreshControls();
    };
    const auto openWindow = [&] {
        TDM dm;
        TForm1 form;
        showWindow(form);
        // The globals are cleared before form and dm are destroyed at the end of the lambda.
        Form1 = nullptr;
        DM = nullptr;
    };
    lines.push_back(
        {"open + first planner fill", bench::secondsOf(openWindow, 2), bench::secondsOf([&] {
             sqlite3 *other = nullptr;
             sqlite3_open((data + db::kDatabaseFileName).toUtf8().constData(), &other);
             readAll(other, termSections, term);
             readAll(other, "SELECT * FROM ClassTypes");
             readAll(other, "SELECT * FROM ClassTimes");
             sqlite3_close(other);
         })});

    // Every path from here up to the data manager runs inside one footprint measurement; its peak
    // is the window figure printed at the end.
    const bench::Footprint window = bench::footprintOf([&] {
        TDM dm;
        TForm1 form;
        showWindow(form);
        // One raw week read is the reference for both the planner rebuild and the schedule grid
        // refill.
        const double weekRead = bench::secondsOf(readWeek);
        lines.push_back(
            {"planner rebuild", bench::secondsOf([&] { form.RefreshSchedule(); }), weekRead});
        lines.push_back({"schedule grid refill",
                         bench::secondsOf([&] { form.RefreshScheduleGrid(); }), weekRead});

        QStringList available;
        QStringList rawList;
        lines.push_back(
            {"FillAvailableClasses, one student", bench::secondsOf([&] {
                 dm.FillAvailableClasses(available, enrolled, student.id, false);
             }),
             bench::secondsOf([&] { rawList = rawAvailableClasses(raw, enrolled, student.id); })});
        // A difference is printed, but the timing line is kept.
        if (available != rawList)
            std::printf("  FillAvailableClasses differs from the raw rules: %lld against %lld\n",
                        static_cast<long long>(available.size()),
                        static_cast<long long>(rawList.size()));
        QStringList eligible;
        QStringList rawTypes;
        lines.push_back({"FillEligibleClassTypes, one student", bench::secondsOf([&] {
                             dm.FillEligibleClassTypes(student.id, eligible, false);
                         }),
                         bench::secondsOf([&] { rawTypes = rawEligibleTypes(raw, student.id); })});
        if (eligible != rawTypes)
            std::printf("  FillEligibleClassTypes differs from the raw rules: %lld against %lld\n",
                        static_cast<long long>(eligible.size()),
                        static_cast<long long>(rawTypes.size()));

        // Each timed open makes a new dialog, and Save runs on the last one made.
        std::unique_ptr<TfrmSelectClass> dialog;
        lines.push_back({"enrolment dialog open", bench::secondsOf([&] {
                             dialog = std::make_unique<TfrmSelectClass>();
                             dialog->cboStudent->setEditText(student.id);
                         }),
                         bench::secondsOf([&] {
                             readAll(raw, "SELECT Class FROM StudentClasses WHERE StudentID = ?",
                                     student.id);
                             rawAvailableClasses(raw, enrolled, student.id);
                         })});
        lines.push_back({"enrolment dialog Save", bench::secondsOf([&] { dialog->btnOKClick(); }),
                         bench::secondsOf([&] { rawSaveEnrolment(raw, student.id, enrolled); })});
        dialog.reset();

        QStringList wanted;
        for (int i = 0; i < kWantedTypes; ++i)
            wanted << school.classTypes[std::size_t(i * 7 % school.classTypes.size())].id;
        QStringList combinations;
        QStringList rawCombinations;
        lines.push_back(
            {"candidate list, 6 wanted types",
             bench::secondsOf([&] { dm.BuildClassCombinations(wanted, combinations, QString()); }),
             bench::secondsOf([&] { rawCombinations = rawCandidateList(raw, wanted); })});
        if (combinations != rawCombinations)
            std::printf("  candidate list differs from the raw search: %lld against %lld lines\n",
                        static_cast<long long>(combinations.size()),
                        static_cast<long long>(rawCombinations.size()));

        // A section a third of the way into the list is moved 30 minutes (30 × 60,000 ms) later,
        // so 09:00–10:00 becomes 09:30–10:30.
        const engine::AssignmentClass &moved = school.classes[school.classes.size() / 3];
        const int start = moved.startMs + 30 * 60000;
        const int end = moved.endMs + 30 * 60000;
        lines.push_back({"planner drag, conflict checks", bench::secondsOf([&] {
                             engine::FindMoveConflict(dm.tblClasses, dm.qry, moved.key, start, end);
                         }),
                         bench::secondsOf([&] { rawMoveConflict(raw, moved.key, start, end); })});

        lines.push_back({"Find + Find Next", bench::secondsOf([&] {
                             // The find dialog is built again in each run, so its construction is
                             // part of the timed work.
                             TfrmFind find(&form);
                             find.edtClass->setText(enrolled.front());
                             find.btnFindClick();
                             form.FindNext1Click();
                         }),
                         bench::secondsOf([&] {
                             readAll(raw,
                                     "SELECT T1.StudentID FROM Students T1, StudentClasses T2 "
                                     "WHERE T1.StudentID = T2.StudentID AND T2.Class LIKE ?",
                                     QLatin1Char('%') + enrolled.front() + QLatin1Char('%'));
                             readAll(raw, "SELECT Class FROM StudentClasses WHERE StudentID = ?",
                                     student.id);
                             readTerm();
                         })});
        // The schedule filter's Filter is cleared after Find, so the paths after it run without
        // whatever Find left there.
        ScheduleFilter->Filter.clear();

        // The data manager's window is built, and its Detail tab shown, outside the timed part:
        // that is building and laying out widgets, and reads nothing of StudentClasses. The
        // timed part chooses the table and reads the cells of its first rows; the grid reads its
        // rows a page of ui::DataSetModel::kPageRows at a time, which the raw reads match.
        std::unique_ptr<TfrmTables> manager;
        // The window building runs as `prepare`, untimed, and each of the three timed runs gets a
        // freshly built window.
        lines.push_back(
            {"data manager, first page of StudentClasses",
             secondsAfter(
                 [&] {
                     manager.reset();
                     manager = std::make_unique<TfrmTables>();
                     manager->PageControl1->setCurrentWidget(manager->tabDetail);
                 },
                 [&] {
                     manager->SetViewIndex(TfrmTables::vStudentClasses);
                     benchmark::DoNotOptimize(readGridPage(*manager->DBGrid1, kPageRows));
                 }),
             bench::secondsOf([&] { readAll(raw, gridPageSql("StudentID, Class").constData()); })});
        // The whole opening as the user waits for it, window building included.
        lines.push_back(
            {"data manager, window built and first page", bench::secondsOf([&] {
                 manager.reset();
                 manager = std::make_unique<TfrmTables>();
                 manager->PageControl1->setCurrentWidget(manager->tabDetail);
                 manager->SetViewIndex(TfrmTables::vStudentClasses);
                 benchmark::DoNotOptimize(readGridPage(*manager->DBGrid1, kPageRows));
             }),
             bench::secondsOf([&] { readAll(raw, gridPageSql("StudentID, Class").constData()); })});
        // The column indexes come from the grid's data set and are passed to the title clicks
        // below.
        const int byClass = manager->GridDataSet()->fieldIndex(QStringLiteral("Class"));
        const int byStudent = manager->GridDataSet()->fieldIndex(QStringLiteral("StudentID"));
        // Two clicks, so that each run starts from the same order: each reads a first page.
        lines.push_back({"data manager, sort by Class", bench::secondsOf([&] {
                             manager->DBGrid1TitleClick(byStudent);
                             manager->DBGrid1TitleClick(byClass);
                             benchmark::DoNotOptimize(readGridPage(*manager->DBGrid1, kPageRows));
                         }),
                         bench::secondsOf([&] {
                             readAll(raw, gridPageSql("StudentID, Class").constData());
                             readAll(raw, gridPageSql("Class").constData());
                         })});
        // The manager is destroyed and Form1 cleared before the form is destroyed at the end of
        // the lambda.
        manager.reset();
        Form1 = nullptr;
    });

    // The instructor run has an assignment to find only with the rooms the generator placed the
    // sections in (see placeInGeneratedRooms).
    bench::placeInGeneratedRooms(data, school);
    std::vector<QString> runEnds;
    {
        TDM dm;
        // Each side runs once, because each run changes the data the next one starts from.
        lines.push_back({"group run", bench::secondsOf([&] { dm.AssignGroups(); }, 1),
                         bench::secondsOf([&] { rawAssignGroups(raw); }, 1)});
        // Clearing the message here means runEnd for the instructor run sees only messages shown
        // after this point.
        answers().lastMessage.clear();
        lines.push_back(
            {"instructor run", bench::secondsOf([&] { dm.AssignInstructors(); }, 1),
             bench::secondsOf(
                 [&] { rawAssignmentRun(raw, "SELECT * FROM Instructors", "Instructor"); }, 1)});
        // runEnd is read after the raw run, which leaves the values unchanged, so the count
        // reflects the data module's result.
        runEnds.push_back(QStringLiteral("instructor run: ") + runEnd(raw, "Instructor"));
        lines.push_back(
            {"room run", bench::secondsOf([&] { dm.AssignRooms(); }, 1),
             bench::secondsOf([&] { rawAssignmentRun(raw, "SELECT * FROM Rooms", "Room"); }, 1)});
        runEnds.push_back(QStringLiteral("room run: ") + runEnd(raw, "Room"));

        // The exported table is opened through the data module's connection.
        db::Table largest(dm.DB, QStringLiteral("StudentClasses"));
        largest.open();
        db::DelimitedFormat format;
        lines.push_back(
            {"export of StudentClasses", bench::secondsOf([&] {
                 db::exportDelimited(largest, root + QStringLiteral("/ours.csv"), format);
             }),
             bench::secondsOf([&] {
                 rawExport(raw, "SELECT * FROM StudentClasses ORDER BY StudentID, Class",
                           root + QStringLiteral("/raw.csv"));
             })});

        // The raw run enrols into a copy of the folder's database as it was before ours.
        const std::vector<WantedLine> wanted = wantedLines(school);
        const QString wantedFile = root + QStringLiteral("/wanted.csv");
        writeWantedFile(wantedFile, wanted);
        // The copy is taken before the bulk enrolment, so the raw run starts from the same rows.
        // Any older copy is removed first because QFile::copy does not overwrite.
        const QString copy = root + QStringLiteral("/before-bulk.db");
        QFile::remove(copy);
        QFile::copy(data + db::kDatabaseFileName, copy);
        double ours = 0;
        {
            TForm1 form;
            Form1 = &form;
            // installDialogs returns the previous service, which is put back after the run so
            // answers() again finds a YesDialogs.
            std::unique_ptr<ui::DialogService> previous
                = ui::installDialogs(std::make_unique<OpenFileDialogs>(wantedFile));
            ours = bench::secondsOf([&] { form.AutoScheduleAllStudents1Click(); }, 1);
            ui::installDialogs(std::move(previous));
            Form1 = nullptr;
        }
        sqlite3 *before = nullptr;
        sqlite3_open(copy.toUtf8().constData(), &before);
        lines.push_back({"bulk enrolment, every student, 6 wanted types", ours,
                         bench::secondsOf([&] { rawBulkEnrolment(before, wanted); }, 1)});
        // The program's rows are read through `raw`, which sees what the program committed to the
        // folder's file; the raw run's rows are read through `before`.
        const QStringList ourRows = rawEnrolmentRows(raw);
        const QStringList rawRows = rawEnrolmentRows(before);
        if (ourRows != rawRows)
            std::printf("  bulk enrolment differs from the raw run: %lld against %lld rows\n",
                        static_cast<long long>(ourRows.size()),
                        static_cast<long long>(rawRows.size()));
        sqlite3_close(before);
        DM = nullptr;
    }
    sqlite3_close(raw);
    printLines(name, lines);
    for (const QString &end : runEnds)
        std::printf("%s\n", qPrintable(end));
    std::printf("main window with its lists: peak %.0f MB above the start\n",
                double(window.peakKb) / 1024);
    // The globals are reset in the reverse order of their set-up.
    ScheduleFilter.reset();
    Secure.reset();
    AppConfig.reset();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    bench::isolateEnvironment(root.path());
    QApplication app(argc, argv);
    ui::installDialogs(std::make_unique<YesDialogs>());
    // An error that would show the crash report ends the run instead of waiting for a click.
    err::setCrashReportPresenter([](const err::CrashReport &report) {
        std::fprintf(stderr, "%s\n", qPrintable(report.text()));
        // The process ends with status 1 at the first report, after printing its text.
        std::exit(1);
    });
    // "--reference" as the first argument runs only the reference school.
    const bool onlyReference = argc > 1 && QByteArray(argv[1]) == "--reference";
    runSchool("Reference school", bench::kReferenceSize, root.path());
    if (!onlyReference)
        runSchool("Large school", bench::kLargeSize, root.path());
    return 0;
}
