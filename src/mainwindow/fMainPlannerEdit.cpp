// Editing the timetable in the planner: dragging and stretching class items, and the items'
// pop-up commands.
#include "mainwindow/fMain.h"

#include "engine/DataMod.h"
#include "engine/PlannerMove.h"
#include "engine/RecordWords.h"
#include "engine/ScheduleGrid.h"
#include "engine/SqlValues.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Schedule.h"
#include "foundation/Security.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelTime.h"
#include "mainwindow/fSelClass.h"
#include "platform/errors/Exceptions.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/widgets/PlannerWidget.h"

#include <QAction>
#include <QMenu>
#include <QPalette>

#include <optional>
#include <vector>

namespace {

// May the current user add or drop an enrolment of the view filter's student? An ordinary user
// only for the student that is the user's own record, and only while users may edit.
bool MayEditFilteredEnrolment()
{
    // Users who are not ordinary, such as administrators or anyone with security off, always may;
    // the isEmpty check keeps an empty filter from matching an empty user name.
    return !OrdinaryUser()
        || (!AppConfig->UsersReadOnly && !ScheduleFilter->StudentFilter.isEmpty()
            && ScheduleFilter->StudentFilter == Secure->UserName);
}

} // namespace

void TForm1::SetUpPlanner()
{
    widgets::PlannerItem &item = Planner1->defaultItem();
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    item.setFont(arial);
    item.setSelectColor(widgets::toColorNumber(QPalette().color(QPalette::ToolTipBase)));
    item.setSelectFontColor(widgets::colorRed);
    item.setTrackColor(widgets::colorBlue);
    Planner1->setItemGap(11);
    Planner1->setHeaderHeight(16);
    // Moves and resizes both end in ApplyItemMove; only the argument order and KeepLength differ
    // between the two signals.
    connect(Planner1, &widgets::PlannerWidget::itemMove, this,
            err::guard([this](widgets::PlannerItem *item, int fromBegin, int fromEnd, int fromPos,
                              int toBegin, int toEnd, int toPos) {
                Planner1ItemMove(item, fromBegin, fromEnd, fromPos, toBegin, toEnd, toPos);
            }));
    connect(Planner1, &widgets::PlannerWidget::itemSize, this,
            err::guard([this](widgets::PlannerItem *item, int position, int fromBegin, int fromEnd,
                              int toBegin, int toEnd) {
                Planner1ItemSize(item, position, fromBegin, fromEnd, toBegin, toEnd);
            }));
    connect(Planner1, &widgets::PlannerWidget::itemMoving, this,
            err::guard([this](widgets::PlannerItem *item, int toBegin, int toEnd, int toPos) {
                Planner1ItemMoving(item, toBegin, toEnd, toPos);
            }));
    connect(Planner1, &widgets::PlannerWidget::itemRightClick, this,
            err::guard([this](widgets::PlannerItem *item) { Planner1ItemRightClick(item); }));
    // The pop-up's items are permitted afresh each time it is about to show, from the selected
    // item and the current filters.
    connect(PopupMenu1, &QMenu::aboutToShow, this, err::guard([this] { PopupMenu1Popup(); }));
    // Handlers are set here, after BuildMenus created these actions without any, so from now on
    // they are enabled unless SetItemEnabled refused them.
    SetCommandHandler(Deleteclass1, [this] { Deleteclass1Click(); });
    SetCommandHandler(Addclass1, [this] { Addclass1Click(); });
    SetCommandHandler(Assigntoroom1, [this] { Assigntoroom1Click(); });
    SetCommandHandler(Assigntoinstructor1, [this] { Assigntoinstructor1Click(); });
    // Ctrl+R and tbtRefresh both run through RefreshSchedule1, so both become usable with this
    // handler.
    SetCommandHandler(RefreshSchedule1, [this] { RefreshSchedule(); });
}

void TForm1::Planner1ItemMove(widgets::PlannerItem *Item, int FromBegin, int FromEnd, int FromPos,
                              int ToBegin, int ToEnd, int ToPos)
{
    // A drag may change the day column and keeps the class's stored length.
    ApplyItemMove(Item, FromPos, ToPos, FromBegin, FromEnd, ToBegin, ToEnd, true);
}

void TForm1::Planner1ItemSize(widgets::PlannerItem *Item, int Position, int FromBegin, int FromEnd,
                              int ToBegin, int ToEnd)
{
    // A resize keeps its column, passed as both from and to, and takes its length from the new
    // cells.
    ApplyItemMove(Item, Position, Position, FromBegin, FromEnd, ToBegin, ToEnd, false);
}

// Nothing is checked while dragging; all checks happen on the drop in ApplyItemMove.
void TForm1::Planner1ItemMoving(widgets::PlannerItem *, int, int, int) { }

void TForm1::Planner1ItemRightClick(widgets::PlannerItem *Item)
{
    // Both the item and the planner are marked, since PopupMenu1Popup and StartPlannerCommand read
    // the planner's selectedItem.
    Item->setSelected(true);
    Planner1->setSelectedItem(Item);
}

void TForm1::ApplyItemMove(widgets::PlannerItem *Item, int FromPos, int ToPos, int FromBegin,
                           int FromEnd, int ToBegin, int ToEnd, bool KeepLength)
{
    // Restores the item to its original column and times without writing to the tables.
    const auto putBack = [&] {
        try {
            // The class's own times where the tables still hold it: the cells' times would
            // stretch it to the next period's start and change its place among its neighbours.
            const std::optional<std::pair<int, int>> stored
                = engine::StoredClassTimes(DM->tblClasses, Item->key());
            // If the class is no longer stored, the original cells' times are used instead.
            Item->setStartTime(stored ? stored->first : Planner1->cellToTime(FromPos, FromBegin));
            Item->setEndTime(stored ? stored->second : Planner1->cellToTime(FromPos, FromEnd));
            Item->setPosition(FromPos);
        } catch (const err::GeneralError &) {
            // The item's old cells are gone with a changed layout: show the tables' times.
            RefreshSchedule();
        }
    };
    // Non-administrators and any move to another day column are undone; only a change of times
    // within the same column is stored.
    if (!AppConfig->IsAdmin || ToPos != FromPos) {
        putBack();
        return;
    }
    const QString cls = Item->key();
    int s = 0;
    int e = 0;
    try {
        // first and last are inclusive cells, so ToEnd counts as one past the bottom cell.
        int first = ToBegin;
        int last = ToEnd - 1;
        std::optional<engine::ClassPeriod> lastPeriod;
        // Break trimming applies only to a resize covering at least one cell; a move keeps its
        // cells as dropped.
        if (!KeepLength && ToEnd > ToBegin) {
            const std::vector<engine::ClassPeriod> periods
                = engine::ReadEveryDayPeriods(DM->tblClassTimes);
            // A cell maps to a period only when its start time equals a period's startMs exactly;
            // a cell matching none is not a break.
            const auto periodAt = [&](int cell) -> std::optional<engine::ClassPeriod> {
                const int start = Planner1->cellToTime(ToPos, cell);
                for (const engine::ClassPeriod &p : periods)
                    if (p.startMs == start)
                        return p;
                return std::nullopt;
            };
            const auto isBreak = [&](int cell) {
                const std::optional<engine::ClassPeriod> p = periodAt(cell);
                return p && p->isBreak;
            };
            // An edge dragged into a break stops where the break begins or ends: a class is not
            // kept during a break it only reaches into.
            if (ToEnd != FromEnd)
                while (last >= first && isBreak(last))
                    --last;
            if (ToBegin != FromBegin)
                while (first <= last && isBreak(first))
                    ++first;
            // Only breaks were covered, so the resize is undone.
            if (first > last) {
                putBack();
                return;
            }
            // Read after trimming, so it is the last non-break period covered.
            lastPeriod = periodAt(last);
        }
        s = Planner1->cellToTime(ToPos, first);
        // e is the start of the cell below the last one, which is the next period's start.
        e = Planner1->cellToTime(ToPos, last + 1);
        // A resized class ends where the last period it covers ends, not where the next one
        // starts: the rows are the periods in order.
        if (lastPeriod && lastPeriod->endMs > lastPeriod->startMs && lastPeriod->endMs < e)
            e = lastPeriod->endMs;
    } catch (const err::GeneralError &) {
        putBack();
        return;
    }
    // A move keeps the stored duration, e = s + length, replacing the end from the cells; a class
    // with no stored length keeps that end.
    if (KeepLength) {
        const std::optional<int> length = engine::StoredClassLength(DM->tblClasses, cls);
        if (length) {
            // A class may not run past midnight.
            if (*length >= kMsPerDay - s) {
                putBack();
                return;
            }
            e = s + *length;
        }
    }
    // The conflict check uses the final s and e, after trimming and length, so it tests exactly
    // what would be stored.
    const engine::MoveConflict conflict
        = engine::FindMoveConflict(DM->tblClasses, DM->qry, cls, s, e);
    if (conflict != engine::MoveConflict::None) {
        ui::dialogs().showMessage(engine::MoveConflictMessage(conflict));
        putBack();
        return;
    }
    // Storing is followed by a full rebuild, which replaces the dragged item with one built from
    // the tables.
    engine::StoreClassTimes(DM->tblClasses, cls, s, e);
    RefreshSchedule();
}

void TForm1::PopupMenu1Popup()
{
    widgets::PlannerItem *item = Planner1->selectedItem();
    if (!item) {
        // With nothing selected the items keep whatever permission the previous pop-up left them.
        ui::dialogs().showMessage(TranslateText(QStringLiteral("An item must be selected first.")));
        return;
    }
    // Assigning and adding are offered only while all classes are shown and the item is not white;
    // each also needs its matching filter to be set.
    const bool offered = ShowAllClasses1->isChecked() && item->color() != widgets::colorWhite;
    SetItemEnabled(Assigntoroom1, offered && !ScheduleFilter->RoomFilter.isEmpty());
    SetItemEnabled(Assigntoinstructor1, offered && !ScheduleFilter->InstructorFilter.isEmpty());
    SetItemEnabled(Addclass1, offered && !ScheduleFilter->StudentFilter.isEmpty());
}

// Checks selection, then the right, then the confirmation; Class is written only when all pass,
// and false tells the caller to do nothing more.
bool TForm1::StartPlannerCommand(bool Allowed, const char *Refusal, const QString &Question,
                                 QString &Class)
{
    widgets::PlannerItem *item = Planner1->selectedItem();
    if (!item) {
        ui::dialogs().showMessage(TranslateText(QStringLiteral("An item must be selected first.")));
        return false;
    }
    if (!Allowed) {
        ui::dialogs().showMessage(TranslateText(QString::fromUtf8(Refusal)));
        return false;
    }
    // Any answer but Yes cancels the command.
    if (ui::dialogs().confirmDestructive(TranslateText(Question), ui::Buttons::YesNo,
                                         TranslateText(QStringLiteral("Confirmation")))
        != ui::Answer::Yes)
        return false;
    Class = item->key();
    return true;
}

QString TForm1::DeleteClassQuestion()
{
    const widgets::PlannerItem *item = Planner1->selectedItem();
    if (!item)
        return {};
    const TSchedule &filter = *ScheduleFilter;
    const QString cls = AppConfig->ClassTerm + QLatin1Char(' ') + item->key();
    // E.g. ClassTerm "Class", key "C12", InstructorTerm "Teacher" and filter "T3" give "Remove
    // Teacher T3 from Class C12?".
    const auto from = [&cls](const QString &word, const QString &key) {
        return TranslateText(QStringLiteral("Remove %1 from %2?"))
            .arg(word + QLatin1Char(' ') + key, cls);
    };
    // The filters are tried in the order Deleteclass1Click uses, instructor, room, student, so the
    // question names what is actually taken away.
    if (!filter.InstructorFilter.isEmpty())
        return from(AppConfig->InstructorTerm, filter.InstructorFilter);
    // For a room the order is reversed: the class is removed from the room.
    if (!filter.RoomFilter.isEmpty())
        return TranslateText(QStringLiteral("Remove %1 from %2?"))
            .arg(cls, AppConfig->RoomTerm + QLatin1Char(' ') + filter.RoomFilter);
    if (!filter.StudentFilter.isEmpty())
        return from(AppConfig->StudentTerm, filter.StudentFilter);
    return engine::DeleteQuestion(*DM, QStringLiteral("Classes"), {item->key()});
}

void TForm1::Deleteclass1Click()
{
    TSchedule &filter = *ScheduleFilter;
    // What the command takes away decides who may run it.
    bool allowed = !OrdinaryUser();
    const char *refusal = "Only Administrators may delete classes.";
    if (!filter.InstructorFilter.isEmpty()) {
        refusal = "Only Administrators may assign instructors.";
    } else if (!filter.RoomFilter.isEmpty()) {
        refusal = "Only Administrators may assign rooms.";
    } else if (!filter.StudentFilter.isEmpty()) {
        allowed = MayEditFilteredEnrolment();
        refusal = "Only Administrators may edit class enrollment.";
    }
    QString cls;
    if (!StartPlannerCommand(allowed, refusal, DeleteClassQuestion(), cls))
        return;
    db::Table &classes = DM->tblClasses;
    OpenTable(classes);
    // The index is reset before findKey here, so the lookup does not depend on an index left by
    // other code.
    classes.setIndexName(QString());
    // A class no longer in the table ends the command without a refresh.
    if (!classes.findKey({cls}))
        return;
    const auto clearField = [&classes](const char *field) {
        classes.edit();
        classes.fieldByName(QLatin1String(field)).setAsString(QString());
        classes.post();
    };
    // Exactly one thing is removed, chosen in instructor, room, student order: a field cleared,
    // the student's enrolment removed, or with no filter the class row itself.
    if (!filter.InstructorFilter.isEmpty()) {
        clearField("Instructor");
    } else if (!filter.RoomFilter.isEmpty()) {
        clearField("Room");
    } else if (!filter.StudentFilter.isEmpty()) {
        db::Table &enrolments = DM->tblStudentClasses;
        OpenTable(enrolments);
        enrolments.setIndexName(QString());
        // Enrolments are looked up by student and class; a missing enrolment is not reported.
        if (enrolments.findKey({filter.StudentFilter, cls})) {
            enrolments.remove();
            enrolments.flushBuffers();
        }
    } else {
        classes.remove();
    }
    classes.flushBuffers();
    RefreshSchedule();
}

void TForm1::Addclass1Click()
{
    QString cls;
    const widgets::PlannerItem *item = Planner1->selectedItem();
    const QString question = item
        ? TranslateText(QStringLiteral("Are you sure you want to add %1 to %2?"))
              .arg(AppConfig->ClassTerm + QLatin1Char(' ') + item->key(),
                   AppConfig->StudentTerm + QLatin1Char(' ') + ScheduleFilter->StudentFilter)
        : QString();
    if (!StartPlannerCommand(MayEditFilteredEnrolment(),
                             "Only Administrators may edit class enrollment.", question, cls))
        return;
    // An enrolee that does not exist is reported only after the confirmation, and nothing is
    // written.
    if (!DM->EnrolleeExists(ScheduleFilter->StudentFilter)) {
        ui::dialogs().showMessage(NoEnrolleeText(ScheduleFilter->StudentFilter));
        return;
    }
    db::Table &enrolments = DM->tblStudentClasses;
    OpenTable(enrolments);
    // The new enrolment sets only StudentID and Class before it is posted.
    enrolments.append();
    enrolments.fieldByName(QStringLiteral("StudentID")).setAsString(ScheduleFilter->StudentFilter);
    enrolments.fieldByName(QStringLiteral("Class")).setAsString(cls);
    enrolments.post();
    RefreshSchedule();
}

void TForm1::Assigntoroom1Click()
{
    QString cls;
    if (!StartPlannerCommand(
            !OrdinaryUser(), "Only Administrators may assign rooms.",
            QStringLiteral("Are you sure you want to assign this class to the current room?"), cls))
        return;
    const QString room = ScheduleFilter->RoomFilter;
    // A conflict leaves the table unchanged, but the planner is still refreshed below.
    if (DM->FindClassConflict(cls, room)) {
        ui::dialogs().showMessage(
            QStringLiteral("This room cannot be assigned to the current room due to a conflict."));
    } else {
        db::Table &classes = DM->tblClasses;
        OpenTable(classes);
        classes.setIndexName(QString());
        if (classes.findKey({cls})) {
            classes.edit();
            classes.fieldByName(QStringLiteral("Room")).setAsString(room);
            classes.post();
            classes.flushBuffers();
        }
    }
    RefreshSchedule();
}

void TForm1::Assigntoinstructor1Click()
{
    QString cls;
    if (!StartPlannerCommand(
            !OrdinaryUser(), "Only Administrators may assign instructors.",
            QStringLiteral("Are you sure you want to assign this class to the current instructor?"),
            cls))
        return;
    const QString instructor = ScheduleFilter->InstructorFilter;
    db::Table &classes = DM->tblClasses;
    OpenTable(classes);
    classes.setIndexName(QString());
    // The class's stored start and end are used; if the class is not found the availability test
    // is skipped and the second findKey decides.
    if (classes.findKey({cls})
        && !DM->InstructorAvailable(
            instructor, engine::FieldTimeMs(classes.fieldByName(QStringLiteral("StartTime"))),
            engine::FieldTimeMs(classes.fieldByName(QStringLiteral("EndTime"))))) {
        ui::dialogs().showMessage(QStringLiteral("The instructor is not available at this time."));
        return;
    }
    // Lists the classes this instructor already teaches; the shared qry is closed with its
    // parameters cleared afterwards.
    db::Query &qry = DM->qry;
    qry.close();
    qry.clearParams();
    qry.setSql(QStringLiteral("SELECT * FROM Classes WHERE Instructor = :Instructor"));
    qry.setParam(QStringLiteral("Instructor"), instructor);
    qry.open();
    QStringList taught;
    for (qry.first(); !qry.eof(); qry.next())
        taught << qry.fieldByName(QStringLiteral("Class")).asString();
    qry.close();
    qry.clearParams();
    bool conflict = false;
    // Once a conflict is found the remaining classes are not compared.
    for (const QString &other : taught)
        conflict = conflict || DM->ClassesConflict(cls, other);
    if (conflict) {
        ui::dialogs().showMessage(
            QStringLiteral("The instructor is already teaching a class at this time."));
    } else if (classes.findKey({cls})) {
        classes.edit();
        classes.fieldByName(QStringLiteral("Instructor")).setAsString(instructor);
        classes.post();
        classes.flushBuffers();
    }
    RefreshSchedule();
}
