#pragma once

#include "platform/report/designer/DesignerDocument.h"

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QTableWidget;

// The report's variables: the query "SQL", the grid-report switch "Schedule" and any others the
// user adds. Edits stay in the editor until Apply, or a click on the grid-report box, makes them
// one edit of the document.
namespace report {

inline const QString kSqlVariable = QStringLiteral("SQL");
inline const QString kScheduleVariable = QStringLiteral("Schedule");

class DesignerVariablesEditor : public QWidget
{
    Q_OBJECT

public:
    explicit DesignerVariablesEditor(DesignerDocument &document, QWidget *parent = nullptr);

    QPlainTextEdit *sqlEdit() const { return m_sql; }
    QCheckBox *scheduleBox() const { return m_schedule; }
    QTableWidget *otherVariables() const { return m_table; }

    // Puts the edited variables into the document; false (with a message) when two have one
    // name.
    bool apply();

private:
    void documentChanged();
    void addRow(const QString &name, const QString &value);

    DesignerDocument &m_document;
    // The variables the editor shows, as the document had them.
    std::vector<Variable> m_shown;
    QPlainTextEdit *m_sql;
    QCheckBox *m_schedule;
    QTableWidget *m_table;
};

} // namespace report
