#pragma once

#include "engine/ClassClash.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The candidate lists of the instructor and room runs: for each class, who or what may hold it,
// in the order the search tries them. Plain values in, plain values out; the data module reads
// Classes, Instructors and Rooms into these records.
namespace engine {

// One row of Classes as the runs read it.
struct AssignmentClass : SectionFields
{
    std::int32_t capacity = 0; // Classes.Capacity, empty = 0 (room run)
    QString roomType; // Classes.RoomType (room run)
    std::int32_t roomCapacity = 0; // TDM.GetRoomCapacity of the class's Room (instructor run)
};

// One row of Instructors.
struct InstructorOffer
{
    QString id; // InstructorID
    QString classQualifications; // comma list of class types
    std::optional<std::int32_t> priority; // empty sorts before every number
    std::int32_t maxClassSize = 0; // 0 = any room
    std::int32_t maxClasses = 0; // classes per term, 0 = no limit
    std::int32_t availableFromMs = 0; // time of day; both 0 = always available
    std::int32_t availableToMs = 0;
};

// One row of Rooms.
struct RoomOffer
{
    QString id; // RoomID
    QString roomType;
    std::optional<std::int32_t> capacity; // a room without a capacity is offered for no class
};

// The candidates of one class, as indexes into the offers (instructors or rooms), in the order
// they are tried. An instructor who lists the class type twice appears twice.
struct AssignmentLine
{
    std::uint32_t classIndex = 0; // index into the classes handed in
    std::vector<std::uint32_t> candidates;
};

struct AssignmentPlan
{
    // In the run's class order; a class without any candidate has no line and stays unassigned.
    std::vector<AssignmentLine> lines;
    // The run's collected error text, shown after "Error: " when not empty.
    QString errorText;
};

// True when the instructor's qualification text passes the coarse pattern match "%type%" of the
// instructor query (case-sensitive; '%' and '_' in the type act as wildcards as they do in SQL).
// Only an instructor list without any such match names the type in the error text.
bool qualificationsMention(const QString &classQualifications, const QString &classType);

// TDM.InstructorAvailable for an instructor row and a class's times.
bool instructorAvailable(const InstructorOffer &instructor, std::int32_t startMs,
                         std::int32_t endMs);

// Candidate lines of the instructor run. `classes` and `instructors` come in key order; the
// instructors are tried by ascending Priority, ties in key order. MaxClasses is left to the search,
// which counts the classes the run itself gives each instructor.
AssignmentPlan planInstructorLines(const std::vector<AssignmentClass> &classes,
                                   const std::vector<InstructorOffer> &instructors);

// Candidate lines of the room run. `classes` and `rooms` come in key order; lines are ordered by
// RoomType then Capacity, both descending, and so are each class's rooms (ties in key order).
AssignmentPlan planRoomLines(const std::vector<AssignmentClass> &classes,
                             const std::vector<RoomOffer> &rooms);

} // namespace engine
