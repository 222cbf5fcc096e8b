#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class TDM;

// What the enrolment rules read about one student (or group) and the class types, read once for
// a whole list of sections or class types rather than once per item. Each test answers as the
// data module's test of the same name does for that student.
namespace engine {

class StudentRules
{
public:
    StudentRules(TDM &dm, const QString &studentID);

    // TDM::GetClassTypeGrade.
    QString typeGrade(const QString &classType) const;
    // TDM::GradeMatches for the student.
    bool gradeMatches(const QString &grade) const;
    // TDM::CheckPreReqs for the student and a class type.
    bool preReqsMet(const QString &classType) const;

private:
    struct TypeRow
    {
        QString grade;
        QString preReqs;
    };

    const TypeRow *typeRow(const QString &classType) const;

    bool m_byGroups = false;
    std::optional<QString> m_grade; // none when the student is not in the table
    QHash<QString, TypeRow> m_types;
    QSet<QString> m_metPreReqs;
};

} // namespace engine
