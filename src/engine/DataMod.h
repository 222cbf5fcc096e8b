#pragma once

#include "engine/AssignmentSearch.h"
#include "engine/ZipComponent.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/DbDataSource.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace widgets {
class ScheduleGridModel;
}

// A data source names the data set that forms bind their controls to.
struct TDataSource
{
    db::DataSet *DataSet = nullptr;
};

// The data module: the one owner of the data folder's database, a table component and a data
// source per table, the working queries, the in-memory "Schedule" table and the zip component.
// Every part of the program reaches the data through it (global DM).
class TDM : public QObject
{
    Q_OBJECT

public:
    // Sets DM, then runs DataModule1Create; an error it raises goes to the program's error
    // handling and the module stays as far as creation got.
    explicit TDM(QObject *parent = nullptr);
    // Runs DataModule1Destroy, then clears DM.
    ~TDM() override;

    void DataModule1Create(QObject *Sender);
    void DataModule1Destroy(QObject *Sender);

    // Components, in declaration order.
    db::Database DB;
    db::Table tblClasses {DB, QStringLiteral("Classes.DAT")};
    db::Table tblRooms {DB, QStringLiteral("Rooms.DAT")};
    db::Query qry {DB};
    TDataSource dsClasses {&tblClasses};
    TDataSource dsRooms {&tblRooms};
    TDataSource DataSourceQ1 {&qry};
    db::Query qryFind {DB};
    db::Table tblInstructors {DB, QStringLiteral("Instructors.DAT")};
    TDataSource dsInstructors {&tblInstructors};
    db::Table tblUsers {DB, QStringLiteral("Users.Dat")};
    TDataSource dsUsers {&tblUsers};
    TZipComponent ZipMaster1;
    db::Table tblStudents {DB, QStringLiteral("Students.DAT")};
    TDataSource dsStudents {&tblStudents};
    db::Table tblTerms {DB, QStringLiteral("Terms.DAT")};
    TDataSource dsTerms {&tblTerms};
    db::Table tblBuildings {DB, QStringLiteral("Buildings.DAT")};
    TDataSource dsBuildings {&tblBuildings};
    db::Table tblSecure {DB, QStringLiteral("Security.DAT")};
    TDataSource dsSecure {&tblSecure};
    db::Table tblStudentClasses {DB, QStringLiteral("StudentClasses.DAT")};
    db::Table tblStudentPreReqs {DB, QStringLiteral("StudentPreReqs.DAT")};
    TDataSource dsStudentClasses {&tblStudentClasses};
    TDataSource dsStudentPreReqs {&tblStudentPreReqs};
    db::Table tblClassTypes {DB, QStringLiteral("ClassTypes.DAT")};
    TDataSource dsClassTypes {&tblClassTypes};
    db::Query qry2 {DB};
    db::Table tblScheduleTmp {DB, QStringLiteral("Schedule")};
    db::Table tblAttendance {DB, QStringLiteral("Attendance")};
    TDataSource dsAttendance {&tblAttendance};
    db::Table tblGroups {DB, QStringLiteral("Groups")};
    TDataSource dsGroups {&tblGroups};
    db::Table tblClassTimes {DB, QStringLiteral("ClassTimes")};
    TDataSource dsClassTimes {&tblClassTimes};
    TDataSource dsqry2 {&qry2};
    db::Query qry3 {DB};
    db::Table tblGradeBook {DB, QStringLiteral("GradeBook")};
    TDataSource dsGradeBook {&tblGradeBook};
    db::Table tblRequirements {DB, QStringLiteral("Requirements")};
    TDataSource dsRequirements {&tblRequirements};
    db::Table tblHolidays {DB, QStringLiteral("Holidays")};
    TDataSource dsHolidays {&tblHolidays};
    db::Query qryReport {DB};
    db::Table tblStudentDiscipline {DB, QStringLiteral("StudentDiscipline")};
    TDataSource dsStudentDiscipline {&tblStudentDiscipline};
    db::Table tblStudentHealth {DB, QStringLiteral("StudentHealth")};
    TDataSource dsStudentHealth {&tblStudentHealth};
    db::Table tblAccountsReceivable {DB, QStringLiteral("AccountsReceivable")};
    TDataSource dsAccountsReceivable {&tblAccountsReceivable};
    // The report data sets, which report templates read as "frxDBDataset1" and
    // "frxDBDataset2"; a report run leaves their data sets open. The windows that run reports
    // point frxDBDataset1 at the data their templates read.
    report::DbDataSource frxDBDataset1 {&tblScheduleTmp};
    report::DbDataSource frxDBDataset2 {&qry};

    // The persistent fields of tblSecure (the table must be open).
    db::Field tblSecureLoginID();
    db::Field tblSecurePassword();

    // Lifecycle, user log and restore.
    void OpenDatabase();
    static bool AllDataFilesExist();
    bool ClassesTableEmpty();
    bool ChangePassword(const QString &LoginID, const QString &OldPassword,
                        const QString &NewPassword);
    void RestoreBackup(const QString &ZipFileName);
    void RecordLogin();
    void RecordLogout();

    // Lookups, lists and class texts.
    int GetClassEnrolmentCount(const QString &Class);
    QString GetClassEmail(const QString &Class);
    QString GetClassTypeGrade(const QString &ClassType);
    QString GetClassesOfType(const QString &ClassType);
    QString GetClassType(const QString &Class);
    int GetClassTypeColor(const QString &ClassType);
    QString GetInstructorName(const QString &InstructorID);
    int GetRoomCapacity(const QString &RoomID);
    QString GetStudentIDByName(const QString &Name);
    bool ClassExists(const QString &Class, const QString &ExtraCondition);
    QString GetClassField(const QString &Token);
    QString ExpandScheduleScript();
    void GetClassInfoText(const QString &Class);
    void CopyGridToScheduleTable(const widgets::ScheduleGridModel &Grid, const QString &Key);
    void FillRoomList(QStringList &List);
    void FillClassList(QStringList &List);
    void FillClassTypeList(QStringList &List);
    void FillStudentClassList(QStringList &List, const QString &Filter);
    void FillStudentList(QStringList &List);
    void FillGroupList(QStringList &List);
    void FillInstructorList(QStringList &List);
    void FillTermList(QStringList &List);

    // Conflict tests and enrolment rules (DataModConflicts.cpp).
    bool ListsIntersect(const QString &ListA, const QString &ListB);
    bool ClassesConflict(const QString &ClassA, const QString &ClassB);
    bool ClassTypesConflict(const QString &ClassA, const QString &ClassB);
    bool FindClassConflict(const QString &Class, const QString &Room);
    bool ClassIsFull(const QString &Class);
    bool GradeMatches(const QString &ID, const QString &Grade);
    bool CanEditClass(const QString &Class);
    bool CheckPreReqs(const QString &StudentID, const QString &ClassOrType, bool IsClassType);
    bool IsEnrolled(const QString &StudentID, const QString &Class);
    void FillAvailableClasses(QStringList &List, const QStringList &Enrolled,
                              const QString &StudentID, bool IgnorePreReqs);
    // Times of day in milliseconds.
    bool InstructorAvailable(const QString &InstructorID, int StartTime, int EndTime);

    // Enrolment and automatic enrolment (DataModEnrol.cpp).
    bool IsEnrolledInClassType(const QString &StudentID, const QString &ClassType);
    void FillEligibleClassTypes(const QString &StudentID, QStringList &List, bool IgnorePreReqs);
    // Stores every class of the TAB-separated list for the student, or none; false when nothing
    // was stored because a row failed (nothing is shown).
    bool EnrolStudentInClasses(const QString &ClassList, const QString &StudentID);
    // ClassTypes and Combinations may be the same list. The combinations are for StudentID, whose
    // present classes all stay: no section of a combination clashes with one of them.
    bool BuildClassCombinations(const QStringList &ClassTypes, QStringList &Combinations,
                                const QString &StudentID);
    // True when ID names a row of Students, or of Groups under scheduling by groups: the only
    // IDs that may be enrolled.
    bool EnrolleeExists(const QString &ID);
    bool SectionConflicts(const QString &Section, const QString &Line);

    // Instructor and room assignment (DataModAssign.cpp).
    void AssignInstructors();
    void AssignRooms();
    // The most candidates either run tries before it stops without changing anything.
    std::uint64_t AssignmentStepBudget = engine::SearchControl::kDefaultStepBudget;
    int CountInstructorTermClasses(const QString &InstructorID, const QString &Term);

    // Group assignment (DataModGroups.cpp).
    void AssignGroups();
    void FindGroupWithRoom(const QString &Group, const QString &Grade, bool &CurrentFull,
                           bool &AllFull);

    // Class-time periods and free-slot lookups (DataModClassTimes.cpp); times of day in
    // milliseconds, Interval in minutes.
    bool CreateClassTimes(int Interval, const QString &Days, int StartTime, int EndTime);
    int NextClassTimeStart(const QString &Days, int Time);
    bool NextRoomID(QString &RoomID);

    // Table upgrade: copies the students' old class lists into enrolment rows; runs only inside
    // the upgrade step that drops those lists, within its transaction.
    bool MigrateStudentClasses();

    // Every table component of the module, in declaration order (the in-memory one included).
    std::vector<db::Table *> TableComponents();
    // The component name of one of the module's tables or queries ("tblStudents"), else empty.
    QString ComponentName(const db::DataSet *set) const;
    // The module's table component of a table of the data folder (name with or without ".DAT",
    // letter case ignored); throws the "table missing" engine error for any other name.
    db::Table *tableOf(const QString &name);

private:
    void CreateScheduleTable();
    void writeUserLog(bool login);

    bool m_scheduleTableMade = false;
};

// The text of a typed login password that counts: the whole of it, trimmed as the login trims
// it. The password change stores it and the login compares against it, so both read a typed
// password alike.
QString LoginPasswordText(const QString &typed);
// What the Password field takes for a password, which the table hashes: the password behind a
// mark that no hash made before whole passwords were kept has.
QString StoredPasswordText(const QString &typed);
// True when `typed` is the password whose hash `stored` holds. A hash made before whole
// passwords were kept (from the password cut to engine::kPasswordLength characters) takes the
// typed password cut alike; a newer hash only the whole password.
bool LoginPasswordMatches(const QString &stored, const QString &typed);
// The message refusing a password longer than engine::kPasswordMaxLength; empty for one that is
// not.
QString PasswordTooLongMessage(const QString &typed);

// The data module of the running program; set while it exists.
extern TDM *DM;

// The main window's refresh (TForm1.RefreshControls), which the data module calls once the
// database is open. The main window fills it at start-up; while it is empty nothing is refreshed.
extern std::function<void()> RefreshControlsHook;
