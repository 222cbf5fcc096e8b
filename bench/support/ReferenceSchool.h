#pragma once

#include "engine/AssignmentLines.h"
#include "engine/CombinationSearch.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// A seeded, reproducible school of realistic size for the benchmarks: students in 12 grades,
// groups of 30, class types (30% with one or two prerequisites), sections in each of two terms
// on Monday to Friday between 08:00 and 16:00, rooms of 5 types and instructors with 3 to 8
// qualifications, priorities 1 to 5 and, for 20%, an availability window. Sections are placed
// with a room and an instructor that fit them, so both assignment runs have a solution.
namespace bench {

struct SchoolSize
{
    int students = 0;
    int groups = 0; // a multiple of the 12 grades
    int classTypes = 0;
    std::array<int, 5> roomsOfType {}; // Lecture, Lab, Computer, Studio, Gym
    int instructors = 0;
    int sectionsPerTerm = 0;
    int digits = 0; // of the group, room and instructor keys; students take 2 more, types 1
};

// 2,000 students, 72 groups, 150 class types, 60 rooms, 80 instructors, 500 sections a term.
inline constexpr SchoolSize kReferenceSize {2000, 72, 150, {20, 12, 12, 8, 8}, 80, 500, 2};
// A college or district school: ten times the students, sections and class types, 300 rooms
// and 400 instructors.
inline constexpr SchoolSize kLargeSize {20000, 720, 1500, {100, 60, 60, 40, 40}, 400, 5000, 3};

struct SchoolStudent
{
    QString id;
    int grade = 0;
    QString group;
};

struct SchoolGroup
{
    QString id;
    int grade = 0;
    int capacity = 0;
};

struct SchoolClassType
{
    QString id;
    int grade = 0;
    QString preReqs; // comma list
    QString roomType;
};

struct ReferenceSchool
{
    std::vector<SchoolStudent> students;
    std::vector<SchoolGroup> groups;
    std::vector<SchoolClassType> classTypes;
    // In key order; Capacity, RoomType and the placed room's capacity filled in.
    std::vector<engine::AssignmentClass> classes;
    std::vector<engine::InstructorOffer> instructors; // key order
    std::vector<engine::RoomOffer> rooms; // key order

    // The class types a student of `grade` may ask for.
    QStringList classTypesOfGrade(int grade) const;
    // The sections as the combination search reads them, in the "ClassType" index order, marked
    // full where `enrolled` (per class, same order as `classes`) has reached the capacity.
    std::vector<engine::CombinationSection> sections(const std::vector<int> &enrolled) const;
};

ReferenceSchool makeReferenceSchool(unsigned seed, const SchoolSize &size = kReferenceSize);

// Infeasible for both runs: more sections of one type at one moment than rooms of their type and
// than instructors who teach it.
void addOverbookedSlot(ReferenceSchool &school);

// Infeasible for the instructor run: two clashing sections of a type only one instructor teaches.
void addClashingPairForOneInstructor(ReferenceSchool &school);

} // namespace bench
