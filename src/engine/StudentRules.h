#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class TDM;

// What the enrolment rules read about one student (or group) and the class types, read once for
// a whole list of sections or class types rather than once per item. Each test answers as the
// data module's test of the same name does for that student.
namespace engine {

class StudentRules
{
public:
    StudentRules(TDM &dm, const QString &studentID);

    // What the rules read of one class type.
    struct TypeRow
    {
        QString classType;
        QString grade;
        QString preReqs;
    };
    // Every class type, in the order of the table's primary index.
    const std::vector<TypeRow> &types() const { return m_types; }

    // TDM::GetClassTypeGrade.
    QString typeGrade(const QString &classType) const;
    // TDM::GradeMatches for the student.
    bool gradeMatches(const QString &grade) const;
    // TDM::CheckPreReqs for the student and a class type.
    bool preReqsMet(const QString &classType) const;
    // The same test for a class type's row.
    bool preReqsMet(const TypeRow &type) const;

private:
    const TypeRow *typeRow(const QString &classType) const;

    bool m_byGroups = false;
    std::optional<QString> m_grade; // none when the student is not in the table
    std::vector<TypeRow> m_types;
    // Positions in m_types by key, made on the first lookup by key.
    mutable QHash<QString, qsizetype> m_typeIndex;
    QSet<QString> m_metPreReqs;
};

} // namespace engine
