/*
 * Builds the grade-book window, fills its box with students or groups from the data module, and
 * narrows the shared GradeBook table to the chosen name with a key range the grid shows. Preview
 * and Print both go through PrintReportCard, which checks the default printer, opens the
 * report-card query on the shared qry and loads the template before showing or printing it.
 * Closing runs FormClose once, from done or else from the destructor, to let the grid go and drop
 * the range from the shared table.
 */
#include "records/fGradeBook.h"

#include "engine/DataMod.h"
#include "engine/ReportHost.h"
#include "engine/SqlValues.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelPrint.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/CompletingComboBox.h"
#include "records/DetailGrid.h"
#include "records/RecordGrid.h"

#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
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

    // ApplyLanguage in FormCreate translates these keys, so they must be listed before FormCreate
    // runs.
    Language1 = new TLanguage(this);
    Language1->Properties = {QStringLiteral("frmGradeBook.Caption"),
                             QStringLiteral("frmGradeBook.lblStudent.Caption"),
                             QStringLiteral("frmGradeBook.bitbtnPreview.Caption"),
                             QStringLiteral("frmGradeBook.bitbtnPreview.Hint"),
                             QStringLiteral("frmGradeBook.bitbtnPrint.Caption"),
                             QStringLiteral("frmGradeBook.bitbtnPrint.Hint")};
    // Runs before the signals are connected, so clearing the box in FormCreate does not set a
    // range on the table.
    FormCreate();
    // The signal fires on each typed character, so every keystroke sets a new range.
    connect(cboStudent, &QComboBox::editTextChanged, this,
            err::guard([this](const QString &) { cboStudentChange(); }));
    connect(bitbtnPreview, &QPushButton::clicked, this,
            err::guard([this](bool) { bitbtnPreviewClick(); }));
    connect(bitbtnPrint, &QPushButton::clicked, this,
            err::guard([this](bool) { bitbtnPrintClick(); }));
    RegisterReportDataSets(frxReport1, *DM);
}

TfrmGradeBook::~TfrmGradeBook()
{
    // Runs FormClose only when done has not, and only while the data module still exists, because
    // FormClose uses its table.
    if (!m_closed && DM)
        FormClose();
}

void TfrmGradeBook::FormCreate()
{
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
    QStringList list;
    // A non-zero scheduling type fills the box with groups instead of students.
    if (AppConfig->SchedulingType != 0)
        DM->FillGroupList(list);
    else
        DM->FillStudentList(list);
    cboStudent->addItems(list);
    // No entry and no text, so the window opens with no name chosen.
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
    // A range left from an earlier name is cancelled before the new one is set.
    OpenTable(grades);
    if (grades.hasRange())
        grades.cancelRange();
    const QString student = cboStudent->currentText();
    // The low end leaves class and date null, so it starts at the student's first row. The high
    // end stops at the fifteen-tilde class dated a year from today: on 1 March, rows up to the
    // following 1 March.
    grades.setRange(
        {student, QVariant(), QVariant()},
        {student, QStringLiteral("~~~~~~~~~~~~~~~"), QDate::currentDate().addDays(365)});
}

void TfrmGradeBook::bitbtnPreviewClick()
{
    PrintReportCard(true);
}

void TfrmGradeBook::bitbtnPrintClick()
{
    PrintReportCard(false);
}

bool TfrmGradeBook::PrepareReportCard()
{
    {
        // The wait cursor lasts only while the query is built and opened; it is gone before the
        // missing-file message.
        ui::WaitCursor wait;
        db::Query &qry = DM->qry;
        qry.close();
        // Both tables have a StudentID, so the query names the grade book's.
        qry.setSql(QStringLiteral("SELECT G.StudentID,Name,GradeDate,PercentGrade,LetterGrade,Note "
                                  "From GradeBook G,Students S WHERE (G.StudentID=S.StudentID)"));
        // An empty box adds no student condition, so the query returns every student's grades; the
        // name is quoted for SQL.
        if (!cboStudent->currentText().isEmpty())
            qry.addSql(QStringLiteral(" AND G.StudentID=")
                       + engine::QuotedSql(cboStudent->currentText()));
        qry.open();
    }
    const QString path
        = AppDir + QStringLiteral("Reports/frReportCard") + report::kTemplateExtension;
    if (!QFileInfo::exists(path)) {
        ui::dialogs().showMessage(TranslateText(QStringLiteral("Missing report file:"))
                                  + QLatin1Char(' ') + path);
        return false;
    }
    // Points the report's data set at the query just opened, so the template reads its rows.
    DM->frxDBDataset2.setDataSet(&DM->qry);
    frxReport1.load(path);
    // The template's file name marks it as the grade book's; the user sees what it prints.
    frxReport1.setTitle(TranslateText(QStringLiteral("Report Card")));
    return true;
}

void TfrmGradeBook::PrintReportCard(bool Preview)
{
    // The printer is checked first; without a default printer the query is not run and the
    // template not loaded.
    if (!CheckDefaultPrinter() || !PrepareReportCard())
        return;
    if (Preview) {
        frxReport1.showPreview(this);
    } else {
        QPrinter printer;
        frxReport1.printAsked(printer);
    }
}

void TfrmGradeBook::done(int result)
{
    // The flag makes FormClose run once whichever way the window closes.
    if (!m_closed)
        FormClose();
    QDialog::done(result);
}

void TfrmGradeBook::FormClose()
{
    // Set first, so the destructor does not run FormClose again.
    m_closed = true;
    DBGrid1->setDataSet(nullptr);
    db::Table &grades = DM->tblGradeBook;
    // The range is cancelled only on an open table that has one.
    if (grades.active() && grades.hasRange())
        grades.cancelRange();
}
