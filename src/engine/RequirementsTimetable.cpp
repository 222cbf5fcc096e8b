/*
 * Builds a timetable from the Requirements table. ExpandRequirements produces one line per
 * section, PlaceRequirementLines fills in each line's room and times in place by a depth-first
 * search that steps back when a line fits nowhere, and WriteTimetable stores the placed lines as
 * the new Classes table. A line's room and times mean something only after the search returns
 * Placed. RequirementsAskForSections and ReplaceClassesQuestion read their counts through the
 * shared dm.qry query.
 */
#include "engine/RequirementsTimetable.h"

#include "engine/DataMod.h"
#include "engine/DataModRows.h"
#include "engine/RecordWords.h"
#include "engine/SqlValues.h"
#include "engine/Tables.h"
#include "foundation/Include.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelTime.h"
#include "platform/db/Characters.h"
#include "platform/db/Relations.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QTime>

namespace engine {

namespace {

constexpr int kSecondMs = 1000;
constexpr int kMinuteMs = 60 * kSecondMs;
constexpr int kMinutesPerDay = 24 * 60;
// The window of a requirement that gives none: the whole day up to its last minute.
constexpr int kLastMinuteMs = (kMinutesPerDay - 1) * kMinuteMs;

int wholeSeconds(int ms)
{
    return ms - ms % kSecondMs;
}

int timeField(db::Table &table, const char *name)
{
    return wholeSeconds(FieldTimeMs(table.fieldByName(QLatin1String(name))));
}

// A section's length. The count of minutes is read as an unsigned 16-bit number and must make a
// time of day, as the start plus so many hours and minutes is computed as one.
int durationMs(const QString &minutes)
{
    bool ok = false;
    const int value = minutes.trimmed().toInt(&ok);
    if (!ok)
        throw err::ConversionError(
            QStringLiteral("'%1' is not a valid integer value").arg(minutes));
    // The cast wraps modulo 65 536: "-1" becomes 65 535 and is refused below, while "65576"
    // becomes 40 minutes. The largest value accepted is 1439, which gives 86 340 000 ms.
    const int wrapped = int(quint16(value));
    if (wrapped >= kMinutesPerDay)
        throw err::ConversionError(QStringLiteral("Invalid argument to time encode"));
    return wrapped * kMinuteMs;
}

bool clashesWithEarlier(TDM &dm, const std::vector<RequirementLine> &lines, int i,
                        const QString &room, int start, int end)
{
    // Only lines before i are checked. Lines after it are placed later and test themselves against
    // this one, so each pair is compared once per attempt.
    for (int j = 0; j < i; ++j) {
        const RequirementLine &other = lines[size_t(j)];
        if (other.room == room && RangesOverlap(other.start, other.end, start, end)
            && dm.ListsIntersect(lines[size_t(i)].days, other.days))
            return true;
    }
    return false;
}

} // namespace

std::vector<RequirementLine> ExpandRequirements(TDM &dm)
{
    db::Table &requirements = dm.tblRequirements;
    OpenTable(requirements);
    const RestoreAfter restore = primaryIndexAfter(requirements);
    // The ClassType index keeps the rows of one type together. The letter counter relies on this,
    // because it restarts only when the type changes.
    requirements.setIndexName(QStringLiteral("ClassType"));

    std::vector<RequirementLine> lines;
    QString previousType;
    int letter = 0;
    for (requirements.first(); !requirements.eof(); requirements.next()) {
        const QString type = requirements.fieldByName(QStringLiteral("ClassType")).asString();
        if (type != previousType)
            letter = 0;
        previousType = type;
        const qint64 sections
            = requirements.fieldByName(QStringLiteral("NumberOfClasses")).asInteger();
        for (qint64 n = 0; n < sections; ++n) {
            ++letter;
            RequirementLine line;
            // Letter 1 is code 65, 'A'. A type "Bio" whose rows ask for 2 and then 1 sections
            // gives BioA, BioB and BioC.
            line.name = type + QChar(char16_t(64 + letter));
            line.instructorID = requirements.fieldByName(QStringLiteral("InstructorID")).asString();
            line.roomType = requirements.fieldByName(QStringLiteral("RoomType")).asString();
            line.days = requirements.fieldByName(QStringLiteral("Days")).asString();
            line.windowStart = timeField(requirements, "StartTime");
            line.windowEnd = timeField(requirements, "EndTime");
            // A window of 00:00 to 00:00 is widened to 00:00 to 23:59. Any other empty window is
            // only reported, and the line keeps a start equal to its end.
            if (line.windowStart == line.windowEnd) {
                if (line.windowStart == 0)
                    line.windowEnd = kLastMinuteMs;
                else
                    ui::dialogs().showMessage(QStringLiteral(
                        "Error: start time cannot equal end time. Please ensure your requirements "
                        "each specify a valid class start and end time."));
            }
            line.duration = requirements.fieldByName(QStringLiteral("ClassDuration")).asString();
            lines.push_back(line);
        }
    }
    return lines;
}

PlacementOutcome PlaceRequirementLines(TDM &dm, std::vector<RequirementLine> &lines,
                                       const std::function<bool(int)> &progress)
{
    const int count = int(lines.size());
    int i = 0;
    // deepest is the furthest line the search has reached. The NoRooms message names that line.
    int deepest = 0;
    // This counts every placement, including lines placed again after a step back, so it can
    // exceed the number of lines.
    int placements = 0;
    // Set when a line did not fit in the room just tried: its next pass goes on from that room
    // rather than from the one it last held.
    bool keepRoom = false;
    QString room;
    while (i < count) {
        RequirementLine &line = lines[size_t(i)];
        if (!keepRoom)
            room = line.room;
        keepRoom = false;
        // When NextRoomID has no further room for this line, the line before is tried again,
        // starting from the room after the one it holds. Only the first line running out of rooms
        // ends the search with NoRooms.
        if (!dm.NextRoomID(room)) {
            if (i > 0) {
                // The line before moves on to its next room.
                --i;
                continue;
            }
            ui::dialogs().showMessage(QStringLiteral("No rooms available for ")
                                      + lines[size_t(deepest)].name);
            return PlacementOutcome::NoRooms;
        }
        const int duration = durationMs(line.duration);
        int start = line.windowStart;
        int end = start + duration;
        bool clash = true;
        // Starts are tried in this room until one fits or the section would end after its window.
        // After a clash, the next start comes from dm.NextClassTimeStart for the line's days,
        // asked from the end of the clashing try.
        while (clash && end <= line.windowEnd) {
            clash = clashesWithEarlier(dm, lines, i, room, start, end);
            if (clash) {
                start = dm.NextClassTimeStart(line.days, end);
                end = start + duration;
                continue;
            }
            line.room = room;
            line.start = wholeSeconds(start);
            line.end = wholeSeconds(end);
            ++i;
            // The i < count check keeps deepest a valid index once the last line is placed.
            if (i > deepest && i < count)
                deepest = i;
            ++placements;
        }
        // Running past the window means this room has no time left for the line. The next pass
        // therefore moves on from this room instead of starting again from the line's stored room.
        if (end > line.windowEnd)
            keepRoom = true;
        if (!progress(placements))
            return PlacementOutcome::Cancelled;
    }
    return PlacementOutcome::Placed;
}

bool RequirementsAskForSections(TDM &dm)
{
    return queryHasRow(
        dm.qry, QStringLiteral("SELECT 1 FROM Requirements WHERE NumberOfClasses > 0 LIMIT 1"), {});
}

QString ReplaceClassesQuestion(TDM &dm)
{
    db::Query &query = dm.qry;
    query.close();
    // Both counts come back in one row. COALESCE gives 0 rather than NULL when no requirement asks
    // for a section.
    query.setSql(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM Classes), "
        "(SELECT COALESCE(SUM(NumberOfClasses), 0) FROM Requirements WHERE NumberOfClasses > 0)"));
    query.open();
    const qint64 classes = query.field(0).asInteger();
    const qint64 sections = query.field(1).asInteger();
    query.close();
    const auto counted = [](qint64 count, const char *one, const char *many) {
        return QString::number(count) + QLatin1Char(' ')
            + TranslateText(QLatin1String(count == 1 ? one : many));
    };
    QString question
        = TranslateText(QStringLiteral("The %1 will be deleted and replaced by the "
                                       "%2 the requirements ask for"))
              .arg(counted(classes, "class", "classes"), counted(sections, "class", "classes"));
    // With 40 classes, 12 sections asked for and enrolments going with the classes, the text reads
    // "The 40 classes will be deleted and replaced by the 12 classes the requirements ask for;
    // their 581 enrolments will be removed. Continue?".
    if (const QString going = DeletedWithAllText(dm, QStringLiteral("Classes")); !going.isEmpty())
        question += TranslateText(QStringLiteral("; their %1 will be removed")).arg(going);
    return question + QStringLiteral(". ") + TranslateText(QStringLiteral("Continue?"));
}

void ShowNoRequirements()
{
    ui::dialogs().showMessage(
        QStringLiteral("No requirement asks for a class, so there is no timetable to build. The "
                       "classes were not changed."));
}

bool WriteTimetable(TDM &dm, const std::vector<RequirementLine> &lines)
{
    // Replacing every class by nothing would leave every enrolment pointing at no class.
    if (lines.empty()) {
        ShowNoRequirements();
        return false;
    }
    db::Table &classes = dm.tblClasses;
    try {
        // The transaction spans the delete and every append. Leaving the try through an exception
        // destroys it without commit().
        db::Transaction transaction(dm.DB);
        // The rows that served only the classes replaced here go with them.
        db::deleteAllRecords(dm.DB, QStringLiteral("Classes"));
        OpenTable(classes);
        classes.refresh();
        // Each line becomes one class. Its name is the key, and the name without its last letter
        // is stored beside it as the class type, so BioA gives Bio.
        for (const RequirementLine &line : lines) {
            if (findOnPrimary(classes, {line.name}))
                ui::dialogs().showMessage(QStringLiteral("Error: ")
                                          + db::leftCharacters(line.name, kKeyWidth)
                                          + QStringLiteral(" already exists in table Classes. "
                                                           "Please use shorter ClassTypes."));
            // The first fourteen fields of Classes, by position.
            classes.appendRecord({line.name,
                                  line.name.chopped(1),
                                  {},
                                  {},
                                  line.room,
                                  dm.GetRoomCapacity(line.room),
                                  {},
                                  QTime::fromMSecsSinceStartOfDay(line.start),
                                  QTime::fromMSecsSinceStartOfDay(line.end),
                                  {},
                                  {},
                                  line.days,
                                  {},
                                  line.instructorID});
        }
        transaction.commit();
        return true;
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
        // cancel() drops a record left mid-append, and refresh() rereads the table so it shows the
        // stored rows again.
        classes.cancel();
        classes.refresh();
        return false;
    }
}

} // namespace engine
