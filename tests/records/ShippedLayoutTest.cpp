#include "../mainwindow/MainWindowFixture.h"
#include "TestFiles.h"

#include "engine/DataMod.h"
#include "engine/SampleSchool.h"
#include "engine/ScheduleGrid.h"
#include "engine/SqlValues.h"
#include "engine/Tables.h"
#include "foundation/Config.h"
#include "mainwindow/fMain.h"
#include "platform/db/Query.h"
#include "platform/db/Value.h"
#include "platform/os/Printers.h"
#include "platform/report/TextMeasure.h"
#include "platform/widgets/ColorNumber.h"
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

// A school's week: its days and its periods.
struct WeekCase
{
    const char *name;
    const char *days;
    bool halfHours; // 16 half-hour periods from 08:00 to 16:00, a break at 10:00
};

void PrintTo(const WeekCase &c, std::ostream *out)
{
    *out << c.name;
}

class ShippedWeekGrid : public ShippedLayout, public testing::WithParamInterface<WeekCase>
{
protected:
    void SetUp() override
    {
        ShippedLayout::SetUp();
        AppConfig->DaysOfWeek = QString::fromLatin1(GetParam().days);
        if (!GetParam().halfHours)
            return;
        DM->DB.execute(QStringLiteral("DELETE FROM ClassTimes"));
        db::Query insert(DM->DB);
        insert.setSql(QStringLiteral("INSERT INTO ClassTimes (StartTime, EndTime, Day, "
                                     "Description, Break) VALUES (:S, :E, '', :D, :B)"));
        for (int start = 8 * 60; start < 16 * 60; start += 30) {
            insert.setParam(QStringLiteral("S"), db::timeToStorage(start * 60000));
            insert.setParam(QStringLiteral("E"), db::timeToStorage((start + 30) * 60000));
            insert.setParam(QStringLiteral("D"),
                            start == 10 * 60 ? QStringLiteral("Break") : QString());
            insert.setParam(QStringLiteral("B"), start == 10 * 60);
            insert.execSql();
        }
    }
};

// Each key's whole week on one page: every configured day across the page's width, every class
// cell whole (a class that meets in a break too), and each break row one grey bar across the
// week that nothing shows through and no text hides under.
TEST_P(ShippedWeekGrid, EveryKeysWeekFitsOnePageWithEveryDay)
{
    const QStringList days = QString::fromLatin1(GetParam().days).split(QLatin1Char(','));
    const QColor breakColor = widgets::toQColor(engine::kBreakRowColor);
    // An item's box less a hair, so that rows that only touch do not count as drawn over.
    const auto box = [](const report::PageItem &item) {
        return QRectF(item.x, item.y, item.width, item.height).adjusted(0.01, 0.01, -0.01, -0.01);
    };
    TfrmRep rep;
    rep.FormShow();
    for (const char *name : {"Student schedule", "Room schedule", "Instructor schedule"}) {
        SCOPED_TRACE(name);
        for (QAbstractButton *button : rep.rgReportItems->buttons())
            if (button->text() == QLatin1String(name))
                button->setChecked(true);
        rep.rgReportClick();
        ASSERT_TRUE(rep.PrepareReportData());
        const report::PreparedReport prepared = rep.frxReport1.prepare();
        EXPECT_EQ(cutTexts(prepared), QStringList());

        db::Table &schedule = DM->tblScheduleTmp;
        QStringList keys;
        int breakRows = 0;
        QStringList cells;
        for (schedule.first(); !schedule.eof(); schedule.next()) {
            const QString key = schedule.field(0).asString();
            if (!keys.contains(key))
                keys << key;
            const QString grey = QString::number(engine::kBreakRowColor) + QLatin1Char('\t');
            QStringList row;
            bool onlyGrey = true;
            for (int k = 0; k < days.size(); ++k) {
                const QString cell = schedule.field(k + 3).asString();
                onlyGrey = onlyGrey && (cell.isEmpty() || cell.startsWith(grey));
                row << cell.section(QLatin1Char('\t'), 1).trimmed();
            }
            // A break row is one bar, unless a class meets then: its cells are printed instead.
            if (schedule.field(1).asString().startsWith(grey)) {
                if (onlyGrey) {
                    ++breakRows;
                    continue;
                }
                row.removeFirst();
            }
            cells << row;
        }
        cells.removeAll(QString());
        ASSERT_EQ(prepared.pageCount(), keys.size());

        const report::PageSetup &page = rep.frxReport1.reportTemplate().page;
        const double right = page.paperWidth() - page.marginRight;
        QStringList printed;
        int bars = 0;
        for (const report::PreparedPage &p : prepared.pages) {
            QStringList onPage;
            for (std::size_t i = 0; i < p.items.size(); ++i) {
                const report::PageItem &item = p.items[i];
                onPage << item.text;
                EXPECT_LE(item.x + item.width, right + 0.01) << item.text.toStdString();
                // The last day's heading closes the week at the page's right margin.
                if (item.text == days.last()) {
                    EXPECT_NEAR(item.x + item.width, right, 0.01);
                }
                if (prepared.styles[item.style].fill != breakColor || item.width < 200)
                    continue;
                ++bars;
                // The bar covers the row's cells; their frames, drawn after every fill, vanish
                // in it only in its own colour.
                for (std::size_t j = 0; j < p.items.size(); ++j) {
                    const report::PageItem &other = p.items[j];
                    if (j == i || !box(item).intersects(box(other)))
                        continue;
                    EXPECT_LT(j, i) << "drawn over the break bar: " << other.text.toStdString();
                    // Nothing hides under it either: a PDF's text would still hold it.
                    EXPECT_EQ(other.text, QString()) << "hidden under the break bar";
                    const report::Frame &frame = prepared.styles[other.style].frame;
                    if (frame.any()) {
                        EXPECT_EQ(frame.color, breakColor) << other.text.toStdString();
                    }
                }
            }
            for (const QString &day : days)
                EXPECT_TRUE(onPage.contains(day)) << day.toStdString();
            printed << onPage;
        }
        EXPECT_EQ(bars, breakRows);
        for (const QString &cell : cells)
            EXPECT_TRUE(printed.contains(cell)) << cell.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Schools, ShippedWeekGrid,
    testing::Values(WeekCase {"SampleFiveDays", "Mo,Tu,We,Th,Fr", false},
                    WeekCase {"SampleSevenDays", "Su,Mo,Tu,We,Th,Fr,Sa", false},
                    WeekCase {"HalfHoursFiveDays", "Mo,Tu,We,Th,Fr", true},
                    WeekCase {"HalfHoursSevenDays", "Su,Mo,Tu,We,Th,Fr,Sa", true}),
    [](const testing::TestParamInfo<WeekCase> &info) { return std::string(info.param.name); });

} // namespace
