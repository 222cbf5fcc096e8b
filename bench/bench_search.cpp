// The engine's searches against their step-by-step versions on the seeded reference school:
// combination search for 3 to 8 wanted types, bulk enrolment of every student, and the instructor
// and room runs on the school and on two impossible variants of it.

#include "BenchSupport.h"
#include "support/MemoryProbe.h"
#include "support/ReferenceSchool.h"
#include "support/SearchTranscription.h"

#include "engine/AssignmentSearch.h"
#include "engine/CombinationSearch.h"

#include <QHash>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

namespace {

using bench::footprintOf;
using transcription::Clock;

// One seed builds the reference school in main and drives the shuffle of wanted types in the bulk
// enrolment, so every run sees the same school and the same requests.
constexpr unsigned kSeed = 20261214;
// A combination-search row whose combinationCount is above this cap skips the transcription and
// prints "not run", since the transcription would have to go through the whole product.
constexpr std::uint64_t kTranscriptionLineCap = 6'000'000;
// Wall-clock budget for the transcription. The bulk enrolment stops comparing once it has passed,
// and each assignment run hands the transcription a deadline this far ahead of its start.
constexpr auto kTranscriptionTimeCap = std::chrono::seconds(10);

// Keeps the sections whose classType is one of types, in their order in all. An empty types list
// gives an empty result.
std::vector<engine::CombinationSection>
sectionsOf(const std::vector<engine::CombinationSection> &all, const QStringList &types)
{
    std::vector<engine::CombinationSection> wanted;
    for (const auto &section : all)
        if (types.contains(section.classType))
            wanted.push_back(section);
    return wanted;
}

// Rows for 3 up to 8 wanted types of grade 7, each timed three ways. First the engine's full path,
// then writing the already-known surviving lines as text, then the transcription when the product
// is under the cap. The engine's lines are checked against the transcription's.
void combinationSearch(const bench::ReferenceSchool &school)
{
    std::printf("\nCombination search (grade 7, one student, every section open)\n");
    std::printf("%5s %12s %9s | %10s %10s | %10s %10s | %10s %10s | %8s %8s\n", "types", "product",
                "lines", "ours s", "ours KB", "transcr s", "transcr KB", "write s", "write KB",
                "t/ours", "ours/wr");
    // All enrolment counts are zero, one per class, so no section is left out as full.
    const auto all = school.sections(std::vector<int>(school.classes.size(), 0));
    const QStringList grade = school.classTypesOfGrade(7);
    for (int count = 3; count <= 8; ++count) {
        // The first count types of the grade, so each row adds one type to the previous row's set.
        const QStringList wanted = grade.mid(0, count);
        const engine::CombinationRequest request {sectionsOf(all, wanted), wanted, false, {}};

        QStringList ours;
        // Time and peak memory of the engine's whole path, from request to tab-joined lines.
        const auto oursRun
            = footprintOf([&] { ours = engine::buildClassCombinationLines(request); });

        // Writing the surviving lines alone, from their section numbers found beforehand.
        const engine::CombinationSearch search(request);
        // Section numbers of every surviving line, flattened: with n wanted types, line k takes
        // found[k*n] to found[k*n+n-1]. They are gathered outside any measurement, so the write
        // run below times text building alone.
        std::vector<std::uint32_t> found;
        search.forEachLine([&](std::span<const std::uint32_t> line) {
            found.insert(found.end(), line.begin(), line.end());
            return true;
        });
        QStringList written;
        // Turns the stored numbers into tab-separated keys. The ours/wr column divides the full
        // search time by this output-only time.
        const auto writeRun = footprintOf([&] {
            for (std::size_t at = 0; at < found.size(); at += wanted.size()) {
                QString text;
                for (int t = 0; t < count; ++t) {
                    if (t > 0)
                        text += u'\t';
                    text += search.keyOf(found[at + t]);
                }
                written << text;
            }
        });

        // Stays at its zero defaults when the transcription is skipped, so its columns print 0 and
        // t/ours prints 0.0.
        bench::Footprint theirRun;
        const char *verdict = "not run (product over cap)";
        if (search.combinationCount() <= kTranscriptionLineCap) {
            QStringList theirs;
            theirRun = footprintOf(
                [&] { theirs = transcription::buildClassCombinations(all, wanted, false); });
            // Whole-list equality, order included: the same lines in another order still print
            // DIFFERENT LINES.
            verdict = theirs == ours ? "same lines" : "DIFFERENT LINES";
        }
        // Each ratio prints 0.0 when its divisor measured 0 s. Example: ours 0.02 s and
        // transcription 1.5 s print t/ours 75.0.
        std::printf(
            "%5d %12llu %9lld | %10.4f %10ld | %10.4f %10ld | %10.4f %10ld | %8.1f %8.2f  %s\n",
            count, static_cast<unsigned long long>(search.combinationCount()),
            static_cast<long long>(ours.size()), oursRun.seconds, oursRun.peakKb, theirRun.seconds,
            theirRun.peakKb, writeRun.seconds, writeRun.peakKb,
            oursRun.seconds > 0 ? theirRun.seconds / oursRun.seconds : 0.0,
            writeRun.seconds > 0 ? oursRun.seconds / writeRun.seconds : 0.0, verdict);
    }
}

// Every student asks for six class types of the grade and is enrolled in the first line, as the
// bulk enrolment does; full sections drop out as the school fills up.
void bulkEnrolment(const bench::ReferenceSchool &school)
{
    std::printf("\nBulk enrolment: 2,000 students x 6 wanted types\n");
    // Maps each section key back to its position in school.classes, so the keys of a chosen line
    // can raise the matching enrolment counts.
    QHash<QString, std::size_t> indexOf;
    for (std::size_t c = 0; c < school.classes.size(); ++c)
        indexOf.insert(school.classes[c].key, c);
    std::mt19937 random(kSeed);
    // Running enrolment per section, indexed like school.classes. It grows as students are placed
    // and is passed to sections() for each following student.
    std::vector<int> enrolled(school.classes.size(), 0);
    double ours = 0;
    double theirs = 0;
    int compared = 0;
    int differing = 0;
    int enrolledStudents = 0;
    std::uint64_t lines = 0;
    // One deadline for the whole loop, not one per student. After it passes, later students are
    // timed for the engine only, so compared counts the students reached before it.
    const auto theirDeadline = Clock::now() + kTranscriptionTimeCap;
    for (const bench::SchoolStudent &student : school.students) {
        QStringList types = school.classTypesOfGrade(student.grade);
        std::shuffle(types.begin(), types.end(), random);
        // Up to six random types of the student's grade; mid returns fewer if the grade has fewer.
        const QStringList wanted = types.mid(0, 6);
        // Sections are rebuilt from the current counts for every student, so earlier enrolments
        // shape later searches.
        const auto all = school.sections(enrolled);

        QStringList result;
        // The engine gets only the wanted sections, while the transcription below gets all of them
        // together with the wanted types.
        ours += bench::secondsOf(
            [&] {
                result = engine::buildClassCombinationLines(
                    {sectionsOf(all, wanted), wanted, false, {}});
            },
            1);
        if (Clock::now() < theirDeadline) {
            QStringList reference;
            theirs += bench::secondsOf(
                [&] { reference = transcription::buildClassCombinations(all, wanted, false); }, 1);
            ++compared;
            // The bool adds 1 whenever the two lists differ.
            differing += reference != result;
        }
        lines += result.size();
        // A student with no surviving line stays unenrolled and changes no count. Otherwise each
        // tab-separated key of the first line adds one to its section.
        if (!result.isEmpty()) {
            ++enrolledStudents;
            for (const QString &key : result.first().split(u'\t'))
                ++enrolled[indexOf.value(key)];
        }
    }
    // Per-student time is 1000 * ours / students in milliseconds: 2,000 students in 0.5 s print
    // 0.250 ms each.
    std::printf("ours: %d students in %.3f s (%.3f ms each), %llu lines, %d students enrolled\n",
                int(school.students.size()), ours, 1000 * ours / school.students.size(),
                static_cast<unsigned long long>(lines), enrolledStudents);
    std::printf("transcription: first %d students in %.3f s (%.3f ms each; time cap %lld s), "
                "%d with different lines\n",
                compared, theirs, compared ? 1000 * theirs / compared : 0.0,
                static_cast<long long>(kTranscriptionTimeCap.count()), differing);
    // The two averages cover different groups: the transcription's covers the compared students,
    // the engine's covers everyone.
    if (compared > 0)
        std::printf("per student: transcription / ours = %.1f\n",
                    (theirs / compared) / (ours / school.students.size()));
}

// Text for the transcription's outcomes; the engine's outcome is printed through
// bench::outcomeText.
const char *outcomeText(transcription::Outcome outcome)
{
    switch (outcome) {
    case transcription::Outcome::Assigned:
        return "assigned";
    case transcription::Outcome::Failed:
        return "failed";
    case transcription::Outcome::TimedOut:
        return "still searching at the time cap";
    }
    // Reached only for a value outside the three named cases.
    return "?";
}

// True only when both runs assigned, both chose the same number of pairs, and every class key in
// the transcription's assignment maps to the same offer id as the engine's. The engine's chosen[i]
// indexes offers for plan line i, and that line's classIndex picks the class.
template<typename Offer>
bool sameAssignment(const engine::AssignmentRun &ours, const transcription::RunResult &theirs,
                    const std::vector<engine::AssignmentClass> &classes,
                    const std::vector<Offer> &offers)
{
    if (theirs.outcome != transcription::Outcome::Assigned
        || ours.result.outcome != engine::AssignmentOutcome::Assigned
        || theirs.assignment.size() != ours.result.chosen.size())
        return false;
    std::map<QString, QString> mine;
    for (std::size_t i = 0; i < ours.result.chosen.size(); ++i)
        mine[classes[ours.plan.lines[i].classIndex].key] = offers[ours.result.chosen[i]].id;
    return std::all_of(theirs.assignment.begin(), theirs.assignment.end(),
                       [&](const auto &pair) { return mine[pair.first] == pair.second; });
}

// Runs the engine with no deadline, then the transcription with a deadline, and prints one row.
// The assignments are compared only when the transcription reports Assigned.
template<typename Offer, typename Ours, typename Theirs>
void assignmentRun(const char *label, const std::vector<engine::AssignmentClass> &classes,
                   const std::vector<Offer> &offers, Ours &&runOurs, Theirs &&runTheirs)
{
    engine::AssignmentRun ours;
    const double oursSeconds = bench::secondsOf([&] { ours = runOurs(); });
    transcription::RunResult theirs;
    // The deadline is read inside the timed lambda, so it starts from the transcription's own
    // start and the clock read counts toward its time.
    const double theirSeconds
        = bench::secondsOf([&] { theirs = runTheirs(Clock::now() + kTranscriptionTimeCap); }, 1);
    std::printf("%-44s ours %9.4f s  %-18s %10llu steps %5zu lines | transcription %8.3f s  %s%s\n",
                label, oursSeconds, bench::outcomeText(ours.result.outcome),
                static_cast<unsigned long long>(ours.result.steps), ours.plan.lines.size(),
                theirSeconds, outcomeText(theirs.outcome),
                theirs.outcome == transcription::Outcome::Assigned
                    ? (sameAssignment(ours, theirs, classes, offers) ? ", same assignment"
                                                                     : ", DIFFERENT ASSIGNMENT")
                    : "");
}

void assignmentRuns(const char *variant, const bench::ReferenceSchool &school)
{
    const auto &classes = school.classes;
    // Instructors are run both with and without teachMore; the false run's label says a type is
    // allowed once a day.
    for (const bool teachMore : {true, false}) {
        const QString label = QStringLiteral("%1, instructors%2")
                                  .arg(variant, teachMore ? "" : " (type once a day)");
        assignmentRun(
            qPrintable(label), classes, school.instructors,
            [&] { return engine::assignInstructors(classes, school.instructors, teachMore); },
            [&](Clock::time_point deadline) {
                return transcription::assignInstructors(classes, school.instructors, teachMore,
                                                        deadline);
            });
    }
    // Rooms are run once per variant.
    assignmentRun(
        qPrintable(QStringLiteral("%1, rooms").arg(variant)), classes, school.rooms,
        [&] { return engine::assignRooms(classes, school.rooms); },
        [&](Clock::time_point deadline) {
            return transcription::assignRooms(classes, school.rooms, deadline);
        });
}

} // namespace

int main()
{
    const bench::ReferenceSchool school = bench::makeReferenceSchool(kSeed);
    std::printf("Reference school (seed %u): %zu students, %zu groups, %zu class types, %zu "
                "sections, %zu rooms, %zu instructors\n",
                kSeed, school.students.size(), school.groups.size(), school.classTypes.size(),
                school.classes.size(), school.rooms.size(), school.instructors.size());

    combinationSearch(school);
    bulkEnrolment(school);

    std::printf("\nInstructor and room runs (transcription time cap %lld s)\n",
                static_cast<long long>(kTranscriptionTimeCap.count()));
    // Shorter copies keep only the first 100, 200 or 400 sections; students, rooms and instructors
    // stay whole.
    for (const std::size_t size : {100, 200, 400}) {
        // A copy, so the full school is unchanged for the runs that follow.
        bench::ReferenceSchool part = school;
        part.classes.resize(size);
        assignmentRuns(qPrintable(QStringLiteral("first %1 sections").arg(size)), part);
    }
    assignmentRuns("feasible school", school);
    // Each impossible variant is built on its own copy of the school, so the two changes never
    // combine.
    bench::ReferenceSchool overbooked = school;
    bench::addOverbookedSlot(overbooked);
    assignmentRuns("over-booked slot", overbooked);
    bench::ReferenceSchool pair = school;
    bench::addClashingPairForOneInstructor(pair);
    assignmentRuns("clashing pair, one instructor", pair);
    return 0;
}
