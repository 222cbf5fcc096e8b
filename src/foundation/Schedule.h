#pragma once

#include <QString>

#include <memory>

// The schedule view filter: which classes the planner, the schedule exports and the grid reports
// show. It lives in section "Defaults" of the per-user settings file: the constructor reads it
// and the destructor writes it back, so a choice made in one run is there at the next start.
class TSchedule
{
public:
    // Reads the filter keys of IniPath; missing keys give empty texts, 0 and today's date.
    explicit TSchedule(const QString &IniPath);
    // Writes the filter keys back to IniPath; a failed write shows the "Write error" box.
    ~TSchedule();
    TSchedule(const TSchedule &) = delete;
    TSchedule &operator=(const TSchedule &) = delete;

    QString Filter; // the condition the planner applies; empty = none
    QString TermFilter;
    QString DateFilter; // "yyyy-MM-dd"
    QString RoomFilter;
    QString ClassFilter;
    QString StudentFilter; // a student, or a group when scheduling by groups
    QString InstructorFilter;
    QString SQLFilter; // free condition on the Classes table
    int DateFilterType = 0; // 0 = by TermFilter, 1 = by DateFilter

    // "Student: ", "Room: ", "Class: ", "Instructor: " or "SQL: " with the first chosen value of
    // that order and a closing blank; empty when nothing is chosen. It names the stored choices,
    // which need not be the one that Filter applies.
    QString GetFilterCaption() const;

private:
    QString m_iniPath;
};

// Created by TConfig::Load, freed by the configuration's destructor.
extern std::unique_ptr<TSchedule> ScheduleFilter;
