#include "ReportFixture.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include "platform/report/Report.h"
#include "platform/report/export/ExportFormats.h"
#include "platform/report/export/Exports.h"
#include "platform/report/preview/PreviewWindow.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <numeric>

using namespace report;
using namespace reporttest;

namespace {

// A list of six pages, prepared.
class ExportProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<QVariantList> rows;
        for (int i = 1; i <= 48; ++i)
            rows.push_back({QStringLiteral("Row %1").arg(i)});
        m_rows = std::make_unique<MemoryDataSource>(QStringList {QStringLiteral("Name")},
                                                    std::move(rows));
        r.registerDataSet(QStringLiteral("frxDBDataset1"), m_rows.get());
        Template t = smallPage();
        t.bands.push_back(
            masterData("MasterData1", "frxDBDataset1", 10, {text("Memo1", 0, 0, 60, 8, "[Name]")}));
        r.setTemplate(t);
        prepared = r.prepare();
        ASSERT_EQ(prepared.pageCount(), 6);
    }

    // The files of `dir`, hidden ones and folders included, with their contents.
    static std::map<QString, QByteArray> filesIn(const QString &dir)
    {
        std::map<QString, QByteArray> files;
        const QDir folder(dir);
        for (const QString &name :
             folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            files[name] = testing_support::readFile(folder.filePath(name));
        return files;
    }

    testing_support::ScopedScriptedDialogs dialogs;
    Report r;
    std::unique_ptr<MemoryDataSource> m_rows;
    PreparedReport prepared;
};

std::vector<int> upTo(int count)
{
    std::vector<int> steps(std::size_t(count), 0);
    std::iota(steps.begin(), steps.end(), 0);
    return steps;
}

// Every format tells its progress page by page; stopped at the third page it writes nothing and
// replaces nothing, the pictures of a series included; let run, it writes the report.
TEST_F(ExportProgressTest, EveryFormatStopsWhenAskedAndLeavesTheOldFilesAsTheyWere)
{
    for (const ExportFormatInfo &info : exportFormats()) {
        SCOPED_TRACE(info.caption.toStdString());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("report.") + info.extensions.first());
        testing_support::writeFile(target, "the old report");
        if (info.format == ExportFormat::Png)
            testing_support::writeFile(pngPagePath(target, 1), "the old second page");
        const std::map<QString, QByteArray> before = filesIn(dir.path());

        std::vector<int> steps;
        const auto stopAtThird = [&steps](int done, int total) {
            EXPECT_EQ(total, 6);
            steps.push_back(done);
            return done < 2;
        };
        EXPECT_FALSE(exportReport(prepared, info.format, target, stopAtThird));
        EXPECT_EQ(steps, upTo(3));
        EXPECT_EQ(filesIn(dir.path()), before);

        steps.clear();
        const auto goOn = [&steps](int done, int) {
            steps.push_back(done);
            return true;
        };
        EXPECT_TRUE(exportReport(prepared, info.format, target, goOn));
        EXPECT_EQ(steps, upTo(6));
        EXPECT_NE(testing_support::readFile(target), "the old report");
    }
}

// The host's table of many rows tells its progress every few hundred rows and stops as the pages
// do.
TEST_F(ExportProgressTest, AHostsTableStopsWhenAsked)
{
    class Numbers : public TableSource
    {
    public:
        QStringList headings() const override { return {QStringLiteral("Number")}; }
        std::size_t rowCount() const override { return 1000; }
        QStringList row(std::size_t index) const override { return {QString::number(index)}; }
    };
    prepared.table = std::make_shared<Numbers>();
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("numbers.csv"));
    std::vector<int> steps;
    EXPECT_FALSE(exportReport(prepared, ExportFormat::Csv, csv, [&steps](int done, int) {
        steps.push_back(done);
        return done < 1;
    }));
    EXPECT_EQ(steps, upTo(2));
    EXPECT_TRUE(filesIn(dir.path()).empty());

    EXPECT_EQ(exportReport(prepared, ExportFormat::Csv, csv), QString());
    const QList<QByteArray> lines = testing_support::readFile(csv).split('\n');
    ASSERT_EQ(lines.size(), 1 + 1000 + 1);
    EXPECT_EQ(lines[0], "Number\r");
    EXPECT_EQ(lines[1000], "999\r");
}

// In the program's event loop: the preview's picture export shows its progress, a Cancel there
// leaves the old pictures as they were and says so, the next export writes them all, and the
// loop runs on after the preview closes.
TEST_F(ExportProgressTest, ACancelledExportInThePreviewLeavesTheOldPicturesAndTheProgramRuns)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("report.png"));
    testing_support::writeFile(first, "old page 1");
    testing_support::writeFile(pngPagePath(first, 1), "old page 2");
    const std::map<QString, QByteArray> before = filesIn(dir.path());

    PreviewWindow window(r);
    QString cancelledStatus;
    std::map<QString, QByteArray> afterCancel;
    QString doneStatus;
    bool loopAliveAfterClose = false;
    QTimer::singleShot(0, &window, [&] {
        window.show();
        dialogs->answerPath(first);
        dialogs->answer(ui::Answer::Yes); // replace the second page, which the dialog did not name
        dialogs->cancelProgressAt(50);
        window.exportAs(ExportFormat::Png);
        cancelledStatus = window.statusText();
        afterCancel = filesIn(dir.path());

        dialogs->answerPath(first);
        dialogs->answer(ui::Answer::Yes);
        window.exportAs(ExportFormat::Png);
        doneStatus = window.statusText();
        window.close();
        QTimer::singleShot(0, [&] {
            loopAliveAfterClose = true;
            QCoreApplication::quit();
        });
    });
    // Ends the loop should the steps above never get there.
    QTimer::singleShot(30000, [] { QCoreApplication::quit(); });
    QApplication::exec();

    EXPECT_EQ(cancelledStatus,
              QStringLiteral("Export of \"Report\" cancelled: no file was written or replaced."));
    EXPECT_EQ(afterCancel, before);
    EXPECT_EQ(doneStatus, QStringLiteral("Exported \"Report\" to %1.").arg(first));
    EXPECT_EQ(filesIn(dir.path()).size(), 6u);
    EXPECT_NE(testing_support::readFile(pngPagePath(first, 1)), "old page 2");
    EXPECT_TRUE(loopAliveAfterClose);

    // Both exports showed the progress window, which named the file; the first stopped at its
    // fourth step, the second went through every page.
    std::vector<QString> progressTexts;
    for (const auto &shown : dialogs->shown())
        if (shown.kind == testing_support::ScriptedDialogs::Kind::Progress)
            progressTexts.push_back(shown.text);
    EXPECT_EQ(progressTexts,
              std::vector<QString>(2, QStringLiteral("Exporting \"Report\" to %1...").arg(first)));
    std::vector<int> expected {0, 16, 33, 50};
    for (int page = 0; page < 6; ++page)
        expected.push_back(page * 100 / 6);
    EXPECT_EQ(dialogs->progressSteps(), expected);
}

} // namespace
