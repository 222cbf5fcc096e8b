// Class-time periods: their generation, and the lookups of the timetable builder.
#include "engine/DataMod.h"

#include "engine/SqlValues.h"
#include "foundation/Include.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelData.h"
#include "foundation/VelStrings.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QTime>

#include <algorithm>

namespace {

// Interval arrives in minutes and times in milliseconds since midnight, so this turns one into the
// other; being a qint64, it also makes Interval * kMinuteMs a 64-bit product.
constexpr qint64 kMinuteMs = 60'000;
// The last moment of the day: what "no period left" reads as, and where a period that would run
// past midnight ends, as a time of day cannot go beyond it.
constexpr int kLastMs = 86'399'999;

} // namespace

// Days is a comma-separated list, and one run of periods is made for each day. It returns false
// only on a bad interval or a cancel, and true even when some appends failed and were reported.
bool TDM::CreateClassTimes(int Interval, const QString &Days, int StartTime, int EndTime)
{
    // Periods that never grow would be made without end.
    if (Interval <= 0) {
        ui::dialogs().showMessage(
            TranslateText(QStringLiteral("The schedule interval must be greater than 0.")));
        return false;
    }
    QStringList days;
    if (Days.isEmpty()) {
        const ui::Answer answer = ui::dialogs().confirmDestructive(
            TranslateText(QStringLiteral("Would you like to delete any existing times?")),
            ui::Buttons::YesNoCancel, TranslateText(QStringLiteral("Confirmation")));
        if (answer == ui::Answer::Cancel)
            return false;
        if (answer == ui::Answer::Yes) {
            OpenTable(tblClassTimes);
            DeleteAllRecords(tblClassTimes);
        }
        // With no days given, a single run of periods is made with an empty Day, after the user
        // chose whether to clear the old times.
        days << QString();
    } else {
        const int count = CountFields(Days, u',');
        for (int k = 0; k < count; ++k)
            days << GetCsvField(Days, u',', k);
    }

    OpenTable(tblClassTimes);
    // Example: Interval 50, start 8:00 (28,800,000) and EndTime 9:00 (32,400,000) give 8:00–8:50
    // and then 8:50–9:40. The second one starts more than a minute before EndTime, and then 9:40
    // ends the loop.
    const qint64 length = Interval * kMinuteMs;
    for (const QString &day : days) {
        for (qint64 k = 0;; ++k) {
            const qint64 start = StartTime + k * length;
            // A period is made only while at least a minute of it starts before EndTime, so the
            // last period may end after EndTime.
            if (start + kMinuteMs >= EndTime)
                break;
            const qint64 end = std::min<qint64>(start + length, kLastMs);
            // A failed append is cancelled and shown, and the loop goes on with the next period
            // rather than stopping.
            try {
                tblClassTimes.appendRecord({QTime::fromMSecsSinceStartOfDay(int(start)),
                                            QTime::fromMSecsSinceStartOfDay(int(end)), day});
            } catch (const err::KesError &e) {
                tblClassTimes.cancel();
                ui::dialogs().showMessage(e.message());
            }
        }
    }
    return true;
}

// Scans the periods in the table's order with no index set, and returns the first start at or
// after Time. A period with an empty Day suits any day; otherwise its Day must contain Days as a
// substring. It returns kLastMs when no period fits.
int TDM::NextClassTimeStart(const QString &Days, int Time)
{
    OpenTable(tblClassTimes);
    tblClassTimes.setIndexName(QString());
    for (tblClassTimes.first(); !tblClassTimes.eof(); tblClassTimes.next()) {
        const int start
            = engine::FieldTimeMs(tblClassTimes.fieldByName(QStringLiteral("StartTime")));
        const QString day = tblClassTimes.fieldByName(QStringLiteral("Day")).asString();
        if (start >= Time && (day.isEmpty() || day.contains(Days)))
            return start;
    }
    return kLastMs;
}

bool TDM::NextRoomID(QString &RoomID)
{
    OpenTable(tblRooms);
    tblRooms.setIndexName(QString());
    // An empty or unknown RoomID starts from the first room, and a known one moves to the room
    // after it. At the end RoomID is cleared and false tells the caller to stop.
    if (RoomID.isEmpty() || !tblRooms.findKey({RoomID}))
        tblRooms.first();
    else
        tblRooms.next();
    if (tblRooms.eof()) {
        RoomID.clear();
        return false;
    }
    RoomID = tblRooms.fieldByName(QStringLiteral("RoomID")).asString();
    return true;
}
