#include "../mainwindow/MainWindowFixture.h"
#include "TestFiles.h"

#include "engine/DataMod.h"
#include "engine/SampleSchool.h"
#include "engine/ScheduleGrid.h"
#include "engine/SqlValues.h"
#include "engine/Tables.h"
#include "foundation/Config.h"
#include "mainwindow/fMain.h"
#include "platform/os/Printers.h"
#include "platform/report/TextMeasure.h"
#include "platform/widgets/ScheduleGridModel.h"
#include "records/fGradeBook.h"
#include "records/fRep.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The sample school, as a new program folder starts with it, with every shipped template.
class ShippedLayout : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        {
            db::Database setup;
            setup.setDirectory(dataDir());
            setup.connect();
            engine::CreateDataTables(setup);
            engine::MakeSampleSchool(setup, engine::SampleSchoolDescription());
        }
        loadSettings();
        AppConfig->IsAdmin = true;
        openProgram();
        os::setDefaultPrinterSource([] { return QStringLiteral("Office"); });
        const QDir shipped(QStringLiteral(KESTROVA_SOURCE_DIR "/resources/reports"));
        for (const QFileInfo &file : shipped.entryInfoList({QStringLiteral("*.krp")}))
            testing_support::installShippedReport(AppDir, file.completeBaseName());
    }
    void TearDown() override { os::setDefaultPrinterSource({}); }

    // Every text that the page does not show whole: its object's box is narrower or lower than
    // the lines the text needs.
    static QStringList cutTexts(const report::PreparedReport &prepared)
    {
        QStringList cut;
        for (std::size_t p = 0; p < prepared.pages.size(); ++p) {
            for (const report::PageItem &item : prepared.pages[p].items) {
                if (item.kind != report::ItemKind::Text || item.text.isEmpty())
                    continue;
                const report::TextStyle &style = prepared.styles[item.style];
                const double width = item.width - 2 * report::kTextPadding;
                const std::vector<report::TextLine> lines
                    = report::layoutLines(style, width, item.text);
                const double needed
                    = lines.back().top + lines.back().height + 2 * report::kTextPadding;
                if (needed > item.height + 0.01)
                    cut << QStringLiteral("page %1: \"%2\" needs %3 mm, box %4 x %5 mm")
                               .arg(p + 1)
                               .arg(item.text)
                               .arg(needed, 0, 'f', 1)
                               .arg(item.width, 0, 'f', 1)
                               .arg(item.height, 0, 'f', 1);
            }
        }
        return cut;
    }

    // The pages (counted from 1) of a grouped report that do not show the heading of their group:
    // a page that continues a group must repeat it.
    static QList<int> pagesWithoutHeading(const report::Template &t,
                                          const report::PreparedReport &prepared)
    {
        QList<int> missing;
        const auto header = std::find_if(t.bands.begin(), t.bands.end(), [](const auto &band) {
            return band.kind == report::BandKind::GroupHeader;
        });
        if (header == t.bands.end())
            return missing;
        const report::FontSpec &heading = header->objects.front().font;
        for (std::size_t p = 0; p < prepared.pages.size(); ++p) {
            const std::vector<report::PageItem> &items = prepared.pages[p].items;
            if (std::none_of(items.begin(), items.end(), [&](const report::PageItem &item) {
                    return prepared.styles[item.style].font == heading;
                }))
                missing << int(p + 1);
        }
        return missing;
    }

    // The texts of the pages, in page order.
    static QStringList texts(const report::PreparedReport &prepared)
    {
        QStringList all;
        for (const report::PreparedPage &page : prepared.pages)
            for (const report::PageItem &item : page.items)
                all << item.text;
        return all;
    }
};

TEST_F(ShippedLayout, EveryTextOfEveryShippedTemplateFitsItsBoxAndEveryPageNamesItsGroup)
{
    TfrmRep rep;
    rep.FormShow();
    const QList<QAbstractButton *> names = rep.rgReportItems->buttons();
    ASSERT_EQ(names.size(), 8);
    for (QAbstractButton *name : names) {
        SCOPED_TRACE(name->text().toStdString());
        name->setChecked(true);
        rep.rgReportClick();
        ASSERT_TRUE(rep.PrepareReportData());
        const report::PreparedReport prepared = rep.frxReport1.prepare();
        EXPECT_GT(prepared.pageCount(), 0);
        EXPECT_EQ(cutTexts(prepared), QStringList());
        EXPECT_EQ(pagesWithoutHeading(rep.frxReport1.reportTemplate(), prepared), QList<int>());
    }

    TfrmGradeBook gradeBook;
    ASSERT_TRUE(gradeBook.PrepareReportCard());
    const report::PreparedReport card = gradeBook.frxReport1.prepare();
    EXPECT_GT(card.pageCount(), 0);
    EXPECT_EQ(cutTexts(card), QStringList());
    EXPECT_EQ(pagesWithoutHeading(gradeBook.frxReport1.reportTemplate(), card), QList<int>());
}

// Rooms whose classes carry long texts ("Geometry 10B", its room) print every cell whole: the
// Schedule table holds the week grid's cells as they are, and each class cell is on the page,
// under a heading that names the room.
TEST_F(ShippedLayout, RoomScheduleCellsAreTheWeekGridsCells)
{
    TfrmRep rep;
    rep.FormShow();
    for (QAbstractButton *name : rep.rgReportItems->buttons())
        if (name->text() == QLatin1String("Room schedule"))
            name->setChecked(true);
    rep.rgReportClick();
    ASSERT_TRUE(rep.PrepareReportData());
    const QStringList printed = texts(rep.frxReport1.prepare());

    widgets::ScheduleGridModel grid;
    grid.setColumnCount(9);
    form->SetupDayColumns(grid);
    db::Table &schedule = DM->tblScheduleTmp;
    int longCells = 0;
    const std::vector<std::pair<QString, QString>> rooms {
        {"R102", "Room 102"}, {"GYM", "Gymnasium"}, {"L202", "Chemistry and physics lab"}};
    for (const auto &[room, description] : rooms) {
        SCOPED_TRACE(room.toStdString());
        EXPECT_TRUE(
            printed.contains(QStringLiteral("Room: ") + room + QStringLiteral("  ") + description));
        form->FillTimeGrid(grid);
        // The report window names the key in the grid's top left cell.
        grid.setCell(0, 0, description);
        for (int c = 2; c < grid.columnCount(); ++c)
            form->FillScheduleGrid(grid, c, QStringLiteral("Room=") + engine::QuotedSql(room),
                                   QString(), QString());
        int r = 0;
        for (schedule.first(); !schedule.eof(); schedule.next()) {
            if (schedule.field(0).asString() != room)
                continue;
            for (int c = 0; c < grid.columnCount(); ++c) {
                EXPECT_EQ(schedule.field(c + 1).asString(),
                          QString::number(grid.effectiveColor(c, r)) + QLatin1Char('\t')
                              + grid.cell(c, r));
                if (c >= 2 && !grid.cell(c, r).isEmpty()
                    && grid.rowColor(r) != engine::kBreakRowColor) {
                    longCells += grid.cell(c, r).size() > 30 ? 1 : 0;
                    // CellValue gives the text without the blanks and line ends around it.
                    EXPECT_TRUE(printed.contains(grid.cell(c, r).trimmed()))
                        << grid.cell(c, r).toStdString();
                }
            }
            ++r;
        }
        EXPECT_EQ(r, grid.rowCount());
    }
    EXPECT_GT(longCells, 0) << "the sample school has cells longer than the table's old fields";
}

} // namespace
