#include "BenchSupport.h"

#include "foundation/Config.h"
#include "foundation/Schedule.h"
#include "foundation/Security.h"
#include "platform/os/Allocator.h"

namespace bench {

void isolateEnvironment(const QString &root)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
}

void setUpMainWindowSettings(const QString &root, const QString &data, const QString &term)
{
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

void tuneAllocator()
{
    if (qEnvironmentVariableIsEmpty("BENCH_PLAIN_MALLOC"))
        os::tuneAllocator();
}

void printRatio(const char *label, double ours, double reference)
{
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
    return "?";
}

} // namespace bench
