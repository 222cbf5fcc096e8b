/*
 * Solves assignment problems as comma-separated text lines and a backtracking walk.
 * assignInstructors and assignRooms build one line per class: the quoted class key, a cursor k,
 * then the quoted candidates in preference order. finish runs backtrack on a copy and reads each
 * line's chosen candidate back as a (class, candidate) pair. buildClassCombinations enumerates
 * every mix of one section per wanted type as tab lines and keeps the conflict-free, available
 * ones. All search state lives in the lines, which are re-parsed on every access.
 */
#include "SearchTranscription.h"

#include "engine/ClassClash.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace transcription {

namespace {

using engine::AssignmentClass;
using engine::CombinationSection;

// Field `index` of a delimited line: quote aware, outer quotes removed, trimmed.
QString field(const QString &line, QChar delimiter, qsizetype index)
{
    // Quotes toggle `quoted`, so a delimiter inside quotes does not split. An index past the last
    // field yields an empty string. For example, field 2 of "\"A\",0,\"I1\"" gives I1.
    qsizetype current = 0;
    bool quoted = false;
    QString text;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        if (c == delimiter && !quoted) {
            if (current++ == index)
                break;
            continue;
        }
        if (current == index)
            text += c;
    }
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    return text.trimmed();
}

// Replaces field `index` of a comma line by plain comma positions.
QString replaceField(const QString &line, const QString &value, qsizetype index)
{
    // Counts every comma, quoted or not. If the line has fewer fields than `index`, the value is
    // appended to the end.
    qsizetype start = 0;
    for (qsizetype n = 0; n < index; ++n) {
        const qsizetype comma = line.indexOf(u',', start);
        if (comma < 0)
            return line + value;
        start = comma + 1;
    }
    qsizetype end = line.indexOf(u',', start);
    if (end < 0)
        end = line.size();
    return line.left(start) + value + line.mid(end);
}

QString quoted(const QString &key)
{
    return u'"' + key + u'"';
}

// Keeps the first row for a duplicate key. The stored pointers point into `rows`, which must
// outlive the index.
template<typename Row, typename Base>
QHash<QString, const Row *> byKey(const std::vector<Row> &rows, QString Base::*key)
{
    QHash<QString, const Row *> index;
    for (const Row &row : rows)
        if (!index.contains(row.*key))
            index.insert(row.*key, &row);
    return index;
}

// Requires the same term and a shared day, then a start inside the other's half-open interval. So
// 480–530 and 530–580 do not conflict.
template<typename Row> bool classesConflict(const Row &a, const Row &b)
{
    if (a.term != b.term)
        return false;
    if (!engine::listsIntersect(a.days, b.days))
        return false;
    return (a.startMs <= b.startMs && b.startMs < a.endMs)
        || (b.startMs <= a.startMs && a.startMs < b.endMs);
}

using ClashTest = std::function<bool(const QString &, const QString &)>;
using LimitOf = std::function<int(const QString &candidate)>;
using TermOf = std::function<QString(const QString &classKey)>;

Outcome backtrack(QStringList &lines, const ClashTest &clashes, const LimitOf &limitOf,
                  const TermOf &termOf, Clock::time_point deadline)
{
    const qsizetype n = lines.size();
    // Each line holds the cursor k in field 1, and candidate k sits in field k + 2.
    qsizetype i = 1;
    std::uint64_t steps = 0;
    while (i >= 0 && i < n) {
        // Reads the clock only every 1024 steps. The run ends as TimedOut past the deadline.
        if (++steps % 1024 == 0 && Clock::now() > deadline)
            return Outcome::TimedOut;
        int k = field(lines[i], u',', 1).toInt();
        QString candidate = field(lines[i], u',', k + 2);
        const QString cls = field(lines[i], u',', 0);
        bool clash = true;
        while (clash && !candidate.isEmpty()) {
            clash = false;
            // Counts earlier lines holding the same candidate in the same term. The limit applies
            // only when it is above zero.
            int held = 0;
            for (qsizetype j = 0; j < i; ++j) {
                // Each earlier line's current choice is read from its own cursor.
                const QString other = field(lines[j], u',', field(lines[j], u',', 1).toInt() + 2);
                if (other != candidate)
                    continue;
                const QString otherClass = field(lines[j], u',', 0);
                if (clashes(cls, otherClass)) {
                    clash = true;
                    break;
                }
                if (termOf(otherClass) == termOf(cls))
                    ++held;
            }
            const int limit = limitOf(candidate);
            if (!clash && limit > 0 && held >= limit)
                clash = true;
            if (clash)
                candidate = field(lines[i], u',', ++k + 2);
        }
        if (!clash) {
            // The chosen cursor is written back, so a later backtrack resumes from this candidate.
            lines[i] = replaceField(lines[i], QString::number(k), 1);
            ++i;
        } else {
            // Resets this line's cursor and steps back, moving the previous line to its next
            // candidate. Stepping back past the first line means the whole search failed.
            lines[i] = replaceField(lines[i], QStringLiteral("0"), 1);
            if (--i >= 0)
                lines[i] = replaceField(lines[i],
                                        QString::number(field(lines[i], u',', 1).toInt() + 1), 1);
        }
    }
    return i < 0 ? Outcome::Failed : Outcome::Assigned;
}

RunResult finish(RunResult result, const ClashTest &clashes, const LimitOf &limitOf,
                 const TermOf &termOf, Clock::time_point deadline)
{
    // Works on a copy so builtLines keeps the cursors as built. The assignment is filled only when
    // the walk succeeds.
    QStringList lines = result.builtLines;
    result.outcome = backtrack(lines, clashes, limitOf, termOf, deadline);
    if (result.outcome == Outcome::Assigned)
        for (const QString &line : lines)
            result.assignment.emplace_back(field(line, u',', 0),
                                           field(line, u',', field(line, u',', 1).toInt() + 2));
    return result;
}

const QString kNoClasses = QStringLiteral("There are no available classes to assign. ");

} // namespace

QStringList buildClassCombinations(const std::vector<CombinationSection> &classes,
                                   const QStringList &wantedTypes, bool userIsAdmin)
{
    const auto lookup = byKey(classes, &CombinationSection::key);
    QStringList sectionLists;
    QList<qsizetype> counts;
    // Starts at 1 so the loop takes the product of the section counts. Any type with no sections,
    // or no wanted types at all, gives zero lines.
    qsizetype count = wantedTypes.isEmpty() ? 0 : 1;
    for (const QString &type : wantedTypes) {
        QString list;
        for (const CombinationSection &row : classes)
            if (row.classType == type)
                list += (list.isEmpty() ? QString() : QStringLiteral("\t")) + row.key;
        sectionLists << list;
        counts << (list.isEmpty() ? 0 : list.count(u'\t') + 1);
        count *= counts.last();
    }

    QStringList lines;
    lines.reserve(count);
    for (qsizetype r = 0; r < count; ++r) {
        QString line;
        qsizetype below = 1;
        for (qsizetype t = 0; t < wantedTypes.size(); ++t) {
            if (t > 0)
                line += u'\t';
            // Decodes r in mixed radix with the first type as the lowest digit. With counts 2 and
            // 3, r = 4 picks section 0 of the first type and (4 / 2) % 3 = 2 of the second.
            line += field(sectionLists[t], u'\t', (r / below) % counts[t]);
            below *= counts[t];
        }
        lines << line;
    }

    // Compares the section with every other section in the line. Each key must exist in `lookup`.
    const auto sectionConflicts = [&](const QString &section, const QString &line) {
        const qsizetype fields = line.count(u'\t') + 1;
        for (qsizetype g = 0; g < fields; ++g) {
            const QString other = field(line, u'\t', g);
            if (other != section && classesConflict(*lookup.value(section), *lookup.value(other)))
                return true;
        }
        return false;
    };
    QStringList surviving;
    for (const QString &line : lines) {
        const qsizetype fields = line.count(u'\t') + 1;
        bool fails = false;
        for (qsizetype f = 0; f < fields && !fails; ++f) {
            const QString section = field(line, u'\t', f);
            const CombinationSection *row = lookup.value(section);
            // A line is dropped at its first section that conflicts, is full, or is admin-only for
            // a non-admin user.
            fails
                = sectionConflicts(section, line) || row->full || (row->adminOnly && !userIsAdmin);
        }
        if (!fails)
            surviving << line;
    }
    return surviving;
}

RunResult assignInstructors(const std::vector<AssignmentClass> &classes,
                            const std::vector<engine::InstructorOffer> &instructors,
                            bool teachClassMoreThanOnceADay, Clock::time_point deadline)
{
    RunResult result;
    if (classes.empty())
        result.errorText = kNoClasses;
    std::vector<engine::InstructorOffer> query = instructors;
    // Sorts by ascending priority. The sort is stable, so equal priorities keep their input order
    // and candidates follow that preference.
    std::stable_sort(query.begin(), query.end(),
                     [](const auto &a, const auto &b) { return a.priority < b.priority; });

    for (const AssignmentClass &cls : classes) {
        QString candidates;
        bool anyRow = false;
        for (const engine::InstructorOffer &row : query) {
            if (!engine::qualificationsMention(row.classQualifications, cls.classType))
                continue;
            anyRow = true;
            for (const QString &item : engine::splitCommaText(row.classQualifications)) {
                // The MaxClasses test of this step counts the stored classes, which the run has
                // cleared; the search below applies the limit instead.
                if (item == cls.classType
                    && engine::instructorAvailable(row, cls.startMs, cls.endMs)
                    && (row.maxClassSize == 0 || row.maxClassSize >= cls.roomCapacity))
                    candidates += (candidates.isEmpty() ? QString() : QStringLiteral(","))
                        + quoted(row.id);
            }
        }
        // The message is added only when no instructor mentions the type at all, and only once per
        // type. A class whose instructors are all unavailable gets no line.
        if (!anyRow) {
            const QString message
                = cls.classType + QStringLiteral(" has no available instructors for it. ");
            if (!result.errorText.contains(message))
                result.errorText += message;
        }
        if (!candidates.isEmpty())
            result.builtLines << quoted(cls.key) + QStringLiteral(",0,") + candidates;
    }

    const auto classOf = byKey(classes, &AssignmentClass::key);
    const auto instructorOf = byKey(instructors, &engine::InstructorOffer::id);
    // Two classes given to one instructor clash on overlapping times. Unless repeats are allowed,
    // they also clash when they are the same type in the same term on any shared day.
    const ClashTest clashes = [&](const QString &a, const QString &b) {
        const AssignmentClass &x = *classOf.value(a);
        const AssignmentClass &y = *classOf.value(b);
        if (classesConflict(x, y))
            return true;
        return !teachClassMoreThanOnceADay && y.classType == x.classType && y.term == x.term
            && engine::listsIntersect(y.days, x.days);
    };
    return finish(
        result, clashes, [&](const QString &id) { return instructorOf.value(id)->maxClasses; },
        [&](const QString &key) -> QString { return classOf.value(key)->term; }, deadline);
}

RunResult assignRooms(const std::vector<AssignmentClass> &classes,
                      const std::vector<engine::RoomOffer> &rooms, Clock::time_point deadline)
{
    RunResult result;
    if (classes.empty())
        result.errorText = kNoClasses;
    std::vector<AssignmentClass> rows = classes;
    // Classes and rooms are both ordered by room type, then capacity, both descending. Within a
    // type, larger rooms come first among the candidates.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.roomType != b.roomType ? a.roomType > b.roomType : a.capacity > b.capacity;
    });
    std::vector<engine::RoomOffer> roomRows = rooms;
    std::stable_sort(roomRows.begin(), roomRows.end(), [](const auto &a, const auto &b) {
        return a.roomType != b.roomType ? a.roomType > b.roomType : a.capacity > b.capacity;
    });
    for (const AssignmentClass &cls : rows) {
        QString line = quoted(cls.key) + QStringLiteral(",0");
        bool any = false;
        for (const engine::RoomOffer &room : roomRows) {
            // A room qualifies only with a set capacity of at least the class's. An empty class
            // room type accepts any room.
            if (room.capacity && *room.capacity >= cls.capacity
                && (cls.roomType.isEmpty() || room.roomType == cls.roomType)) {
                line += u',' + quoted(room.id);
                any = true;
            }
        }
        if (any)
            result.builtLines << line;
        else
            result.errorText += cls.key + QStringLiteral(" has no rooms available for it. ");
    }

    const auto classOf = byKey(classes, &AssignmentClass::key);
    return finish(
        result,
        [&](const QString &a, const QString &b) {
            return classesConflict(*classOf.value(a), *classOf.value(b));
        },
        [](const QString &) { return 0; },
        [&](const QString &key) -> QString { return classOf.value(key)->term; }, deadline);
}

} // namespace transcription
