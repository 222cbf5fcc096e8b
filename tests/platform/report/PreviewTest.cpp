/*
 * Drives PreviewWindow and Report over an in-memory data set: preparing in the background, find,
 * export, print, mail, zoom and layout, plus a failure raised while preparing. DbDataSourceTest
 * also checks a report fed from a db::Query. The fixture's template has a page footer with "Page
 * [Page#] of [TotalPages#]" and a master data band printing Name and DIV(Number, 2). Here DIV is a
 * user function that throws on a zero divisor or when its first argument is 2999.
 * ScopedScriptedDialogs supplies queued answers to file, print and question dialogs and records
 * each dialog shown. Tests that must not hit the throw swap in a smaller data set under the same
 * name before building the window.
 */
#include "ReportFixture.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include "db/DbFixture.h"

#include "platform/db/Query.h"
#include "platform/errors/Exceptions.h"
#include "platform/report/DbDataSource.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/preview/PreviewWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <thread>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

class PreviewTest : public ::testing::Test
{
protected:
    // Each row i from 1 to 3000 holds "Row i" and the number i, so the row with Number 2999 is
    // always reached by a full preparation.
    void SetUp() override
    {
        std::vector<QVariantList> rows;
        for (int i = 1; i <= 3000; ++i)
            rows.push_back({QStringLiteral("Row %1").arg(i), i});
        m_rows = std::make_unique<MemoryDataSource>(
            QStringList {QStringLiteral("Name"), QStringLiteral("Number")}, std::move(rows));
        // The name must match the one the master data band reads from.
        r.registerDataSet(QStringLiteral("frxDBDataset1"), m_rows.get());
        Template t = smallPage();
        t.bands.push_back(band(BandKind::PageFooter, "PageFooter1", 5,
                               {text("Foot", 0, 0, 80, 5, "Page [Page#] of [TotalPages#]")}));
        t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5,
                                     {text("Memo1", 0, 0, 40, 5, "[Name]"),
                                      text("Memo2", 40, 0, 20, 5, "[DIV(Number, 2)]")}));
        r.setTemplate(t);
        // DIV divides its first argument by its second as integers, e.g. DIV(4, 2) gives 2; it
        // throws on a zero divisor and also when the first argument is 2999.
        r.addFunction({"DIV", "Userfunctions", "", "", [](const QVariantList &args) {
                           if (args.value(1).toInt() == 0 || args.value(0).toInt() == 2999)
                               throw err::ConversionError(QStringLiteral("Division by zero"));
                           return QVariant(args.value(0).toInt() / args.value(1).toInt());
                       }});
    }

    // Forty equal rows in place of the 3000: a report of a few pages, prepared at once.
    void useFortyRows()
    {
        // Replacing m_rows destroys the source registered before, so the new one is registered at
        // once; Number 4 keeps DIV away from its throws, and 40 rows at 15 per page make 3 pages.
        m_rows = std::make_unique<MemoryDataSource>(
            QStringList {QStringLiteral("Name"), QStringLiteral("Number")},
            std::vector<QVariantList>(40, QVariantList {QStringLiteral("Same"), 4}));
        r.registerDataSet(QStringLiteral("frxDBDataset1"), m_rows.get());
    }

    testing_support::ScopedScriptedDialogs dialogs;
    Report r;
    std::unique_ptr<MemoryDataSource> m_rows;
};

} // namespace

TEST_F(PreviewTest, ShowsTheFirstPageBeforeTheWholeReportIsPrepared)
{
    // 450 rows at 15 per page make 30 pages, enough that preparation is still running when the
    // window first shows.
    m_rows = std::make_unique<MemoryDataSource>(
        QStringList {QStringLiteral("Name"), QStringLiteral("Number")},
        std::vector<QVariantList>(450, QVariantList {QStringLiteral("Same"), 4}));
    r.registerDataSet(QStringLiteral("frxDBDataset1"), m_rows.get());
    PreviewWindow window(r);
    EXPECT_TRUE(window.preparing());
    ASSERT_GE(window.prepared().pageCount(), 1);
    // Only part of the 30 pages exist right after construction.
    EXPECT_LT(window.prepared().pageCount(), 450 / 15);

    window.finishPreparing();
    EXPECT_FALSE(window.preparing());
    EXPECT_EQ(window.prepared().pageCount(), 30); // 15 rows of 5 mm per page
    EXPECT_EQ(pageTexts(window.prepared().pages[0]).last(), QStringLiteral("Page 1 of 30"));

    // The search ignores case: "page 7 OF" matches the footer "Page 7 of 30", moving to zero-based
    // page 6. Searching on from there finds no other match.
    EXPECT_TRUE(window.findNext(QStringLiteral("page 7 OF")));
    EXPECT_EQ(window.currentPage(), 6);
    EXPECT_FALSE(window.findNext(QStringLiteral("page 7 OF")));

    QTemporaryDir dir;
    // The next file dialog returns this path.
    dialogs->answerPath(dir.filePath(QStringLiteral("out.csv")));
    window.exportAs(ExportFormat::Csv);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out.csv"))));

    // Print asks first; a cancel sends nothing, and the pages chosen are the pages printed.
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    // The status after export is kept, to show that a cancelled print leaves it as it was.
    const QString exported = window.statusText();
    // An empty path answers the print dialog as cancelled.
    dialogs->answerPrint(QString());
    window.printReport();
    EXPECT_FALSE(QFile::exists(printed));
    EXPECT_EQ(window.statusText(), exported);
    dialogs->answerPrint(printed, 29, 30);
    window.printReport();
    ASSERT_EQ(dialogs->shown().back().kind, testing_support::ScriptedDialogs::Kind::Print);
    EXPECT_EQ(dialogs->shown().back().text, QStringLiteral("30"));
    // The external pdftotext tool must be on the PATH; its text output shows which pages reached
    // the PDF.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(20000));
    const QByteArray text = pdftotext.readAllStandardOutput();
    EXPECT_TRUE(text.contains("Page 29 of 30") && text.contains("Page 30 of 30"));
    EXPECT_FALSE(text.contains("Page 28 of 30"));
    EXPECT_EQ(window.statusText(),
              QStringLiteral("Printed \"Report\": 2 page(s) sent to %1.").arg(printed));

    QString mailed;
    // The hook receives the path of a PDF file; its first five bytes, "%PDF-", are the header
    // every PDF starts with.
    r.setMailHook([&mailed](const QString &pdf) {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        mailed = QString::fromLatin1(file.read(5));
    });
    window.sendByMail();
    EXPECT_EQ(mailed, QStringLiteral("%PDF-"));
}

TEST_F(PreviewTest, OpensFittedToTheWidthAndExportsUnderTheReportsName)
{
    useFortyRows();
    QTemporaryDir dir;
    // The save and load give the report the name "Class list", which the export later offers as
    // its file name.
    r.save(dir.filePath(QStringLiteral("Class list.krp")));
    r.load(dir.filePath(QStringLiteral("Class list.krp")));
    r.setMailHook([](const QString &) {});
    PreviewWindow window(r);
    window.finishPreparing();
    window.resize(900, 700);
    window.show();
    // Events are processed so that layout and the fitted zoom take effect after show().
    QCoreApplication::processEvents();

    const auto *scroll = window.findChild<QScrollArea *>();
    const auto *page = qobject_cast<QLabel *>(scroll->widget());
    const QSize room = scroll->viewport()->size();
    EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::PageWidth);
    EXPECT_LE(page->pixmap().width(), room.width());
    // Fitted to the width, the page picture takes between 90 % and 100 % of the viewport's width.
    EXPECT_GE(page->pixmap().width(), room.width() * 9 / 10);
    const double width = window.zoom();

    window.setZoomMode(PreviewWindow::ZoomMode::WholePage);
    EXPECT_LT(window.zoom(), width); // a square page in a wide window
    EXPECT_LE(page->pixmap().height(), room.height());
    window.setZoom(1.0);
    EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::Factor);
    EXPECT_EQ(window.findChild<QComboBox *>()->currentText(), QStringLiteral("100%"));
    // At zoom 1.0, 100 mm at 96 dpi gives 100 / 25.4 * 96 = 377.95, which rounds to 378 pixels.
    EXPECT_EQ(page->pixmap().width(), 378); // 100 mm at 96 dpi
    window.setZoomMode(PreviewWindow::ZoomMode::PageWidth);
    window.resize(1200, 700);
    QCoreApplication::processEvents();
    // In page-width mode a wider window raises the zoom.
    EXPECT_GT(window.zoom(), width);

    // The thumbnails stand in one column, page 1 at the top.
    const auto *thumbnails = window.findChild<QListWidget *>();
    ASSERT_EQ(thumbnails->count(), window.prepared().pageCount());
    for (int i = 1; i < thumbnails->count(); ++i) {
        const QRect above = thumbnails->visualItemRect(thumbnails->item(i - 1));
        const QRect below = thumbnails->visualItemRect(thumbnails->item(i));
        EXPECT_EQ(below.x(), above.x());
        EXPECT_GT(below.y(), above.y());
        EXPECT_EQ(thumbnails->item(i)->text(), QString::number(i + 1));
    }

    // This gathers the actions of every tool button's menu; the empty string in the list is the
    // separator before the mail entry.
    QStringList listed;
    for (const QToolButton *button : window.findChildren<QToolButton *>()) {
        if (button->menu())
            for (const QAction *action : button->menu()->actions())
                listed << action->text();
    }
    EXPECT_EQ(listed,
              QStringList({"PDF file...", "HTML page...", "Excel workbook...", "XML file...",
                           "RTF document...", "CSV file...", "Text file...", "PNG pictures...", "",
                           "Send by &mail..."}));

    // The typed name has no extension; the export adds ".xlsx".
    dialogs->answerPath(dir.filePath(QStringLiteral("out")));
    window.exportAs(ExportFormat::Xlsx);
    // The file dialog, then the export's progress window.
    const auto &shown = dialogs->shown();
    ASSERT_GE(shown.size(), 2u);
    // The file dialog suggests the home directory, the report's name and the format's extension.
    EXPECT_EQ(shown[shown.size() - 2].text,
              QDir::home().filePath(QStringLiteral("Class list.xlsx")));
    EXPECT_EQ(shown.back().kind, testing_support::ScriptedDialogs::Kind::Progress);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out.xlsx"))));
    EXPECT_EQ(window.statusText(),
              QStringLiteral("Exported \"Class list\" to %1.")
                  .arg(dir.filePath(QStringLiteral("out.xlsx"))));
}

// The file dialog asks about the name as typed; a file that only the added extension names, or a
// further page of a picture export, is asked about before it is replaced, and No keeps it.
TEST_F(PreviewTest, ExportAsksBeforeReplacingAFileTheDialogDidNotAskAbout)
{
    useFortyRows();
    PreviewWindow window(r);
    window.finishPreparing();
    ASSERT_EQ(window.prepared().pageCount(), 3);
    struct Case
    {
        ExportFormat format;
        const char *typed;
        const char *existing;
    };
    // The first two typed names lack the extension, so the existing file is named only once it is
    // added. A PNG export writes one file per page, so the third page's picture collides with
    // "Class list_3.png".
    const std::vector<Case> cases {{ExportFormat::Pdf, "Class list", "Class list.pdf"},
                                   {ExportFormat::Csv, "Class list", "Class list.csv"},
                                   {ExportFormat::Png, "Class list.png", "Class list_3.png"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.existing);
        QTemporaryDir dir;
        const QString existing = dir.filePath(QString::fromUtf8(c.existing));
        testing_support::writeFile(existing, "the user's own file");
        dialogs->clear();
        dialogs->answerPath(dir.filePath(QString::fromUtf8(c.typed)));
        // After No, the directory must hold only the user's file, hidden files included, so even
        // the PNG pages that did not collide are left unwritten.
        dialogs->answer(ui::Answer::No);
        window.exportAs(c.format);
        EXPECT_EQ(dialogs->texts(),
                  QStringList({QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                   .arg(QDir::toNativeSeparators(existing))}));
        EXPECT_EQ(testing_support::readFile(existing), "the user's own file");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QString::fromUtf8(c.existing)}));

        // The same export, with Yes this time, overwrites the file.
        dialogs->answerPath(dir.filePath(QString::fromUtf8(c.typed)));
        dialogs->answer(ui::Answer::Yes);
        window.exportAs(c.format);
        EXPECT_NE(testing_support::readFile(existing), "the user's own file");
    }
}

// The page area takes the window's spare height; the status bar stays one line below it.
TEST_F(PreviewTest, PagesFillTheWindowUnderTheToolBar)
{
    useFortyRows();
    PreviewWindow window(r);
    window.finishPreparing();
    window.resize(900, 700);
    QRect pages;
    QRect status;
    // The zero-delay timer runs once run()'s event loop has laid out the window; it measures the
    // page area and status bar, then accept() ends run().
    QTimer::singleShot(0, &window, [&] {
        const auto *scroll = window.findChild<QScrollArea *>();
        pages = QRect(scroll->mapTo(&window, QPoint(0, 0)), scroll->size());
        const auto *bar = window.findChild<QStatusBar *>();
        status = QRect(bar->mapTo(&window, QPoint(0, 0)), bar->size());
        window.accept();
    });
    window.run();

    EXPECT_GE(pages.height(), window.height() * 85 / 100);
    EXPECT_LE(status.height(), window.height() / 10);
    EXPECT_GT(status.top(), pages.bottom());
}

// A page of 10 m by 10 m at 400 % would need gigabytes of picture: it is shown smaller instead.
TEST_F(PreviewTest, AHugePageIsShownWithinTheLimitOfAPicture)
{
    // Forty rows keep the report small, while the page grows to 10000 by 10000 mm.
    useFortyRows();
    Template t = r.reportTemplate();
    t.page.width = 10000;
    t.page.height = 10000;
    r.setTemplate(t);
    PreviewWindow window(r);
    window.finishPreparing();
    window.setZoom(4.0);
    const auto *page = qobject_cast<QLabel *>(window.findChild<QScrollArea *>()->widget());
    const QImage shown = page->pixmap().toImage();
    EXPECT_GT(shown.width(), 0);
    // Whatever the zoom asks for, the picture shown stays within kMaxPictureBytes.
    EXPECT_LE(double(shown.sizeInBytes()), kMaxPictureBytes);
}

// The find box answers in the status bar, by the Find button or by Return; the host's text comes
// back once a text is found.
TEST_F(PreviewTest, FindSaysWhenNothingIsFound)
{
    PreviewWindow window(r);
    // This stands for the host's own status text, which a successful find restores.
    window.setStatusText(QStringLiteral("Filtered: Room = R1"));
    QLineEdit *box = nullptr;
    for (QLineEdit *edit : window.findChildren<QLineEdit *>())
        if (edit->placeholderText() == QLatin1String("Find text"))
            box = edit;
    ASSERT_TRUE(box);
    QAction *find = nullptr;
    for (QAction *action : window.findChildren<QAction *>())
        if (action->text() == QLatin1String("&Find"))
            find = action;
    ASSERT_TRUE(find);

    box->setText(QStringLiteral("Row 99999"));
    // The Return key sent straight to the box runs the same find as the button.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_EQ(window.statusText(), QStringLiteral("Text \"Row 99999\" not found."));
    // "row 20" is found, case ignored, so the host's text comes back.
    box->setText(QStringLiteral("row 20"));
    find->trigger();
    EXPECT_EQ(window.statusText(), QStringLiteral("Filtered: Room = R1"));
    box->setText(QStringLiteral("nowhere"));
    find->trigger();
    EXPECT_EQ(window.statusText(), QStringLiteral("Text \"nowhere\" not found."));
    // Find reports only through the status bar; no dialog is shown.
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(PreviewTest, FailureWhilePreparingClosesThePreviewAndIsRaised)
{
    // The fixture's full 3000 rows reach DIV(2999, 2), so preparing fails. The function's
    // ConversionError comes out of showPreview as a ParserError naming the memo and the
    // expression.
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
protected:
    // Three classes, and the report's data set over them: one row per class, by name.
    void addClassesAndReport(const char *select, const char *memo)
    {
        db::createTable(db, classesDef());
        db::Table table(db, QStringLiteral("Classes"));
        table.open();
        addClasses(table, {{"Maths", "R1", 20}, {"Art", "R2", 12}, {"Music", "R1", 8}});
        query.setSql(QString::fromUtf8(select));
        r.registerDataSet(QStringLiteral("frxDBDataset1"), &source);
        t.bands.push_back(
            masterData("MasterData1", "frxDBDataset1", 5, {text("Memo1", 0, 0, 80, 5, memo)}));
    }

    // Member order matters: the query is built on the fixture's database, and the data source is
    // built on the query.
    db::Query query {db};
    DbDataSource source {&query};
    Report r;
    Template t = smallPage();
};

TEST_F(DbDataSourceTest, ReportReadsATableEngineQuery)
{
    // The memo reads one field by its data-set-qualified name and one by its bare name. The
    // summary adds the capacities: 20 + 12 + 8 = 40.
    addClassesAndReport("SELECT Class, Capacity FROM Classes ORDER BY Class",
                        "[frxDBDataset1.\"Class\"]: [Capacity]");
    t.bands.push_back(band(BandKind::ReportSummary, "Summary1", 5,
                           {text("Memo2", 0, 0, 80, 5, "[SUM(Capacity)] seats")}));
    r.setTemplate(t);
    EXPECT_EQ(pageTexts(r.prepare().pages[0]),
              QStringList({"Art: 12", "Maths: 20", "Music: 8", "40 seats"}));
}

// The report moves the query's row on the script engine's thread; a window that follows the
// query hears of the moves on its own thread, once the run is over.
TEST_F(DbDataSourceTest, FollowersHearOfTheRunOnTheirOwnThread)
{
    // Records the thread it was created on (the test's) and counts how many notifications arrive
    // from any other thread.
    struct Follower : db::DataSetObserver
    {
        const std::thread::id own = std::this_thread::get_id();
        int heard = 0;
        int elsewhere = 0;
        void note()
        {
            ++heard;
            elsewhere += std::this_thread::get_id() != own;
        }
        void dataSetChanged(db::DataSet &) override { note(); }
        void recordChanged(db::DataSet &, int) override { note(); }
    };
    addClassesAndReport("SELECT Class FROM Classes ORDER BY Class", "[Class]");
    // The query is opened before the observer joins, so only the report's own moves are heard.
    query.open();
    Follower follower;
    query.addObserver(&follower);
    r.setTemplate(t);
    EXPECT_EQ(pageTexts(r.prepare().pages[0]), QStringList({"Art", "Maths", "Music"}));
    EXPECT_GT(follower.heard, 0);
    // Every notification must come on the observer's own thread, even though the report moved the
    // rows elsewhere.
    EXPECT_EQ(follower.elsewhere, 0);
    query.removeObserver(&follower);
}
