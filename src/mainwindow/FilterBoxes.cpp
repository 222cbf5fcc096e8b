/*
 * Builds rows of the shared filter controls in a two-column grid and fills their completing boxes.
 * Each Add function creates its widgets as children of `owner`, hands them back through the
 * reference parameters, places them on row `row` and then advances `row`, so a run of calls stacks
 * the rows downward. Each label takes its box as buddy, so the label's shortcut moves focus to the
 * box. FillFilterBox reads through the global data module DM, which must already exist.
 */
#include "mainwindow/FilterBoxes.h"

#include "engine/DataMod.h"
#include "platform/widgets/CompletingComboBox.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

void AddFilterBox(QWidget *owner, QGridLayout *grid, int &row, QLabel *&label,
                  TCompletingComboBox *&combo, const char *labelName, const char *comboName)
{
    label = new QLabel(owner);
    label->setObjectName(QString::fromLatin1(labelName));
    combo = new TCompletingComboBox(owner);
    combo->setObjectName(QString::fromLatin1(comboName));
    combo->setTextCompletion(true);
    label->setBuddy(combo);
    grid->addWidget(label, row, 0);
    // Post-increment: label and box share one row, then the counter moves to the next.
    grid->addWidget(combo, row++, 1);
}

QButtonGroup *AddDateFilterGroup(QWidget *owner, QGridLayout *grid, int &row, QGroupBox *&group)
{
    group = new QGroupBox(QStringLiteral("Date filter"), owner);
    group->setObjectName(QStringLiteral("rgDateFilter"));
    auto *kinds = new QHBoxLayout(group);
    auto *items = new QButtonGroup(group);
    const char *const names[] = {"Term", "Date"};
    for (int i = 0; i < 2; ++i) {
        auto *item = new QRadioButton(QString::fromLatin1(names[i]), group);
        // The ids follow the order Term = 0, Date = 1, so the group's checked id tells which kind
        // is chosen; no button starts checked.
        items->addButton(item, i);
        kinds->addWidget(item);
    }
    grid->addWidget(group, row++, 0, 1, 2);
    return items;
}

void AddDateBox(QWidget *owner, QGridLayout *grid, int &row, QLabel *&label, QDateEdit *&date)
{
    label = new QLabel(QStringLiteral("Date:"), owner);
    label->setObjectName(QStringLiteral("lblDate"));
    date = new QDateEdit(QDate::currentDate(), owner);
    date->setObjectName(QStringLiteral("dtpDate"));
    date->setCalendarPopup(true);
    label->setBuddy(date);
    grid->addWidget(label, row, 0);
    grid->addWidget(date, row++, 1);
}

void AddSqlBox(QWidget *owner, QGridLayout *grid, int &row, QLabel *&label, QPlainTextEdit *&sql)
{
    label = new QLabel(QStringLiteral("SQL Filter:"), owner);
    label->setObjectName(QStringLiteral("lblSQL"));
    sql = new QPlainTextEdit(owner);
    sql->setObjectName(QStringLiteral("memSQL"));
    sql->setTabChangesFocus(true);
    label->setBuddy(sql);
    // Top-aligned so the label stays beside the first line of the taller text box.
    grid->addWidget(label, row, 0, Qt::AlignTop);
    grid->addWidget(sql, row++, 1);
}

void FillFilterBox(TCompletingComboBox *combo, void (TDM::*fillList)(QStringList &),
                   bool emptyFirst)
{
    QStringList list;
    (DM->*fillList)(list);
    if (emptyFirst)
        list.prepend(QString());
    combo->addItems(list);
    // Index -1 and a cleared edit text leave the box blank even when its first item is not the
    // empty one.
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}
