#include "ReportFixture.h"
#include "ScriptedDialogs.h"

#include "db/DbFixture.h"

#include "platform/db/Query.h"
#include "platform/errors/Exceptions.h"
#include "platform/report/DbDataSource.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<QVariantList> rows;
        for (int i = 1; i <= 3000; ++i)
            rows.push_back({QStringLiteral("Row %1").arg(i), i});
        m_rows = std::make_unique<MemoryDataSource>(
            QStringList {QStringLiteral("Name"), QStringLiteral("Number")}, std::move(rows));
        r.registerDataSet(QStringLiteral("frxDBDataset1"), m_rows.get());
        Template t = smallPage();
        t.bands.push_back(band(BandKind::PageFooter, "PageFooter1", 5,
                               {text("Foot", 0, 0, 80, 5, "Page [Page#] of [TotalPages#]")}));
        t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5,
                                     {text("Memo1", 0, 0, 40, 5, "[Name]"),
                                      text("Memo2", 40, 0, 20, 5, "[DIV(Number, 2)]")}));
        r.setTemplate(t);
        r.addFunction({"DIV", "Userfunctions", "", "", [](const QVariantList &args) {
                           if (args.value(1).toInt() == 0 || args.value(0).toInt() == 2999)
                               throw err::ConversionError(QStringLiteral("Division by zero"));
                           return QVariant(args.value(0).toInt() / args.value(1).toInt());
                       }});
    }

    testing_support::ScopedScriptedDialogs dialogs;
    Report r;
    std::unique_ptr<MemoryDataSource> m_rows;
};

} // namespace

TEST_F(PreviewTest, ShowsTheFirstPageBeforeTheWholeReportIsPrepared)
{
    m_rows = std::make_unique<MemoryDataSource>(
        QStringList {QStringLiteral("Name"), QStringLiteral("Number")},
        std::vector<QVariantList>(450, QVariantList {QStringLiteral("Same"), 4}));
    r.registerDataSet(QStringLiteral("frxDBDataset1"), m_rows.get());
    PreviewWindow window(r);
    EXPECT_TRUE(window.preparing());
    ASSERT_GE(window.prepared().pageCount(), 1);
    EXPECT_LT(window.prepared().pageCount(), 450 / 15);

    window.finishPreparing();
    EXPECT_FALSE(window.preparing());
    EXPECT_EQ(window.prepared().pageCount(), 30); // 15 rows of 5 mm per page
    EXPECT_EQ(pageTexts(window.prepared().pages[0]).last(), QStringLiteral("Page 1 of 30"));

    EXPECT_TRUE(window.findNext(QStringLiteral("page 7 OF")));
    EXPECT_EQ(window.currentPage(), 6);
    EXPECT_FALSE(window.findNext(QStringLiteral("page 7 OF")));

    QTemporaryDir dir;
    dialogs->answerPath(dir.filePath(QStringLiteral("out.csv")));
    window.exportAs(ExportFormat::Csv);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out.csv"))));

    dialogs->answerPrinter(dir.filePath(QStringLiteral("printed.pdf")));
    window.printReport();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {dir.filePath(QStringLiteral("printed.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(20000));
    EXPECT_TRUE(pdftotext.readAllStandardOutput().contains("Page 30 of 30"));

    QString mailed;
    r.setMailHook([&mailed](const QString &pdf) {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        mailed = QString::fromLatin1(file.read(5));
    });
    window.sendByMail();
    EXPECT_EQ(mailed, QStringLiteral("%PDF-"));
}

TEST_F(PreviewTest, FailureWhilePreparingClosesThePreviewAndIsRaised)
{
    try {
        r.showPreview();
        ADD_FAILURE() << "no failure";
    } catch (const err::ParserError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Error in Memo2, expression \"DIV(Number, 2)\": "
                                 "Error: DIV: Division by zero"));
    }
}

class DbDataSourceTest : public dbtest::DbFixture
{
};

TEST_F(DbDataSourceTest, ReportReadsATableEngineQuery)
{
    db::createTable(db, classesDef());
    db::Table table(db, QStringLiteral("Classes"));
    table.open();
    addClasses(table, {{"Maths", "R1", 20}, {"Art", "R2", 12}, {"Music", "R1", 8}});
    db::Query query(db);
    query.setSql(QStringLiteral("SELECT Class, Capacity FROM Classes ORDER BY Class"));
    DbDataSource source(&query);
    Report r;
    r.registerDataSet(QStringLiteral("frxDBDataset1"), &source);
    Template t = smallPage();
    t.bands.push_back(
        masterData("MasterData1", "frxDBDataset1", 5,
                   {text("Memo1", 0, 0, 80, 5, "[frxDBDataset1.\"Class\"]: [Capacity]")}));
    t.bands.push_back(band(BandKind::ReportSummary, "Summary1", 5,
                           {text("Memo2", 0, 0, 80, 5, "[SUM(Capacity)] seats")}));
    r.setTemplate(t);
    EXPECT_EQ(pageTexts(r.prepare().pages[0]),
              QStringList({"Art: 12", "Maths: 20", "Music: 8", "40 seats"}));
}
