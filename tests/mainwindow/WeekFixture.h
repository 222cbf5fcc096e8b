#pragma once

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/Schedule.h"
#include "mainwindow/fMain.h"
#include "platform/db/Query.h"
#include "platform/widgets/PlannerWidget.h"

#include "MainWindowFixture.h"

#include <memory>

// A main window over a small week: five days, two periods and a break, three classes of the
// term "Fall" (one named with a double quote, one with a single quote) and one of "Spring", three
// students with their enrolments. Security is off.
class WeekFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        loadSettings();
        AppConfig->DaysOfWeek = QStringLiteral("Mo,Tu,We,Th,Fr");
        AppConfig->HalfHourSched = false;
        // A class shows its description, here its name.
        AppConfig->ScheduleScript = QStringLiteral("%Class%");
        AppConfig->IsAdmin = true;
        createTables(R"(
INSERT INTO ClassTimes (StartTime, EndTime, Day, Description, Break) VALUES
  ('08:00', '08:50', '', '', 0), ('08:50', '09:40', '', '', 0), ('09:40', '10:00', '', 'Recess', 1);
INSERT INTO Classes (Class, Room, Instructor, Term, Days, StartTime, EndTime, Capacity) VALUES
  ('C1', 'R1', 'I1', 'Fall', 'Mo,We', '08:00', '08:50', 5),
  ('Art "B"', 'R2', 'I2', 'Fall', 'Tu', '08:50', '09:40', 5),
  ('O''Hara', 'R2', 'I1', 'Fall', 'Fr', '08:00', '08:50', 5),
  ('C9', 'R1', 'I2', 'Spring', 'Mo', '08:50', '09:40', 5);
UPDATE Classes SET Description = Class;
INSERT INTO Students (StudentID, Name, Classifications) VALUES
  ('S1', 'Ann', 'Senior'), ('S2', 'Bo', 'Junior'), ('S3', 'Cy', 'O''Neil group');
INSERT INTO StudentClasses (StudentID, Class) VALUES
  ('S1', 'C1'), ('S1', 'Art "B"'), ('S2', 'C1'), ('S3', 'C9');
INSERT INTO Rooms (RoomID) VALUES ('R1'), ('R2');
INSERT INTO Terms (TermID) VALUES ('Fall'), ('Spring');
)");
        ScheduleFilter->TermFilter = QStringLiteral("Fall");
        ScheduleFilter->DateFilterType = 0;
        openProgram();
    }

    // The keys of the planner's class items, in the planner's order.
    QStringList plannerClasses() const
    {
        QStringList keys;
        const widgets::PlannerItems &items = form->Planner1->items();
        for (int i = 0; i < items.count(); ++i)
            if (!items.at(i)->key().isEmpty())
                keys << items.at(i)->key();
        return keys;
    }
};
