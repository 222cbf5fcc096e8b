/*
 * Builds, for each class, the ordered candidate list for the instructor run and the room run, plus
 * the matching helpers the instructor run uses. Instructors are sorted by priority and filtered by
 * qualification text, availability window and maximum class size. Rooms and classes are both
 * sorted by room type, then capacity, both descending, and rooms must be large enough and of the
 * class's type. Each planner builds the run's error text as it goes and leaves out classes with no
 * candidate.
 */
#include "engine/AssignmentLines.h"

#include "engine/ClassClash.h"

#include <algorithm>
#include <numeric>

namespace engine {

namespace {

// SQL LIKE without an escape character: '%' matches any run of characters, '_' any one.
bool likeMatch(const QString &text, const QString &pattern)
{
    // starAt remembers the last '%' seen, and resumeAt is where its match currently ends. On a
    // mismatch, the '%' absorbs one more character and matching retries from there. Text "abc"
    // with pattern "%c" fails at 'a' and at 'b', then matches 'c'.
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'%') {
            starAt = p++;
            resumeAt = t;
        } else if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starAt >= 0) {
            p = starAt + 1;
            t = ++resumeAt;
        } else {
            return false;
        }
    }
    // Trailing '%' characters match nothing, so "ab%" matches "ab"; any other pattern left over
    // fails.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

std::vector<std::uint32_t> identityOrder(std::size_t size)
{
    std::vector<std::uint32_t> order(size);
    std::iota(order.begin(), order.end(), 0u);
    return order;
}

const QString kNoClasses = QStringLiteral("There are no available classes to assign. ");

} // namespace

bool qualificationsMention(const QString &classQualifications, const QString &classType)
{
    // Wrapping the type in '%' matches it anywhere in the text; an empty type gives "%%", which
    // matches any text.
    return likeMatch(classQualifications, u'%' + classType + u'%');
}

bool instructorAvailable(const InstructorOffer &instructor, std::int32_t startMs,
                         std::int32_t endMs)
{
    // Both bounds 0 means always available. Otherwise the class must lie wholly inside the window,
    // bounds inclusive.
    if (instructor.availableFromMs == 0 && instructor.availableToMs == 0)
        return true;
    return instructor.availableFromMs <= startMs && endMs <= instructor.availableToMs;
}

AssignmentPlan planInstructorLines(const std::vector<AssignmentClass> &classes,
                                   const std::vector<InstructorOffer> &instructors)
{
    AssignmentPlan plan;
    // An empty class list sets the error text and yields no lines.
    if (classes.empty())
        plan.errorText = kNoClasses;

    // std::optional's < puts an empty priority before any number; the stable sort keeps key order
    // for ties.
    std::vector<std::uint32_t> byPriority = identityOrder(instructors.size());
    std::stable_sort(byPriority.begin(), byPriority.end(), [&](std::uint32_t a, std::uint32_t b) {
        return instructors[a].priority < instructors[b].priority;
    });
    // Each instructor's list is split once, not once per class.
    std::vector<QStringList> qualifications;
    qualifications.reserve(instructors.size());
    for (const InstructorOffer &instructor : instructors)
        qualifications.push_back(splitCommaText(instructor.classQualifications));

    for (std::uint32_t c = 0; c < classes.size(); ++c) {
        const AssignmentClass &cls = classes[c];
        AssignmentLine line {c, {}};
        bool anyMention = false;
        for (const std::uint32_t i : byPriority) {
            const InstructorOffer &instructor = instructors[i];
            // The coarse match only decides the error text. Candidates need an exact list item, so
            // an instructor mentioning the type only inside a longer item counts as a mention but
            // adds no candidate.
            if (!qualificationsMention(instructor.classQualifications, cls.classType))
                continue;
            anyMention = true;
            // maxClassSize 0 accepts any room; otherwise it must reach the capacity of the class's
            // room.
            const bool fits = instructorAvailable(instructor, cls.startMs, cls.endMs)
                && (instructor.maxClassSize == 0 || instructor.maxClassSize >= cls.roomCapacity);
            if (!fits)
                continue;
            // Each equal item adds the instructor once, so a type listed twice adds the instructor
            // twice.
            for (const QString &item : qualifications[i])
                if (item == cls.classType)
                    line.candidates.push_back(i);
        }
        if (!anyMention) {
            const QString message
                = cls.classType + QStringLiteral(" has no available instructors for it. ");
            // contains keeps each type's message from being added twice.
            if (!plan.errorText.contains(message))
                plan.errorText += message;
        }
        if (!line.candidates.empty())
            plan.lines.push_back(std::move(line));
    }
    return plan;
}

AssignmentPlan planRoomLines(const std::vector<AssignmentClass> &classes,
                             const std::vector<RoomOffer> &rooms)
{
    AssignmentPlan plan;
    if (classes.empty())
        plan.errorText = kNoClasses;

    std::vector<std::uint32_t> classOrder = identityOrder(classes.size());
    // The sort compares QString room types, then capacities, both descending; the stable sort
    // leaves ties in key order.
    std::stable_sort(classOrder.begin(), classOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (classes[a].roomType != classes[b].roomType)
            return classes[a].roomType > classes[b].roomType;
        return classes[a].capacity > classes[b].capacity;
    });
    std::vector<std::uint32_t> roomOrder = identityOrder(rooms.size());
    std::stable_sort(roomOrder.begin(), roomOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (rooms[a].roomType != rooms[b].roomType)
            return rooms[a].roomType > rooms[b].roomType;
        return rooms[a].capacity > rooms[b].capacity;
    });

    for (const std::uint32_t c : classOrder) {
        const AssignmentClass &cls = classes[c];
        AssignmentLine line {c, {}};
        for (const std::uint32_t r : roomOrder) {
            const RoomOffer &room = rooms[r];
            // A room without a capacity is never offered. A class with an empty room type accepts
            // any room type.
            if (room.capacity && *room.capacity >= cls.capacity
                && (cls.roomType.isEmpty() || room.roomType == cls.roomType))
                line.candidates.push_back(r);
        }
        // A class with no fitting room is named by its key in the error text and gets no line.
        if (line.candidates.empty())
            plan.errorText += cls.key + QStringLiteral(" has no rooms available for it. ");
        else
            plan.lines.push_back(std::move(line));
    }
    return plan;
}

} // namespace engine
