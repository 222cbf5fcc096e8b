/*
 * Builds a report table of class meetings per key. addKey and its addClass calls record which
 * classes each key has, and readClasses then fetches each distinct class once and expands every
 * key's classes into one Meeting per matching day. readClasses also chooses the shown columns,
 * which headings() and row() both walk, so each cell lines up with its heading. Calls must come in
 * that order: a key before its classes, and readClasses before rowCount or row.
 */
#include "engine/ScheduleMeetings.h"

#include "engine/ScheduleGrid.h"
#include "engine/SqlValues.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace engine {

ScheduleMeetings::ScheduleMeetings(const QStringList &days, const Headings &headings)
    : m_days(days), m_headings(headings)
{
    // The class field equal to the key field (Room or Instructor, case-insensitive) is never a
    // column, because the key column already shows it.
    for (const Field f : {Start, End, Class, Description, Room, Instructor}) {
        const bool isKey
            = (f == Room
               && headings.keyField.compare(QLatin1String("Room"), Qt::CaseInsensitive) == 0)
            || (f == Instructor
                && headings.keyField.compare(QLatin1String("Instructor"), Qt::CaseInsensitive)
                    == 0);
        if (!isKey)
            m_candidates.push_back(f);
    }
}

void ScheduleMeetings::addKey(const QString &key, const QString &name)
{
    m_keys.push_back({key, name, {}});
}

void ScheduleMeetings::addClass(const QString &cls)
{
    // A class added before any key is ignored.
    if (m_keys.empty())
        return;
    // Classes are numbered in order of first appearance and shared by every key that lists them. A
    // repeat within one key is recorded once.
    auto found = m_classIndex.constFind(cls);
    if (found == m_classIndex.constEnd()) {
        found = m_classIndex.insert(cls, int(m_classes.size()));
        m_classes.push_back({});
    }
    std::vector<int> &classes = m_keys.back().classes;
    if (std::find(classes.begin(), classes.end(), *found) == classes.end())
        classes.push_back(*found);
}

void ScheduleMeetings::readClasses(db::Database &db)
{
    db::Query query(db);
    ForEachRowOfKeys(
        query,
        QStringLiteral("SELECT Class, Days, StartTime, EndTime, Description, Room, Instructor "
                       "FROM Classes WHERE Class "),
        m_classIndex.keys(), QString(), [&] {
            // Rows whose class name is not in the index are skipped.
            const auto at = m_classIndex.constFind(query.field(0).asString());
            if (at == m_classIndex.constEnd())
                return;
            ClassRow &row = m_classes[std::size_t(*at)];
            row.days = query.field(1).asString();
            row.startMs = FieldTimeMs(query.field(2));
            // The entries follow the Field order. Both times use "hh:nn", a 24-hour text that
            // sorts correctly as text.
            row.fields = {FormatPeriodTime(row.startMs, QStringLiteral("hh:nn")),
                          FormatPeriodTime(FieldTimeMs(query.field(3)), QStringLiteral("hh:nn")),
                          query.field(0).asString(),
                          query.field(4).asString(),
                          query.field(5).asString(),
                          query.field(6).asString()};
        });
    m_rows.clear();
    for (int k = 0; std::size_t(k) < m_keys.size(); ++k) {
        const std::size_t first = m_rows.size();
        for (const int c : m_keys[std::size_t(k)].classes) {
            const ClassRow &cls = m_classes[std::size_t(c)];
            // A class that no Classes row filled has no fields and yields no meetings.
            if (cls.fields.isEmpty())
                continue;
            // A class meets on a day when its Days text contains that day's abbreviation as a
            // substring.
            for (int d = 0; d < m_days.size(); ++d)
                if (cls.days.contains(m_days.at(d)))
                    m_rows.push_back({k, d, c});
        }
        // Only this key's span is sorted, by day index and then start. The stable sort keeps
        // insertion order for equal starts.
        std::stable_sort(m_rows.begin() + std::ptrdiff_t(first), m_rows.end(),
                         [this](const Meeting &a, const Meeting &b) {
                             if (a.day != b.day)
                                 return a.day < b.day;
                             return m_classes[std::size_t(a.cls)].startMs
                                 < m_classes[std::size_t(b.cls)].startMs;
                         });
    }
    // A column that no row fills is left out.
    m_hasNames = std::any_of(m_rows.begin(), m_rows.end(), [this](const Meeting &m) {
        return !m_keys[std::size_t(m.key)].name.isEmpty();
    });
    m_columns.clear();
    for (const Field f : m_candidates)
        if (std::any_of(m_rows.begin(), m_rows.end(), [&](const Meeting &m) {
                return !m_classes[std::size_t(m.cls)].fields.at(f).isEmpty();
            }))
            m_columns.push_back(f);
}

QStringList ScheduleMeetings::headings() const
{
    QStringList headings {m_headings.key};
    if (m_hasNames)
        headings << m_headings.name;
    headings << m_headings.day;
    // byField is indexed by Field and must keep the enum's order.
    const QString byField[FieldCount]
        = {m_headings.start,       m_headings.end,  m_headings.cls,
           m_headings.description, m_headings.room, m_headings.instructor};
    for (const Field f : m_columns)
        headings << byField[f];
    return headings;
}

QStringList ScheduleMeetings::row(std::size_t index) const
{
    // at() throws for an index at or beyond rowCount().
    const Meeting &m = m_rows.at(index);
    const Key &key = m_keys[std::size_t(m.key)];
    QStringList cells {key.key};
    if (m_hasNames)
        cells << key.name;
    cells << m_days.at(m.day);
    const ClassRow &cls = m_classes[std::size_t(m.cls)];
    for (const Field f : m_columns)
        cells << cls.fields.at(f);
    return cells;
}

} // namespace engine
