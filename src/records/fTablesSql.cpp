#include "records/fTables.h"

#include "engine/DataMod.h"
#include "engine/fStatusDialog.h"
#include "foundation/Include.h"
#include "foundation/VelShell.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/db/TimeLimit.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileFilter.h"
#include "records/DetailGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTabWidget>

#include <algorithm>
#include <functional>

namespace {

const QString kSqlFilter = QStringLiteral("SQL Files|*.SQL|Text Files|*.TXT|All Files|*.*");

// Whether a statement of the query's SQL text is of `kind`, as the engine compiles it: a word
// inside a string or a name decides nothing. The text is compiled as a user's, so a statement
// that the user may not run (a PRAGMA, say) is refused before it can take effect.
bool HasStatementOf(db::Query &query, db::StatementKind kind)
{
    const db::AccessScope access(query, db::SqlAccess::ReadOnly);
    const std::vector<db::StatementKind> kinds = query.statementKinds();
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Runs `run`, SQL of a file the user chose, with the progress window instead of the time limit:
// the window stays painted and its Cancel stops the SQL. False when the user cancelled.
bool RunWithProgress(const QString &caption, const std::function<void()> &run)
{
    TStatusDialogRun progress(caption);
    progress.dialog().ProgressBar1->setRange(0, 0);
    const db::UserSqlProgress watch(DM->DB,
                                    [&progress] { return progress.dialog().ShowProgress(0); });
    try {
        run();
    } catch (const err::EngineError &e) {
        if (e.code() != db::Cancelled)
            throw;
        return false;
    }
    return true;
}

QString ReadWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw err::FileOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString()));
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString TfrmTables::AskSqlFile(const QString &Title, const QString &Filter)
{
    OpenDialog1.DefaultExt = QStringLiteral("*.SQL");
    OpenDialog1.Filter = Filter;
    m_openTitle = Title;
    const QString path
        = ui::dialogs().openFileName(Title, OpenDialog1.InitialDir, ui::qtFileFilter(Filter));
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void TfrmTables::ViewSQL1Click()
{
    PageControl1->setCurrentWidget(tabDetail);
    if (ViewIndex() != vSQLFile)
        SetViewIndex(vSQLFile);
    else
        OpenSQLFile();
}

bool TfrmTables::OpenSQLFile()
{
    const QString path = AskSqlFile(TranslateText(QStringLiteral("Select SQL file to open")),
                                    TranslateText(kSqlFilter));
    if (path.isEmpty())
        return false;
    const QString text = ReadWhole(path);
    EndSqlView();
    DM->qry.setSql(text);
    if (HasStatementOf(DM->qry, db::StatementKind::Writes)) {
        ui::dialogs().showMessage(
            TranslateText(QStringLiteral("Execute queries can only be executed not opened.")));
        return false;
    }
    // A user's query reads what the data manager shows, and no column that holds secrets; its
    // rows are for viewing only.
    m_sqlView = std::make_unique<db::AccessScope>(DM->qry, db::SqlAccess::ReadOnly);
    if (!RunWithProgress(TranslateText(QStringLiteral("Opening SQL file")),
                         [] { DM->qry.open(); })) {
        m_sqlView.reset();
        return false;
    }
    m_gridSource = &DM->DataSourceQ1;
    DBGrid1->setDataSet(&DM->qry);
    m_navigatorSource = m_gridSource;
    BindNavigator();
    return true;
}

void TfrmTables::EndSqlView()
{
    if (m_gridSource == &DM->DataSourceQ1) {
        DBGrid1->setDataSet(nullptr);
        m_gridSource = nullptr;
    }
    if (m_navigatorSource == &DM->DataSourceQ1) {
        m_navigatorSource = nullptr;
        BindNavigator();
    }
    m_sqlView.reset();
    DM->qry.close();
}

void TfrmTables::ExecuteSQLFile1Click()
{
    const QString path
        = AskSqlFile(TranslateText(QStringLiteral("Select SQL file to execute")), kSqlFilter);
    if (path.isEmpty())
        return;
    const QString text = ReadWhole(path);
    EndSqlView();
    DM->qry.setSql(text);
    // The file's own transaction is what makes it all or nothing; a COMMIT inside would end it.
    if (db::holdsTransactionCommand(text)) {
        ui::dialogs().showMessage(TranslateText(QStringLiteral(
            "The SQL file runs in one transaction of its own; transaction commands (BEGIN, "
            "COMMIT, END, ROLLBACK, SAVEPOINT, RELEASE) are not allowed in it. Nothing was "
            "changed.")));
        return;
    }
    try {
        if (HasStatementOf(DM->qry, db::StatementKind::Reads)) {
            ui::dialogs().showMessage(
                TranslateText(QStringLiteral("SELECT Queries cannot be executed only opened.")));
            return;
        }
        // A user's statement changes rows of the tables that hold no secrets, all of it or
        // nothing: a failed or cancelled file leaves every table as it was.
        const db::AccessScope access(DM->qry, db::SqlAccess::ChangeRows);
        const bool done = RunWithProgress(TranslateText(QStringLiteral("Executing SQL file")), [] {
            db::Transaction transaction(DM->DB);
            DM->qry.execSql();
            transaction.commit();
        });
        if (!done)
            ui::dialogs().showMessage(
                TranslateText(QStringLiteral("The SQL file was cancelled; nothing was changed.")));
    } catch (const err::EngineError &e) {
        throw err::EngineError(e.code(),
                               e.message() + QLatin1Char('\n')
                                   + TranslateText(QStringLiteral("Nothing was changed.")));
    }
}

void TfrmTables::NewSQLFile1Click()
{
    SaveDialog1.DefaultExt = QStringLiteral("*.SQL");
    SaveDialog1.Filter = TranslateText(kSqlFilter);
    QString path
        = ui::dialogs().saveFileName(TranslateText(QStringLiteral("New SQL File")),
                                     SaveDialog1.InitialDir, ui::qtFileFilter(SaveDialog1.Filter));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".SQL");
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw err::FileCreateError(
                QStringLiteral("Cannot create file \"%1\". %2")
                    .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    LaunchFile(path);
}

void TfrmTables::EditSQLFile1Click()
{
    const QString path = AskSqlFile(m_openTitle, TranslateText(kSqlFilter));
    if (!path.isEmpty())
        LaunchFile(path);
}
