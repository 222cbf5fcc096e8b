// The instructor and room runs: candidates per class, the search, and the writing of the result.
#include "engine/DataMod.h"

#include "engine/AssignmentSearch.h"
#include "engine/DataModRows.h"
#include "engine/fStatusDialog.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/VelDBISAM.h"
#include "platform/ui/DialogService.h"

#include <QLocale>
#include <QProgressBar>

#include <optional>

namespace {

// Only a Yes answer counts; any other answer is taken as a refusal.
bool confirmed(const char *question)
{
    return ui::dialogs().confirmDestructive(TranslateText(QLatin1String(question)),
                                            ui::Buttons::YesNo,
                                            TranslateText(QStringLiteral("Confirmation")))
        == ui::Answer::Yes;
}

// Reads every row of `table` in key order through `read`, stepping the progress window per row;
// nullopt when the user cancels.
template<typename Row, typename Read>
std::optional<std::vector<Row>> readRows(db::Table &table, TfrmStatusDialog &status, Read read)
{
    // With the index name cleared, the table reads in primary-key order. The refresh makes
    // recordCount current before it sets the progress range.
    OpenTable(table);
    table.setIndexName(QString());
    table.refresh();
    status.ProgressBar1->setRange(0, table.recordCount());
    std::vector<Row> rows;
    for (table.first(); !table.eof(); table.next()) {
        rows.push_back(read(table));
        // A cancel drops the rows read so far, and the whole run ends without changes.
        if (!status.ShowProgress(int(rows.size())))
            return std::nullopt;
    }
    return rows;
}

// Besides the section fields, each class carries its own capacity, its room type, and the capacity
// of the room it holds now, looked up through GetRoomCapacity.
std::optional<std::vector<engine::AssignmentClass>> readClasses(TDM &dm, TfrmStatusDialog &status)
{
    return readRows<engine::AssignmentClass>(dm.tblClasses, status, [&dm](db::Table &classes) {
        engine::AssignmentClass cls;
        static_cast<engine::SectionFields &>(cls) = engine::sectionFieldsOf(classes);
        cls.capacity = std::int32_t(classes.fieldByName(QStringLiteral("Capacity")).asInteger());
        cls.roomType = classes.fieldByName(QStringLiteral("RoomType")).asString();
        cls.roomCapacity
            = dm.GetRoomCapacity(classes.fieldByName(QStringLiteral("Room")).asString());
        return cls;
    });
}

engine::SearchControl searchControl(TfrmStatusDialog &status, std::uint64_t stepBudget)
{
    engine::SearchControl control;
    control.stepBudget = stepBudget;
    // The range is set again on every call from the line count the search reports. The dialog's
    // answer goes back to the search. The control captures `status` by reference, so it is used
    // only while the run's dialog exists.
    control.progress = [&status](std::size_t line, std::size_t lineCount) {
        status.ProgressBar1->setRange(0, int(lineCount));
        return status.ShowProgress(int(line));
    };
    return control;
}

// A search that ran out of steps has not shown that no assignment exists.
QString stoppedText(std::uint64_t stepBudget)
{
    // The budget is formatted in US English, so a budget of 1000000 reads "1,000,000".
    return TranslateText(QStringLiteral("The search was stopped after %1 steps without finding an "
                                        "assignment; nothing was changed."))
        .arg(QLocale(QLocale::English, QLocale::UnitedStates)
                 .toString(static_cast<qulonglong>(stepBudget)));
}

void showErrorText(const QString &errorText)
{
    // An empty text shows nothing.
    if (!errorText.isEmpty())
        ui::dialogs().showMessage(QStringLiteral("Error: ") + errorText);
}

// Clears `field` in every class and writes each line's chosen candidate, all in one transaction,
// so that a run that fails or is cancelled leaves the previous assignments as they were.
void writeAssignments(TDM &dm, const QString &field,
                      const std::vector<engine::AssignmentClass> &classes,
                      const engine::AssignmentPlan &plan, const engine::AssignmentResult &result,
                      const std::vector<QString> &candidateKeys)
{
    // Every class loses its old value first. A class whose key is no longer found stays cleared.
    db::Transaction transaction(dm.DB);
    engine::execWith(dm.qry, QStringLiteral("UPDATE Classes SET \"%1\" = ''").arg(field));
    // The refresh lets the table component see the values the UPDATE cleared.
    dm.tblClasses.refresh();
    for (std::size_t i = 0; i < plan.lines.size(); ++i) {
        if (!engine::findOnPrimary(dm.tblClasses, {classes[plan.lines[i].classIndex].key}))
            continue;
        dm.tblClasses.edit();
        // result.chosen[i] indexes candidateKeys, the offer IDs in the order they were read. A
        // chosen value of 2, for example, writes the third offer's ID.
        dm.tblClasses.fieldByName(field).setAsString(candidateKeys[result.chosen[i]]);
        dm.tblClasses.post();
    }
    transaction.commit();
}

// What tells the two runs apart.
struct RunKind
{
    const char *question;
    const char *searchCaption;
    QString failure; // shown as it stands
    const char *writeCaption;
    QString field; // of Classes
};

// One run: confirmation, candidate lists, search, and the writing of a complete result.
// `offerTable` is read in key order through `readOffer`; `plan` turns the classes and offers into
// the candidate lines and the search's rules.
template<typename Offer, typename ReadOffer, typename Plan>
void runAssignment(TDM &dm, const RunKind &kind, db::Table &offerTable, ReadOffer readOffer,
                   Plan plan)
{
    // A refusal, or a cancel while reading, returns without a message.
    if (!confirmed(kind.question))
        return;
    TStatusDialogRun run(TranslateText(QStringLiteral("Creating class list")));
    TfrmStatusDialog &status = run.dialog();
    const auto classes = readClasses(dm, status);
    if (!classes)
        return;
    const auto offers = readRows<Offer>(offerTable, status, readOffer);
    if (!offers)
        return;
    // `plan` returns the candidate lines and the rules as a pair. A nonempty error text from
    // planning is shown, but the search still runs.
    const auto [lines, rules] = plan(*classes, *offers);
    showErrorText(lines.errorText);

    status.setWindowTitle(TranslateText(QLatin1String(kind.searchCaption)));
    const engine::AssignmentResult result = engine::searchAssignment(
        *classes, lines, rules, searchControl(status, dm.AssignmentStepBudget));
    // Only Assigned goes on to writing. Each other outcome returns before writeAssignments, so the
    // stored assignments stay as they were.
    switch (result.outcome) {
    case engine::AssignmentOutcome::Assigned:
        break;
    case engine::AssignmentOutcome::Cancelled:
        return;
    case engine::AssignmentOutcome::BudgetSpent:
        ui::dialogs().showMessage(stoppedText(dm.AssignmentStepBudget));
        return;
    case engine::AssignmentOutcome::Impossible:
        ui::dialogs().showMessage(kind.failure);
        return;
    }
    status.setWindowTitle(TranslateText(QLatin1String(kind.writeCaption)));
    // The keys are built in the same order as `offers`, which is the order the search's candidate
    // indices refer to.
    std::vector<QString> keys;
    for (const Offer &offer : *offers)
        keys.push_back(offer.id);
    writeAssignments(dm, kind.field, *classes, lines, result, keys);
}

engine::RoomOffer roomOfferOf(db::Table &rooms)
{
    engine::RoomOffer room;
    room.id = rooms.fieldByName(QStringLiteral("RoomID")).asString();
    room.roomType = rooms.fieldByName(QStringLiteral("RoomType")).asString();
    const db::Field capacity = rooms.fieldByName(QStringLiteral("Capacity"));
    // A null Capacity leaves the RoomOffer default in place.
    if (!capacity.isNull())
        room.capacity = std::int32_t(capacity.asInteger());
    return room;
}

} // namespace

int TDM::CountInstructorTermClasses(const QString &InstructorID, const QString &Term)
{
    OpenTable(tblClasses);
    // Both guards are held until the count has been returned.
    const engine::PositionAfter keep(tblClasses);
    const engine::RestoreAfter restore = engine::primaryIndexAfter(tblClasses);
    tblClasses.setIndexName(QStringLiteral("InstructorTerm"));
    // With equal start and end keys on InstructorTerm, the range holds only that instructor's
    // classes in that term, and recordCount counts them.
    tblClasses.setRange({InstructorID, Term}, {InstructorID, Term});
    return tblClasses.recordCount();
}

void TDM::AssignInstructors()
{
    const RunKind kind {"Running this function will cause all classes to be reassigned different "
                        "instructors. Continue?",
                        "Randomly assigning instructors to classes",
                        QStringLiteral("Error: Not all classes can be assigned Instructors."),
                        "Assigning Instructors", QStringLiteral("Instructor")};
    // The flag is the reverse of the setting. When teaching a class more than once a day is not
    // allowed, the search keeps each instructor to one class of a type per day.
    const bool oncePerDay = !AppConfig->TeachClassMoreThanOnceADay;
    runAssignment<engine::InstructorOffer>(
        *this, kind, tblInstructors, engine::instructorOfferOf,
        [oncePerDay](const std::vector<engine::AssignmentClass> &classes,
                     const std::vector<engine::InstructorOffer> &instructors) {
            engine::AssignmentRules rules;
            rules.oneClassOfTypePerDay = oncePerDay;
            // One limit is pushed per instructor, in the order the offers were read, so limit i
            // belongs to candidate i.
            for (const engine::InstructorOffer &instructor : instructors)
                rules.maxClassesPerTerm.push_back(instructor.maxClasses);
            return std::pair {engine::planInstructorLines(classes, instructors), rules};
        });
}

void TDM::AssignRooms()
{
    const RunKind kind {
        "Running this function will cause all classes to be reassigned different rooms. Continue?",
        "Finding optimal room assignments",
        TranslateText(QStringLiteral("Error: Not all classes can be assigned rooms.")),
        "Assigning rooms", QStringLiteral("Room")};
    runAssignment<engine::RoomOffer>(
        *this, kind, tblRooms, roomOfferOf,
        [](const std::vector<engine::AssignmentClass> &classes,
           const std::vector<engine::RoomOffer> &rooms) {
            // Rooms are searched with default rules, with no per-day or per-term limits set here.
            return std::pair {engine::planRoomLines(classes, rooms), engine::AssignmentRules {}};
        });
}
