/*
 * Runs the tip window and reads tip files. Execute copies the tips, start index and startup flag
 * into a new form and shows it modally while TipOfTheDayForm points at it. It then copies back the
 * flag and the index the form ended on.
 */
#include "foundation/tipdlg.h"

#include "foundation/tipbox.h"

#include <QCheckBox>
#include <QFile>
#include <QTextStream>

#include <memory>

TTipOfTheDayForm *TipOfTheDayForm = nullptr;

TTipOfTheDayDlg::TTipOfTheDayDlg(QObject *owner) : QObject(owner) { }

void TTipOfTheDayDlg::Execute()
{
    if (!ShowOnStart || Tips.size() < 2)
        return;
    // Parented to the owner's window (when there is one) so that it opens centred on it.
    auto form = std::make_unique<TTipOfTheDayForm>(qobject_cast<QWidget *>(parent()));
    TipOfTheDayForm = form.get();
    struct ClearGlobal
    {
        ~ClearGlobal() { TipOfTheDayForm = nullptr; }
    } clearGlobal;

    form->Tips = Tips;
    // An index of 0 or past the end starts at 1; e.g. 5 with four lines becomes 1.
    if (StartingTip == 0 || StartingTip >= Tips.size())
        StartingTip = 1;
    form->CurrentTip = StartingTip;
    form->ShowOnStartup->setChecked(ShowOnStart);
    form->exec();
    Tips = form->Tips;
    ShowOnStart = form->ShowOnStartup->isChecked();
    StartingTip = form->CurrentTip;
}

QStringList LoadTips(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines.append(in.readLine());
    return lines;
}
