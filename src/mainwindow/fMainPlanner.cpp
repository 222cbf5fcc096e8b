// The planner's contents: break bars and the classes the view filter chooses, rebuilt from the
// tables on every refresh.
#include "mainwindow/fMain.h"

#include "engine/DataMod.h"
#include "engine/PlannerContents.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Schedule.h"
#include "foundation/Security.h"
#include "foundation/VelGraphics.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/PlannerWidget.h"

void TForm1::RefreshSchedule()
{
    // Each refresh starts from an empty planner, then adds break bars and then the filtered
    // classes, so no item from an earlier filter or layout survives it.
    Planner1->items().clear();
    AddPlannerItems(engine::BreakEntries(DM->tblClassTimes, Planner1->positions()));
    FillPlanner(ScheduleFilter->Filter, engine::TermCondition(*ScheduleFilter));
    ShowFilterStatus();
    // Delete class is permitted for administrators, or whenever a student filter is set, where
    // Deleteclass1Click checks the user further through MayEditFilteredEnrolment.
    SetItemEnabled(Deleteclass1, AppConfig->IsAdmin || !ScheduleFilter->StudentFilter.isEmpty());
}

void TForm1::FillPlanner(const QString &Filter, const QString &TermCondition)
{
    engine::PlannerClasses classes;
    {
        // The wait cursor covers the query and item building only, and ends before any refusal
        // message is shown.
        ui::WaitCursor wait;
        classes
            = engine::ClassEntries(*DM, *ScheduleFilter, Filter, TermCondition,
                                   Planner1->headerCaptions().mid(1), ShowAllClasses1->isChecked());
        AddPlannerItems(classes.entries);
    }
    if (!classes.refusedCondition.isEmpty())
        ReportRefusedCondition(classes.refusedCondition);
}

void TForm1::AddPlannerItems(const std::vector<engine::PlannerEntry> &Entries)
{
    for (const engine::PlannerEntry &e : Entries) {
        widgets::PlannerItem *item = Planner1->items().add();
        item->setKey(e.key);
        // Background bars, and for non-administrators every item, are fixed in place;
        // ApplyItemMove also puts back any move by a non-administrator.
        item->setFixedPos(e.background || !AppConfig->IsAdmin);
        item->setBackground(e.background);
        if (e.color) {
            item->setColor(*e.color);
            if (!e.background)
                item->setFontColor(ContrastTextColor(*e.color));
        }
        item->setStartTime(e.startMs);
        item->setEndTime(e.endMs);
        item->setPosition(e.position);
        item->setText(e.text);
    }
}

void TForm1::ShowFilterStatus()
{
    // The stored choices need not be what the planner applies: after Find Next it shows the
    // student found.
    SetStatusPanel(0,
                   !m_foundCondition.isEmpty() && ScheduleFilter->Filter == m_foundCondition
                       ? QStringLiteral("Student: ") + m_foundStudent + QLatin1Char(' ')
                       : ScheduleFilter->GetFilterCaption());
    SetStatusPanel(1,
                   TranslateText(QStringLiteral("Term")) + QStringLiteral(": ")
                       + ScheduleFilter->TermFilter);
    // Secure may not exist yet, in which case the panel is emptied.
    SetStatusPanel(2, Secure ? Secure->UserName : QString());
}

void TForm1::ReportRefusedCondition(const QString &Condition)
{
    ui::dialogs().showMessage(
        TranslateText(QStringLiteral("The filter condition cannot be used and has been cleared:"))
        + QLatin1Char('\n') + Condition);
}
