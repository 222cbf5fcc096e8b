#include "engine/SectionBook.h"

#include "engine/DataMod.h"
#include "engine/DataModRows.h"
#include "foundation/Config.h"
#include "foundation/VelStrings.h"

#include <QSet>

namespace engine {

void SectionBook::refresh(TDM &dm)
{
    if (m_dataVersion != dm.DB.dataVersion())
        read(dm);
}

void SectionBook::read(TDM &dm)
{
    m_dataVersion = dm.DB.dataVersion();
    m_userIsAdmin = AppConfig->IsAdmin;
    m_byGroups = AppConfig->SchedulingType == 1;
    m_sections.clear();
    m_sectionsOfType.clear();
    m_enrolled.clear();

    // The order of the index "ClassType": rows of one type in the order they were stored.
    db::Query sections(dm.DB);
    sections.setSql(QStringLiteral("SELECT Class, ClassType, Term, Days, StartTime, EndTime, "
                                   "Capacity, Security FROM Classes ORDER BY ClassType, rowid"));
    sections.open();
    const db::Field capacity = sections.fieldByName(QStringLiteral("Capacity"));
    const db::Field security = sections.fieldByName(QStringLiteral("Security"));
    for (sections.first(); !sections.eof(); sections.next()) {
        Section section;
        static_cast<SectionFields &>(section.fields) = sectionFieldsOf(sections);
        section.fields.adminOnly = security.asString() == QLatin1String("A");
        section.capacity = capacity.asInteger();
        m_sectionsOfType[section.fields.classType].push_back(m_sections.size());
        m_sections.push_back(std::move(section));
    }
    sections.close();

    db::Query counts(dm.DB);
    counts.setSql(QStringLiteral("SELECT Class, Count(*) FROM StudentClasses GROUP BY Class"));
    counts.open();
    for (counts.first(); !counts.eof(); counts.next())
        m_enrolled.insert(counts.field(0).asString(), counts.field(1).asInteger());
    counts.close();
}

bool SectionBook::isFull(const Section &section) const
{
    const qint64 enrolled = m_enrolled.value(section.fields.key);
    // By groups a section takes one group: any enrolment fills it.
    return m_byGroups ? enrolled > 0 : section.capacity <= enrolled;
}

std::optional<QString> SectionBook::firstCombination(const QStringList &classTypes) const
{
    CombinationRequest request;
    request.wantedTypes = classTypes;
    request.userIsAdmin = m_userIsAdmin;
    QSet<QString> typesRead;
    for (const QString &classType : classTypes) {
        if (typesRead.contains(classType))
            continue;
        typesRead.insert(classType);
        for (const std::size_t index : m_sectionsOfType.value(classType)) {
            CombinationSection section = m_sections[index].fields;
            section.full = isFull(m_sections[index]);
            request.sections.push_back(std::move(section));
        }
    }
    return CombinationSearch(request).firstLine();
}

void SectionBook::countEnrolment(const QString &classLine)
{
    const QChar tab(u'\t');
    const int count = CountFields(classLine, tab);
    for (int i = 0; i < count; ++i)
        ++m_enrolled[GetCsvField(classLine, tab, i)];
}

} // namespace engine
