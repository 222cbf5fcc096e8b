/*
 * Shared set-up and output helpers for the benchmark programs. They point the environment's home
 * and settings folders at a scratch root and fill the global settings, security store and schedule
 * filter the way a main window has them. They also create the data tables, copy report templates,
 * tune and probe the allocator, and print timing and outcome lines. The set-up functions write the
 * globals AppConfig, AppDir, Secure and ScheduleFilter. setUpReports dereferences AppConfig and
 * builds paths from AppDir, so setUpMainWindowSettings must run before it.
 */
#include "BenchSupport.h"
#include "support/AllocatorProbe.h"

#include "engine/Tables.h"
#include "foundation/Config.h"
#include "foundation/Schedule.h"
#include "foundation/Security.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/os/Allocator.h"
#include "platform/os/Printers.h"
#include "platform/report/Template.h"

#include <QDir>
#include <QFile>

namespace bench {

void isolateEnvironment(const QString &root)
{
    // The platform is set only when the environment leaves it empty, so a run can still pick
    // another platform from outside.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
}

void setUpMainWindowSettings(const QString &root, const QString &data, const QString &term)
{
    // Each call replaces the settings, the security store and the schedule filter with new
    // objects. ScheduleFilter is built from AppConfig->IniPath, so AppConfig has to be made first.
    AppConfig = std::make_unique<TConfig>();
    AppDir = root + QStringLiteral("/");
    AppConfig->DataDir = data;
    AppConfig->DaysOfWeek = QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa");
    AppConfig->TimeFormat = QStringLiteral("hh:nn");
    AppConfig->MinRowHeight = 20;
    AppConfig->MinColWidth = 40;
    AppConfig->ScheduleScript = QStringLiteral("%Class%\r\n{Room: %Room%}\r\n%Instructor%");
    AppConfig->IsAdmin = true;
    Secure = std::make_unique<TSecure>();
    ScheduleFilter = std::make_unique<TSchedule>(AppConfig->IniPath);
    ScheduleFilter->TermFilter = term;
    ScheduleFilter->DateFilterType = 0;
}

void createDataTables(db::Database &database, const QString &folder)
{
    database.setDirectory(folder);
    database.connect();
    engine::CreateDataTables(database);
}

int readAllFields(db::Query &query)
{
    query.open();
    int characters = 0;
    // Every field of every row is converted to text and its length summed. The returned count
    // depends on all the data, so the whole read is measured, not only the cursor moves.
    for (query.first(); !query.eof(); query.next())
        for (int i = 0; i < query.fieldCount(); ++i)
            characters += int(query.field(i).asString().size());
    return characters;
}

void setUpReports(const QStringList &templates)
{
    QDir().mkpath(AppDir + QStringLiteral("Reports"));
    // QFile::copy does not overwrite an existing file, so a template already in Reports/ keeps its
    // contents.
    for (const QString &name : templates)
        QFile::copy(QStringLiteral(KESTROVA_SOURCE_DIR "/resources/reports/") + name
                        + report::kTemplateExtension,
                    AppDir + QStringLiteral("Reports/") + name + report::kTemplateExtension);
    AppConfig->DaysOfWeek = QStringLiteral("Mo,Tu,We,Th,Fr");
    AppConfig->ScheduleScript = QStringLiteral("%Class%");
    os::setDefaultPrinterSource([] { return QStringLiteral("Bench"); });
}

void tuneAllocator()
{
    const bool plain = !qEnvironmentVariableIsEmpty("BENCH_PLAIN_MALLOC");
    if (!plain)
        os::tuneAllocator();
    // Read from what the allocator does, so that a set-up the build left out shows.
    const AllocatorBehaviour seen = probeAllocator();
    // The set-up counts as in effect only when the probe sees the heap grow by at least 64 MB and
    // at least 63 MB kept free. For example, 64.0 and 63.5 pass, while 32.0 and 63.5 do not.
    const bool inEffect = seen.growthMb >= 64 && seen.keptMb >= 63;
    std::printf("allocator (%s): the heap grows by %.1f MB at a time and keeps %.1f MB free: the "
                "program's set-up is %s\n",
                plain ? "BENCH_PLAIN_MALLOC" : "the program's set-up", seen.growthMb, seen.keptMb,
                inEffect ? "in effect" : "NOT in effect");
}

void printRatio(const char *label, double ours, double reference)
{
    // A zero or negative reference time prints a ratio of 0 instead of dividing by it.
    std::printf("%-40s ours %10.4f s  reference %10.4f s  ratio %6.2f\n", label, ours, reference,
                reference > 0 ? ours / reference : 0.0);
}

const char *outcomeText(engine::AssignmentOutcome outcome)
{
    switch (outcome) {
    case engine::AssignmentOutcome::Assigned:
        return "assigned";
    case engine::AssignmentOutcome::Impossible:
        return "proven impossible";
    case engine::AssignmentOutcome::BudgetSpent:
        return "step budget spent";
    case engine::AssignmentOutcome::Cancelled:
        return "cancelled";
    }
    // Reached only for a value outside the four listed outcomes.
    return "?";
}

} // namespace bench
