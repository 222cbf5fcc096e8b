#pragma once

#include <QString>

#include <functional>
#include <vector>

class TDM;

// The requirements-based timetable: the Requirements table expanded into one line per class
// section, each line placed in a room at a start inside its window, and the placed lines written
// as the new Classes table.
namespace engine {

// One section. Times are times of day in milliseconds, kept to whole seconds.
struct RequirementLine
{
    QString name; // the class type followed by one letter
    QString instructorID;
    QString roomType; // carried along; placement does not look at it
    QString days;
    int windowStart = 0;
    int windowEnd = 0;
    QString duration; // minutes, as the requirement holds it (read at each placement)
    QString room; // empty until placed
    int start = 0;
    int end = 0;
};

// The lines of every requirement, walked in class-type order; sections of one type are lettered
// on from the previous row of that type. A requirement whose window starts where it ends (and is
// not 00:00 to 00:00, which means the whole day) is reported once per section and expanded all
// the same.
std::vector<RequirementLine> ExpandRequirements(TDM &dm);

enum class PlacementOutcome { Placed, NoRooms, Cancelled };

// Places every line in a room so that no two lines share a room at overlapping times on a shared
// day, stepping back to earlier lines when one fits nowhere. `progress` hears the number of
// placements made so far after every attempt and returns false to cancel. NoRooms has shown its
// message. A duration that is not a whole number of minutes under a day raises
// err::ConversionError.
PlacementOutcome PlaceRequirementLines(TDM &dm, std::vector<RequirementLine> &lines,
                                       const std::function<bool(int)> &progress);

// True when some requirement asks for at least one section.
bool RequirementsAskForSections(TDM &dm);

// The question before the classes are replaced, with how many classes go, how many the
// requirements ask for and how many enrolments go with the old classes.
QString ReplaceClassesQuestion(TDM &dm);

// Tells the user that no requirement asks for a section, so the classes stay as they are.
void ShowNoRequirements();

// Replaces every class by the placed lines in one transaction, removing the old classes'
// enrolments; on any failure the message is
// shown, nothing is changed and the result is false. No lines: ShowNoRequirements(), nothing is
// changed and the result is false.
bool WriteTimetable(TDM &dm, const std::vector<RequirementLine> &lines);

} // namespace engine
