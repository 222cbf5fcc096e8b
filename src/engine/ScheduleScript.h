#pragma once

#include "platform/db/Field.h"

#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class TDM;

// The schedule script (the template of a planner item's text): blocks "{...}" that stay only
// when their first token "%Name%" has a value, and tokens "%Name%" that take the value of a
// field of the current class.
namespace engine {

// The Classes field that `token` names ("Class" names Description), or null for no field.
const char *ScheduleScriptField(const QString &token);

// Expands `script`, taking each token's value from `valueOf`.
QString ExpandScript(const QString &script, const std::function<QString(const QString &)> &valueOf);

// TDM::ExpandScheduleScript for many rows of the data module's Classes table under one script:
// where each field's value goes is worked out once for each set of empty fields, then every row
// only has its values put in their places. A row whose values hold marks of the script ("{",
// "}", "%") is expanded by TDM::ExpandScheduleScript itself. Made while Classes is open; lives
// while the script and the table's fields stay as they are.
class ScheduleScriptExpander
{
public:
    explicit ScheduleScriptExpander(TDM &dm);
    QString expandCurrentRow();

private:
    static constexpr int kFields = 4;
    std::optional<QString> plan(int nonEmpty);

    TDM &m_dm;
    const QString m_script;
    // The fields that the script's own text can name, in ScheduleScriptField's order.
    std::array<std::optional<db::Field>, kFields> m_fields;
    // By the set of non-empty fields: the expansion with each field's value as a stand-in
    // character; none where a token would be made of a value.
    QHash<int, std::optional<QString>> m_plans;
};

} // namespace engine
