/*
 * Tests archive::ZipArchive, which adds named source files to a zip archive, lists its entries and
 * extracts them into an existing folder. Each test gets a temporary root with empty data and
 * target folders. Sources are written under data, while writeRawArchive builds archives straight
 * through libzip for names and sizes the class would not write. Extraction must drop folder parts
 * and refuse unsafe names, damaged archives and oversized contents. Refusing, failing or
 * cancelling must leave the target folder as it was.
 */
#include "platform/zip/ZipArchive.h"
#include "platform/zip/UnpackLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// A missing or unreadable file reads as an empty array, which tests then compare like any other
// content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ASSERT in a void helper only returns from the helper, so the calling test goes on after a
// failed open.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Repeated text lines that compress well; 5000 of them must shrink below a quarter of their size.
QByteArray tableLikeBytes(int rows)
{
    QByteArray bytes;
    for (int i = 0; i < rows; ++i)
        bytes += "Student " + QByteArray::number(i) + ";Class 101;2004-03-15;09:00\n";
    return bytes;
}

// The fixed seed gives the same bytes on every run; unlike tableLikeBytes, these barely compress.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// An archive written with the zip library itself, for names our own writer would never make.
void writeRawArchive(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    // ZIP_TRUNCATE empties an existing file. The buffers are passed with freep 0, so libzip does
    // not free them; it reads them at zip_close, while the entries list is still alive.
    int error = 0;
    zip_t *archive
        = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto &[name, data] : entries) {
        zip_source_t *source = zip_source_buffer(archive, data.constData(), data.size(), 0);
        // ZIP_FL_ENC_RAW stores the name bytes as given, so backslashes, drive letters and ..
        // parts reach the archive unchanged.
        ASSERT_GE(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW), 0)
            << name.constData();
    }
    // libzip writes the entries only at zip_close, so its result tells whether the archive was
    // made.
    ASSERT_EQ(zip_close(archive), 0);
}

class ZipArchiveTest : public ::testing::Test
{
protected:
    // An ASSERT in SetUp stops the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("target")));
    }
    QString path(const QString &name) const { return m_root.filePath(name); }
    QStringList targetFiles() const
    {
        // Hidden files count too, so a dot-file left by extraction would show.
        return QDir(path(QStringLiteral("target"))).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_root;
};

TEST_F(ZipArchiveTest, RoundTripKeepsBytesNamesAndStoresListedSuffixesUncompressed)
{
    // Names keep their mixed case, and Empty.DAT checks a zero-byte entry.
    const QList<QPair<QString, QByteArray>> sources {
        {QStringLiteral("Students.DAT"), tableLikeBytes(5000)},
        {QStringLiteral("Students.IDX"), tableLikeBytes(300)},
        {QStringLiteral("Kestrova.Ini"), "[Options]\r\nDaysOfWeek=Mo,Tu\r\n"},
        {QStringLiteral("logo.PNG"), randomBytes(20000)},
        {QStringLiteral("Empty.DAT"), QByteArray()},
    };
    QList<archive::SourceFile> files;
    for (const auto &[name, bytes] : sources) {
        writeFile(path(QStringLiteral("data/") + name), bytes);
        files.append({path(QStringLiteral("data/") + name), name});
    }

    archive::ZipArchive archive(path(QStringLiteral("backup.zip")));
    int reports = 0;
    // The 9 is passed together with the suffixes to store uncompressed. logo.PNG is stored
    // although the list holds lower-case png, which shows the suffix match ignores case. The
    // progress callback returns true to go on.
    const archive::Result added
        = archive.add(files, {9, {QStringLiteral("png"), QStringLiteral("zip")}}, [&](double) {
              ++reports;
              return true;
          });
    ASSERT_TRUE(added.ok()) << added.message.toStdString();
    EXPECT_GT(reports, 0);

    QList<archive::Entry> entries;
    ASSERT_TRUE(archive.list(entries).ok());
    ASSERT_EQ(entries.size(), sources.size());
    // The index comparison relies on list returning entries in the order they were added.
    for (int i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].name.toStdString());
        EXPECT_EQ(entries[i].name, sources[i].first);
        EXPECT_EQ(entries[i].size, sources[i].second.size());
    }
    // Entry 0 is Students.DAT, compressible text. Entry 3 is logo.PNG, stored as is, so its
    // compressed size equals its size.
    EXPECT_TRUE(entries[0].compressed);
    EXPECT_LT(entries[0].compressedSize, entries[0].size / 4);
    EXPECT_FALSE(entries[3].compressed);
    EXPECT_EQ(entries[3].compressedSize, entries[3].size);

    const archive::Result extracted = archive.extract(path(QStringLiteral("target")));
    ASSERT_TRUE(extracted.ok()) << extracted.message.toStdString();
    for (const auto &[name, bytes] : sources)
        EXPECT_EQ(readAll(path(QStringLiteral("target/") + name)), bytes) << name.toStdString();
}

// A second add to the same archive file replaces a.DAT's content and keeps b.DAT.
TEST_F(ZipArchiveTest, AddingToAnExistingArchiveReplacesEntriesOfTheSameName)
{
    writeFile(path(QStringLiteral("data/a.DAT")), "first a");
    writeFile(path(QStringLiteral("data/b.DAT")), "first b");
    archive::ZipArchive archive(path(QStringLiteral("same-second.zip")));
    ASSERT_TRUE(archive
                    .add({{path(QStringLiteral("data/a.DAT")), QStringLiteral("a.DAT")},
                          {path(QStringLiteral("data/b.DAT")), QStringLiteral("b.DAT")}},
                         {})
                    .ok());
    writeFile(path(QStringLiteral("data/a.DAT")), "second a");
    ASSERT_TRUE(
        archive.add({{path(QStringLiteral("data/a.DAT")), QStringLiteral("a.DAT")}}, {}).ok());

    ASSERT_TRUE(archive.extract(path(QStringLiteral("target"))).ok());
    EXPECT_EQ(targetFiles(), (QStringList {"a.DAT", "b.DAT"}));
    EXPECT_EQ(readAll(path(QStringLiteral("target/a.DAT"))), "second a");
    EXPECT_EQ(readAll(path(QStringLiteral("target/b.DAT"))), "first b");
}

// The missing file gives libzip's ZIP_ER_OPEN naming the path. No archive file is left, even
// though a.DAT was readable.
TEST_F(ZipArchiveTest, AMissingSourceFileIsNamedAndNoArchiveIsWritten)
{
    writeFile(path(QStringLiteral("data/a.DAT")), "a");
    archive::ZipArchive archive(path(QStringLiteral("backup.zip")));
    const QString missing = path(QStringLiteral("data/missing.DAT"));
    const archive::Result result = archive.add(
        {{path(QStringLiteral("data/a.DAT")), QStringLiteral("a.DAT")}, {missing, "missing.DAT"}},
        {});
    EXPECT_EQ(result.code, ZIP_ER_OPEN);
    EXPECT_TRUE(result.message.contains(missing)) << result.message.toStdString();
    EXPECT_FALSE(QFile::exists(archive.fileName()));
}

// Only the last name part is kept, for both slash and backslash separators. The folder entry docs/
// writes nothing, and ./ is dropped.
TEST_F(ZipArchiveTest, FolderPartsOfEntryNamesAreDropped)
{
    writeRawArchive(path(QStringLiteral("folders.zip")),
                    {{"docs/", ""},
                     {"docs/sub/Classes.DAT", "classes"},
                     {"win\\Rooms.DAT", "rooms"},
                     {"./Terms.DAT", "terms"}});
    const archive::Result result = archive::ZipArchive(path(QStringLiteral("folders.zip")))
                                       .extract(path(QStringLiteral("target")));
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(targetFiles(), (QStringList {"Classes.DAT", "Rooms.DAT", "Terms.DAT"}));
    EXPECT_EQ(readAll(path(QStringLiteral("target/Rooms.DAT"))), "rooms");
}

struct HostileName
{
    const char *label;
    QByteArray entry; // "ROOT" stands for the folder that holds the target folder
};

void PrintTo(const HostileName &name, std::ostream *out)
{
    *out << name.entry.constData();
}

class HostileEntryTest : public ZipArchiveTest, public ::testing::WithParamInterface<HostileName>
{
};

TEST_P(HostileEntryTest, RefusesTheArchiveNamingTheEntryAndWritesNothing)
{
    // ROOT becomes the temporary root's absolute path, giving a name that points outside target.
    QByteArray hostile = GetParam().entry;
    hostile.replace("ROOT", QFile::encodeName(m_root.path()));
    // Readable entries before and after the refused one check that the whole archive is refused.
    // good.DAT keeps its old content, and later.DAT never appears.
    writeRawArchive(path(QStringLiteral("hostile.zip")),
                    {{"good.DAT", "good"}, {hostile, "evil"}, {"later.DAT", "later"}});
    writeFile(path(QStringLiteral("target/good.DAT")), "kept");

    const archive::Result result = archive::ZipArchive(path(QStringLiteral("hostile.zip")))
                                       .extract(path(QStringLiteral("target")));

    EXPECT_EQ(result.code, archive::UnsafeEntry);
    EXPECT_TRUE(result.message.contains(QString::fromUtf8(hostile)))
        << result.message.toStdString();
    EXPECT_EQ(targetFiles(), QStringList {"good.DAT"});
    EXPECT_EQ(readAll(path(QStringLiteral("target/good.DAT"))), "kept");
    // Nothing may appear beside target either; the root must still hold only the archive.
    EXPECT_EQ(QDir(m_root.path()).entryList(QDir::Files), QStringList {"hostile.zip"});
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("evil.DAT"))));
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileEntryTest,
    ::testing::Values(HostileName {"ParentFolder", "../evil.DAT"},
                      HostileName {"ParentAfterFolder", "target/../../evil.DAT"},
                      HostileName {"ParentWithBackslash", "..\\evil.DAT"},
                      HostileName {"ParentAfterFolderWithBackslashes", "sub\\..\\..\\evil.DAT"},
                      HostileName {"AbsolutePath", "ROOT/evil.DAT"},
                      HostileName {"NetworkPath", "\\\\server\\share\\evil.DAT"},
                      HostileName {"DriveAndBackslash", "C:\\evil.DAT"},
                      HostileName {"DriveRelative", "C:evil.DAT"},
                      HostileName {"DriveAndSlash", "c:/evil.DAT"},
                      HostileName {"ParentAlone", ".."}),
    [](const auto &info) { return std::string(info.param.label); });

struct Damage
{
    const char *name;
    void (*apply)(QByteArray &bytes);
};

void PrintTo(const Damage &damage, std::ostream *out)
{
    *out << damage.name;
}

class DamagedArchiveTest : public ZipArchiveTest, public ::testing::WithParamInterface<Damage>
{
};

TEST_P(DamagedArchiveTest, GivesAnErrorAndLeavesTheTargetAsItWas)
{
    writeFile(path(QStringLiteral("data/Classes.DAT")), tableLikeBytes(20000));
    writeFile(path(QStringLiteral("data/Rooms.DAT")), tableLikeBytes(20000));
    const QString archivePath = path(QStringLiteral("damaged.zip"));
    ASSERT_TRUE(archive::ZipArchive(archivePath)
                    .add({{path(QStringLiteral("data/Classes.DAT")), QStringLiteral("Classes.DAT")},
                          {path(QStringLiteral("data/Rooms.DAT")), QStringLiteral("Rooms.DAT")}},
                         {})
                    .ok());
    // The damage is applied to the bytes of a valid two-entry archive, which is then written back
    // in place.
    QByteArray bytes = readAll(archivePath);
    GetParam().apply(bytes);
    writeFile(archivePath, bytes);
    // This existing file must survive: a failed extraction may neither change it nor leave a
    // partial Rooms.DAT.
    writeFile(path(QStringLiteral("target/Classes.DAT")), "current classes");

    const archive::Result result
        = archive::ZipArchive(archivePath).extract(path(QStringLiteral("target")));

    EXPECT_FALSE(result.ok());
    // Damage must be reported as some failure other than an unsafe name.
    EXPECT_NE(result.code, archive::UnsafeEntry);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(targetFiles(), QStringList {"Classes.DAT"});
    EXPECT_EQ(readAll(path(QStringLiteral("target/Classes.DAT"))), "current classes");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedArchiveTest,
    ::testing::Values(
        Damage {"NotAnArchive", [](QByteArray &bytes) { bytes = "Kestrova data, not a zip"; }},
        Damage {"Truncated", [](QByteArray &bytes) { bytes.truncate(bytes.size() / 2); }},
        Damage {"DataOfTheLastEntryOverwritten",
                [](QByteArray &bytes) {
                    // XOR with 0x5a changes every byte in a 64-byte run three quarters of the way
                    // in, which the case name places in the last entry's data.
                    const qsizetype middle = bytes.size() * 3 / 4;
                    for (qsizetype i = middle; i < middle + 64; ++i)
                        bytes[i] = char(bytes[i] ^ 0x5a);
                }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ZipArchiveTest, CancelLeavesTheArchiveAndTheTargetAsTheyWere)
{
    writeFile(path(QStringLiteral("data/Classes.DAT")), tableLikeBytes(100000));
    const QString archivePath = path(QStringLiteral("backup.zip"));
    archive::ZipArchive archive(archivePath);
    const QList<archive::SourceFile> files {
        {path(QStringLiteral("data/Classes.DAT")), QStringLiteral("Classes.DAT")}};

    // The stop callback returns false at its first call. add then gives Cancelled and leaves no
    // archive file, and extract cancelled the same way leaves the target empty.
    const auto stop = [](double) { return false; };
    EXPECT_EQ(archive.add(files, {}, stop).code, archive::Cancelled);
    EXPECT_FALSE(QFile::exists(archivePath));

    // A normal add makes the archive that the cancelled extract reads.
    ASSERT_TRUE(archive.add(files, {}).ok());
    const archive::Result result = archive.extract(path(QStringLiteral("target")), stop);
    EXPECT_EQ(result.code, archive::Cancelled);
    EXPECT_TRUE(targetFiles().isEmpty());
}

TEST_F(ZipArchiveTest, AZipBombIsRefusedBeforeAnythingIsWritten)
{
    // 32 << 20 is 32 MiB of zeros, which compresses to a small archive. The ASSERT makes sure
    // maxUnpackedSize for that archive size falls below the entry's size, so the limit is really
    // reached.
    const QByteArray zeros(32 << 20, '\0');
    writeRawArchive(path(QStringLiteral("bomb.zip")), {{"a.DAT", "a"}, {"Kesdat.db", zeros}});
    const qint64 archiveSize = QFileInfo(path(QStringLiteral("bomb.zip"))).size();
    ASSERT_LT(archive::maxUnpackedSize(archiveSize), zeros.size());
    const archive::Result result = archive::ZipArchive(path(QStringLiteral("bomb.zip")))
                                       .extract(path(QStringLiteral("target")));
    EXPECT_EQ(result.code, archive::TooLarge) << result.message.toStdString();
    // The limit is checked before any entry is written, so even a.DAT, which comes first, must not
    // appear.
    EXPECT_TRUE(targetFiles().isEmpty()) << targetFiles().join(' ').toStdString();
}

TEST_F(ZipArchiveTest, AMissingTargetFolderIsAnError)
{
    writeRawArchive(path(QStringLiteral("a.zip")), {{"a.DAT", "a"}});
    const QString missing = path(QStringLiteral("no-such-folder"));
    const archive::Result result
        = archive::ZipArchive(path(QStringLiteral("a.zip"))).extract(missing);
    // A missing target folder gives libzip's ZIP_ER_NOENT naming the path, and extraction does not
    // create the folder.
    EXPECT_EQ(result.code, ZIP_ER_NOENT);
    EXPECT_TRUE(result.message.contains(missing));
    EXPECT_FALSE(QFile::exists(missing));
}

} // namespace
