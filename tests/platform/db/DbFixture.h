#pragma once

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dbtest {

// The time limit of user SQL in a case that checks another limit: no run on a loaded machine
// comes near it, so the case's own limit always ends the query first.
constexpr int kUnreachableTimeLimitMs = 10 * 60 * 1000;

// A connected database in a fresh temporary data folder.
class DbFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.setDirectory(dir.path());
        db.connect();
    }

    // A small classes table: key Class (string 15), a few typed fields and two indexes.
    static db::TableDef classesDef()
    {
        using db::FieldType;
        db::TableDef def;
        def.name = QStringLiteral("Classes");
        def.description = QStringLiteral("Classes");
        def.versionMajor = 1;
        def.versionMinor = 7;
        def.fields = {
            {.name = "Class", .size = 15, .required = true},
            {.name = "Room", .size = 10},
            {.name = "Capacity", .type = FieldType::Integer},
            {.name = "StartTime", .type = FieldType::Time},
            {.name = "StartDate", .type = FieldType::Date},
            {.name = "Paid", .type = FieldType::Boolean, .defaultValue = "False"},
            {.name = "Cost", .type = FieldType::Currency},
        };
        def.indexes = {
            {.name = "", .fields = "Class", .primary = true},
            {.name = "RoomDate",
             .fields = "Room;StartDate",
             .compression = db::IndexCompression::Full},
            {.name = "Capacity",
             .fields = "Capacity",
             .compression = db::IndexCompression::Duplicate},
        };
        return def;
    }

    // Appends rows of (Class, Room, Capacity, StartTime, StartDate) to an open table.
    static void addClasses(db::Table &table, const std::vector<QVariantList> &rows)
    {
        for (const QVariantList &row : rows)
            table.appendRecord(row);
    }

    QTemporaryDir dir;
    db::Database db;
};

} // namespace dbtest
