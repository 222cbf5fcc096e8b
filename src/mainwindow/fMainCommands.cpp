// The main window's menu commands that start the engine's runs or change what the planner shows,
// and the requirements-based timetable.
#include "mainwindow/fMain.h"

#include "engine/DataMod.h"
#include "engine/RequirementsTimetable.h"
#include "engine/SqlValues.h"
#include "engine/fStatusDialog.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/Schedule.h"
#include "mainwindow/fFind.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QProgressBar>

void TForm1::SetUpCommands()
{
    SetCommandHandler(ShowAllClasses1, [this] { ShowAllClasses1Click(); });
    SetCommandHandler(FindNext1, [this] { FindNext1Click(); });
    SetCommandHandler(AssignRoomstoClasses1, [this] { AssignRoomstoClasses1Click(); });
    SetCommandHandler(AssignInstructorstoClasses1, [this] { AssignInstructorstoClasses1Click(); });
    SetCommandHandler(AssignStudentstoGroups1, [this] { AssignStudentstoGroups1Click(); });
    SetCommandHandler(AutoSchedulebyRequirements1, [this] { AutoSchedulebyRequirements1Click(); });
    SetCommandHandler(OtherVelmoraSoftware1, [this] { OtherVelmoraSoftware1Click(); });
}

// The item is checkable, so choosing it has already switched the show-all mode that the
// planner's fill reads.
void TForm1::ShowAllClasses1Click()
{
    RefreshSchedule();
}

// Steps through the students that the student finder found, showing each one's classes; the
// planner is rebuilt also after the last, so the filter stays on the last student found.
void TForm1::FindNext1Click()
{
    db::Query &found = DM->qryFind;
    if (!found.active() || found.eof()) {
        ui::dialogs().showMessage(NoMoreStudentsText());
    } else {
        m_foundStudent = found.fieldByName(QStringLiteral("StudentID")).asString();
        m_foundCondition = QStringLiteral("[StudentID] = ") + engine::QuotedSql(m_foundStudent);
        ScheduleFilter->Filter = m_foundCondition;
        found.next();
    }
    RefreshSchedule();
}

// The runs ask, report and write for themselves; the planner shows their result at the next
// refresh.
void TForm1::AssignRoomstoClasses1Click()
{
    DM->AssignRooms();
}

void TForm1::AssignInstructorstoClasses1Click()
{
    DM->AssignInstructors();
}

void TForm1::AssignStudentstoGroups1Click()
{
    DM->AssignGroups();
}

// Replaces every class by sections placed from the requirements. No requirement, Cancel, a
// section that fits nowhere or a failed write leaves the classes as they were.
void TForm1::AutoSchedulebyRequirements1Click()
{
    if (!engine::RequirementsAskForSections(*DM)) {
        engine::ShowNoRequirements();
        return;
    }
    if (ui::dialogs().confirmDestructive(engine::ReplaceClassesQuestion(*DM), ui::Buttons::YesNo,
                                         TranslateText(QStringLiteral("Confirmation")))
        != ui::Answer::Yes)
        return;
    TStatusDialogRun run(TranslateText(QStringLiteral("Creating class list")));
    TfrmStatusDialog &status = run.dialog();
    std::vector<engine::RequirementLine> lines = engine::ExpandRequirements(*DM);
    const int count = int(lines.size());
    status.ProgressBar1->setRange(0, count);
    // Placements after a step back count too; the bar starts over once it is full.
    const auto progress = [&status, count](int placements) {
        return status.ShowProgress(placements % (count + 1));
    };
    if (engine::PlaceRequirementLines(*DM, lines, progress) == engine::PlacementOutcome::Placed)
        engine::WriteTimetable(*DM, lines);
}
