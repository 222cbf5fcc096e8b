#pragma once

#include "engine/CombinationSearch.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TDM;

namespace engine {

// Every section of Classes and every enrolment, read in two statements, for a run that enrols
// many students one after the other: each student's candidates are found in memory instead of by
// a lookup per section, and the enrolments follow those the run reports.
// The answers are TDM::BuildClassCombinations' as long as nothing else writes Classes or
// StudentClasses after read(), so a run refreshes it at the start of each write transaction.
class SectionBook
{
public:
    // Reads the sections, their counts, and the user's and the school's settings that decide
    // which sections qualify.
    void read(TDM &dm);
    // read() again, unless another copy of the program has not written the database since:
    // what this one enrolled meanwhile is known through countEnrolment().
    void refresh(TDM &dm);

    // The first line TDM::BuildClassCombinations gives for `classTypes` and `studentID`; none
    // when it gives none.
    std::optional<QString> firstCombination(const QStringList &classTypes,
                                            const QString &studentID) const;

    // The types of `classTypes` that no section has (compared exactly, as the search compares
    // them), each once.
    QStringList typesWithoutSections(const QStringList &classTypes) const;

    // The classes `studentID` is enrolled in, in the order they were read and counted.
    QStringList classesOf(const QString &studentID) const { return m_classesOf.value(studentID); }

    // `studentID` enrolled in each class of the TAB-separated `classLine`.
    void countEnrolment(const QString &studentID, const QString &classLine);

private:
    struct Section
    {
        CombinationSection fields;
        qint64 capacity = 0;
    };

    bool isFull(const Section &section) const;

    std::vector<Section> m_sections; // in the order of the Classes index "ClassType"
    QHash<QString, std::vector<std::size_t>> m_sectionsOfType;
    QHash<QString, std::size_t> m_sectionOfKey;
    QHash<QString, qint64> m_enrolled; // StudentClasses rows per class
    QHash<QString, QStringList> m_classesOf; // StudentClasses rows per student
    std::optional<qint64> m_dataVersion; // of the last read
    bool m_userIsAdmin = false;
    bool m_byGroups = false;
};

} // namespace engine
