#include "engine/ValueChecks.h"

#include "engine/Tables.h"
#include "foundation/Include.h"
#include "platform/db/ValueRules.h"

namespace engine {

namespace {

struct NotNegative
{
    const char *table;
    const char *field;
};

// Seats and grades below zero mean nothing. An amount of accounts receivable may be below zero:
// a credit note or a refund is written as one.
constexpr NotNegative kNotNegative[] = {
    {"Classes", "Capacity"},
    {"Rooms", "Capacity"},
    {"Groups", "Capacity"},
    {"GradeBook", "PercentGrade"},
};

const db::TableDef *tableOf(const QString &name)
{
    for (const db::TableDef &def : CurrentTables())
        if (def.name.compare(db::tableNameOf(name), Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

} // namespace

void InstallValueRules()
{
    db::ValueRules rules;
    rules.keyFields = [](const QString &table) {
        const db::TableDef *def = tableOf(table);
        const db::IndexDef *primary = def ? def->index(QString()) : nullptr;
        return primary && primary->primary ? primary->fieldList() : QStringList();
    };
    rules.notNegative = [](const QString &table) {
        QStringList fields;
        for (const NotNegative &rule : kNotNegative)
            if (table.compare(QLatin1String(rule.table), Qt::CaseInsensitive) == 0)
                fields << QLatin1String(rule.field);
        return fields;
    };
    rules.negativeMessage = [](const QString &, const QString &field) {
        return TranslateText(QStringLiteral("%1 must not be negative.")).arg(field);
    };
    db::setValueRules(std::move(rules));
}

} // namespace engine
