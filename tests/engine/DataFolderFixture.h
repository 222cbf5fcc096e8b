#pragma once

#include "engine/DataMod.h"
#include "platform/db/Schema.h"

#include "ScriptedDialogs.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A program folder "app/" and a data folder "data/" in a temporary folder, the user's home and
// settings folders pointed inside it, a fresh AppConfig on these folders and scripted dialogs.
// The data folder's database is filled through a connection of the fixture's own (tables made
// from descriptors, rows appended by position); openDataModule() then creates the data module on
// it as start-up does.
class DataFolderFixture
{
public:
    DataFolderFixture();
    ~DataFolderFixture();
    DataFolderFixture(const DataFolderFixture &) = delete;
    DataFolderFixture &operator=(const DataFolderFixture &) = delete;

    QString appDir() const;
    QString dataDir() const;

    // Every table at its current structure, as a new data folder holds them.
    void createCurrentTables();
    void createTable(const db::TableDef &def);
    void addRows(const QString &table, const std::vector<QVariantList> &rows);
    // The fixture's own connection to the data folder (connected on first use).
    db::Database &setupDatabase();
    // Closes the fixture's connection, so the data folder is the data module's alone.
    void closeSetupDatabase();

    TDM &openDataModule();
    void closeDataModule();
    TDM &dm() { return *m_dm; }
    db::Database &database() { return m_dm->DB; }

    // The rows of a table of the data folder in the order of `orderBy`, each row's fields
    // joined by "|" (values as their display texts).
    QStringList rowsOf(const QString &table, const QString &orderBy);

    QTemporaryDir root;
    testing_support::ScopedScriptedDialogs dialogs;

private:
    std::map<const char *, std::optional<QByteArray>> m_savedEnvironment;
    std::unique_ptr<db::Database> m_setup;
    std::unique_ptr<TDM> m_dm;
};
