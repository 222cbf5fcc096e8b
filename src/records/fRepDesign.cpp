// The designer commands of the reports window: a new or an existing template in the report
// engine's designer, whose preview runs the template on the program's data.
#include "records/fRep.h"

#include "engine/DataMod.h"
#include "foundation/Include.h"
#include "platform/db/Query.h"
#include "platform/errors/Exceptions.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/ui/DialogService.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QWindow>

namespace {

// The columns of the template's SQL, from compiling it read-only as a report run would; empty
// with a note saying why when there is no SQL or it does not compile.
report::DataSetFields SqlColumns(TDM &Dm, const QString &Name, const QString &Description,
                                 const QString &SQL)
{
    report::DataSetFields set {Name, {}, Description};
    if (SQL.trimmed().isEmpty()) {
        set.note = TranslateText(QStringLiteral("No SQL yet: see the Variables page"));
        return set;
    }
    db::Query query(Dm.DB);
    query.setAccess(db::SqlAccess::ReadOnly);
    query.setSql(SQL);
    try {
        set.fields = query.columnNames();
    } catch (const err::KesError &e) {
        set.fieldsKnown = false;
        set.note
            = TranslateText(QStringLiteral("The SQL cannot run:")) + QLatin1Char(' ') + e.message();
    }
    return set;
}

} // namespace

std::vector<report::DataSetFields> TfrmRep::DesignerDataSets(TDM &Dm,
                                                             const report::Template &Design)
{
    const QString SQL = Design.variable(QStringLiteral("SQL"));
    if (Design.boolVariable(QStringLiteral("Schedule")))
        return {{QStringLiteral("frxDBDataset1"), Dm.tblScheduleTmp.fieldNames(),
                 TranslateText(QStringLiteral("Schedule grid"))},
                SqlColumns(Dm, QStringLiteral("frxDBDataset2"),
                           TranslateText(QStringLiteral("key query")), SQL)};
    report::DataSetFields general {
        QStringLiteral("frxDBDataset2"), {}, TranslateText(QStringLiteral("general query"))};
    general.fieldsKnown = false;
    general.note = TranslateText(QStringLiteral("Fields depend on the last run"));
    return {SqlColumns(Dm, QStringLiteral("frxDBDataset1"),
                       TranslateText(QStringLiteral("report query")), SQL),
            general};
}

void TfrmRep::NewReport1Click()
{
    frxReport1.clear();
    DM->frxDBDataset1.setDataSet(&DM->qryReport);
    DesignReport();
}

void TfrmRep::EditReport1Click()
{
    const QString file = ChooseTemplateFile();
    if (!file.isEmpty()) {
        try {
            frxReport1.load(file);
        } catch (const err::KesError &e) {
            ui::dialogs().showMessage(e.message());
        }
    }
    DesignReport();
}

void TfrmRep::DesignReport()
{
    report::DesignerWindow designer(this);
    designer.setWindowModality(Qt::ApplicationModal);
    designer.setReportFolder(ReportsDir());
    designer.setDataSets(
        [](const report::Template &Design) { return DesignerDataSets(*DM, Design); });
    designer.setPreviewHook(
        [this, &designer](const report::Template &Design) { PreviewDesign(Design, &designer); });
    if (!frxReport1.fileName().isEmpty())
        designer.openFile(frxReport1.fileName());
    QEventLoop loop;
    designer.show();
    connect(designer.windowHandle(), &QWindow::visibleChanged, &loop, [&loop](bool visible) {
        if (!visible)
            loop.quit();
    });
    loop.exec();
    ClearRunMessage();
    ListReports();
}

void TfrmRep::PreviewDesign(const report::Template &Design, QWidget *Designer)
{
    frxReport1.setTemplate(Design);
    // The window's boxes and memo, hidden behind the designer, are meant for its own runs.
    m_unfiltered = true;
    const auto filtered = qScopeGuard([this] { m_unfiltered = false; });
    try {
        if (PrepareReportData()) {
            const db::AccessScope generalQuery = TemplateReadsOfGeneralQuery();
            frxReport1.showPreview(Designer, RunStatus());
        }
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
    }
}
