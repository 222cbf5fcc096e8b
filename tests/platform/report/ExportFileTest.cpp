#include "platform/report/export/ExportFile.h"
#include "platform/errors/Exceptions.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Report.h"
#include "platform/report/export/Exports.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

// The all-or-nothing writer of exports through what a real folder does to it: more pages than a
// process may have files open, a rename that fails half way through a series, and a program
// killed while it writes (this test program started again, running only the worker below, which
// does nothing in ordinary runs).
using namespace report;

namespace {

// `count` pages of 20 mm by 20 mm, each with one text.
PreparedReport pages(int count)
{
    PreparedReport report;
    report.title = QStringLiteral("Pages");
    report.page.width = report.page.height = 20;
    report.page.marginLeft = report.page.marginTop = 2;
    report.page.marginRight = report.page.marginBottom = 2;
    report.styles.push_back(TextStyle {});
    for (int i = 1; i <= count; ++i) {
        PageItem item;
        item.x = item.y = 2;
        item.width = 16;
        item.height = 5;
        item.text = QStringLiteral("Page %1").arg(i);
        report.pages.emplace_back().items.push_back(item);
    }
    return report;
}

// Everything in the folder, hidden files and folders included.
QStringList everything(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The soft limit of open files lowered to a few more than are open now, for its lifetime.
class FewOpenFiles
{
public:
    explicit FewOpenFiles(int more)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit low = m_saved;
        low.rlim_cur = rlim_t(QDir(QStringLiteral("/proc/self/fd")).count() + more);
        ::setrlimit(RLIMIT_NOFILE, &low);
    }
    ~FewOpenFiles() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    FewOpenFiles(const FewOpenFiles &) = delete;
    FewOpenFiles &operator=(const FewOpenFiles &) = delete;

private:
    rlimit m_saved {};
};

TEST(ExportFileTest, APictureSeriesLongerThanTheOpenFileLimitIsWritten)
{
    const QTemporaryDir dir;
    const PreparedReport report = pages(1100);
    QStringList written;
    {
        const FewOpenFiles limit(64);
        written = exportPng(report, dir.filePath(QStringLiteral("list.png")), 20);
    }
    ASSERT_EQ(written.size(), 1100);
    EXPECT_EQ(written.last(), dir.filePath(QStringLiteral("list_1100.png")));
    EXPECT_EQ(everything(dir.path()).size(), 1100); // the pages and nothing else
}

TEST(ExportFileTest, ASeriesWhoseThirdRenameFailsPutsBackWhatItReplaced)
{
    const QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("list.png"));
    const QString second = dir.filePath(QStringLiteral("list_2.png"));
    const QString third = dir.filePath(QStringLiteral("list_3.png"));
    testing_support::writeFile(first, "old page 1");
    // Page 2 is new; a folder stands where page 3 goes.
    ASSERT_TRUE(QDir().mkdir(third));
    testing_support::writeFile(third + QStringLiteral("/inside"), "kept");
    try {
        exportPng(pages(3), first, 20);
        ADD_FAILURE() << "the series was reported as written";
    } catch (const err::FileCreateError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file %1. Is a directory").arg(third));
    }
    EXPECT_EQ(testing_support::readFile(first), "old page 1");
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_EQ(testing_support::readFile(third + QStringLiteral("/inside")), "kept");
    EXPECT_EQ(everything(dir.path()), QStringList({"list.png", "list_3.png"}));
}

TEST(ExportFileTest, LeftoversOfKilledExportsGoAtTheNextExportUnlessHeld)
{
    const QTemporaryDir dir;
    const QString abandoned = dir.filePath(QStringLiteral(".old.pdf.0123abcd.kestrova.tmp"));
    const QString abandonedSeries = dir.filePath(QStringLiteral(".list.png.89abcdef.kestrova.tmp"));
    // As earlier versions named them: only those beside the file exported are known for ours.
    const QString earlier = dir.filePath(QStringLiteral(".list.csv.00c0ffee.tmp"));
    const QString earlierElsewhere = dir.filePath(QStringLiteral(".notes.txt.00c0ffee.tmp"));
    const QString held = dir.filePath(QStringLiteral(".other.csv.fedcba98.kestrova.tmp"));
    testing_support::writeFile(abandoned, "part of a report");
    ASSERT_TRUE(QDir().mkdir(abandonedSeries));
    testing_support::writeFile(abandonedSeries + QStringLiteral("/new-0"), "part of a page");
    testing_support::writeFile(earlier, "part of a report");
    testing_support::writeFile(earlierElsewhere, "perhaps another program's");
    testing_support::writeFile(held, "being written");
    QFile heldFile(held);
    ASSERT_TRUE(heldFile.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(heldFile.handle(), LOCK_EX | LOCK_NB), 0);

    exportCsv(pages(2), dir.filePath(QStringLiteral("list.csv")));
    EXPECT_EQ(
        everything(dir.path()),
        QStringList({".notes.txt.00c0ffee.tmp", ".other.csv.fedcba98.kestrova.tmp", "list.csv"}));
    EXPECT_EQ(testing_support::readFile(dir.filePath(QStringLiteral("list.csv"))),
              "Page 1\r\nPage 2\r\n");
}

// The file system call of the worker: writes pass until the one numbered by the parent, which
// says "ready" and then waits to be killed.
ssize_t writeThenHang(int fd, const void *data, size_t size)
{
    static int writes = 0;
    if (++writes == qEnvironmentVariableIntValue("KES_EXPORT_HANG_AT")) {
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    return ::write(fd, data, size);
}

TEST(ExportChildProcess, Worker)
{
    const QString path = qEnvironmentVariable("KES_EXPORT_PATH");
    if (path.isEmpty())
        return;
    setWriteCallForTests(&writeThenHang);
    exportReport(pages(5),
                 path.endsWith(QLatin1String(".png")) ? ExportFormat::Png : ExportFormat::Pdf,
                 path);
}

TEST(ExportFileTest, AKilledExportLeavesTheOldFilesAndNoPartOfTheReport)
{
    struct Case
    {
        const char *name;
        int hangAt; // the write during which the export is killed
        QStringList old; // the files before, each holding its own name
    };
    const std::vector<Case> cases {
        {"list.pdf", 1, {"list.pdf"}},
        {"list.pdf", 3, {"list.pdf"}},
        // Killed part way through the pages.
        {"list.png", 40, {"list.png", "list_2.png", "list_3.png", "list_4.png", "list_5.png"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at write %2").arg(c.name).arg(c.hangAt).toStdString());
        const QTemporaryDir dir;
        for (const QString &name : c.old)
            testing_support::writeFile(dir.filePath(name), name.toUtf8());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KES_EXPORT_PATH"), dir.filePath(QString::fromLatin1(c.name)));
        env.insert(QStringLiteral("KES_EXPORT_HANG_AT"), QString::number(c.hangAt));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ExportChildProcess.*")});
        ASSERT_TRUE(child.waitForStarted());
        while (!child.readAllStandardOutput().contains("ready"))
            ASSERT_TRUE(child.waitForReadyRead(30000)) << "the worker never got to its write";
        child.kill();
        child.waitForFinished();

        QStringList left = everything(dir.path());
        // A series leaves its hidden folder of finished pages, locked by no one any more; the
        // next export into the folder removes it.
        if (left.size() > c.old.size()) {
            EXPECT_EQ(c.old.size(), 5);
            exportText(pages(1), dir.filePath(QStringLiteral("other.txt")));
            left = everything(dir.path());
            left.removeOne(QStringLiteral("other.txt"));
        }
        QStringList expected = c.old;
        expected.sort();
        EXPECT_EQ(left, expected);
        for (const QString &name : c.old)
            EXPECT_EQ(testing_support::readFile(dir.filePath(name)), name.toUtf8());
    }
}

} // namespace
