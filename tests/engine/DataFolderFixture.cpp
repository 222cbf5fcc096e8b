/*
 * Builds a test data folder and environment and tears it down again. The constructor creates app/,
 * data/ and home/ in a temporary folder and points HOME and the XDG settings and data variables
 * into it. It also sets the global AppConfig, AppDir and DataDir to match. Tests fill the database
 * through a setup connection that is made on first use. openDataModule then closes that connection
 * and creates the global data module on the same folder. The destructor closes both, resets
 * AppConfig and puts the saved environment back.
 */
#include "DataFolderFixture.h"

#include "engine/Tables.h"
#include "foundation/Config.h"
#include "foundation/ExceptionFilterUnit.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QDir>

#include <gtest/gtest.h>

DataFolderFixture::DataFolderFixture()
{
    // Errors that creation hands to the program's error handling show as "Error..." boxes.
    static const bool filterRegistered = [] {
        RegisterExceptionFilter();
        return true;
    }();
    Q_UNUSED(filterRegistered);
    const QString home = root.filePath(QStringLiteral("home"));
    // nullopt marks a variable that was unset, so the destructor can unset it again instead of
    // setting it to an empty value.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        m_savedEnvironment[name]
            = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    for (const char *folder : {"app", "data", "home"})
        QDir(root.path()).mkpath(QLatin1String(folder));
    // A fresh config for each fixture, so settings changed by one test (IsAdmin, SchedulingType)
    // do not reach the next.
    AppConfig = std::make_unique<TConfig>();
    AppDir = appDir();
    AppConfig->DataDir = dataDir();
}

DataFolderFixture::~DataFolderFixture()
{
    // Closing the data module also clears the global DM pointer, so nothing keeps pointing at the
    // destroyed module.
    closeDataModule();
    m_setup.reset();
    AppConfig.reset();
    for (const auto &[name, value] : m_savedEnvironment) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

QString DataFolderFixture::appDir() const
{
    return root.path() + QStringLiteral("/app/");
}

QString DataFolderFixture::dataDir() const
{
    return root.path() + QStringLiteral("/data/");
}

db::Database &DataFolderFixture::setupDatabase()
{
    // Connects once and then reuses the connection until closeSetupDatabase or the destructor
    // drops it.
    if (!m_setup) {
        m_setup = std::make_unique<db::Database>();
        m_setup->setDirectory(dataDir());
        m_setup->connect();
    }
    return *m_setup;
}

void DataFolderFixture::closeSetupDatabase()
{
    m_setup.reset();
}

void DataFolderFixture::createCurrentTables()
{
    engine::CreateDataTables(setupDatabase());
}

void DataFolderFixture::createTable(const db::TableDef &def)
{
    db::createTable(setupDatabase(), def);
}

void DataFolderFixture::addRows(const QString &table, const std::vector<QVariantList> &rows)
{
    db::Table t(setupDatabase(), table);
    t.open();
    for (const QVariantList &row : rows)
        t.appendRecord(row);
}

TDM &DataFolderFixture::openDataModule()
{
    // The setup connection is closed first, so the module opens a data folder that no other
    // connection is using.
    closeSetupDatabase();
    m_dm = std::make_unique<TDM>();
    // Points the global DM at the fixture's module, as the start-up code expects.
    DM = m_dm.get();
    return *m_dm;
}

void DataFolderFixture::closeDataModule()
{
    m_dm.reset();
    DM = nullptr;
}

QStringList DataFolderFixture::rowsOf(const QString &table, const QString &orderBy)
{
    // Reads through the data module's connection while it is open. Otherwise it uses the setup
    // connection, which this call reconnects if needed.
    db::Query q(m_dm ? m_dm->DB : setupDatabase());
    // The table name is quoted. orderBy goes in as it is, so it may be a list of columns.
    q.setSql(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(table, orderBy));
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList fields;
        for (int i = 0; i < q.fieldCount(); ++i)
            fields << q.field(i).displayText();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}
