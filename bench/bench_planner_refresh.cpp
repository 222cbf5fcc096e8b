// The planner's rebuild from the tables (the refresh every command that changes classes ends
// with) and the schedule grid's refill, for one term of the reference school's 500 sections,
// against only reading those sections from the database.
#include "BenchSupport.h"
#include "support/ReferenceSchool.h"
#include "support/SchoolFolder.h"

#include "engine/DataMod.h"
#include "engine/Tables.h"
#include "foundation/Config.h"
#include "foundation/Schedule.h"
#include "foundation/Security.h"
#include "mainwindow/fMain.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/widgets/PlannerWidget.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The fixed seed makes the reference school, and therefore the timed term, the same on every run.
constexpr unsigned kSeed = 2024;

// The reference school's sections, class types with colours and half-hour periods from 08:00 to
// 16:00 with a break at 10:00, written into a new data folder.
void fillDataFolder(const QString &folder, const bench::ReferenceSchool &school)
{
    db::Database database;
    database.setDirectory(folder);
    database.connect();
    engine::CreateDataTables(database);
    // All inserts are committed together at the end of the function.
    db::Transaction transaction(database);
    db::Query insert(database);
    insert.setSql(
        QStringLiteral("INSERT INTO ClassTypes (ClassType, Color) VALUES (:Type, :Color)"));
    // Each class type gets the previous colour plus a fixed step, kept to the low 24 bits.
    int color = 0x40C0A0;
    for (const bench::SchoolClassType &type : school.classTypes) {
        insert.setParam(QStringLiteral("Type"), type.id);
        insert.setParam(QStringLiteral("Color"), (color += 0x0B1D07) & 0xFFFFFF);
        insert.execSql();
    }
    insert.setSql(QStringLiteral(
        "INSERT INTO Classes (Class, ClassType, Description, Term, Days, StartTime, EndTime, "
        "Room, Instructor, Capacity, RoomType) VALUES (:Class, :Type, :Class, :Term, :Days, "
        ":Start, :End, :Room, :Instructor, :Capacity, :RoomType)"));
    // n cycles rooms over 60 names and instructors over 80 names. Section 60, for example, reuses
    // R0 and gets I60.
    int n = 0;
    for (const engine::AssignmentClass &c : school.classes) {
        insert.setParam(QStringLiteral("Class"), c.key);
        insert.setParam(QStringLiteral("Type"), c.classType);
        insert.setParam(QStringLiteral("Term"), c.term);
        insert.setParam(QStringLiteral("Days"), c.days);
        // Times are held in milliseconds in memory and converted to the database's stored form
        // here.
        insert.setParam(QStringLiteral("Start"), db::timeToStorage(c.startMs));
        insert.setParam(QStringLiteral("End"), db::timeToStorage(c.endMs));
        insert.setParam(QStringLiteral("Room"), QStringLiteral("R%1").arg(n % 60));
        insert.setParam(QStringLiteral("Instructor"), QStringLiteral("I%1").arg(n % 80));
        insert.setParam(QStringLiteral("Capacity"), c.capacity);
        insert.setParam(QStringLiteral("RoomType"), c.roomType);
        insert.execSql();
        ++n;
    }
    bench::writeHalfHourPeriods(database);
    transaction.commit();
}

// What reading the term's sections costs on its own: every field of every row.
void readClasses(const QString &term)
{
    // This goes through the data module's database, so it can only run while DM points at a live
    // TDM, which is inside main's block.
    db::Query query(DM->DB);
    query.setSql(QStringLiteral("SELECT * FROM Classes WHERE Term = :Term"));
    query.setParam(QStringLiteral("Term"), term);
    query.open();
    int fields = 0;
    // The lengths of every field as a string are summed, so every value is converted and the loop
    // cannot be optimised away.
    for (query.first(); !query.eof(); query.next())
        for (int i = 0; i < query.fieldCount(); ++i)
            fields += query.field(i).asString().size();
    benchmark::DoNotOptimize(fields);
}

} // namespace

int main(int argc, char **argv)
{
    // The temporary folder holds the data and the isolated environment, and it is removed when
    // main returns.
    QTemporaryDir root;
    bench::isolateEnvironment(root.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    bench::ReferenceSchool school = bench::makeReferenceSchool(kSeed);
    // Only the term of the first section is loaded and timed.
    const QString term = school.classes.front().term;
    const QString data = root.path() + QStringLiteral("/data/");
    QDir().mkpath(data);
    fillDataFolder(data, school);

    bench::setUpMainWindowSettings(root.path(), data, term);

    {
        // The globals DM and Form1 point at these stack objects for the block's lifetime and are
        // cleared before the block ends.
        TDM dm;
        DM = &dm;
        TForm1 form;
        Form1 = &form;
        form.FormCreate();
        form.RefreshControls();
        int sections = 0;
        // Each matching section adds 1, since the bool converts to int. The result is printed next
        // to the planner's item count for comparison.
        for (const engine::AssignmentClass &c : school.classes)
            sections += c.term == term;
        std::printf("Term %s: %d sections, %d planner items\n", qPrintable(term), sections,
                    form.Planner1->items().count());

        const double read = bench::secondsOf([&] { readClasses(term); });
        // Each figure is a full refresh of the already-filled form, compared against reading the
        // same rows directly.
        const double planner = bench::secondsOf([&] { form.RefreshSchedule(); });
        const double grid = bench::secondsOf([&] { form.RefreshScheduleGrid(); });
        bench::printRatio("planner rebuild of one term vs reading its sections", planner, read);
        bench::printRatio("schedule grid refill of one term vs reading its sections", grid, read);
        Form1 = nullptr;
        DM = nullptr;
    }
    // The configuration is reset only after the form and data module are gone.
    AppConfig.reset();
    benchmark::Shutdown();
    return 0;
}
