/*
 * Builds a seeded, repeatable school in memory. Generator fills students and groups, class types,
 * rooms and instructors, then places sections term by term. Each section gets a room and a
 * qualified instructor who are free at its time, and each placement is recorded in per-term
 * timetables. setLimits then derives instructor limits from those placements, so the generated
 * assignment still meets them. The steps in make must run in their order because each one indexes
 * vectors that earlier steps filled. The free functions append infeasible extra sections and
 * restore key order.
 */
#include "ReferenceSchool.h"

#include <algorithm>
#include <array>
#include <map>
#include <random>

namespace bench {

namespace {

constexpr std::array<const char *, 5> kDayCodes {"Mo", "Tu", "We", "Th", "Fr"};
// Bit d of each mask selects kDayCodes[d], so through dayText 0b10101 gives "Mo,We,Fr" and the
// single-bit masks give one day each.
constexpr std::array<unsigned, 9> kDayPatterns {0b10101, 0b01010, 0b00101, 0b10010, 1, 2, 4, 8, 16};
constexpr std::array<const char *, 5> kRoomTypes {"Lecture", "Lab", "Computer", "Studio", "Gym"};
constexpr std::array<const char *, 2> kTerms {"2026F", "2027S"};
constexpr int kGrades = 12;
constexpr int kGroupSize = 30;

// Converts minutes to the milliseconds the engine stores: 8 * 60 gives 28,800,000.
std::int32_t minutes(int m)
{
    return m * 60000;
}

// Lists the days of the mask in Monday-to-Friday order, for example 0b01010 gives "Tu,Th".
QString dayText(unsigned mask)
{
    QStringList days;
    for (std::size_t d = 0; d < kDayCodes.size(); ++d)
        if (mask & (1u << d))
            days << kDayCodes[d];
    return days.join(u',');
}

struct Meeting
{
    unsigned days = 0;
    int start = 0; // minutes
    int end = 0;
    QString classType;

    // Meetings clash only when they share a day and their half-open intervals meet: 480–530 and
    // 530–580 do not overlap, because 530 < 530 fails.
    bool overlaps(const Meeting &other) const
    {
        return (days & other.days) && start < other.end && other.start < end;
    }
};

using Timetable = std::map<std::pair<int, std::size_t>, std::vector<Meeting>>; // (term, who)

// A (term, who) pair with no entry is free. With sameTypeOncePerDay set, it also refuses a second
// meeting of the same class type on any shared day, even at a different time.
bool isFree(const Timetable &table, int term, std::size_t who, const Meeting &meeting,
            bool sameTypeOncePerDay)
{
    const auto found = table.find({term, who});
    if (found == table.end())
        return true;
    return std::none_of(found->second.begin(), found->second.end(), [&](const Meeting &other) {
        return meeting.overlaps(other)
            || (sameTypeOncePerDay && (meeting.days & other.days)
                && meeting.classType == other.classType);
    });
}

// Zero-pads the number to `digits`, so keyOf('G', 7, 2) gives "G07". Wider numbers keep all their
// digits.
QString keyOf(char letter, int number, int digits)
{
    return QLatin1Char(letter) + QStringLiteral("%1").arg(number, digits, 10, QChar(u'0'));
}

class Generator
{
public:
    Generator(unsigned seed, const SchoolSize &size) : m_random(seed), m_size(size) { }

    ReferenceSchool make();

private:
    // Reduces the generator output modulo n, so n must be positive. The results fall in 0..n-1.
    int pick(int n) { return static_cast<int>(m_random() % unsigned(n)); }
    void makePeople(ReferenceSchool &school);
    void makeClassTypes(ReferenceSchool &school);
    void makeRoomsAndInstructors(ReferenceSchool &school);
    bool placeSection(ReferenceSchool &school, int term, const SchoolClassType &type, int number);
    void setLimits(ReferenceSchool &school);

    std::mt19937 m_random;
    const SchoolSize &m_size;
    // Meetings already placed per (term index, instructor index), read by isFree in placeSection.
    Timetable m_instructorTimes;
    Timetable m_roomTimes;
    // Runs parallel to school.classes. Entry c is the instructor index placed with class c, which
    // setLimits reads.
    std::vector<std::size_t> m_teacherOf; // per class, the instructor placed with it
};

void Generator::makePeople(ReferenceSchool &school)
{
    // Groups are split evenly by grade. With 72 groups perGrade is 6, so groups 0–5 get grade 1
    // and groups 6–11 get grade 2.
    const int perGrade = m_size.groups / kGrades;
    for (int g = 0; g < m_size.groups; ++g)
        school.groups.push_back({keyOf('G', g + 1, m_size.digits), g / perGrade + 1, kGroupSize});
    for (int s = 0; s < m_size.students; ++s) {
        // Students cycle through the grades and then through that grade's groups. Student index 13
        // gets grade 2 and group index 1 * 6 + (13 / 12) % 6 = 7, which is key G08.
        const int grade = s % kGrades + 1;
        school.students.push_back(
            {keyOf('S', s + 1, m_size.digits + 2), grade,
             school.groups[std::size_t((grade - 1) * perGrade + (s / kGrades) % perGrade)].id});
    }
}

void Generator::makeClassTypes(ReferenceSchool &school)
{
    for (int t = 0; t < m_size.classTypes; ++t) {
        SchoolClassType type;
        type.id = keyOf('T', t + 1, m_size.digits + 1);
        type.grade = t % kGrades + 1;
        // Half the types need a Lecture room. The rest pick one of the other four room types
        // evenly.
        type.roomType = kRoomTypes[pick(10) < 5 ? 0 : 1 + pick(4)];
        // Only types after the first twelve can get prerequisites, with a 3-in-10 chance. They are
        // drawn from earlier types, so each named prerequisite exists. The second one may repeat
        // the first.
        if (t >= 12 && pick(10) < 3) {
            type.preReqs = school.classTypes[pick(t)].id;
            if (pick(2) == 0)
                type.preReqs += u',' + school.classTypes[pick(t)].id;
        }
        school.classTypes.push_back(type);
    }
}

void Generator::makeRoomsAndInstructors(ReferenceSchool &school)
{
    int number = 0;
    for (std::size_t type = 0; type < kRoomTypes.size(); ++type)
        for (int r = 0; r < m_size.roomsOfType[type]; ++r)
            school.rooms.push_back(
                {keyOf('R', ++number, m_size.digits), kRoomTypes[type], 20 + 2 * pick(11)});

    const auto instructors = std::size_t(m_size.instructors);
    std::vector<QStringList> qualifications(instructors);
    // Gives type t to instructors 2t and 2t+1 (modulo the count), so every type has a qualified
    // instructor. The loop below then tops each list up with distinct random types to 3–8 entries.
    for (std::size_t t = 0; t < school.classTypes.size(); ++t)
        for (std::size_t copy = 0; copy < 2; ++copy)
            qualifications[(t * 2 + copy) % instructors] << school.classTypes[t].id;
    for (std::size_t i = 0; i < instructors; ++i) {
        const int wanted = 3 + pick(6);
        while (qualifications[i].size() < wanted) {
            const QString type = school.classTypes[std::size_t(pick(m_size.classTypes))].id;
            if (!qualifications[i].contains(type))
                qualifications[i] << type;
        }
        engine::InstructorOffer offer;
        offer.id = keyOf('I', int(i) + 1, m_size.digits);
        offer.classQualifications = qualifications[i].join(u',');
        offer.priority = 1 + pick(5);
        // One instructor in five gets a window of 08:00–12:00 or 12:00–16:00. The others keep both
        // bounds at zero, the no-window state that addClashingPairForOneInstructor looks for.
        if (pick(5) == 0) {
            const bool morning = pick(2) == 0;
            offer.availableFromMs = minutes(morning ? 8 * 60 : 12 * 60);
            offer.availableToMs = minutes(morning ? 12 * 60 : 16 * 60);
        }
        school.instructors.push_back(offer);
    }
}

// Finds a time, a qualified free instructor and a free room of the type's kind for one section.
bool Generator::placeSection(ReferenceSchool &school, int term, const SchoolClassType &type,
                             int number)
{
    std::vector<std::size_t> teachers;
    for (std::size_t i = 0; i < school.instructors.size(); ++i)
        if (school.instructors[i].classQualifications.split(u',').contains(type.id))
            teachers.push_back(i);
    std::vector<std::size_t> rooms;
    for (std::size_t r = 0; r < school.rooms.size(); ++r)
        if (school.rooms[r].roomType == type.roomType)
            rooms.push_back(r);

    // Tries up to 60 random times. If none has both a teacher and a room free, it returns false
    // and make moves on to another type.
    for (int attempt = 0; attempt < 60; ++attempt) {
        const int length = pick(4) == 0 ? 110 : 50;
        // 50-minute meetings start on the hour from 08:00 to 15:00, 110-minute ones from 08:00 to
        // 14:00, so every meeting ends by 15:50.
        const int start = 8 * 60 + 60 * pick(length == 50 ? 8 : 7);
        const Meeting meeting {kDayPatterns[pick(kDayPatterns.size())], start, start + length,
                               type.id};
        // Shuffling before the first-fit search spreads sections across instructors and rooms
        // instead of always taking the lowest index.
        std::shuffle(teachers.begin(), teachers.end(), m_random);
        std::shuffle(rooms.begin(), rooms.end(), m_random);
        const auto teacher = std::find_if(teachers.begin(), teachers.end(), [&](std::size_t i) {
            return engine::instructorAvailable(school.instructors[i], minutes(meeting.start),
                                               minutes(meeting.end))
                && isFree(m_instructorTimes, term, i, meeting, true);
        });
        const auto room = std::find_if(rooms.begin(), rooms.end(), [&](std::size_t r) {
            return isFree(m_roomTimes, term, r, meeting, false);
        });
        if (teacher == teachers.end() || room == rooms.end())
            continue;
        m_instructorTimes[{term, *teacher}].push_back(meeting);
        // The meeting is recorded under both the instructor and the room, so later sections of
        // this term see both as busy.
        m_roomTimes[{term, *room}].push_back(meeting);

        // Generated rooms always have a capacity, 20 to 40 in steps of 2.
        const int roomCapacity = *school.rooms[*room].capacity;
        engine::AssignmentClass section;
        // The key is the term code plus the 4-digit count of sections placed so far in that term,
        // for example number 7 gives "-0007".
        section.key = QStringLiteral("%1-%2").arg(kTerms[term]).arg(number, 4, 10, QChar(u'0'));
        section.classType = type.id;
        section.term = kTerms[term];
        section.days = dayText(meeting.days);
        section.startMs = minutes(meeting.start);
        section.endMs = minutes(meeting.end);
        // The section capacity is 0–9 below the room's, so the room it was placed in always fits
        // it.
        section.capacity = roomCapacity - pick(10);
        // One section in seven leaves its room type empty, which assignRooms treats as accepting
        // any room type.
        section.roomType = pick(7) == 0 ? QString() : type.roomType;
        section.roomCapacity = roomCapacity;
        school.classes.push_back(section);
        m_teacherOf.push_back(*teacher);
        return true;
    }
    return false;
}

// Limits that the placed timetable still meets: some instructors take only their placed load per
// term, some only rooms up to the largest they were placed in.
void Generator::setLimits(ReferenceSchool &school)
{
    // Counts the sections placed per (instructor, term). A missing entry reads as 0 through
    // operator[].
    std::map<std::pair<std::size_t, QString>, int> load;
    std::vector<int> largestRoom(school.instructors.size(), 0);
    for (std::size_t c = 0; c < school.classes.size(); ++c) {
        ++load[{m_teacherOf[c], school.classes[c].term}];
        largestRoom[m_teacherOf[c]]
            = std::max(largestRoom[m_teacherOf[c]], school.classes[c].roomCapacity);
    }
    for (std::size_t i = 0; i < school.instructors.size(); ++i) {
        // One instructor in four gets maxClasses set to the load of their busiest term plus 0 or
        // 1. An instructor with no sections therefore gets 0 or 1.
        if (pick(4) == 0) {
            int most = 0;
            for (const char *term : kTerms)
                most = std::max(most, load[{i, term}]);
            school.instructors[i].maxClasses = most + pick(2);
        }
        // One instructor in five gets maxClassSize set to the largest placed room plus 0, 2 or 4.
        // An instructor with no sections gets 0–4.
        if (pick(5) == 0)
            school.instructors[i].maxClassSize = largestRoom[i] + 2 * pick(3);
    }
}

ReferenceSchool Generator::make()
{
    ReferenceSchool school;
    makePeople(school);
    makeClassTypes(school);
    makeRoomsAndInstructors(school);
    for (int term = 0; term < int(kTerms.size()); ++term) {
        int placed = 0;
        // Walks the class types with a jitter of 0–2 until the term's quota is placed. A failed
        // placement only advances s, and the section number counts placed sections.
        for (int s = 0; placed < m_size.sectionsPerTerm; ++s)
            if (placeSection(school, term,
                             school.classTypes[std::size_t((s + pick(3)) % m_size.classTypes)],
                             placed + 1))
                ++placed;
    }
    setLimits(school);
    return school;
}

// Builds a 50-minute first-term section whose room capacity equals its capacity. It has no room
// type unless the caller sets one.
engine::AssignmentClass extraSection(const QString &key, const QString &type, const char *days,
                                     int startMinutes, int capacity)
{
    engine::AssignmentClass section;
    section.key = key;
    section.classType = type;
    section.term = kTerms[0];
    section.days = days;
    section.startMs = minutes(startMinutes);
    section.endMs = minutes(startMinutes + 50);
    section.capacity = capacity;
    section.roomCapacity = capacity;
    return section;
}

void sortByKey(std::vector<engine::AssignmentClass> &classes)
{
    std::sort(classes.begin(), classes.end(),
              [](const auto &a, const auto &b) { return a.key < b.key; });
}

} // namespace

QStringList ReferenceSchool::classTypesOfGrade(int grade) const
{
    QStringList types;
    for (const SchoolClassType &type : classTypes)
        if (type.grade == grade)
            types << type.id;
    return types;
}

std::vector<engine::CombinationSection>
ReferenceSchool::sections(const std::vector<int> &enrolled) const
{
    std::vector<engine::CombinationSection> result;
    result.reserve(classes.size());
    for (std::size_t c = 0; c < classes.size(); ++c)
        result.push_back({classes[c], enrolled[c] >= classes[c].capacity, false});
    // The stable sort groups sections by class type while keeping their key order within each
    // type.
    std::stable_sort(result.begin(), result.end(),
                     [](const auto &a, const auto &b) { return a.classType < b.classType; });
    return result;
}

ReferenceSchool makeReferenceSchool(unsigned seed, const SchoolSize &size)
{
    return Generator(seed, size).make();
}

void addOverbookedSlot(ReferenceSchool &school)
{
    const auto studio = std::find_if(school.classTypes.begin(), school.classTypes.end(),
                                     [](const auto &type) { return type.roomType == "Studio"; });
    const auto studios = std::count_if(school.rooms.begin(), school.rooms.end(),
                                       [](const auto &room) { return room.roomType == "Studio"; });
    // The `<=` bound adds one section more than there are studio rooms. With 8 studios it makes
    // keys X00 to X08, all on Monday at 10:00.
    for (qsizetype i = 0; i <= studios; ++i) {
        auto section
            = extraSection(QStringLiteral("%1-X%2").arg(kTerms[0]).arg(i, 2, 10, QChar(u'0')),
                           studio->id, "Mo", 10 * 60, 10);
        section.roomType = studio->roomType;
        school.classes.push_back(section);
    }
    // Re-sorting restores the key order that the classes vector promises after the appends.
    sortByKey(school.classes);
}

void addClashingPairForOneInstructor(ReferenceSchool &school)
{
    // The new type is grade 1, has no prerequisites and needs a Lecture room. Only the first
    // instructor without a window is qualified for it.
    SchoolClassType only {QStringLiteral("T999"), 1, QString(), kRoomTypes[0]};
    school.classTypes.push_back(only);
    engine::InstructorOffer &teacher = *std::find_if(
        school.instructors.begin(), school.instructors.end(),
        [](const auto &offer) { return offer.availableFromMs == 0 && offer.availableToMs == 0; });
    teacher.classQualifications += u',' + only.id;
    // Y1 on Tu,Th and Y2 on Th both run 13:00–13:50, so they clash on Thursday.
    school.classes.push_back(
        extraSection(QStringLiteral("%1-Y1").arg(kTerms[0]), only.id, "Tu,Th", 13 * 60, 10));
    school.classes.push_back(
        extraSection(QStringLiteral("%1-Y2").arg(kTerms[0]), only.id, "Th", 13 * 60, 10));
    sortByKey(school.classes);
}

} // namespace bench
