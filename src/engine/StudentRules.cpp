/*
 * Reads once what the enrolment tests need for one student or group. That is the person's grade,
 * every class type with its grade and prerequisite list, and, when scheduling by students, the
 * types the student has met. After the constructor runs, the tests only look things up in memory.
 * Keys are cut to their table field widths before lookup, so they compare as the table engine
 * stores them.
 */
#include "engine/StudentRules.h"

#include "engine/ClassClash.h"
#include "engine/DataMod.h"
#include "engine/DataModRows.h"
#include "engine/Tables.h"
#include "foundation/Config.h"
#include "platform/db/Characters.h"

namespace engine {

namespace {

// Keys are looked up as the table engine seeks them: cut to the key field's size.
QString keyText(const QString &key, int width)
{
    return db::leftCharacters(key, width);
}

} // namespace

// Any nonzero scheduling setting counts as by groups here. m_grade is set only when the key is
// found in the table.
StudentRules::StudentRules(TDM &dm, const QString &studentID)
    : m_byGroups(AppConfig->SchedulingType != 0)
{
    db::Table &people = m_byGroups ? dm.tblGroups : dm.tblStudents;
    if (findOnPrimary(people, {studentID}))
        m_grade = people.fieldByName(QStringLiteral("Grade")).asString();

    db::Query query(dm.DB);
    query.setSql(
        QStringLiteral("SELECT ClassType, Grade, PreReqs FROM ClassTypes ORDER BY ClassType"));
    query.open();
    // The type list is sized in advance from the query's record count.
    m_types.reserve(size_t(query.recordCount()));
    const db::Field type = query.field(0);
    const db::Field grade = query.field(1);
    const db::Field preReqs = query.field(2);
    for (query.first(); !query.eof(); query.next())
        m_types.push_back({type.asString(), grade.asString(), preReqs.asString()});
    query.close();

    // Groups have no met prerequisites, and preReqsMet answers true by groups.
    if (m_byGroups)
        return;
    query.setSql(QStringLiteral("SELECT Class FROM StudentPreReqs WHERE StudentID = :StudentID"));
    query.setParam(QStringLiteral("StudentID"), keyText(studentID, kKeyWidth));
    query.open();
    for (query.first(); !query.eof(); query.next())
        m_metPreReqs.insert(query.field(0).asString());
}

// The index is built on the first lookup, which `mutable` allows in a const method. When two rows
// share a type, the later row wins.
const StudentRules::TypeRow *StudentRules::typeRow(const QString &classType) const
{
    if (m_typeIndex.isEmpty()) {
        m_typeIndex.reserve(qsizetype(m_types.size()));
        for (size_t i = 0; i < m_types.size(); ++i)
            m_typeIndex.insert(m_types[i].classType, qsizetype(i));
    }
    // The lookup key is cut to the ClassType width. A type with no row gives nullptr.
    const auto found = m_typeIndex.constFind(keyText(classType, kClassTypeWidth));
    return found == m_typeIndex.cend() ? nullptr : &m_types[size_t(found.value())];
}

QString StudentRules::typeGrade(const QString &classType) const
{
    const TypeRow *row = typeRow(classType);
    return row ? row->grade : QString();
}

bool StudentRules::gradeMatches(const QString &grade) const
{
    // An empty grade matches anyone, even a student who is not in the table. Otherwise the person
    // must have a grade that is equal as text.
    return grade.isEmpty() || (m_grade && *m_grade == grade);
}

bool StudentRules::preReqsMet(const QString &classType) const
{
    if (m_byGroups)
        return true;
    const TypeRow *row = typeRow(classType);
    // A class type with no row counts as having its prerequisites met.
    return !row || preReqsMet(*row);
}

bool StudentRules::preReqsMet(const TypeRow &type) const
{
    if (m_byGroups || type.preReqs.isEmpty())
        return true;
    // Every listed type, cut to the key width, must be in the met set; the first one missing gives
    // false.
    for (const QString &item : splitCommaText(type.preReqs))
        if (!m_metPreReqs.contains(keyText(item, kKeyWidth)))
            return false;
    return true;
}

} // namespace engine
