/*
 * Checks ini::ProfileFile against Windows-style profile files: how strings, integers and booleans
 * are looked up, how writes edit one key while keeping the rest of the file byte for byte, which
 * values are refused, how the file is replaced, and how separate processes writing at once keep
 * all their keys. The concurrency test starts three copies of this test program with
 * KES_PROFILE_WRITER set. The childWriter initializer runs during static initialization, before
 * main, so each copy writes its keys and exits before googletest starts. The other tests use a
 * file in a per-test temporary folder.
 */
#include "platform/ini/ProfileFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// A child copy of this test program started with KES_PROFILE_WRITER=<path>:<name> writes the keys
// <name>0 .. <name>N-1 one at a time to that file and ends before any test runs.
constexpr int kKeysPerWriter = 60;

// In a normal run the variable is unset and this returns false. The spec is split at the last
// colon, so the path itself may contain colons.
[[maybe_unused]] const bool childWriter = [] {
    const QString spec = qEnvironmentVariable("KES_PROFILE_WRITER");
    if (spec.isEmpty())
        return false;
    const qsizetype colon = spec.lastIndexOf(QLatin1Char(':'));
    ini::ProfileFile file(spec.left(colon));
    const QString name = spec.mid(colon + 1);
    try {
        // Each key is a separate write to the file, so the three children's writes interleave.
        for (int i = 0; i < kKeysPerWriter; ++i)
            file.writeInteger(QStringLiteral("Shared"), name + QString::number(i), i);
    } catch (const std::exception &) {
        ::_exit(2);
    }
    ::_exit(0);
}();

// A file that cannot be opened reads as an empty array, so a missing file compares as empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper only leaves the helper, so a failed open does not stop the calling
// test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class ProfileFileTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath(QStringLiteral("Kestrova.Ini")); }

    QTemporaryDir dir;
};

// CRLF lines with a comment line, a repeated Language key, an unterminated quote, a section name
// padded with spaces and a second [Options] section, each exercised by the cases below.
const QByteArray kSample = "; comment=not a key\r\n"
                           "[Options]\r\n"
                           "Language = Deutsch \r\n"
                           "Quoted=\"  padded  \"\r\n"
                           "Single='x'\r\n"
                           "Half=\"open\r\n"
                           "Days=Mo,Tu, We\r\n"
                           "Empty=\r\n"
                           "Number=42\r\n"
                           "Negative=-7\r\n"
                           "NotNumber=4x\r\n"
                           "Yes=1\r\n"
                           "No=0\r\n"
                           "Other=2\r\n"
                           "Umlaut=Ärger\r\n"
                           "Language=second wins never\r\n"
                           "[ scheduler ]\r\n"
                           "Interval=15\r\n"
                           "[Options]\r\n"
                           "Later=ignored\r\n";

// One lookup: section and key as passed, and the value expected back.
struct StringCase
{
    const char *section;
    const char *key;
    const char *expected; // nullptr: the default
};

TEST_F(ProfileFileTest, ReadsStringsByWindowsRules)
{
    writeFile(path(), kSample);
    const ini::ProfileFile file(path());
    const std::vector<StringCase> cases = {
        {"Options", "Language", "Deutsch"},
        {"OPTIONS", "language", "Deutsch"},
        {"Options", " Language ", "Deutsch"},
        {"Options", "Quoted", "  padded  "},
        {"Options", "Single", "x"},
        {"Options", "Half", "\"open"},
        {"Options", "Days", "Mo,Tu, We"},
        {"Options", "Empty", ""},
        {"Options", "Umlaut", "Ärger"},
        {"Scheduler", "Interval", "15"},
        {"Options", "Interval", nullptr},
        {"Options", "Later", nullptr}, // only the first section of a name counts
        {"Missing", "Language", nullptr},
        {"Options", "; comment", nullptr},
    };
    for (const StringCase &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // "dflt" lets a default return be told apart from a found empty value such as Empty.
        const QString expected
            = c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("dflt");
        EXPECT_EQ(file.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                  QStringLiteral("dflt")),
                  expected);
        // valueExists must agree with whether the default came back.
        EXPECT_EQ(file.valueExists(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
                  c.expected != nullptr);
    }
}

TEST_F(ProfileFileTest, ReadsNumbersAndBooleans)
{
    writeFile(path(), kSample);
    const ini::ProfileFile file(path());
    const QString s = QStringLiteral("Options");
    // Only a whole-value integer parses: "4x" and an empty value fall back to the default like a
    // missing key.
    EXPECT_EQ(file.readInteger(s, QStringLiteral("Number"), 5), 42);
    EXPECT_EQ(file.readInteger(s, QStringLiteral("Negative"), 5), -7);
    EXPECT_EQ(file.readInteger(s, QStringLiteral("NotNumber"), 5), 5);
    EXPECT_EQ(file.readInteger(s, QStringLiteral("Empty"), 5), 5);
    EXPECT_EQ(file.readInteger(s, QStringLiteral("Missing"), 5), 5);
    EXPECT_TRUE(file.readBool(s, QStringLiteral("Yes"), false));
    EXPECT_FALSE(file.readBool(s, QStringLiteral("No"), true));
    // Any nonzero integer reads as true, so "2" is true, while a non-number returns the default.
    EXPECT_TRUE(file.readBool(s, QStringLiteral("Other"), false));
    EXPECT_TRUE(file.readBool(s, QStringLiteral("NotNumber"), true));
    EXPECT_FALSE(file.readBool(s, QStringLiteral("NotNumber"), false));
    EXPECT_TRUE(file.readBool(s, QStringLiteral("Missing"), true));
}

TEST_F(ProfileFileTest, MissingFileReadsDefaultsAndDeletingCreatesNothing)
{
    ini::ProfileFile file(path());
    EXPECT_EQ(file.readString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_FALSE(file.valueExists(QStringLiteral("A"), QStringLiteral("B")));
    // Deleting from a file that does not exist must not create it.
    file.deleteKey(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(ProfileFileTest, WritesChangeOnlyTheirKeyAndKeepTheRestByteForByte)
{
    writeFile(path(), kSample);
    ini::ProfileFile file(path());
    // Section and key match case-insensitively; the existing line is rewritten using the key's
    // spelling from the call, with no spaces around the equals sign.
    file.writeString(QStringLiteral("options"), QStringLiteral("NUMBER"), QStringLiteral("a, b"));
    file.writeBool(QStringLiteral("Scheduler"), QStringLiteral("Flag"), true);
    file.writeBool(QStringLiteral("Scheduler"), QStringLiteral("Off"), false);
    file.writeInteger(QStringLiteral("Mail"), QStringLiteral("Port"), 25);
    file.deleteKey(QStringLiteral("OPTIONS"), QStringLiteral("yes"));

    QByteArray expected = kSample;
    expected.replace("Number=42\r\n", "NUMBER=a, b\r\n");
    expected.replace("Yes=1\r\n", "");
    // New keys in an existing section go right after its last key, and a new section is appended
    // at the end, all with the file's CRLF line ends.
    expected.replace("Interval=15\r\n", "Interval=15\r\nFlag=1\r\nOff=0\r\n");
    expected += "[Mail]\r\nPort=25\r\n";
    EXPECT_EQ(readFile(path()), expected);
    EXPECT_EQ(file.readString(QStringLiteral("Options"), QStringLiteral("Number"), {}),
              QStringLiteral("a, b"));
}

TEST_F(ProfileFileTest, FirstWriteCreatesTheFileWithUtf8Text)
{
    ini::ProfileFile file(path());
    file.writeString(QStringLiteral("Messages"), QStringLiteral("Save?"),
                     QStringLiteral("Speichern?"));
    file.writeString(QStringLiteral("Messages"), QStringLiteral("Größe"),
                     QStringLiteral("Größe ändern"));
    // A newly created file uses LF line ends and stores the umlauts and the sharp s as UTF-8
    // bytes.
    EXPECT_EQ(readFile(path()), QByteArray("[Messages]\nSave?=Speichern?\nGröße=Größe ändern\n"));
}

TEST_F(ProfileFileTest, RefusedWritesRaiseNamingTheFileAndChangeNothing)
{
    writeFile(path(), kSample);
    ini::ProfileFile file(path());
    // Line breaks in a value would inject lines, such as a new key; an equals sign or blank key
    // and a bracket in a section would also break the format.
    const std::vector<std::tuple<QString, QString, QString>> refused = {
        {QStringLiteral("Options"), QStringLiteral("Script"), QStringLiteral("a\r\nb")},
        {QStringLiteral("Options"), QStringLiteral("Script"), QStringLiteral("a\nInjected=1")},
        {QStringLiteral("Options"), QStringLiteral("a=b"), QStringLiteral("x")},
        {QStringLiteral("Options"), QStringLiteral(" "), QStringLiteral("x")},
        {QStringLiteral("Opt]ions"), QStringLiteral("k"), QStringLiteral("x")},
    };
    for (const auto &[section, key, value] : refused) {
        SCOPED_TRACE(key.toStdString() + "=" + value.toStdString());
        try {
            file.writeString(section, key, value);
            ADD_FAILURE() << "no error";
        } catch (const ini::WriteError &e) {
            EXPECT_TRUE(e.message().contains(path()));
            EXPECT_EQ(e.kind(), err::Kind::General);
        }
    }
    // After all refusals the file is unchanged byte for byte.
    EXPECT_EQ(readFile(path()), kSample);

    // The containing folder does not exist, so the write cannot succeed and must raise WriteError.
    ini::ProfileFile nowhere(dir.filePath(QStringLiteral("no/such/folder/Kestrova.Ini")));
    EXPECT_THROW(nowhere.writeBool(QStringLiteral("A"), QStringLiteral("B"), true),
                 ini::WriteError);
}

TEST_F(ProfileFileTest, ReplacesTheFileAtomicallyKeepingItsPermissionsAndLeavingNoTemporaryFile)
{
    writeFile(path(), kSample);
    // Owner read-write and group read, 0640, must still hold on the file that replaces this one.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ini::ProfileFile file(path());
    file.writeString(QStringLiteral("Options"), QStringLiteral("Language"),
                     QStringLiteral("Français"));
    const QFile::Permissions unixBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(path()) & unixBits,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Hidden is included so that a leftover dot-named temporary file would also show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList {QStringLiteral("Kestrova.Ini")});
}

TEST_F(ProfileFileTest, TwoProgramsWritingDifferentKeysBothKeepTheirs)
{
    // Three children each write 60 keys; all 180 plus Keep must survive, so no write may drop
    // another process's updates.
    writeFile(path(), "[Shared]\nKeep=me\n");
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char *name : {"First", "Second", "Third"}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KES_PROFILE_WRITER"),
                   path() + QLatin1Char(':') + QLatin1String(name));
        p->setProcessEnvironment(env);
        // Re-running this same binary lets the childWriter initializer take over in the child.
        p->start(QCoreApplication::applicationFilePath(), {});
        writers.push_back(std::move(p));
    }
    for (auto &p : writers) {
        // Each child gets up to 60 seconds to write its keys and exit with code 0.
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
    }

    // The file is loaded once into a document, and -1 as the default marks a key that was lost.
    const ini::ProfileDocument doc = ini::ProfileFile(path()).load();
    EXPECT_EQ(doc.readString(QStringLiteral("Shared"), QStringLiteral("Keep"), {}),
              QStringLiteral("me"));
    for (const char *name : {"First", "Second", "Third"})
        for (int i = 0; i < kKeysPerWriter; ++i)
            EXPECT_EQ(doc.readInteger(QStringLiteral("Shared"),
                                      QLatin1String(name) + QString::number(i), -1),
                      i)
                << name << i;
}

} // namespace
