/*
 * Tests the main window's schedule exports on the week fixture: the CSV file, the HTML page opened
 * through the shell, the printout, and printing when there is no default printer. Each command
 * takes its file name, yes/no answer or printer from replies queued beforehand on the fixture's
 * dialogs, and an empty reply stands for a cancelled dialog. PdfText reads the printout back as
 * text by running the external pdftotext tool.
 */
#include "platform/os/Printers.h"

#include "ScopedEnvironment.h"
#include "WeekFixture.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

namespace {

using ScheduleExportTest = WeekFixture;

// The text of a PDF file as pdftotext reads it.
QString PdfText(const QString &pdf)
{
    QProcess reader;
    // -layout keeps the columns apart and "-" sends the text to standard output. A process that
    // cannot start, or that runs past 30 seconds, gives an empty string, so the checks on it fail
    // instead of waiting.
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!reader.waitForFinished(30000))
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput());
}

TEST_F(ScheduleExportTest, CsvHoldsTheFilteredGridWithEveryFieldQuoted)
{
    const QString file = dataDir() + QStringLiteral("week");
    dialogs->answerPath(file);
    // Every field is quoted, and a quote inside a field is doubled, as in "Art ""B""". Lines end
    // in CR LF, each time span takes two cells such as "08:00 -" and "08:50", and the header row
    // begins with two empty cells.
    form->ExportScheduletoCSV1Click();
    // The default extension is added to a name given without one; the Spring class stays out.
    EXPECT_EQ(QString::fromUtf8(readFile(file + QStringLiteral(".csv"))),
              "\"\",\"\",\"Mo\",\"Tu\",\"We\",\"Th\",\"Fr\"\r\n"
              "\"08:00 -\",\"08:50\",\"C1\",\"\",\"C1\",\"\",\"O'Hara\"\r\n"
              "\"08:50 -\",\"09:40\",\"\",\"Art \"\"B\"\"\",\"\",\"\",\"\"\r\n"
              "\"09:40 -\",\"10:00\",\"Recess\",\"\",\"\",\"\",\"\"\r\n");
    // The export leaves the window's cursor as the plain arrow.
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);

    // A cancelled dialog writes nothing.
    dialogs->answerPath(QString());
    // The earlier file is removed first, so its absence afterwards shows that the cancelled export
    // wrote nothing.
    QFile::remove(file + QStringLiteral(".csv"));
    form->ExportScheduletoCSV1Click();
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".csv")));
}

// The dialog asked about "week"; "week.csv" is asked about before it is replaced.
TEST_F(ScheduleExportTest, CsvAsksBeforeReplacingTheFileTheExtensionNames)
{
    const QString file = dataDir() + QStringLiteral("week");
    QFile existing(file + QStringLiteral(".csv"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    dialogs->clear();
    dialogs->answerPath(file);
    // With No, one question names the native form of the .csv path and the file keeps "kept".
    dialogs->answer(ui::Answer::No);
    form->ExportScheduletoCSV1Click();
    EXPECT_EQ(dialogs->texts(),
              QStringList({QStringLiteral("%1 already exists.\nDo you want to replace it?")
                               .arg(QDir::toNativeSeparators(file + QStringLiteral(".csv")))}));
    EXPECT_EQ(readFile(file + QStringLiteral(".csv")), "kept");

    dialogs->answerPath(file);
    // With Yes, the same name is replaced by the export.
    dialogs->answer(ui::Answer::Yes);
    form->ExportScheduletoCSV1Click();
    EXPECT_TRUE(readFile(file + QStringLiteral(".csv")).startsWith("\"\",\"\",\"Mo\""));
}

TEST_F(ScheduleExportTest, HtmlPageIsTitledByTheFilterOpenedAndDeletedAtClosing)
{
    QTemporaryDir temp;
    // Pointing TMPDIR at a fresh folder lets the test find the pages written as _QV*.html and see
    // that closing removes them.
    testing_support::ScopedEnvironment tmpdir("TMPDIR", temp.path().toUtf8());
    const QDir folder(temp.path());
    const QStringList pages {QStringLiteral("_QV*.html")};

    ScheduleFilter->StudentFilter = QStringLiteral("S1");
    ScheduleFilter->Filter = QStringLiteral("[StudentID] = 'S1'");
    form->RefreshSchedule();
    form->SheduleHTMLReport1Click();
    // The title spells out the filter in words. The page holds the student's own classes with HTML
    // escaping, as &quot; for a quote, and leaves out another student's class.
    EXPECT_EQ(form->Planner1->htmlPrefix(), " for Student: S1  Term: Fall");
    const QStringList written = folder.entryList(pages, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QString page = folder.filePath(written.front());
    // The page is handed to the shell once, as a file URL.
    EXPECT_EQ(shell->opened, QStringList {QUrl::fromLocalFile(page).toString()});
    const QString html = QString::fromUtf8(readFile(page));
    EXPECT_TRUE(html.contains("<p> for Student: S1  Term: Fall</p>")) << html.toStdString();
    EXPECT_TRUE(html.contains("Art &quot;B&quot;")) << html.toStdString();
    EXPECT_FALSE(html.contains("O&#39;Hara")) << "another student's class";

    // Without any filter the page has no title.
    ScheduleFilter->StudentFilter.clear();
    ScheduleFilter->Filter.clear();
    ScheduleFilter->TermFilter.clear();
    form->SheduleHTMLReport1Click();
    EXPECT_EQ(form->Planner1->htmlPrefix(), "");
    // Date kind 1 with a date titles the page by its week.
    ScheduleFilter->DateFilterType = 1;
    ScheduleFilter->DateFilter = QStringLiteral("2025-01-13");
    form->SheduleHTMLReport1Click();
    EXPECT_EQ(form->Planner1->htmlPrefix(), " for  Week of: 2025-01-13");
    // Each of the three reports wrote its own page, so none replaced another.
    EXPECT_EQ(folder.entryList(pages, QDir::Files).size(), 3);

    // Closing the main window deletes every page it wrote.
    form->FormClose();
    EXPECT_TRUE(folder.entryList(pages, QDir::Files).isEmpty());
}

TEST_F(ScheduleExportTest, PrintoutCarriesTheHeaderAndTheClasses)
{
    // The default printer lookup returns a fixed name; the guard restores the normal lookup when
    // the test leaves its scope.
    os::setDefaultPrinterSource([] { return QStringLiteral("Office"); });
    const auto restore = qScopeGuard([] { os::setDefaultPrinterSource({}); });
    const QString pdf = root.filePath(QStringLiteral("week.pdf"));
    // This reply makes the printer dialog send the printout to the PDF file.
    dialogs->answerPrinter(pdf);
    form->PrintScheduleReport1Click();
    // Without a caption the header still begins with " for ".
    EXPECT_EQ(form->Planner1->printHeader(), QStringList {" for  Term: Fall"});
    const QString text = PdfText(pdf);
    // The pattern allows any run of spaces, because pdftotext lays the text out with spacing of
    // its own.
    EXPECT_TRUE(text.contains(QRegularExpression("for +Term: Fall"))) << text.toStdString();
    for (const char *cls : {"C1", "Art \"B\"", "O'Hara", "Recess"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(cls))) << cls << "\n" << text.toStdString();

    // A cancelled printer dialog prints nothing.
    QFile::remove(pdf);
    // An empty reply cancels the printer dialog: no file is written and no message is shown.
    dialogs->answerPrinter(QString());
    form->PrintScheduleReport1Click();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(ScheduleExportTest, PrintingWithoutADefaultPrinterOnlySaysSo)
{
    // An empty default printer name means there is none: the command shows one Error message and
    // never opens the printer dialog.
    os::setDefaultPrinterSource([] { return QString(); });
    const auto restore = qScopeGuard([] { os::setDefaultPrinterSource({}); });
    form->PrintScheduleReport1Click();
    EXPECT_EQ(dialogs->captions(), QStringList {"Error"});
    EXPECT_EQ(dialogs->shown().size(), 1u) << "no printer dialog";
}

} // namespace
