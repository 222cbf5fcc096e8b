#include "platform/report/export/ExportFile.h"
#include "platform/errors/Exceptions.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Report.h"
#include "platform/report/export/ExportTemporary.h"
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
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// The all-or-nothing writer of exports through what a real folder does to it: more pages than a
// process may have files open, a rename that fails half way through a series, leftovers that
// are links or are swapped for links, the folder a series killed during its renames leaves, long
// non-Latin names, and a program killed while it writes (this test program started again, running
// only the worker below, which does nothing in ordinary runs).
using namespace report;

namespace {
// Run once, just after the next lock that a flock() call of this program takes.
std::function<void()> afterLock;
} // namespace

// The system's flock, called by the export code of this program: a test puts its swap of a
// leftover at the very moment after the clean-up has locked it.
extern "C" int flock(int fd, int operation) noexcept
{
    static const auto system = reinterpret_cast<int (*)(int, int)>(::dlsym(RTLD_NEXT, "flock"));
    const int result = system(fd, operation);
    if (result == 0 && afterLock)
        std::exchange(afterLock, nullptr)();
    return result;
}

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

TEST(ExportFileTest, LeftoversThatAreLinksNeverLeadTheCleanUpIntoAnotherFolder)
{
    const QTemporaryDir dir;
    const QTemporaryDir other;
    testing_support::writeFile(other.filePath(QStringLiteral("keep.txt")), "another folder's");
    testing_support::writeFile(other.filePath(QStringLiteral("new-0")), "another folder's");
    const QString linkedFolder = dir.filePath(QStringLiteral(".a.png.0123abcd.kestrova.tmp"));
    const QString linkedFile = dir.filePath(QStringLiteral(".b.pdf.89abcdef.kestrova.tmp"));
    const QString series = dir.filePath(QStringLiteral(".c.png.00c0ffee.kestrova.tmp"));
    ASSERT_TRUE(QFile::link(other.path(), linkedFolder));
    ASSERT_TRUE(QFile::link(other.filePath(QStringLiteral("keep.txt")), linkedFile));
    // A leftover folder of the program's whose entries are links into the other folder.
    ASSERT_TRUE(QDir().mkdir(series));
    ASSERT_TRUE(QFile::link(other.filePath(QStringLiteral("keep.txt")), series + "/new-0"));
    ASSERT_TRUE(QFile::link(other.path(), series + "/new-1"));
    testing_support::writeFile(series + "/new-2", "part of a page");

    exportCsv(pages(1), dir.filePath(QStringLiteral("list.csv")));
    EXPECT_EQ(
        everything(dir.path()),
        QStringList({".a.png.0123abcd.kestrova.tmp", ".b.pdf.89abcdef.kestrova.tmp", "list.csv"}));
    EXPECT_EQ(everything(other.path()), QStringList({"keep.txt", "new-0"}));
    EXPECT_EQ(testing_support::readFile(other.filePath(QStringLiteral("keep.txt"))),
              "another folder's");
}

// Another process that may rename in the export folder swaps a leftover folder for a link to
// another folder just after the clean-up has checked and locked it: the clean-up goes on in the
// folder it locked, and removes nothing of the other folder.
TEST(ExportFileTest, ALeftoverSwappedForALinkOnceLockedLeavesTheOtherFolderAlone)
{
    const QTemporaryDir dir;
    const QTemporaryDir other;
    const QStringList victims {"keep.txt", "new-0", "pages"};
    for (const QString &name : victims)
        testing_support::writeFile(other.filePath(name), "another folder's");
    const QString leftover = dir.filePath(QStringLiteral(".list.png.0123abcd.kestrova.tmp"));
    ASSERT_TRUE(QDir().mkdir(leftover));
    testing_support::writeFile(leftover + QStringLiteral("/new-0"), "part of a page");
    afterLock = [&] {
        QFile::rename(leftover, dir.filePath(QStringLiteral("away")));
        QFile::link(other.path(), leftover);
    };
    removeExportLeftovers(dir.filePath(QStringLiteral("list.png")));
    EXPECT_FALSE(afterLock) << "the leftover was never locked";
    EXPECT_EQ(everything(other.path()), victims);
    // What the clean-up locked was emptied where it now stands; the link stays.
    EXPECT_EQ(everything(dir.filePath(QStringLiteral("away"))), QStringList());
    EXPECT_TRUE(QFileInfo(leftover).isSymLink());
}

// The hidden folder of a picture series killed while it put its pages in place, as it is on the
// disk, and what the next export into the folder makes of it. The pages are list.png,
// list_2.png and list_3.png; "new N" stands for the killed series' own page N, which its plan
// names, "old N" for the page it replaced.
TEST(ExportFileTest, PagesMovedAsideByAKilledSeriesComeBackUnlessANewerPageTookTheirPlace)
{
    const QStringList targets {"list.png", "list_2.png", "list_3.png"};
    struct Case
    {
        const char *name;
        std::map<QString, QByteArray> folder; // the export folder's pages
        std::map<QString, QByteArray> hidden; // the hidden folder, plan left out
        bool plan; // false: a folder an earlier version left, which has none
        bool placed; // the plan says every page was in place
        std::map<QString, QByteArray> after; // the export folder's pages after
        QStringList hiddenAfter; // what stays in the hidden folder
    };
    const std::vector<Case> cases {
        {"killed between moving page 2 aside and putting the new one in its place",
         {{"list.png", "new 1"}, {"list_3.png", "old 3"}},
         {{"old-0", "old 1"}, {"old-1", "old 2"}, {"new-1", "new 2"}, {"new-2", "new 3"}},
         true,
         false,
         {{"list.png", "old 1"}, {"list_2.png", "old 2"}, {"list_3.png", "old 3"}},
         {}},
        {"killed after page 2, where page 1 was new",
         {{"list.png", "new 1"}, {"list_2.png", "new 2"}, {"list_3.png", "old 3"}},
         {{"old-1", "old 2"}, {"new-2", "new 3"}},
         true,
         false,
         {{"list_2.png", "old 2"}, {"list_3.png", "old 3"}},
         {}},
        {"a newer page 2 took the place of the missing one",
         {{"list.png", "new 1"}, {"list_2.png", "newer 2"}, {"list_3.png", "old 3"}},
         {{"old-0", "old 1"}, {"old-1", "old 2"}, {"new-1", "new 2"}, {"new-2", "new 3"}},
         true,
         false,
         {{"list.png", "old 1"}, {"list_2.png", "newer 2"}, {"list_3.png", "old 3"}},
         {"old-1", "pages"}},
        {"killed after every page was in place",
         {{"list.png", "new 1"}, {"list_2.png", "new 2"}, {"list_3.png", "new 3"}},
         {{"old-0", "old 1"}, {"old-2", "old 3"}},
         true,
         true,
         {{"list.png", "new 1"}, {"list_2.png", "new 2"}, {"list_3.png", "new 3"}},
         {}},
        {"an earlier version's folder, without a plan",
         {{"list.png", "new 1"}},
         {{"old-0", "old 1"}, {"new-1", "new 2"}},
         false,
         false,
         {{"list.png", "new 1"}},
         {"old-0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir dir;
        const QString hidden = dir.filePath(QStringLiteral(".list.png.0badcafe.kestrova.tmp"));
        ASSERT_TRUE(QDir().mkdir(hidden));
        for (const auto &[name, bytes] : c.hidden)
            testing_support::writeFile(hidden + u'/' + name, bytes);
        QList<SeriesPlanEntry> plan;
        for (qsizetype i = 0; i < targets.size(); ++i) {
            const QString page = dir.filePath(targets[i]);
            const QString staged = hidden + QStringLiteral("/new-%1").arg(i);
            const auto found = c.folder.find(targets[i]);
            if (found != c.folder.end())
                testing_support::writeFile(page, found->second);
            // The series' own page, which the plan names: placed already, or still staged.
            const bool placedAlready = found != c.folder.end() && found->second.startsWith("new ");
            struct stat st
            {
            };
            if (::stat(QFile::encodeName(placedAlready ? page : staged).constData(), &st) == 0)
                plan.push_back({i, quint64(st.st_dev), quint64(st.st_ino), targets[i].toUtf8()});
        }
        if (c.plan)
            testing_support::writeFile(hidden + u'/' + (c.placed ? "placed" : "pages"),
                                       writeSeriesPlan(plan));

        exportText(pages(1), dir.filePath(QStringLiteral("other.txt")));
        std::map<QString, QByteArray> after;
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            if (name != QLatin1String("other.txt"))
                after[name] = testing_support::readFile(dir.filePath(name));
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(QFileInfo::exists(hidden), !c.hiddenAfter.isEmpty());
        EXPECT_EQ(everything(hidden), c.hiddenAfter);
    }
}

TEST(ExportFileTest, TheHiddenNameKeepsAtMost100BytesOfTheTargetsNameInWholeCharacters)
{
    const QString cjk(80, QChar(0x62A5));
    const QString grin = QStringLiteral("\U0001F600");
    const QString accented = QStringLiteral("e\u0301");
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    struct Case
    {
        const char *what;
        QString name;
        QString kept;
    };
    const std::vector<Case> cases {
        {"short", QStringLiteral("list.pdf"), QStringLiteral("list.pdf")},
        {"percent signs", QStringLiteral("list %1 %2.pdf"), QStringLiteral("list %1 %2.pdf")},
        {"ASCII", QString(300, u'a') + QStringLiteral(".pdf"), QString(100, u'a')},
        // 244 bytes: 33 characters of 3 bytes are kept.
        {"CJK", cjk + QStringLiteral(".txt"), cjk.left(33)},
        {"emoji", grin.repeated(40) + QStringLiteral(".png"), grin.repeated(25)},
        {"emoji after a letter", u'a' + grin.repeated(30), u'a' + grin.repeated(24)},
        {"combining marks", accented.repeated(50) + QStringLiteral(".csv"), accented.repeated(33)},
        {"joined emoji", family.repeated(6), family.repeated(5)},
    };
    const QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString hidden
            = QFileInfo(QFile::decodeName(hiddenTemporaryName(dir.filePath(c.name)))).fileName();
        EXPECT_TRUE(hidden.startsWith(u'.' + c.kept + u'.')) << hidden.toStdString();
        EXPECT_TRUE(hidden.endsWith(QLatin1String(".kestrova.tmp"))) << hidden.toStdString();
        EXPECT_EQ(hidden.size(), c.kept.size() + 23);
        EXPECT_LE(QFile::encodeName(hidden).size(), 123);
    }
    // A name of 244 bytes takes a report and a series of pages.
    const QString text = dir.filePath(cjk + QStringLiteral(".txt"));
    exportText(pages(1), text);
    EXPECT_TRUE(testing_support::readFile(text).contains("Page 1"));
    const QStringList written = exportPng(pages(2), dir.filePath(cjk + QStringLiteral(".png")), 20);
    EXPECT_EQ(written.size(), 2);
    for (const QString &page : written)
        EXPECT_TRUE(QFileInfo(page).size() > 0);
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
