#pragma once

// The reports window over the week fixture, with the templates its tests save or install.

#include "../mainwindow/WeekFixture.h"

#include "platform/db/Query.h"
#include "platform/os/Printers.h"
#include "platform/report/TemplateFile.h"
#include "platform/report/preview/PreviewWindow.h"
#include "records/fRep.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QTimer>

#include <functional>

// A template with the given variables and the nine cell objects of a grid report, unframed.
inline report::Template GridTemplate(const QString &sql, bool schedule)
{
    report::Template t;
    if (!sql.isNull())
        t.setVariable(QStringLiteral("SQL"), sql);
    if (schedule)
        t.setVariable(QStringLiteral("Schedule"), QStringLiteral("True"));
    report::Band detail;
    detail.dataSet = QStringLiteral("frxDBDataset1");
    for (int k = 1; k <= 9; ++k) {
        report::ReportObject cell;
        cell.name = QStringLiteral("Memo") + QString::number(k);
        cell.geometry = QRectF(20 * (k - 1), 0, 20, 6);
        detail.objects.push_back(cell);
    }
    t.bands.push_back(detail);
    return t;
}

// Runs `show`, which opens a report's preview, and gives the preview's status text; "no
// preview" when none opened.
inline QString PreviewStatus(const std::function<void()> &show)
{
    QString status = QStringLiteral("no preview");
    QTimer::singleShot(0, [&status] {
        if (auto *preview
            = qobject_cast<report::PreviewWindow *>(QApplication::activeModalWidget())) {
            status = preview->statusText();
            preview->accept();
        }
    });
    show();
    return status;
}

// The preview of the report chosen in the reports window, as Preview shows it.
inline QString PreviewStatus(TfrmRep &rep)
{
    return PreviewStatus([&rep] { rep.PrintPreview1Click(); });
}

// The rows of Classes, to show that a refused report changed nothing.
inline qint64 classCount()
{
    db::Query count(DM->DB);
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM Classes"));
    count.open();
    return count.field(0).asInteger();
}

// The week fixture with a default printer, a reports folder and the reports window over it.
class ReportsWindow : public WeekFixture
{
protected:
    void SetUp() override
    {
        WeekFixture::SetUp();
        os::setDefaultPrinterSource([] { return QStringLiteral("Office"); });
        QDir().mkpath(TfrmRep::ReportsDir());
    }
    void TearDown() override
    {
        rep.reset();
        os::setDefaultPrinterSource({});
        WeekFixture::TearDown();
    }

    void save(const QString &name, const report::Template &t)
    {
        report::saveTemplate(t, TfrmRep::ReportsDir() + name + report::kTemplateExtension);
    }
    TfrmRep &open()
    {
        rep = std::make_unique<TfrmRep>();
        rep->FormShow();
        return *rep;
    }
    QStringList listed() const
    {
        QStringList names;
        for (QAbstractButton *item : rep->rgReportItems->buttons())
            names << item->text();
        return names;
    }
    void choose(const QString &name)
    {
        rep->rgReportItems->button(int(listed().indexOf(name)))->setChecked(true);
        rep->rgReportClick();
    }
    // The Schedule table's rows as "key|StartTime|EndTime|first day", TABs shown as "~".
    QStringList scheduleRows()
    {
        QStringList rows;
        db::Table &t = DM->tblScheduleTmp;
        for (t.first(); !t.eof(); t.next())
            rows << QStringList({t.field(0).asString(), t.field(1).asString(),
                                 t.field(2).asString(), t.field(3).asString()})
                        .join(QLatin1Char('|'))
                        .replace(QLatin1Char('\t'), QLatin1Char('~'));
        return rows;
    }

    std::unique_ptr<TfrmRep> rep;
};

// The templates the program ships, as the build installs them.
inline QStringList ShippedTemplates()
{
    const QDir shipped(QStringLiteral(KESTROVA_SOURCE_DIR "/resources/reports"));
    QStringList paths;
    for (const QString &name :
         shipped.entryList({QLatin1Char('*') + report::kTemplateExtension}, QDir::Files))
        paths << shipped.filePath(name);
    return paths;
}
