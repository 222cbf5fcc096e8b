// The designer commands of the reports window: a new or an existing template in the report
// engine's designer, whose preview runs the template on the program's data.
#include "records/fRep.h"

#include "engine/DataMod.h"
#include "platform/errors/Exceptions.h"
#include "platform/report/DesignerWindow.h"
#include "platform/ui/DialogService.h"

#include <QEventLoop>
#include <QWindow>

namespace {

// The data sets a template reads and the fields the designer offers for them: the Schedule
// table's columns for "frxDBDataset1", the general query's last columns for "frxDBDataset2".
std::vector<report::DataSetFields> DesignerDataSets(const TDM &Dm)
{
    return {{QStringLiteral("frxDBDataset1"), Dm.tblScheduleTmp.fieldNames()},
            {QStringLiteral("frxDBDataset2"), Dm.qry.fieldNames()}};
}

} // namespace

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
    designer.setDataSets(DesignerDataSets(*DM));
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
    ListReports();
}

void TfrmRep::PreviewDesign(const report::Template &Design, QWidget *Designer)
{
    frxReport1.setTemplate(Design);
    try {
        if (PrepareReportData())
            frxReport1.showPreview(Designer);
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
    }
}
