/*
 * Tests for the security file. EnsureSecurityFile makes sure the data folder holds the file,
 * LoadSecurity reads its enabled switch and code into TSecure, and SaveSecurity rewrites only
 * those two fields. TSDB opens the file shared for reading and exclusively for writing. record
 * builds the 13-byte layout that the tests compare byte for byte. Failures are checked through the
 * scripted dialog texts, and a helper process holding an exclusive flock stands for a second
 * running copy of the program.
 */
#include "foundation/Security.h"
#include "foundation/EncryptIt.h"
#include "foundation/Installation.h"
#include "foundation/SDB.h"

#include "SettingsFixture.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// A stored record: version, enabled byte, code.
QByteArray record(const QByteArray &version, char enabled, const QByteArray &code)
{
    // The layout is a length byte at 0 with the version in bytes 1 to 4, the enabled byte at 5,
    // and a length byte at 6 with the code in bytes 7 to 12. For example, record("1.00", 1, "abc")
    // gives 04 "1.00" 01 03 "abc" 00 00 00. Callers keep the version to four bytes and the code to
    // six so the result stays 13 bytes.
    QByteArray r(13, '\0');
    r[0] = static_cast<char>(version.size());
    r.replace(1, version.size(), version);
    r[5] = enabled;
    r[6] = static_cast<char>(code.size());
    r.replace(7, code.size(), code);
    return r;
}

class SecurityFile : public SettingsFixture
{
protected:
    QString inData() const { return dataDir() + SecurityFileName; }
    QString inApp() const { return appDir() + SecurityFileName; }
};

// What the data and program folders hold before EnsureSecurityFile and LoadSecurity run, and
// what they hold and what Secure says afterwards.
struct LifecycleCase
{
    const char *name;
    // Because empty means missing, a case cannot ask for an existing empty file.
    QByteArray dataFile; // empty = missing
    QByteArray appFile; // empty = missing
    bool enabledAfter;
    QString codeAfter;
    bool appFileAfter;
    // QFileInfo::size() reports 0 for a missing file, so a size of 0 also covers "not created".
    int dataSizeAfter;
};

void PrintTo(const LifecycleCase &c, std::ostream *os)
{
    *os << c.name;
}

class SecurityLifecycle : public SecurityFile, public ::testing::WithParamInterface<LifecycleCase>
{
};

TEST_P(SecurityLifecycle, EnsuresAndLoadsTheFile)
{
    const LifecycleCase &c = GetParam();
    if (!c.dataFile.isEmpty())
        writeFile(inData(), c.dataFile);
    if (!c.appFile.isEmpty())
        writeFile(inApp(), c.appFile);
    TSecure secure;
    // Presetting the code shows the cases in which loading leaves it untouched.
    secure.Code = QStringLiteral("before");

    EnsureSecurityFile();
    LoadSecurity(secure);

    EXPECT_EQ(secure.Enabled, c.enabledAfter);
    EXPECT_EQ(secure.Code, c.codeAfter);
    EXPECT_EQ(QFileInfo::exists(inApp()), c.appFileAfter);
    EXPECT_EQ(QFileInfo(inData()).size(), c.dataSizeAfter);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

// In DataFolderHasIt the data copy wins and the program copy stays. In OnlyProgramFolderHasIt the
// file moves out of the program folder, and an enabled byte of 7 reads as on. TooShort holds 5
// bytes and is expected to give on with the preset code kept. In LengthsBeyondTheirFields the 0xff
// length bytes still yield the six-byte code "abcdef", and the enabled byte 0 reads as off.
INSTANTIATE_TEST_SUITE_P(
    Folders, SecurityLifecycle,
    ::testing::Values(
        LifecycleCase {"DataFolderHasIt", record("1.00", 1, "abc"), record("1.00", 0, "app"), true,
                       "abc", true, 13},
        LifecycleCase {
            "OnlyProgramFolderHasIt", {}, record("0.9", 7, "moved"), true, "moved", false, 13},
        LifecycleCase {"TooShort",
                       QByteArray("\x04"
                                  "1.00",
                                  5),
                       {},
                       true,
                       "before",
                       false,
                       5},
        LifecycleCase {"LengthsBeyondTheirFields",
                       QByteArray("\xff"
                                  "1.00"
                                  "\x00"
                                  "\xff"
                                  "abcdef",
                                  13),
                       {},
                       false,
                       "abcdef",
                       false,
                       13}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SecurityFile, NeitherFolderHasItSoADefaultFileIsCreated)
{
    TSecure secure;
    // Enabled is preset to true to show that loading the new default file turns it off.
    secure.Enabled = true;

    EnsureSecurityFile();
    LoadSecurity(secure);

    const QByteArray stored = readFile(inData());
    // The default file holds version "1.00", the switch off, and "Kvelo" encrypted with the
    // installation's key.
    const QByteArray code = Encrypt("Kvelo", Installation().SecurityFileKey);
    EXPECT_EQ(stored, record("1.00", 0, code));
    EXPECT_FALSE(secure.Enabled);
    EXPECT_EQ(secure.Code, QString::fromLatin1(code));
}

TEST_F(SecurityFile, SaveChangesOnlyTheSwitchAndTheCodeAndKeepsTheTail)
{
    // Bytes after the 13-byte record must survive a save unchanged, and so must the stored version
    // "2.5".
    const QByteArray tail("tail bytes that are never read");
    writeFile(inData(), record("2.5", 0, "old") + tail);
    TSecure secure;
    secure.Enabled = true;
    // A code longer than six bytes is expected to be cut to its first six, giving "longer".
    secure.Code = QStringLiteral("longer than six");

    SaveSecurity(secure);

    EXPECT_EQ(readFile(inData()), record("2.5", 1, "longer") + tail);
    TSecure loaded;
    LoadSecurity(loaded);
    EXPECT_TRUE(loaded.Enabled);
    EXPECT_EQ(loaded.Code, QStringLiteral("longer"));
}

// The version written when the file is recreated is the one read by the last LoadSecurity, here
// "3.1", not a default.
TEST_F(SecurityFile, SaveOnAMissingFileCreatesItWithTheVersionLastRead)
{
    writeFile(inData(), record("3.1", 1, "x"));
    TSecure secure;
    LoadSecurity(secure);
    QFile::remove(inData());

    secure.Enabled = false;
    secure.Code = QStringLiteral("new");
    SaveSecurity(secure);

    EXPECT_EQ(readFile(inData()), record("3.1", 0, "new"));
}

// Another running copy holds the file exclusively (as SaveSecurity does for its one write).
class HeldByAnotherProcess : public SecurityFile
{
protected:
    void SetUp() override
    {
        writeFile(inData(), record("1.00", 0, "code"));
        // flock takes the exclusive lock before running the shell command, so the "locked" output
        // means the lock is already held. waitForReadyRead waits up to 10 s for that output.
        holder.start(QStringLiteral("flock"),
                     {QStringLiteral("-x"), inData(), QStringLiteral("-c"),
                      QStringLiteral("echo locked; sleep 30")});
        ASSERT_TRUE(holder.waitForReadyRead(10000));
    }
    void TearDown() override
    {
        // Killing the holder ends the 30-second sleep early and releases the lock.
        holder.kill();
        holder.waitForFinished();
    }

    QProcess holder;
};

TEST_F(HeldByAnotherProcess, LoadTreatsSecurityAsOnAndSaveChangesNothing)
{
    TSecure secure;
    secure.Code = QStringLiteral("kept");
    // While the file is locked, loading is expected to treat security as on and keep the code it
    // had.
    LoadSecurity(secure);
    EXPECT_TRUE(secure.Enabled);
    EXPECT_EQ(secure.Code, QStringLiteral("kept"));

    secure.Enabled = true;
    SaveSecurity(secure);
    EXPECT_EQ(readFile(inData()), record("1.00", 0, "code"));

    const QString access = QStringLiteral("An Error Occurred: could not access ") + inData();
    // Three dialogs are expected across the load and the save, in this order, and the file bytes
    // must be unchanged.
    EXPECT_EQ(
        dialogs->texts(),
        (QStringList {access, access,
                      QStringLiteral("An Error Occurred: could not write to file: ") + inData()}));
}

TEST_F(SecurityFile, ReadersShareTheFileButAWriterWaitsForNobody)
{
    writeFile(inData(), record("1.00", 1, "c"));
    QByteArray first(13, '\0');
    QByteArray second(13, '\0');
    TSDB reader;
    // Each Open reads the 13 bytes into the buffer it is given, so the second reader's buffer
    // holds the stored record.
    reader.Open(first.data(), inData(), true, 13);
    TSDB otherReader;
    otherReader.Open(second.data(), inData(), true, 13);
    EXPECT_EQ(reader.Error, 0);
    EXPECT_EQ(otherReader.Error, 0);
    EXPECT_EQ(second, record("1.00", 1, "c"));

    TSDB writer;
    // While both readers still hold the file, the writer is expected to fail with Error -1, no
    // stream, and one dialog.
    writer.Open(second.data(), inData(), false, 13);
    EXPECT_EQ(writer.Error, -1);
    EXPECT_FALSE(writer.Stream);
    EXPECT_EQ(dialogs->texts().size(), 1);
}

} // namespace
