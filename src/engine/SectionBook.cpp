/*
 * Caches every section of Classes and every enrolment, so a run that enrols many students can find
 * candidates in memory. read rebuilds the caches from two queries. refresh rebuilds them only when
 * the database's data version has moved. countEnrolment adds the run's own enrolments to the
 * counts, so isFull and firstCombination see them without rereading. firstCombination assembles a
 * CombinationRequest from the cache and takes the first line CombinationSearch yields.
 */
#include "engine/SectionBook.h"

#include "engine/DataMod.h"
#include "engine/DataModRows.h"
#include "foundation/Config.h"
#include "foundation/VelStrings.h"

#include <QSet>

namespace engine {

void SectionBook::refresh(TDM &dm)
{
    // m_dataVersion is empty until the first read, so the first refresh always reads.
    if (m_dataVersion != dm.DB.dataVersion())
        read(dm);
}

void SectionBook::read(TDM &dm)
{
    // The version is recorded before the queries run.
    m_dataVersion = dm.DB.dataVersion();
    // The settings are copied here, so a later change of them takes effect only at the next read.
    m_userIsAdmin = AppConfig->IsAdmin;
    m_byGroups = AppConfig->SchedulingType == 1;
    // Every cache is emptied first, so a reread does not count the same enrolments twice.
    m_sections.clear();
    m_sectionsOfType.clear();
    m_sectionOfKey.clear();
    m_enrolled.clear();
    m_classesOf.clear();

    // The order of the index "ClassType": rows of one type in the order they were stored.
    db::Query sections(dm.DB);
    sections.setSql(QStringLiteral("SELECT Class, ClassType, Term, Days, StartTime, EndTime, "
                                   "Capacity, Security FROM Classes ORDER BY ClassType, rowid"));
    sections.open();
    // These fields are fetched once and read inside the loop for whichever row is current.
    const db::Field capacity = sections.fieldByName(QStringLiteral("Capacity"));
    const db::Field security = sections.fieldByName(QStringLiteral("Security"));
    for (sections.first(); !sections.eof(); sections.next()) {
        Section section;
        // Assigns only the SectionFields part of the CombinationSection; the next line sets
        // adminOnly.
        static_cast<SectionFields &>(section.fields) = sectionFieldsOf(sections);
        section.fields.adminOnly = security.asString() == QLatin1String("A");
        section.capacity = capacity.asInteger();
        // The size before push_back is the new section's index in m_sections. When two sections
        // share a key, m_sectionOfKey keeps the later one.
        m_sectionsOfType[section.fields.classType].push_back(m_sections.size());
        m_sectionOfKey.insert(section.fields.key, m_sections.size());
        m_sections.push_back(std::move(section));
    }
    sections.close();

    db::Query enrolments(dm.DB);
    enrolments.setSql(QStringLiteral("SELECT StudentID, Class FROM StudentClasses"));
    enrolments.open();
    for (enrolments.first(); !enrolments.eof(); enrolments.next()) {
        const QString cls = enrolments.field(1).asString();
        // Classes absent from m_sections are counted too; lookups by section key simply never
        // reach them.
        ++m_enrolled[cls];
        m_classesOf[enrolments.field(0).asString()] << cls;
    }
    enrolments.close();
}

// By students, a section with capacity 20 and 20 enrolments is full. By groups, a single enrolment
// fills it.
bool SectionBook::isFull(const Section &section) const
{
    const qint64 enrolled = m_enrolled.value(section.fields.key);
    // By groups a section takes one group: any enrolment fills it.
    return m_byGroups ? enrolled > 0 : section.capacity <= enrolled;
}

// The student's current classes that are in the cache become kept classes; unknown ones are
// skipped. A type repeated in classTypes adds its sections only once, while wantedTypes keeps the
// repeats.
std::optional<QString> SectionBook::firstCombination(const QStringList &classTypes,
                                                     const QString &studentID) const
{
    CombinationRequest request;
    request.wantedTypes = classTypes;
    request.userIsAdmin = m_userIsAdmin;
    for (const QString &cls : m_classesOf.value(studentID)) {
        const auto found = m_sectionOfKey.constFind(cls);
        if (found != m_sectionOfKey.cend())
            request.keptClasses.push_back(m_sections[*found].fields);
    }
    QSet<QString> typesRead;
    for (const QString &classType : classTypes) {
        if (typesRead.contains(classType))
            continue;
        typesRead.insert(classType);
        for (const std::size_t index : m_sectionsOfType.value(classType)) {
            CombinationSection section = m_sections[index].fields;
            // Fullness is computed now rather than at read time, so enrolments added through
            // countEnrolment count.
            section.full = isFull(m_sections[index]);
            request.sections.push_back(std::move(section));
        }
    }
    return CombinationSearch(request).firstLine();
}

// Empty types are skipped. The result keeps the order in which each type first appears.
QStringList SectionBook::typesWithoutSections(const QStringList &classTypes) const
{
    QStringList missing;
    for (const QString &classType : classTypes)
        if (!classType.isEmpty() && !m_sectionsOfType.contains(classType)
            && !missing.contains(classType))
            missing << classType;
    return missing;
}

// Example: the line "A\tB" adds one to the counts of A and B and appends both to the student's
// classes. m_dataVersion is left as it was.
void SectionBook::countEnrolment(const QString &studentID, const QString &classLine)
{
    const QChar tab(u'\t');
    const int count = CountFields(classLine, tab);
    QStringList &classes = m_classesOf[studentID];
    for (int i = 0; i < count; ++i) {
        const QString cls = GetCsvField(classLine, tab, i);
        ++m_enrolled[cls];
        classes << cls;
    }
}

} // namespace engine
