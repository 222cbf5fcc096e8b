// The reports a user waits for most often are one page long: the Class list of a school with one
// class and the Student schedule of its one student, from the reports window's Preview up to
// the preview's first page, and the script engine that every run makes and ends. Each against
// the floor of the same steps: the report's rows read straight from the database, and a bare
// JavaScript engine made and ended. The machine's load is printed with them: other work on a
// shared machine lengthens every figure.
#include "BenchSupport.h"
#include "support/SchoolFolder.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "mainwindow/fMain.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/os/Printers.h"
#include "platform/report/ScriptEngine.h"
#include "platform/report/preview/PreviewWindow.h"
#include "records/fRep.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QJSEngine>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRepeats = 15;
const char *const kTerm = "Fall";

// One class with its instructor, one student enrolled in it, and half-hour periods.
void fillDataFolder(const QString &folder)
{
    db::Database database;
    bench::createDataTables(database, folder);
    db::Transaction transaction(database);
    db::Query insert(database);
    insert.setSql(QStringLiteral(
        "INSERT INTO Classes (Class, ClassType, Description, Term, Days, StartTime, EndTime, "
        "Room, Instructor, Capacity, Color) VALUES ('ENG101', 'ENG', 'English', :Term, 'MoWe', "
        "'09:00', '10:30', 'R1', 'I1', 20, 4243584)"));
    insert.setParam(QStringLiteral("Term"), QString::fromLatin1(kTerm));
    insert.execSql();
    insert.setSql(QStringLiteral("INSERT INTO Instructors (InstructorID, Name) VALUES ('I1', "
                                 "'Ada Lovelace')"));
    insert.execSql();
    insert.setSql(
        QStringLiteral("INSERT INTO Students (StudentID, Name, Grade) VALUES ('S1', 'Sam', 9)"));
    insert.execSql();
    insert.setSql(
        QStringLiteral("INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'ENG101')"));
    insert.execSql();
    bench::writeHalfHourPeriods(database);
    transaction.commit();
}

// Chooses the template `name` in the reports window.
void choose(TfrmRep &rep, const QString &name)
{
    for (QAbstractButton *button : rep.rgReportItems->buttons())
        if (button->text() == name) {
            button->setChecked(true);
            rep.rgReportClick();
            return;
        }
    std::fprintf(stderr, "no template %s\n", qPrintable(name));
    std::exit(1);
}

// What the Preview button does up to the first page shown: the window's data, then the preview
// window, which prepares and shows the first page when it is made.
void firstPage(TfrmRep &rep)
{
    if (!rep.PrepareReportData()) {
        std::fprintf(stderr, "the report has nothing to show\n");
        std::exit(1);
    }
    const db::AccessScope generalQuery = TfrmRep::TemplateReadsOfGeneralQuery();
    report::PreviewWindow window(rep.frxReport1);
    benchmark::DoNotOptimize(window.prepared().pageCount());
}

void readRows(const char *sql)
{
    db::Query query(DM->DB);
    query.setSql(QString::fromLatin1(sql));
    benchmark::DoNotOptimize(bench::readAllFields(query));
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

int main(int argc, char **argv)
{
    bench::tuneAllocator();
    QTemporaryDir root;
    bench::isolateEnvironment(root.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const QString data = root.path() + QStringLiteral("/data/");
    QDir().mkpath(data);
    fillDataFolder(data);
    bench::setUpMainWindowSettings(root.path(), data, QString::fromLatin1(kTerm));
    bench::setUpReports({QStringLiteral("Class list"), QStringLiteral("Student schedule")});

    std::printf("load average %.1f at the start\n", loadAverage());
    {
        TDM dm;
        DM = &dm;
        TForm1 form;
        Form1 = &form;
        form.FormCreate();
        form.RefreshControls();
        TfrmRep rep;
        rep.FormShow();

        const auto engine = [] {
            report::ScriptEngine made({}, 5000);
            benchmark::DoNotOptimize(&made);
        };
        const auto bareEngine = [] {
            QJSEngine made;
            benchmark::DoNotOptimize(made.evaluate(QStringLiteral("1")).toInt());
        };
        bench::printRatio("script engine made and ended", bench::secondsOf(engine, kRepeats),
                          bench::secondsOf(bareEngine, kRepeats));

        choose(rep, QStringLiteral("Class list"));
        const double classList = bench::secondsOf([&] { firstPage(rep); }, kRepeats);
        bench::printRatio("Class list, one class, first page", classList,
                          bench::secondsOf([] { readRows("SELECT * FROM Classes"); }, kRepeats));

        choose(rep, QStringLiteral("Student schedule"));
        const double schedule = bench::secondsOf([&] { firstPage(rep); }, kRepeats);
        bench::printRatio("Student schedule, one student, first page", schedule,
                          bench::secondsOf(
                              [] {
                                  readRows("SELECT SC.StudentID, C.Class, C.Days, C.StartTime, "
                                           "C.EndTime FROM StudentClasses SC JOIN Classes C ON "
                                           "C.Class = SC.Class");
                              },
                              kRepeats));
        Form1 = nullptr;
        DM = nullptr;
    }
    std::printf("load average %.1f at the end; best of %d runs each\n", loadAverage(), kRepeats);
    os::setDefaultPrinterSource({});
    AppConfig.reset();
    benchmark::Shutdown();
    return 0;
}
