/*
 * Edits a template's variables in a panel: a text box for SQL, a check box for Schedule, and a
 * two-column table for every other variable. documentChanged copies the document's variables into
 * these widgets, but skips the refill when they equal m_shown, so edits not yet applied survive
 * unrelated document edits. apply reads the widgets back into one list, records it as m_shown and
 * hands it to the document. Because m_shown is set before the document is told, a changed signal
 * that carries the same list leaves the widgets as the user left them.
 */
#include "platform/report/designer/DesignerVariablesEditor.h"

#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace report {

DesignerVariablesEditor::DesignerVariablesEditor(DesignerDocument &document, QWidget *parent)
    : QWidget(parent), m_document(document), m_sql(new QPlainTextEdit),
      m_schedule(new QCheckBox(tr("Grid report: the week of each key"))),
      m_table(new QTableWidget(0, 2))
{
    // The hint sits under the box and is also used as the box's tooltip, so the two always say the
    // same.
    auto *scheduleHint = new QLabel(
        tr("Ticked: frxDBDataset1 reads the Schedule grid (a row per time period, a column per "
           "day), filled for each key in the first column of the SQL's rows. Not ticked: "
           "frxDBDataset1 reads the SQL's rows."));
    scheduleHint->setWordWrap(true);
    m_schedule->setToolTip(scheduleHint->text());
    m_table->setHorizontalHeaderLabels({tr("Name"), tr("Value")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    auto *add = new QPushButton(tr("&Add"));
    auto *remove = new QPushButton(tr("&Remove"));
    auto *applyButton = new QPushButton(tr("A&pply"));
    applyButton->setToolTip(tr("Puts the variables into the report; the Data page then lists "
                               "the fields they give"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(applyButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("SQL: the query whose rows the report prints")));
    layout->addWidget(m_sql, 2);
    layout->addWidget(m_schedule);
    layout->addWidget(scheduleHint);
    layout->addWidget(new QLabel(tr("Other variables:")));
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, [this] {
        addRow(QString(), QString());
        // The new row is the last one, so its name cell is opened for typing at once.
        m_table->editItem(m_table->item(m_table->rowCount() - 1, 0));
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // currentRow is -1 when no row is current, so Remove then does nothing.
        if (m_table->currentRow() >= 0)
            m_table->removeRow(m_table->currentRow());
    });
    // The bool that clicked passes is taken and ignored. apply's false result, on a duplicate
    // name, is dropped here because apply has already shown its message.
    connect(applyButton, &QPushButton::clicked, this, err::guard([this](bool) { apply(); }));
    // The grid choice changes what frxDBDataset1 is, so it takes effect as soon as it is made.
    connect(m_schedule, &QCheckBox::clicked, this, err::guard([this](bool) { apply(); }));
    connect(&m_document, &DesignerDocument::changed, this,
            &DesignerVariablesEditor::documentChanged);
    // Fills the widgets once at start; m_shown starts empty, so this returns early only for a
    // template with no variables, whose widgets are already empty.
    documentChanged();
}

void DesignerVariablesEditor::addRow(const QString &name, const QString &value)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, 0, new QTableWidgetItem(name));
    m_table->setItem(row, 1, new QTableWidgetItem(value));
}

void DesignerVariablesEditor::documentChanged()
{
    const Template &t = m_document.report();
    // Other edits of the document leave unapplied edits here alone.
    if (t.variables == m_shown)
        return;
    m_shown = t.variables;
    // The two fixed variables go to their own widgets. The loop below adds only the others to the
    // table, in the document's order, so neither fixed name appears twice.
    m_sql->setPlainText(t.variable(kSqlVariable));
    m_schedule->setChecked(t.boolVariable(kScheduleVariable));
    // Drops the rows of the previous variables before the loop refills the table.
    m_table->setRowCount(0);
    for (const Variable &v : t.variables)
        if (v.name != kSqlVariable && v.name != kScheduleVariable)
            addRow(v.name, v.value);
}

bool DesignerVariablesEditor::apply()
{
    // A scratch Template holding m_shown serves only to ask hasVariable whether each fixed
    // variable existed when last shown.
    Template edited;
    edited.variables = m_shown;
    std::vector<Variable> variables;
    // A fixed variable is written when it has a value or existed before. An empty SQL that the
    // template never had stays absent, but clearing an existing SQL keeps it with an empty value.
    // Schedule is written as True when ticked, and as False only when it was present before.
    if (!m_sql->toPlainText().isEmpty() || edited.hasVariable(kSqlVariable))
        variables.push_back({kSqlVariable, m_sql->toPlainText()});
    if (m_schedule->isChecked() || edited.hasVariable(kScheduleVariable))
        variables.push_back(
            {kScheduleVariable,
             m_schedule->isChecked() ? QStringLiteral("True") : QStringLiteral("False")});
    // The fixed names are preset, so a table row named SQL or Schedule counts as a duplicate.
    // Example: rows "Title" and "SQL" fail on the second insert; the message is shown, false is
    // returned and the document is left unchanged. Names compare exactly, case included.
    std::set<QString> names {kSqlVariable, kScheduleVariable};
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // Names are trimmed and a row with a blank name is skipped together with its value; values
        // are kept as typed.
        const QString name = m_table->item(row, 0)->text().trimmed();
        if (name.isEmpty())
            continue;
        if (!names.insert(name).second) {
            ui::dialogs().showMessage(tr("There are two variables named %1.").arg(name));
            return false;
        }
        variables.push_back({name, m_table->item(row, 1)->text()});
    }
    // Set before setVariables, so the changed signal that may follow finds the same list and does
    // not refill the widgets.
    m_shown = variables;
    m_document.setVariables(variables);
    return true;
}

} // namespace report
