#pragma once

#include "engine/PlannerContents.h"
#include "engine/ScheduleGrid.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TDM;

// A class as the fills of one context place it, read from its Classes row at most once.
struct TScheduledClass
{
    // Where and how it is drawn in a grid of the context's layout.
    struct Drawing
    {
        int startRow = 0;
        int endRow = 0;
        std::optional<widgets::ColorNumber> color;
        QStringList lines;
    };

    QString key; // as stored
    QString days; // the Days field
    // Read the first time the class meets a day of the grid being filled.
    std::optional<Drawing> drawing;
};
namespace widgets {
class ScheduleGridModel;
}

// What the fills of one grid layout share, read once for all of them rather than once per fill:
// the every-day class-time periods, the row starts of the layout, the class types' colours and
// which classes pass the fills' extra condition. A report fills one week per key through one
// context; it is made after the grid's time rows are laid out and lives while the tables it read
// stay as they are.
class TScheduleFillContext
{
public:
    TScheduleFillContext(TDM &dm, const widgets::ScheduleGridModel &grid,
                         const QString &extraCondition);

    // Reads the enrolled classes of every one of `students` with one statement, for the fills
    // whose condition names the student as "StudentID=" followed by the quoted key, and which of
    // those classes pass the extra condition.
    void readStudentClasses(TDM &dm, const QStringList &students);

    const std::vector<engine::ClassPeriod> periods;
    const std::vector<int> rowStarts;
    const engine::ClassColors colors;
    engine::PassingClasses passing;
    // By condition: the classes TDM::FillStudentClassList gives for it, in the same order.
    QHash<QString, QStringList> studentClasses;
    // The classes of the enrolments placed so far, by the key as sought; nullopt for a key that
    // no class has.
    QHash<QString, std::optional<TScheduledClass>> classes;
    // Told of each class a fill places, by its key as stored; nothing is told while it is empty.
    std::function<void(const QString &cls)> placed;
};
