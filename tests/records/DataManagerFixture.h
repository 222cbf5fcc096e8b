#pragma once

#include "DataFolderFixture.h"
#include "GridRows.h"

#include "foundation/Config.h"
#include "records/DetailGrid.h"
#include "records/fTables.h"

#include <gtest/gtest.h>

#include <memory>

// A data folder with a few rooms, class types and students, the data module on it and the data
// manager open (as its callers create it), with the default entity words.
class DataManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setEntityWords(QStringLiteral("Student"), QStringLiteral("Class"));
        folder.createCurrentTables();
        // RoomID, Description, RoomType, Capacity
        folder.addRows(QStringLiteral("Rooms"),
                       {{"101", "Lab", "Lab", 30},
                        {"102", "Hall", "Hall", 200},
                        {"103", "Studio", "Lab", 12},
                        {"104", "Library", "Quiet", 40},
                        {"105", "Gym", "Hall", 80}});
        // ClassType, Description, PreReqs, Grade, Color
        folder.addRows(QStringLiteral("ClassTypes"),
                       {{"Math", "Mathematics"}, {"Art", "Drawing"}, {"Music", "Music"}});
        folder.addRows(QStringLiteral("Students"), {{"S1", "Ann Smithson"}, {"S2", "Bob"}});
        folder.openDataModule();
    }

    // Classes C1 (Math) and C2 (Art) in room 101 and C3 (Music) in 102, S1 and S2 enrolled in
    // C1.
    void addClassesWithEnrolments()
    {
        // Class, ClassType, Description, Notes, Room
        folder.addRows(QStringLiteral("Classes"),
                       {{"C1", "Math", "Algebra", "", "101"},
                        {"C2", "Art", "Drawing", "", "101"},
                        {"C3", "Music", "Choir", "", "102"}});
        folder.addRows(QStringLiteral("StudentClasses"), {{"S1", "C1"}, {"S2", "C1"}});
    }

    void setEntityWords(const QString &student, const QString &cls)
    {
        AppConfig->StudentTerm = student;
        AppConfig->ClassTerm = cls;
        AppConfig->InstructorTerm = QStringLiteral("Instructor");
        AppConfig->RoomTerm = QStringLiteral("Room");
        AppConfig->TermTerm = QStringLiteral("Term");
        AppConfig->Language = QStringLiteral("English");
    }

    TfrmTables &openForm()
    {
        form = std::make_unique<TfrmTables>();
        return *form;
    }

    // The Detail tab showing a view.
    TfrmTables &showView(int view)
    {
        TfrmTables &f = form ? *form : openForm();
        f.PageControl1->setCurrentWidget(f.tabDetail);
        f.SetViewIndex(view);
        return f;
    }

    // The grid's rows: the fields of each, joined by "|", as the grid shows them.
    QStringList gridRows() { return GridRows(*form->DBGrid1); }

    void selectRows(std::initializer_list<int> rows)
    {
        DetailGridModel &model = *form->DBGrid1->gridModel();
        for (int r : rows)
            model.setData(model.index(r, 0), Qt::Checked, Qt::CheckStateRole);
    }

    DataFolderFixture folder;
    std::unique_ptr<TfrmTables> form;
};
