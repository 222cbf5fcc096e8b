// The "Student schedule" report for every student of the reference school (2,000 students, one
// page each): the fill of the in-memory Schedule table through the week grid, the preparation of
// the pages and the PDF export, against reading the same enrolments and class times straight
// from the database.
#include "BenchSupport.h"
#include "support/MemoryProbe.h"
#include "support/ReferenceSchool.h"
#include "support/SchoolFolder.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "mainwindow/fMain.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/os/Printers.h"
#include "records/fRep.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

#include <sys/resource.h>

namespace {

// The fixed seed makes the reference school the same on every run.
constexpr unsigned kSeed = 2024;
constexpr int kClassesPerStudent = 6;

// The reference school's sections of both terms, its students each enrolled in six sections of
// the first term, and half-hour periods from 08:00 to 16:00, written into a new data folder.
void fillDataFolder(const QString &folder, const bench::ReferenceSchool &school,
                    const QString &term)
{
    db::Database database;
    bench::createDataTables(database, folder);
    db::Transaction transaction(database);
    db::Query insert(database);
    insert.setSql(QStringLiteral(
        "INSERT INTO Classes (Class, ClassType, Description, Term, Days, StartTime, EndTime, "
        "Room, Instructor, Capacity, Color) VALUES (:Class, :Type, :Class, :Term, :Days, "
        ":Start, :End, :Room, :Instructor, :Capacity, :Color)"));
    // Collects the keys of the measured term's sections in insert order; enrolments are drawn only
    // from these.
    QStringList termClasses;
    int n = 0;
    for (const engine::AssignmentClass &c : school.classes) {
        insert.setParam(QStringLiteral("Class"), c.key);
        insert.setParam(QStringLiteral("Type"), c.classType);
        insert.setParam(QStringLiteral("Term"), c.term);
        insert.setParam(QStringLiteral("Days"), c.days);
        insert.setParam(QStringLiteral("Start"), db::timeToStorage(c.startMs));
        insert.setParam(QStringLiteral("End"), db::timeToStorage(c.endMs));
        insert.setParam(QStringLiteral("Room"), QStringLiteral("R%1").arg(n % 60));
        insert.setParam(QStringLiteral("Instructor"), QStringLiteral("I%1").arg(n % 80));
        insert.setParam(QStringLiteral("Capacity"), c.capacity);
        // Colours step by a fixed amount per section, kept to the low 24 bits.
        insert.setParam(QStringLiteral("Color"), (0x40C0A0 + n * 0x0B1D07) & 0xFFFFFF);
        insert.execSql();
        if (c.term == term)
            termClasses << c.key;
        ++n;
    }
    insert.setSql(QStringLiteral("INSERT INTO Students (StudentID, Name, Grade) VALUES (:ID, "
                                 ":ID, :Grade)"));
    for (const bench::SchoolStudent &s : school.students) {
        insert.setParam(QStringLiteral("ID"), s.id);
        insert.setParam(QStringLiteral("Grade"), s.grade);
        insert.execSql();
    }
    insert.setSql(
        QStringLiteral("INSERT INTO StudentClasses (StudentID, Class) VALUES (:ID, :Class)"));
    // Student s takes term sections (s × 7 + k × 83) mod count, with k from 0 to 5. With 250
    // sections, for example, student 2 at k = 3 gets (14 + 249) mod 250 = 13.
    for (qsizetype s = 0; s < qsizetype(school.students.size()); ++s)
        for (int k = 0; k < kClassesPerStudent; ++k) {
            insert.setParam(QStringLiteral("ID"), school.students.at(std::size_t(s)).id);
            insert.setParam(QStringLiteral("Class"),
                            termClasses.at((s * 7 + k * 83) % termClasses.size()));
            insert.execSql();
        }
    bench::writeHalfHourPeriods(database);
    transaction.commit();
}

// The same enrolments and class times read straight from the database.
void readEnrolments()
{
    // Joins each enrolment to its class times and orders by student, giving the rows one schedule
    // page per student needs.
    db::Query query(DM->DB);
    query.setSql(QStringLiteral("SELECT SC.StudentID, C.Class, C.Days, C.StartTime, C.EndTime "
                                "FROM StudentClasses SC JOIN Classes C ON C.Class = SC.Class "
                                "ORDER BY SC.StudentID"));
    benchmark::DoNotOptimize(bench::readAllFields(query));
}

// Wall-clock and processor seconds (all threads of the process) of one run of some work.
struct Part
{
    double seconds = 0;
    double processorSeconds = 0;
};

// Adds user and system time from getrusage for the whole process.
double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds
        = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The page faults the process has met so far: a heap that grows and shrinks page by page meets
// one for every page it takes back.
long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Processor time is read around a single run, so both figures in the Part describe the same run.
template<typename Work> Part partOf(Work &&work)
{
    const double processor = processorSeconds();
    Part part;
    part.seconds = bench::secondsOf(work, 1);
    part.processorSeconds = processorSeconds() - processor;
    return part;
}

// Empties every object's script, so that the layout alone is measured.
void clearScripts(report::Template &t)
{
    for (report::Band &band : t.bands)
        for (report::ReportObject &object : band.objects)
            object.beforePrint.clear();
}

} // namespace

int main(int argc, char **argv)
{
    bench::tuneAllocator();
    QTemporaryDir root;
    bench::isolateEnvironment(root.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    bench::ReferenceSchool school = bench::makeReferenceSchool(kSeed);
    const QString term = school.classes.front().term;
    const QString data = root.path() + QStringLiteral("/data/");
    QDir().mkpath(data);
    fillDataFolder(data, school, term);

    bench::setUpMainWindowSettings(root.path(), data, term);
    bench::setUpReports({QStringLiteral("Student schedule")});

    {
        TDM dm;
        DM = &dm;
        TForm1 form;
        Form1 = &form;
        form.FormCreate();
        form.RefreshControls();
        TfrmRep rep;
        rep.FormShow();
        const QString pdf = root.path() + QStringLiteral("/schedules.pdf");

        // The raw read is measured once, against the one-run parts below.
        const double read = bench::secondsOf([] { readEnrolments(); }, 1);
        double fill = 0;
        Part prepare;
        Part exported;
        int pages = 0;
        // Faults are counted from before the fill until after the summary is printed.
        const long faultsBefore = minorFaults();
        // Wraps fill, prepare and export together for their combined wall time and peak memory,
        // reported in kB and printed in MB.
        const bench::Footprint whole = bench::footprintOf([&] {
            fill = bench::secondsOf([&] { rep.PrepareReportData(); }, 1);
            // The prepared pages are kept outside partOf, so the export works on them and their
            // memory counts toward the peak.
            report::PreparedReport prepared;
            prepare = partOf([&] { prepared = rep.frxReport1.prepare(); });
            pages = prepared.pageCount();
            exported
                = partOf([&] { report::exportReport(prepared, report::ExportFormat::Pdf, pdf); });
        });
        std::printf("%zu students, %d pages, %lld bytes of PDF\n", school.students.size(), pages,
                    static_cast<long long>(QFile(pdf).size()));
        bench::printRatio("Schedule table fill vs raw read of the enrolments", fill, read);
        bench::printRatio("fill + prepare + PDF vs raw read of the enrolments", whole.seconds,
                          read);
        std::printf("whole run %.2f s, peak memory %ld MB above the start, %ld page faults\n",
                    whole.seconds, whole.peakKb / 1024, minorFaults() - faultsBefore);
        // Runs last because clearing the scripts changes the report's live template; its time
        // includes the clearing.
        const Part plain = partOf([&] {
            clearScripts(rep.frxReport1.reportTemplate());
            benchmark::DoNotOptimize(rep.frxReport1.prepare().pageCount());
        });
        std::printf("parts: fill %.2f s, prepare %.2f s (processor %.2f s), PDF export %.2f s "
                    "(processor %.2f s)\n",
                    fill, prepare.seconds, prepare.processorSeconds, exported.seconds,
                    exported.processorSeconds);
        std::printf("prepare without the template's scripts %.2f s (processor %.2f s): the "
                    "scripts take %.2f s\n",
                    plain.seconds, plain.processorSeconds, prepare.seconds - plain.seconds);
        Form1 = nullptr;
        DM = nullptr;
    }
    // The printer source and configuration are reset only after the forms are gone.
    os::setDefaultPrinterSource({});
    AppConfig.reset();
    benchmark::Shutdown();
    return 0;
}
