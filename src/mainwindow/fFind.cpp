/*
 * The student-finder dialog and its search. btnFindClick builds SQL on the data module's qryFind
 * from whichever boxes are filled, each turned into a LIKE pattern wrapped in "%". It closes the
 * dialog only when rows come back; otherwise it reports that nothing matches and stays open.
 * Captions go through TLanguage with the listed property keys, while the class label takes the
 * configured class word afterwards, since it is not among those keys.
 */
#include "mainwindow/fFind.h"

#include "engine/DataMod.h"
#include "engine/SqlValues.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/HelpService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kHelpContext = 170;

// The text of a box as a LIKE pattern matching it anywhere; the user's own "%" and "_" stay
// wildcards.
QString Containing(const QLineEdit *box)
{
    return engine::QuotedSql(QLatin1Char('%') + box->text() + QLatin1Char('%'));
}

} // namespace

QString NoMoreStudentsText()
{
    return TranslateText(QStringLiteral("No more")) + QLatin1Char(' ')
        + PluralOf(AppConfig->StudentTerm) + QLatin1Char(' ')
        + TranslateText(QStringLiteral("match search criteria."));
}

TfrmFind::TfrmFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find Student"));
    ui::setHelpContext(*this, kHelpContext);

    auto *form = new QFormLayout(this);
    lbClass = new QLabel(this);
    lbClass->setObjectName(QStringLiteral("lbClass"));
    edtClass = new QLineEdit(this);
    edtClass->setObjectName(QStringLiteral("edtClass"));
    form->addRow(lbClass, edtClass);
    lblClassification = new QLabel(QStringLiteral("Classification:"), this);
    lblClassification->setObjectName(QStringLiteral("lblClassification"));
    edtClassification = new QLineEdit(this);
    edtClassification->setObjectName(QStringLiteral("edtClassification"));
    form->addRow(lblClassification, edtClassification);

    auto *buttons = new QDialogButtonBox(this);
    btnFind = buttons->addButton(QStringLiteral("&Find"), QDialogButtonBox::ActionRole);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    form->addRow(buttons);
    connect(btnFind, &QPushButton::clicked, this, [this] { btnFindClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    Language1 = new TLanguage(this);
    Language1->Properties = {
        QStringLiteral("frmFind.Caption"),
        QStringLiteral("frmFind.lblClassification.Caption"),
        QStringLiteral("frmFind.btnFind.Caption"),
        QStringLiteral("frmFind.CancelBtn.Caption"),
    };
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
    lbClass->setText(AppConfig->ClassTerm);
}

void TfrmFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

void TfrmFind::btnFindClick()
{
    // With both boxes empty no WHERE clause is added and every student is returned. A class filter
    // joins StudentClasses, so a student appears once for each matching enrolment. For "math" the
    // condition is T1.StudentID = T2.StudentID And [Class] LIKE followed by QuotedSql of "%math%".
    QString tables = QStringLiteral("Students T1 ");
    QString condition;
    if (!edtClass->text().isEmpty()) {
        tables += QStringLiteral(", StudentClasses T2 ");
        condition = QStringLiteral("T1.StudentID = T2.StudentID And [Class] LIKE ")
            + Containing(edtClass);
    }
    if (!edtClassification->text().isEmpty()) {
        // AND is added only when a class condition came first.
        if (!condition.isEmpty())
            condition += QStringLiteral(" AND ");
        condition += QStringLiteral("T1.[Classifications] Like ") + Containing(edtClassification);
    }

    db::Query &qryFind = DM->qryFind;
    // Closed before its SQL is replaced.
    qryFind.close();
    qryFind.setSql(QStringLiteral("SELECT T1.[StudentID] FROM ") + tables);
    if (!condition.isEmpty())
        qryFind.addSql(QStringLiteral("WHERE ") + condition);
    qryFind.open();
    if (qryFind.isEmpty()) {
        ui::dialogs().showMessage(NoMoreStudentsText());
        return;
    }
    accept();
}
