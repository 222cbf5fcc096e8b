#pragma once

#include "mainwindow/fMain.h"
#include "platform/db/DataSet.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class DetailGrid;
class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QTabWidget;
class TLanguage;
struct TDataSource;

namespace db {
class AccessScope;
class Table;
} // namespace db
namespace widgets {
class DataLookupComboBox;
class DataNavigator;
class FindDialog;
} // namespace widgets

// The data manager (unit fTables): every table of the data module, browsed and edited on the
// Detail grid or, one record at a time, on the table's edit tab, with the SQL-file view. Its
// definition is split by concern: fTables.cpp (components, creation, views, tabs, closing),
// fTablesEditTabs.cpp (the edit tabs), fTablesRecords.cpp (record commands, sorting, pick and
// colour buttons, help), fTablesSearch.cpp (find and replace), fTablesSql.cpp (SQL files),
// fTablesMaintenance.cpp (import, export, re-index, backup, restore, e-mailed backup).
class TfrmTables : public QDialog
{
    Q_OBJECT

public:
    // The radio items of the views; the edit tabs follow the same order.
    enum View {
        vAccountsReceivable,
        vAttendance,
        vBuildings,
        vClasses,
        vClassTimes,
        vClassTypes,
        vGradeBook,
        vGroups,
        vHolidays,
        vInstructors,
        vRequirements,
        vRooms,
        vStudents,
        vStudentClasses,
        vStudentDiscipline,
        vStudentHealth,
        vStudentPreReqs,
        vTerms,
        vUsers,
        vSecurity,
        vSQLFile,
        ViewCount
    };
    static constexpr int EditTabCount = vUsers;
    // The help page of the window and of its "Data Views" command.
    static constexpr int HelpContext = 35;

    // Creates the components and runs FormCreate.
    explicit TfrmTables(QWidget *parent = nullptr);
    ~TfrmTables() override;

    void FormCreate();
    void FormShow();
    // The closing steps; an error among them is shown and the window closes all the same.
    void FormClose();

    // The chosen view; setting another one runs RadioGroup1Click as a click does.
    int ViewIndex() const;
    void SetViewIndex(int index);
    // The edit tab of a view (items 0 to 17).
    QWidget *EditTab(int view) const { return m_editTabs[size_t(view)]; }
    bool OnDetailTab() const;
    // The data set of the navigator (the current view's table), of the Detail grid.
    db::DataSet *NavigatorDataSet() const;
    db::DataSet *GridDataSet() const;

    void PageControl1Change();
    void RadioGroup1Click();
    void Close1Click();

    // Records (fTablesRecords.cpp).
    void InsertRecord1Click();
    void DeleteSelectedRecords1Click();
    void DeleteAllRecords1Click();
    void CopySelectedRows(bool Cut);
    void Copy1Click() { CopySelectedRows(false); }
    void Cut1Click() { CopySelectedRows(true); }
    void Paste1Click();
    void DBGrid1TitleClick(int Field);
    void btnClassDaysClick();
    void btnRequirementDaysClick();
    void btnPreReqsClick();
    void btnQualificationsClick();
    void btnClassColorClick();
    void btnClassTypeColorClick();
    void DataViews1Click();
    void DBEngineManual1Click();

    // Find and replace (fTablesSearch.cpp).
    void Find1Click();
    void FindDialog1Find();
    void Replace1Click();
    void ReplaceDialog1Find();
    void ReplaceDialog1Replace();
    void ReplaceDialog1ReplaceAll();

    // SQL files (fTablesSql.cpp).
    void ViewSQL1Click();
    // Asks for an SQL file and opens its query into the Detail grid; true when it did.
    bool OpenSQLFile();
    void ExecuteSQLFile1Click();
    void NewSQLFile1Click();
    void EditSQLFile1Click();

    // Maintenance (fTablesMaintenance.cpp).
    // Writes a backup archive of the data folder: 0 when written, 666 when nothing was
    // attempted (reported), else the zip component's error code.
    int MakeBackup();
    void ImportCSVFile1Click();
    void ExporttoCSV1Click();
    void Repair1Click();
    void Backup1Click();
    void RestoreData1Click();
    void EmailDataBackup1Click();

    QMenuBar *MainMenu1;
    QMenu *File1;
    QAction *ExporttoCSV1;
    QAction *ImportCSVFile1;
    QAction *NewSQLFile1;
    QAction *EditSQLFile1;
    QAction *ViewSQL1;
    QAction *ExecuteSQLFile1;
    QAction *Repair1;
    QAction *Close1;
    QMenu *Search1;
    QAction *Find1;
    QAction *Replace1;
    QMenu *Records1;
    QAction *Copy1;
    QAction *Paste1;
    QAction *Cut1;
    QAction *InsertRecord1;
    QAction *DeleteSelectedRecords1;
    QAction *DeleteAllRecords1;
    QAction *Backup1;
    QAction *RestoreData1;
    QAction *EmailDataBackup1;
    QMenu *Help1;
    QAction *DataViews1;
    QAction *DBEngineManual1;

    widgets::DataNavigator *DBAdvNavigator1;
    QTabWidget *PageControl1;
    QWidget *tabDetail;
    QGroupBox *RadioGroup1;
    DetailGrid *DBGrid1;
    widgets::FindDialog *FindDialog1;
    widgets::FindDialog *ReplaceDialog1;
    TLanguage *Language1;
    // The window's open and save dialogs, shown through the dialog service.
    TFileDialogSettings OpenDialog1;
    TFileDialogSettings SaveDialog1;

protected:
    void showEvent(QShowEvent *event) override;
    // However the window ends, the closing steps run first.
    void done(int result) override;

private:
    struct ViewInfo;
    static const std::array<ViewInfo, ViewCount> &Views();
    // The data module's data source of a view, and the component name of its edit tab.
    static TDataSource &ViewSource(int view);
    static QString TabName(int view);

    void BuildMenus();
    void BuildEditTabs();
    void RelabelWithEntityWords();
    void RelabelEditTabs();
    // The caption of a radio item as creation relabels it.
    QString ViewCaption(int view) const;
    void SetDetailCommands();
    void CancelEdit();
    // The table component of the grid's view (items 0 to 19); nullptr for an SQL file.
    db::Table *GridTable() const;
    // Shows "This operation can only be performed in detail view." off the Detail tab.
    bool RefuseOffDetail();
    // Deletes the rows selected in the Detail grid after the question naming what goes with
    // them (for a cut, also what Paste cannot bring back); false when no row was selected or
    // the question was not answered OK.
    bool DeleteSelection(bool Cut);
    // One search of the find or replace dialog (fTablesSearch.cpp).
    void SearchGrid(const widgets::FindDialog &Dialog, bool MatchCase, bool Down);
    void SetListField(const QString &Field, const QString &Text);
    void BindNavigator();
    // The open dialog for an SQL file; the chosen file's path, empty when cancelled or missing.
    QString AskSqlFile(const QString &Title, const QString &Filter);
    // Closes an opened SQL file's query and unbinds it, ending its narrowed access.
    void EndSqlView();

    bool ContinueSearch = false;
    std::optional<db::DataSet::Bookmark> SavedBookmark;
    TDataSource *m_gridSource = nullptr;
    TDataSource *m_navigatorSource = nullptr;
    QButtonGroup *m_viewButtons;
    std::array<QWidget *, EditTabCount> m_editTabs {};
    // The lookup lists of the edit tabs, by view.
    std::vector<std::pair<int, widgets::DataLookupComboBox *>> m_lookups;
    // The labels of the edit tabs that read an entity word, with the kind of their text.
    std::vector<std::pair<QLabel *, int>> m_entityLabels;
    // The narrowed access of the query of an opened SQL file, while it is open.
    std::unique_ptr<db::AccessScope> m_sqlView;
    QString m_openTitle;
    bool m_closed = false;
};

// The pickers of the list fields: the new text of a Days field, of a list of class types.
QString SelectDays(const QString &CurrentDays);
QString SelectClassTypes(const QString &CurrentList);
