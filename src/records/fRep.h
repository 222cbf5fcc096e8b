#pragma once

#include "mainwindow/fMain.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/report/designer/DesignerDataTree.h"
#include "records/ReportRules.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QAction;
class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QStatusBar;
class TCompletingComboBox;
class TDM;
class TLanguage;

namespace err {
class EngineError;
}

namespace widgets {
class ScheduleGridModel;
}

// The reports window (unit fRep): runs the report templates of the program folder's "Reports/"
// narrowed by the filter boxes, and opens the designer on them. A query report reads its
// template's SQL with the window's conditions added; a grid report reads the in-memory Schedule
// table, filled here with the week of every key its template's SQL selects.
class TfrmRep : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmRep(QWidget *parent = nullptr);
    ~TfrmRep() override;

    // The program folder's template folder, "Reports/".
    static QString ReportsDir();

    void FormShow();
    void rgReportClick();
    void rgDateFilterClick();
    // The path of the chosen template, or empty after saying why there is none.
    QString GetReportFileName();
    void RunReport(const QString &FileName, bool Preview);
    void ExecuteReport(bool Preview);
    // Loads the report's data; false when nothing is to be shown (the memo is no valid
    // condition, a filter cannot apply to the report's rows, there is no printer, or the user
    // cancelled the fill). A query report that reads frxDBDataset1 but has no SQL raises
    // err::DataSetError saying where the SQL goes. A grid report that fails or is cancelled
    // leaves the Schedule table empty.
    bool PrepareReportData();
    // What the last prepared run applied: "Filtered: " and its filters, and whether no row
    // matched them; empty for a run without filters.
    QString RunStatus() const;
    // The access under which a run's template reads the general query (frxDBDataset2): the one
    // of template SQL, for as long as the scope lives.
    static db::AccessScope TemplateReadsOfGeneralQuery();
    QString BuildReportConditions(const QString &SQL) const;
    // The answer to a template's call of a user function; no value for an unknown name.
    QVariant frxReport1UserFunction(const QString &MethodName, const QVariantList &Params) const;

    void PrintSetup1Click();
    void Print1Click();
    void PrintPreview1Click();
    void Close1Click();
    void NewReport1Click();
    void EditReport1Click();
    void PrintReport1Click();
    void PreviewReport1Click();
    void Reporting1Click();
    void CustomReporting1Click();
    void ReportDesigner1Click();

    QLabel *lblStudent;
    TCompletingComboBox *cboStudent;
    QLabel *lblClass;
    TCompletingComboBox *cboClass;
    QLabel *lblRoom;
    TCompletingComboBox *cboRoom;
    QLabel *lblInstructor;
    TCompletingComboBox *cboInstructor;
    QLabel *lblTerm;
    TCompletingComboBox *cboTerm;
    QLabel *lblSQL;
    QPlainTextEdit *memSQL;
    QGroupBox *rgReport;
    QButtonGroup *rgReportItems;
    QGroupBox *rgDateFilter;
    QButtonGroup *rgDateFilterItems;
    QLabel *lblDate;
    QDateEdit *dtpDate;
    QPushButton *btnPreview;
    QPushButton *btnPrint;
    QPushButton *btnCancel;
    QStatusBar *StatusBar1;
    QMenuBar *MainMenu1;
    QMenu *File1;
    QAction *PrintSetup1;
    QAction *Print1;
    QAction *PrintPreview1;
    QAction *UpgradeReports1;
    QAction *Close1;
    QMenu *CustomReports1;
    QAction *NewReport1;
    QAction *EditReport1;
    QAction *PrintReport1;
    QAction *PreviewReport1;
    QMenu *Help1;
    QAction *Reporting1;
    QAction *CustomReporting1;
    QAction *ReportDesigner1;
    TFileDialogSettings OpenDialog1;
    TLanguage *Language1;
    // The data sets the designer offers for a template: for a query report frxDBDataset1 has the
    // columns of the template's SQL, for a grid report the Schedule table's; the SQL is compiled
    // read-only and never run.
    static std::vector<report::DataSetFields> DesignerDataSets(TDM &Dm,
                                                               const report::Template &Design);
    // The report engine with the loaded template.
    report::Report frxReport1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildMenu();
    // Keeps the whole window within the screen's room for windows.
    void KeepOnScreen();
    void FillBoxes();
    void ListReports();
    QString SelectedReport() const;
    QString ChooseTemplateFile();
    // Shows the designer modally on the loaded template (an empty one when it has no file),
    // then lists the templates again.
    void DesignReport();
    // The preview of the designer's template: its data as its SQL gives it, whatever the
    // window's filters hold.
    void PreviewDesign(const report::Template &Design, QWidget *Designer);
    // The values of the filter boxes and the memo; none while the designer previews.
    TReportFilterValues FilterValues() const;
    QString GridExtraCondition() const;
    // The box's caption without its colon ("Class").
    QString FilterLabel(TReportBox Box) const;
    // The template's SQL with the filters' conditions applied to its rows; nothing, after saying
    // why, when a filter cannot apply to them.
    std::optional<QString> FilteredReportSql(const QString &SQL);
    // Why the memo's condition cannot narrow the template's rows, from the engine's refusal.
    QString MemoRefusal(const QString &Memo, const err::EngineError &Error) const;
    // Shows what a run ended with; ClearRunMessage takes it away again, leaving any other
    // message (the printer chosen, say) as it is.
    void ShowRunMessage(const QString &Message);
    void ClearRunMessage();
    void EmptyScheduleTable();
    // Fills the Schedule table with the week of every key; false when the user cancelled.
    bool FillScheduleTable(const QString &SQL, const QString &KeyField);

    // The scrolled list inside rgReport that holds the template names.
    QWidget *m_reportList = nullptr;
    std::unique_ptr<widgets::ScheduleGridModel> m_grid;
    // The printer that Print Setup chose, the default printer until then.
    std::unique_ptr<QPrinter> m_printer;
    QStringList m_reports;
    // The filters the last prepared run applied, as the status bar names them.
    QStringList m_filters;
    bool m_noRows = false;
    // True while the designer previews: its template runs unfiltered.
    bool m_unfiltered = false;
    // The status bar's text that the last run left, empty when another has replaced it.
    QString m_runMessage;
};
