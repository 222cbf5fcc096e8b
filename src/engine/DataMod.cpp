#include "engine/DataMod.h"

#include "engine/DBUpdate.h"
#include "engine/RecordWords.h"
#include "engine/RestoreLeftovers.h"
#include "engine/SchoolRelations.h"
#include "engine/Tables.h"
#include "engine/ValueChecks.h"
#include "foundation/Config.h"
#include "foundation/Installation.h"
#include "foundation/VelDBISAM.h"
#include "foundation/Velkor.h"
#include "platform/db/Crypto.h"
#include "platform/db/EngineCode.h"
#include "platform/db/KeyWording.h"
#include "platform/db/Relations.h"
#include "platform/db/Schema.h"
#include "platform/errors/Exceptions.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QDateTime>
#include <QFileInfo>

TDM *DM = nullptr;
std::function<void()> RefreshControlsHook;

namespace {

// The tables whose presence makes a folder a data folder, in the order they are tested; Holidays
// is not among them.
const char *const kRequiredTables[] = {
    "Attendance",     "AccountsReceivable",
    "Buildings",      "Classes",
    "ClassTimes",     "ClassTypes",
    "GradeBook",      "Groups",
    "Instructors",    "Requirements",
    "Rooms",          "Security",
    "StudentClasses", "StudentPreReqs",
    "Students",       "StudentDiscipline",
    "StudentHealth",  "Users",
    "Terms",
};

// The in-memory table that schedule grids are copied into for the report templates: a key, then
// per grid column the cell's colour number, a TAB and the cell's text. Its fields have no size
// limit: the table lives only in memory, and a cut cell would print a wrong room.
db::TableDef scheduleTableDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Schedule");
    def.description = def.name;
    const auto text = [](const char *name, bool required) {
        db::FieldDef f;
        f.name = QString::fromLatin1(name);
        f.required = required;
        return f;
    };
    def.fields = {text("Key", false), text("StartTime", true), text("EndTime", true)};
    for (const char *day : {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"})
        def.fields.push_back(text(day, false));
    return def;
}

} // namespace

TDM::TDM(QObject *parent) : QObject(parent)
{
    tblScheduleTmp.setSchemaName(db::kMemorySchema);
    for (db::Query *roomTypes : {&qry2, &qry3}) {
        roomTypes->addSql(QStringLiteral("SELECT DISTINCT RoomType FROM Rooms"));
        roomTypes->addSql(QStringLiteral("ORDER BY RoomType"));
    }
    // The reports give this query the SQL of their templates, text from outside the program.
    qryReport.setSql(QStringLiteral("SELECT * FROM Classes"));
    qryReport.setAccess(db::SqlAccess::ReadOnly);
    // The global is set before the creation handler runs, so that what the creation calls (the
    // main window's refresh) reaches the module through DM.
    DM = this;
    // Creation converts the old scheduler times of the settings through this generator.
    CreateClassTimesHook = [this](int Interval, const QString &Days, int Start, int End) {
        CreateClassTimes(Interval, Days, Start, End);
    };
    engine::InstallKeyWording();
    engine::InstallRelations();
    engine::InstallValueRules();
    err::guarded([this] { DataModule1Create(this); });
}

TDM::~TDM()
{
    DataModule1Destroy(this);
    if (DM == this)
        DM = nullptr;
    CreateClassTimesHook = nullptr;
    db::setKeyWording({});
    db::setRelations({});
}

void TDM::DataModule1Create(QObject *)
{
    DB.disconnect();
    OpenDatabase();
    RemoveRestoreLeftovers(*this);
    CreateScheduleTable();
    AppConfig->UpgradeSchedulerTimes();
    RecordLogin();
    if (RefreshControlsHook)
        RefreshControlsHook();
}

void TDM::DataModule1Destroy(QObject *)
{
    if (!DB.isConnected())
        return;
    try {
        RecordLogout();
        DB.setTablesPassword(QString());
        tblSecure.close();
        if (db::tableExists(DB, tblScheduleTmp.tableName(), db::kMemorySchema)) {
            tblScheduleTmp.close();
            db::deleteTable(DB, tblScheduleTmp.tableName(), db::kMemorySchema);
        }
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(QString::fromLocal8Bit(e.what()));
    }
}

void TDM::CreateScheduleTable()
{
    tblScheduleTmp.close();
    if (db::tableExists(DB, tblScheduleTmp.tableName(), db::kMemorySchema))
        db::deleteTable(DB, tblScheduleTmp.tableName(), db::kMemorySchema);
    db::createTable(DB, scheduleTableDef(), db::kMemorySchema);
    tblScheduleTmp.open();
    m_scheduleTableMade = true;
}

void TDM::OpenDatabase()
{
    DB.disconnect();
    DB.setDirectory(AppConfig->DataDir);
    DB.setTablesPassword(Installation().TablesPassword);
    // SQLite upgrades through the connection itself, so the database connects before the
    // upgrade rather than after it.
    DB.connect();
    try {
        ui::WaitCursor wait;
        {
            // An older folder's rows are carried forward as they stand, whatever they name.
            const db::RelationsLifted lifted;
            UpdateDatabase(*this);
        }
        // The in-memory table lives on the connection; a reopened database gets it again.
        if (m_scheduleTableMade)
            CreateScheduleTable();
    } catch (...) {
        DB.disconnect();
        throw;
    }
}

namespace {

// The module's data-set components by name, tables in declaration order before the queries.
template<typename T> struct NamedComponent
{
    const char *name;
    T TDM::*member;
};

constexpr NamedComponent<db::Table> kTableComponents[] = {
    {"tblClasses", &TDM::tblClasses},
    {"tblRooms", &TDM::tblRooms},
    {"tblInstructors", &TDM::tblInstructors},
    {"tblUsers", &TDM::tblUsers},
    {"tblStudents", &TDM::tblStudents},
    {"tblTerms", &TDM::tblTerms},
    {"tblBuildings", &TDM::tblBuildings},
    {"tblSecure", &TDM::tblSecure},
    {"tblStudentClasses", &TDM::tblStudentClasses},
    {"tblStudentPreReqs", &TDM::tblStudentPreReqs},
    {"tblClassTypes", &TDM::tblClassTypes},
    {"tblScheduleTmp", &TDM::tblScheduleTmp},
    {"tblAttendance", &TDM::tblAttendance},
    {"tblGroups", &TDM::tblGroups},
    {"tblClassTimes", &TDM::tblClassTimes},
    {"tblGradeBook", &TDM::tblGradeBook},
    {"tblRequirements", &TDM::tblRequirements},
    {"tblHolidays", &TDM::tblHolidays},
    {"tblStudentDiscipline", &TDM::tblStudentDiscipline},
    {"tblStudentHealth", &TDM::tblStudentHealth},
    {"tblAccountsReceivable", &TDM::tblAccountsReceivable},
};

constexpr NamedComponent<db::Query> kQueryComponents[] = {
    {"qry", &TDM::qry},   {"qryFind", &TDM::qryFind},     {"qry2", &TDM::qry2},
    {"qry3", &TDM::qry3}, {"qryReport", &TDM::qryReport},
};

} // namespace

std::vector<db::Table *> TDM::TableComponents()
{
    std::vector<db::Table *> tables;
    for (const auto &component : kTableComponents)
        tables.push_back(&(this->*component.member));
    return tables;
}

QString TDM::ComponentName(const db::DataSet *set) const
{
    for (const auto &component : kTableComponents)
        if (&(this->*component.member) == set)
            return QString::fromLatin1(component.name);
    for (const auto &component : kQueryComponents)
        if (&(this->*component.member) == set)
            return QString::fromLatin1(component.name);
    return {};
}

db::Table *TDM::tableOf(const QString &name)
{
    const QString wanted = db::tableNameOf(name);
    for (db::Table *table : TableComponents())
        if (table->schemaName().isEmpty()
            && db::tableNameOf(table->tableName()).compare(wanted, Qt::CaseInsensitive) == 0)
            return table;
    throw err::EngineError(db::EngineCode::TableMissing,
                           QStringLiteral("'%1' is not a table of the data folder").arg(name));
}

bool TDM::AllDataFilesExist()
{
    if (!QFileInfo::exists(AppConfig->DataDir + db::kDatabaseFileName))
        return false;
    try {
        db::Database folder;
        folder.setDirectory(AppConfig->DataDir);
        folder.connect();
        for (const char *name : kRequiredTables)
            if (!db::tableExists(folder, QString::fromLatin1(name)))
                return false;
        return true;
    } catch (const err::EngineError &) {
        return false;
    }
}

bool TDM::ClassesTableEmpty()
{
    OpenTable(tblClasses);
    if (!tblClasses.active())
        return false;
    tblClasses.refresh();
    return tblClasses.isEmpty();
}

db::Field TDM::tblSecureLoginID()
{
    return tblSecure.fieldByName(QStringLiteral("LoginID"));
}

db::Field TDM::tblSecurePassword()
{
    return tblSecure.fieldByName(QStringLiteral("Password"));
}

namespace {

// Marks the text of a whole password before it is hashed. It starts with a control character
// that no password typed before had, so a hash made from a cut password never matches the
// marked text and a marked hash never matches a cut one: the cut form is tried only for hashes
// made from cut passwords.
const QString kWholePasswordMark = QChar(0x01) + QStringLiteral("whole:");

} // namespace

QString LoginPasswordText(const QString &typed)
{
    return typed.trimmed();
}

QString StoredPasswordText(const QString &typed)
{
    return kWholePasswordMark + LoginPasswordText(typed);
}

bool LoginPasswordMatches(const QString &stored, const QString &typed)
{
    const QString whole = LoginPasswordText(typed);
    if (whole.isEmpty() || whole.size() > engine::kPasswordMaxLength)
        return false;
    return db::verifyPassword(stored, StoredPasswordText(whole))
        || db::verifyPassword(stored, whole.left(engine::kPasswordLength));
}

QString PasswordTooLongMessage(const QString &typed)
{
    if (LoginPasswordText(typed).size() <= engine::kPasswordMaxLength)
        return {};
    return QStringLiteral("A password may have at most %1 characters.")
        .arg(engine::kPasswordMaxLength);
}

bool TDM::ChangePassword(const QString &LoginID, const QString &OldPassword,
                         const QString &NewPassword)
{
    OpenTable(tblSecure);
    tblSecure.setIndexName(QString());
    if (!tblSecure.findKey({LoginID}))
        return false;
    if (!LoginPasswordMatches(tblSecurePassword().asString(), OldPassword))
        return false;
    const QString typed = LoginPasswordText(NewPassword);
    if (typed.isEmpty() || !PasswordTooLongMessage(typed).isEmpty())
        return false;
    tblSecure.edit();
    tblSecurePassword().setAsString(StoredPasswordText(typed));
    tblSecure.post();
    tblSecure.flushBuffers();
    return true;
}

void TDM::writeUserLog(bool login)
{
    tblUsers.setIndexName(QString());
    const QString user = GetWindowsUserName();
    if (tblUsers.findKey({user.left(engine::kLoginWidth)}))
        tblUsers.edit();
    else
        tblUsers.append();
    tblUsers.fieldByName(QStringLiteral("LoginID")).setAsString(user);
    const QDateTime now = QDateTime::currentDateTime();
    if (login) {
        tblUsers.fieldByName(QStringLiteral("LastIn")).setAsDateTime(now);
        tblUsers.fieldByName(QStringLiteral("LastOut")).clear();
    } else {
        tblUsers.fieldByName(QStringLiteral("LastOut")).setAsDateTime(now);
    }
    tblUsers.post();
    tblUsers.flushBuffers();
}

void TDM::RecordLogin()
{
    OpenTable(tblUsers);
    writeUserLog(true);
}

void TDM::RecordLogout()
{
    OpenTable(tblUsers);
    tblUsers.open();
    tblUsers.refresh();
    if (tblUsers.active())
        writeUserLog(false);
}
