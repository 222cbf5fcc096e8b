#include "records/fGradeBook.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/Lang.h"
#include "foundation/VelDBISAM.h"
#include "platform/errors/Guard.h"
#include "platform/widgets/CompletingComboBox.h"
#include "records/DetailGrid.h"
#include "records/RecordGrid.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGradeBook::TfrmGradeBook(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGradeBook"));
    setWindowTitle(QStringLiteral("Student Grade Book"));
    lblStudent = new QLabel(QStringLiteral("Student:"), this);
    lblStudent->setObjectName(QStringLiteral("lblStudent"));
    cboStudent = new TCompletingComboBox(this);
    cboStudent->setObjectName(QStringLiteral("cboStudent"));
    cboStudent->setTextCompletion(true);
    DBGrid1 = MakeRecordGrid(this);
    DBGrid1->setDataSet(DM->dsGradeBook.DataSet);
    bitbtnPreview = new QPushButton(QStringLiteral("Pre&view"), this);
    bitbtnPreview->setObjectName(QStringLiteral("bitbtnPreview"));
    bitbtnPreview->setToolTip(QStringLiteral("Print Preview Report Card"));
    bitbtnPreview->setDefault(true);
    bitbtnPrint = new QPushButton(QStringLiteral("&Print"), this);
    bitbtnPrint->setObjectName(QStringLiteral("bitbtnPrint"));
    bitbtnPrint->setToolTip(QStringLiteral("Print Report Card"));
    bitbtnPreview->setEnabled(false);
    bitbtnPrint->setEnabled(false);

    auto *top = new QHBoxLayout;
    top->addWidget(lblStudent);
    top->addWidget(cboStudent, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bitbtnPreview);
    buttons->addWidget(bitbtnPrint);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(640, 420);

    Language1 = new TLanguage(this);
    Language1->Properties = {QStringLiteral("frmGradeBook.Caption"),
                             QStringLiteral("frmGradeBook.lblStudent.Caption"),
                             QStringLiteral("frmGradeBook.bitbtnPreview.Caption"),
                             QStringLiteral("frmGradeBook.bitbtnPreview.Hint"),
                             QStringLiteral("frmGradeBook.bitbtnPrint.Caption"),
                             QStringLiteral("frmGradeBook.bitbtnPrint.Hint")};
    FormCreate();
    connect(cboStudent, &QComboBox::editTextChanged, this,
            err::guard([this](const QString &) { cboStudentChange(); }));
}

TfrmGradeBook::~TfrmGradeBook()
{
    if (!m_closed && DM)
        FormClose();
}

void TfrmGradeBook::FormCreate()
{
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
    QStringList list;
    if (AppConfig->SchedulingType != 0)
        DM->FillGroupList(list);
    else
        DM->FillStudentList(list);
    cboStudent->addItems(list);
    cboStudent->setCurrentIndex(-1);
    cboStudent->setEditText(QString());
}

void TfrmGradeBook::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmGradeBook::FormShow()
{
    raise();
    activateWindow();
}

void TfrmGradeBook::cboStudentChange()
{
    db::Table &grades = DM->tblGradeBook;
    OpenTable(grades);
    if (grades.hasRange())
        grades.cancelRange();
    const QString student = cboStudent->currentText();
    grades.setRange(
        {student, QVariant(), QVariant()},
        {student, QStringLiteral("~~~~~~~~~~~~~~~"), QDate::currentDate().addDays(365)});
}

void TfrmGradeBook::done(int result)
{
    if (!m_closed)
        FormClose();
    QDialog::done(result);
}

void TfrmGradeBook::FormClose()
{
    m_closed = true;
    DBGrid1->setDataSet(nullptr);
    db::Table &grades = DM->tblGradeBook;
    if (grades.active() && grades.hasRange())
        grades.cancelRange();
}
