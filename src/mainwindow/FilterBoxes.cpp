#include "mainwindow/FilterBoxes.h"

#include "engine/DataMod.h"
#include "platform/widgets/CompletingComboBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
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
        items->addButton(item, i);
        kinds->addWidget(item);
    }
    grid->addWidget(group, row++, 0, 1, 2);
    return items;
}

void FillFilterBox(TCompletingComboBox *combo, void (TDM::*fillList)(QStringList &),
                   bool emptyFirst)
{
    QStringList list;
    (DM->*fillList)(list);
    if (emptyFirst)
        list.prepend(QString());
    combo->addItems(list);
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}
