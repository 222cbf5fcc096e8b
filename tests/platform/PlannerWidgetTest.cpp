/*
 * Drives a shown PlannerWidget through item geometry, mouse gestures, signals, cell and time
 * conversion, time formatting, HTML export and printing. The fixture lays out a fixed grid so that
 * at() turns a position and a cell into viewport pixels, and the tests compare itemAt hits and
 * signal arguments at those points. Several tests connect handlers that change, remove or clear
 * items from inside the widget's own signals, then paint with grab() to show nothing stale is
 * touched. The print tests render a PDF and read it back with pdftotext, and are skipped when that
 * tool is not installed.
 */
#include "platform/widgets/PlannerWidget.h"
#include "platform/errors/Exceptions.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using widgets::PlannerItem;
using widgets::PlannerWidget;

namespace {

// Times are milliseconds since midnight; msecs(8, 50) is (480 + 50) * 60000 = 31,800,000.
constexpr int msecs(int hour, int minute)
{
    return (hour * 60 + minute) * 60000;
}

// Five positions of 100 pixels after a 60-pixel side bar, five rows of 30 pixels under a
// 16-pixel header: periods 08:00, 08:50, 09:40, 10:30, 11:20, ending 12:10.
class PlannerTest : public testing::Test
{
protected:
    static constexpr int kSidebar = 60;
    static constexpr int kHeader = 16;
    static constexpr int kPositionWidth = 100;
    static constexpr int kRowHeight = 30;

    // NoFrame makes the viewport start at the widget's corner, so the pixel arithmetic in at()
    // needs no frame width.
    void SetUp() override
    {
        planner.setFrameShape(QFrame::NoFrame);
        planner.setPositions(5);
        // The first caption is empty and sits over the side bar; the other five name the
        // positions.
        planner.setHeaderCaptions({"", "Mo", "Tu", "We", "Th", "Fr"});
        // Six times bound five rows, because the last entry only ends the last row.
        planner.setTimeList(
            {msecs(8, 0), msecs(8, 50), msecs(9, 40), msecs(10, 30), msecs(11, 20), msecs(12, 10)});
        planner.setSidebarWidth(kSidebar);
        planner.setHeaderHeight(kHeader);
        planner.setRowHeight(kRowHeight);
        planner.setItemGap(10);
        // The size is 560 by 166, so with five positions and five rows each position comes to 100
        // pixels and each row to 30.
        planner.resize(kSidebar + 5 * kPositionWidth, kHeader + 5 * kRowHeight);
        planner.show();
        // Mouse events and itemAt need a laid-out, exposed widget, so every test starts only once
        // the window is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&planner));
    }

    // Each item's key is also its only line of text, so HTML and printed output can be searched
    // for it.
    PlannerItem *addItem(const QString &key, int position, int start, int end)
    {
        PlannerItem *item = planner.items().add();
        item->setKey(key);
        item->setPosition(position);
        item->setStartTime(start);
        item->setEndTime(end);
        item->setText({key});
        return item;
    }

    // A point in a cell of a position; `across` is the fraction of the position's width.
    static QPoint at(int position, int cell, double across = 0.2, int down = kRowHeight / 2)
    {
        // For example at(3, 2) is (60 + 300 + 20, 16 + 60 + 15) = (380, 91).
        return QPoint(kSidebar + position * kPositionWidth + int(across * kPositionWidth),
                      kHeader + cell * kRowHeight + down);
    }

    // A single move between press and release, so the widget sees exactly one intermediate mouse
    // position per drag.
    void drag(QPoint from, QPoint to)
    {
        QWidget *viewport = planner.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }

    PlannerWidget planner;
};

TEST_F(PlannerTest, ItemsCoverTheCellsOfTheirTimesInTheirPosition)
{
    PlannerItem *math = addItem("Math", 0, msecs(8, 50), msecs(10, 30));
    PlannerItem *lunch = addItem("Lunch", 0, msecs(11, 20), msecs(12, 10));
    lunch->setBackground(true);
    // Begin and end are cell indices with an exclusive end: 08:50 is cell 1 and 10:30 is cell 3,
    // so only cells 1 and 2 hit.
    EXPECT_EQ(planner.itemBegin(*math), 1);
    EXPECT_EQ(planner.itemEnd(*math), 3);
    EXPECT_EQ(planner.itemAt(at(0, 0)), nullptr);
    EXPECT_EQ(planner.itemAt(at(0, 1)), math);
    EXPECT_EQ(planner.itemAt(at(0, 2)), math);
    EXPECT_EQ(planner.itemAt(at(0, 3)), nullptr);
    EXPECT_EQ(planner.itemAt(at(1, 1)), nullptr);
    // Background bars fill the whole position, item gap included.
    EXPECT_EQ(planner.itemAt(at(0, 4, 0.95)), lunch);
    EXPECT_EQ(planner.itemAt(at(0, 1, 0.95)), nullptr);
    // x = 10 lies inside the 60-pixel side bar.
    EXPECT_EQ(planner.itemAt(QPoint(10, kHeader + 40)), nullptr);
}

TEST_F(PlannerTest, OverlappingItemsShareTheirPositionSideBySide)
{
    PlannerItem *first = addItem("A", 0, msecs(8, 0), msecs(9, 40));
    PlannerItem *second = addItem("B", 0, msecs(8, 50), msecs(10, 30));
    // Starts where the first ends, so it takes the first's lane.
    PlannerItem *third = addItem("C", 0, msecs(9, 40), msecs(11, 20));
    PlannerItem *alone = addItem("D", 1, msecs(8, 0), msecs(8, 50));

    // A and B overlap, so each gets half the position: 0.1 (x = 70) is the left lane and 0.6 (x =
    // 120) the right.
    EXPECT_EQ(planner.itemAt(at(0, 0, 0.1)), first);
    // A keeps its half width even in row 0, where it has no neighbour, so the right half stays
    // empty.
    EXPECT_EQ(planner.itemAt(at(0, 0, 0.6)), nullptr);
    EXPECT_EQ(planner.itemAt(at(0, 1, 0.1)), first);
    EXPECT_EQ(planner.itemAt(at(0, 1, 0.6)), second);
    EXPECT_EQ(planner.itemAt(at(0, 2, 0.1)), third);
    EXPECT_EQ(planner.itemAt(at(0, 2, 0.6)), second);
    EXPECT_EQ(planner.itemAt(at(0, 3, 0.1)), third);
    // D overlaps nothing in position 1, so it spans the full width and 0.8 still hits it.
    EXPECT_EQ(planner.itemAt(at(1, 0, 0.1)), alone);
    EXPECT_EQ(planner.itemAt(at(1, 0, 0.8)), alone);
}

TEST_F(PlannerTest, DraggingMovesToTheCellsUnderTheMouseAndReportsThem)
{
    PlannerItem *item = addItem("Art", 1, msecs(8, 0), msecs(8, 50));
    QSignalSpy moved(&planner, &PlannerWidget::itemMove);
    QSignalSpy moving(&planner, &PlannerWidget::itemMoving);

    // The drag goes two positions right and two rows down, moving a one-row item from cell 0 of
    // position 1 to cell 2 of position 3.
    drag(at(1, 0), at(3, 2));

    ASSERT_EQ(moved.count(), 1);
    const QList<QVariant> args = moved.takeFirst();
    EXPECT_EQ(args[0].value<PlannerItem *>(), item);
    const QList<int> cells {args[1].toInt(), args[2].toInt(), args[3].toInt(),
                            args[4].toInt(), args[5].toInt(), args[6].toInt()};
    // Arguments are old begin, end and position, then new begin, end and position: {0, 1, 1} then
    // {2, 3, 3}, keeping the one-row length.
    EXPECT_EQ(cells, (QList<int> {0, 1, 1, 2, 3, 3}));
    EXPECT_GE(moving.count(), 1);
    // Cell 2 starts at the third time entry, 09:40, whatever the position.
    EXPECT_EQ(planner.cellToTime(3, 2), msecs(9, 40));
    EXPECT_EQ(item->startTime(), msecs(9, 40));
    EXPECT_EQ(item->endTime(), msecs(10, 30));
    EXPECT_EQ(item->position(), 3);
    // A completed drag also selects the dragged item.
    EXPECT_EQ(planner.selectedItem(), item);
    EXPECT_TRUE(item->selected());
}

TEST_F(PlannerTest, AFixedItemKeepsItsPositionAndAClickMovesNothing)
{
    PlannerItem *item = addItem("Art", 1, msecs(8, 0), msecs(8, 50));
    item->setFixedPos(true);
    QSignalSpy moved(&planner, &PlannerWidget::itemMove);

    // A 10-pixel move inside the same cell changes no cell, so no move is reported.
    drag(at(1, 0), at(1, 0, 0.3));
    EXPECT_EQ(moved.count(), 0);

    drag(at(1, 0), at(4, 1));
    ASSERT_EQ(moved.count(), 1);
    // A fixed item reports its own position, 1, as the new one and moves in time only, to cell 1
    // at 08:50.
    EXPECT_EQ(moved[0][6].toInt(), 1);
    EXPECT_EQ(item->position(), 1);
    EXPECT_EQ(item->startTime(), msecs(8, 50));
}

TEST_F(PlannerTest, StretchingTheBottomEdgeReportsTheNewEnd)
{
    PlannerItem *item = addItem("Gym", 2, msecs(8, 0), msecs(8, 50));
    QSignalSpy sized(&planner, &PlannerWidget::itemSize);
    QSignalSpy moved(&planner, &PlannerWidget::itemMove);

    // Pressing 2 pixels above the item's bottom edge starts a resize instead of a move.
    drag(at(2, 0, 0.2, kRowHeight - 2), at(2, 2));

    EXPECT_EQ(moved.count(), 0);
    ASSERT_EQ(sized.count(), 1);
    const QList<QVariant> args = sized.takeFirst();
    EXPECT_EQ(args[0].value<PlannerItem *>(), item);
    const QList<int> cells {args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt(),
                            args[5].toInt()};
    // The arguments are position 2, old begin 0, old end 1, new begin 0, new end 3; the row under
    // the mouse, cell 2, is included, so the exclusive end is 3.
    EXPECT_EQ(cells, (QList<int> {2, 0, 1, 0, 3}));
    EXPECT_EQ(item->startTime(), msecs(8, 0));
    // The new end, cell 3, is 10:30.
    EXPECT_EQ(item->endTime(), msecs(10, 30));
}

TEST_F(PlannerTest, ARefusedMoveCanPutTheItemBack)
{
    PlannerItem *item = addItem("Art", 1, msecs(8, 50), msecs(9, 40));
    // The handler puts back the old cells, and after the drag the item still holds them, so the
    // widget does not reapply the target once the signal returns.
    QObject::connect(
        &planner, &PlannerWidget::itemMove,
        [this](PlannerItem *moved, int fromBegin, int fromEnd, int fromPos, int, int, int) {
            moved->setStartTime(planner.cellToTime(fromPos, fromBegin));
            moved->setEndTime(planner.cellToTime(fromPos, fromEnd));
            moved->setPosition(fromPos);
        });

    drag(at(1, 1), at(2, 3));

    EXPECT_EQ(item->startTime(), msecs(8, 50));
    EXPECT_EQ(item->endTime(), msecs(9, 40));
    EXPECT_EQ(item->position(), 1);
    EXPECT_EQ(planner.itemAt(at(1, 1)), item);
    EXPECT_EQ(planner.itemAt(at(2, 3)), nullptr);
}

// The program rebuilds every item from its tables in answer to a move; nothing of the old items
// may be touched afterwards (AddressSanitizer watches).
TEST_F(PlannerTest, AHandlerMayRebuildEveryItemFromInsideTheEvents)
{
    // Clearing deletes the item being dragged or stretched while the widget is still inside its
    // own signal.
    const auto rebuild = [this] {
        planner.items().clear();
        addItem("Fresh", 0, msecs(8, 0), msecs(8, 50));
    };
    QObject::connect(&planner, &PlannerWidget::itemMove, rebuild);
    QObject::connect(&planner, &PlannerWidget::itemSize, rebuild);

    addItem("Art", 1, msecs(8, 0), msecs(8, 50));
    drag(at(1, 0), at(1, 2));
    ASSERT_EQ(planner.items().count(), 1);
    // The selection must not keep pointing at the deleted item.
    EXPECT_EQ(planner.selectedItem(), nullptr);

    // The second gesture stretches the fresh item by its bottom edge, so the rebuild also runs
    // from itemSize.
    drag(at(0, 0, 0.2, kRowHeight - 2), at(0, 3));
    ASSERT_EQ(planner.items().count(), 1);
    EXPECT_EQ(planner.items().at(0)->key(), "Fresh");
    // Painting walks every item the widget still holds.
    planner.grab();
}

TEST_F(PlannerTest, ClearingWhileDraggingEndsTheGestureQuietly)
{
    addItem("Art", 1, msecs(8, 0), msecs(8, 50));
    // The items are cleared on the first itemMoving, in the middle of the gesture.
    QObject::connect(&planner, &PlannerWidget::itemMoving, [this] { planner.items().clear(); });
    QSignalSpy moved(&planner, &PlannerWidget::itemMove);

    QTest::mousePress(planner.viewport(), Qt::LeftButton, {}, at(1, 0));
    QTest::mouseMove(planner.viewport(), at(1, 2));
    // The second move and the release then reach a widget whose dragged item is gone, and they
    // must report no move.
    QTest::mouseMove(planner.viewport(), at(1, 3));
    QTest::mouseRelease(planner.viewport(), Qt::LeftButton, {}, at(1, 3));

    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(planner.items().count(), 0);
    planner.grab();
}

TEST_F(PlannerTest, RightClickReportsTheItemAndOpensItsMenu)
{
    QMenu menu;
    menu.addAction("Delete class");
    // The menu is set on the default item before the item is added, and right-clicking the item
    // shows it, so new items take it over.
    planner.defaultItem().setPopupMenu(&menu);
    PlannerItem *item = addItem("Art", 1, msecs(8, 0), msecs(8, 50));
    QSignalSpy clicked(&planner, &PlannerWidget::itemRightClick);

    QTest::mouseClick(planner.viewport(), Qt::RightButton, {}, at(1, 0));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<PlannerItem *>(), item);
    EXPECT_TRUE(menu.isVisible());
    menu.close();

    // A handler that removes the item: no menu for it.
    QObject::connect(&planner, &PlannerWidget::itemRightClick,
                     [this](PlannerItem *clickedItem) { planner.items().remove(clickedItem); });
    QTest::mouseClick(planner.viewport(), Qt::RightButton, {}, at(1, 0));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(planner.items().count(), 0);
}

TEST_F(PlannerTest, CellsConvertToTheirTimes)
{
    EXPECT_EQ(planner.cellToTime(0, 0), msecs(8, 0));
    EXPECT_EQ(planner.cellToTime(4, 4), msecs(11, 20));
    // The last entry ends the last row.
    EXPECT_EQ(planner.cellToTime(2, 5), msecs(12, 10));
    // Positions run 0 to 4 and cells 0 to 5; each pair steps one past a bound and must raise the
    // error.
    for (const auto &[position, cell] :
         std::vector<std::pair<int, int>> {{-1, 0}, {5, 0}, {0, -1}, {0, 6}}) {
        try {
            planner.cellToTime(position, cell);
            ADD_FAILURE() << "no error for " << position << ", " << cell;
        } catch (const err::KesError &error) {
            EXPECT_EQ(error.message(), "Invalid cell coordinates");
        }
    }
    // timeToCell rounds down to the row containing the time: 09:00 falls in the 08:50 row, 12:10
    // gives 5 and any time before 08:00 gives 0.
    EXPECT_EQ(planner.timeToCell(msecs(8, 50)), 1);
    EXPECT_EQ(planner.timeToCell(msecs(9, 0)), 1);
    EXPECT_EQ(planner.timeToCell(msecs(12, 10)), 5);
    EXPECT_EQ(planner.timeToCell(msecs(7, 0)), 0);
}

// With no class times set up the planner keeps an empty list and must still paint and ignore
// the mouse.
TEST_F(PlannerTest, AnEmptyTimeListShowsNoRows)
{
    // With no times there are no rows, so the drag cannot hit the item, cellCount is 0 and
    // cellToTime has no valid cell to return.
    planner.setTimeList({});
    addItem("Art", 0, msecs(8, 0), msecs(8, 50));
    QSignalSpy moved(&planner, &PlannerWidget::itemMove);
    drag(at(0, 0), at(0, 2));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(planner.cellCount(), 0);
    EXPECT_THROW(planner.cellToTime(0, 0), err::GeneralError);
    EXPECT_EQ(planner.timeToCell(msecs(9, 0)), 0);
    planner.grab();
}

TEST_F(PlannerTest, SideBarTimesFollowTheHourType)
{
    // The default is 24-hour text; in AmPm mode 13:05 becomes 01:05 PM and midnight hour 00:30
    // becomes 12:30 AM.
    EXPECT_EQ(planner.timeText(msecs(13, 5)), "13:05");
    planner.setHourType(widgets::PlannerHourType::AmPm);
    EXPECT_EQ(planner.timeText(msecs(13, 5)), "01:05 PM");
    EXPECT_EQ(planner.timeText(msecs(0, 30)), "12:30 AM");
    EXPECT_EQ(planner.timeText(msecs(8, 50)), "08:50 AM");
}

TEST_F(PlannerTest, HtmlPageHoldsTheWeekAsATable)
{
    PlannerItem *first = addItem("A & B", 0, msecs(8, 0), msecs(9, 40));
    // The page writes 0x0000FF as #ff0000, so the low byte of a colour value is red.
    first->setColor(0x0000FF);
    addItem("C", 0, msecs(8, 50), msecs(9, 40));
    PlannerItem *lunch = addItem("Lunch", 1, msecs(11, 20), msecs(12, 10));
    lunch->setBackground(true);
    lunch->setColor(widgets::colorSilver);
    // The prefix is written inside a paragraph with its angle brackets escaped.
    planner.setHtmlPrefix(" for Student: <42> ");

    const QString html = planner.toHtml();
    EXPECT_TRUE(html.contains("<p> for Student: &lt;42&gt; </p>"));
    // Mo spans two columns because two items overlap in position 0, while Tu, holding only the
    // lunch bar, spans one.
    EXPECT_TRUE(html.contains("<th colspan=\"2\">Mo</th><th colspan=\"1\">Tu</th>"));
    // A covers 08:00 to 09:40, two rows, so its cell gets rowspan 2, and its key's ampersand is
    // escaped.
    EXPECT_TRUE(html.contains(
        "<tr><td align=\"right\" valign=\"top\">08:00</td><td rowspan=\"2\" valign=\"top\" "
        "bgcolor=\"#ff0000\"><font color=\"#000000\">A &amp; B</font></td><td>&nbsp;</td>"));
    // A background item is written without the font tag.
    EXPECT_TRUE(html.contains("<td bgcolor=\"#c0c0c0\">Lunch</td>"));
    // Six rows: the caption row plus one for each of the five periods.
    EXPECT_EQ(html.count("<tr>"), 6);

    QTemporaryDir dir;
    const QString file = dir.filePath("week.html");
    // The file must hold exactly the text of toHtml, read back as UTF-8.
    planner.saveToHtml(file);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), html);
    // A target in a folder that does not exist raises FileCreateError.
    EXPECT_THROW(planner.saveToHtml(dir.filePath("missing/week.html")), err::FileCreateError);
}

// What pdftotext reads, with `option`, from the file that `print` writes; empty when it cannot
// run.
QString printedText(const QString &option, const std::function<void(const QString &)> &print)
{
    // The folder and the PDF are deleted when this returns, so only the extracted text outlives
    // the call.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("week.pdf");
    print(pdf);
    QProcess process;
    // The "-" argument makes pdftotext write the text to standard output instead of a file.
    process.start(QStandardPaths::findExecutable("pdftotext"), {option, pdf, "-"});
    EXPECT_TRUE(process.waitForFinished());
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(PlannerTest, PrintOutCarriesTheHeaderAndTheItems)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    addItem("Biology", 2, msecs(9, 40), msecs(10, 30));
    // A landscape PDF page; the header text, an item's key, a caption and a period time must all
    // appear in the extracted text.
    planner.setPrintHeader({" for Room: 101 Term: Fall"});
    const QString text = printedText("-layout", [this](const QString &pdf) {
        QPdfWriter writer(pdf);
        writer.setPageOrientation(QPageLayout::Landscape);
        planner.print(writer);
    });
    EXPECT_TRUE(text.contains("for Room: 101 Term: Fall")) << text.toStdString();
    EXPECT_TRUE(text.contains("Biology"));
    EXPECT_TRUE(text.contains("We"));
    EXPECT_TRUE(text.contains("09:40"));
}

// A week of four periods printed on a portrait page takes the whole page: the columns reach the
// right margin, the last period the bottom, and the class names keep a readable size.
TEST_F(PlannerTest, PrintOutFillsTheWholePage)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // Five entries give four periods, so the grid is shorter than in the fixture.
    planner.setTimeList({msecs(8, 0), msecs(8, 50), msecs(9, 40), msecs(10, 30), msecs(11, 20)});
    addItem("Algebra", 0, msecs(8, 0), msecs(8, 50));
    addItem("Chemistry", 4, msecs(10, 30), msecs(11, 20));
    planner.setPrintHeader({" for Term: Fall"});
    // With -bbox pdftotext emits an HTML page whose page and word elements carry coordinates in
    // points.
    const QString html = printedText("-bbox", [this](const QString &pdf) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageOrientation(QPageLayout::Portrait);
        planner.print(printer);
    });
    const QRegularExpressionMatch page
        = QRegularExpression(R"re(<page width="([\d.]+)" height="([\d.]+)")re").match(html);
    ASSERT_TRUE(page.hasMatch()) << html.toStdString();
    const double pageWidth = page.captured(1).toDouble();
    const double pageHeight = page.captured(2).toDouble();
    ASSERT_LT(pageWidth, pageHeight);
    // Finds the first word element whose text is exactly the given word and returns its bounding
    // box in points.
    const auto box = [&html](const QString &word) {
        const QRegularExpressionMatch found
            = QRegularExpression(
                  R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re"
                  + word + "</word>")
                  .match(html);
        EXPECT_TRUE(found.hasMatch()) << word.toStdString();
        return QRectF(QPointF(found.captured(1).toDouble(), found.captured(2).toDouble()),
                      QPointF(found.captured(3).toDouble(), found.captured(4).toDouble()));
    };
    // The last caption must end beyond 80% of the width, the first period sit in the top 30% and
    // the last period, with its time label, below 60% of the height.
    EXPECT_GT(box("Fr").right(), pageWidth * 0.8);
    EXPECT_LT(box("Algebra").top(), pageHeight * 0.3);
    const QRectF chemistry = box("Chemistry");
    EXPECT_GT(chemistry.top(), pageHeight * 0.6);
    EXPECT_GT(box("10:30").top(), pageHeight * 0.6);
    // A class name between 6 and 20 points tall is neither shrunk nor blown up.
    EXPECT_GE(chemistry.height(), 6.0) << "points";
    EXPECT_LE(chemistry.height(), 20.0) << "points";
}

} // namespace
