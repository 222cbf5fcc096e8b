/*
 * Tests TConfig's settings. It covers the shared settings file in the data folder (ReadOptions and
 * WriteOptions), the per-user file (ReadPaths and WritePaths), Load, and UpgradeSchedulerTimes.
 * SettingsFixture supplies separate program, data and home folders and records dialogs. Its
 * writeFile and readFile set up and inspect raw bytes, so the tests check the exact text stored.
 * sharedFields flattens every shared setting into "name=value" lines, so one comparison against
 * kDefaults or another TConfig shows every difference. nextStart builds a second TConfig over the
 * same folders, showing that what one run writes, the next run reads.
 */
#include "foundation/Config.h"
#include "foundation/EncryptIt.h"
#include "foundation/Installation.h"
#include "foundation/Schedule.h"
#include "foundation/Security.h"

#include "SettingsFixture.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Every field that the shared settings file carries, as "name=value" lines, so that one
// comparison shows every difference at once.
QStringList sharedFields(const TConfig &c)
{
    // Mail options live in a separate TMail object reached through c.Mail, but are listed together
    // with the others.
    const TMail &m = *c.Mail;
    // QString::number receives the bool as an int, so flags read "1" or "0", as in kDefaults.
    auto b = [](bool v) { return QString::number(v); };
    return {
        "HostAddress=" + m.HostAddress,
        "NotifyOnDrop=" + b(m.NotifyOnDrop),
        "UseMAPI=" + b(m.UseMAPI),
        "Authentication=" + b(m.Authentication),
        "EMailLoginID=" + m.EMailLoginID,
        "EMailPassword=" + m.EMailPassword,
        "DefaultFromEMailAddress=" + m.DefaultFromEMailAddress,
        "Domain=" + m.Domain,
        "NoLines=" + b(c.NoLines),
        "TeachClassMoreThanOnceADay=" + b(c.TeachClassMoreThanOnceADay),
        "HalfHourSched=" + b(c.HalfHourSched),
        "ShowSplash=" + b(c.ShowSplash),
        "ScheduleScript=" + c.ScheduleScript,
        "UsersReadOnly=" + b(c.UsersReadOnly),
        "SecHelpFile=" + c.SecHelpFile,
        "SecHelpDesc=" + c.SecHelpDesc,
        "MinColWidthText=" + c.MinColWidthText,
        "MinColWidth=" + QString::number(c.MinColWidth),
        "MinRowHeight=" + QString::number(c.MinRowHeight),
        "StudentTerm=" + c.StudentTerm,
        "ClassTerm=" + c.ClassTerm,
        "InstructorTerm=" + c.InstructorTerm,
        "RoomTerm=" + c.RoomTerm,
        "TermTerm=" + c.TermTerm,
        "Language=" + c.Language,
        "Interval=" + QString::number(c.Interval),
        "DaysOfWeek=" + c.DaysOfWeek,
        "SchedulingType=" + QString::number(c.SchedulingType),
    };
}

// What a TConfig holds when the shared file is absent, in sharedFields' order. MinColWidthText and
// MinColWidth are listed separately because an unreadable width keeps its text while the number
// falls back to its default.
const QStringList kDefaults = {
    "HostAddress=mail",
    "NotifyOnDrop=0",
    "UseMAPI=0",
    "Authentication=0",
    "EMailLoginID=",
    "EMailPassword=",
    "DefaultFromEMailAddress=",
    "Domain=",
    "NoLines=0",
    "TeachClassMoreThanOnceADay=1",
    "HalfHourSched=1",
    "ShowSplash=1",
    "ScheduleScript=%Class%\r\n{Rm: %Room%\r\n}{Notes: %Notes%}",
    "UsersReadOnly=0",
    "SecHelpFile=",
    "SecHelpDesc=",
    "MinColWidthText=40",
    "MinColWidth=40",
    "MinRowHeight=20",
    "StudentTerm=Student",
    "ClassTerm=Class",
    "InstructorTerm=Instructor",
    "RoomTerm=Room",
    "TermTerm=Term",
    "Language=English",
    "Interval=30",
    "DaysOfWeek=Su,Mo,Tu,We,Th,Fr,Sa",
    "SchedulingType=0",
};

class Settings : public SettingsFixture
{
protected:
    // The shared file sits in the data folder, and oldPath is the same file name in the program
    // folder.
    QString sharedPath() const { return dataDir() + ConfigFileName; }
    QString oldPath() const { return appDir() + ConfigFileName; }
    // A second configuration on the same folders, as the next start of the program sees them.
    std::unique_ptr<TConfig> nextStart() const
    {
        auto next = std::make_unique<TConfig>();
        // AppDir is set outside the new object, then DataDir on it, so the second configuration
        // looks at the same two folders.
        AppDir = appDir();
        next->DataDir = dataDir();
        return next;
    }
};

// With no shared file, reading gives kDefaults and writing creates nothing and shows no message.
TEST_F(Settings, MissingSharedFileGivesTheDefaultsAndIsNotCreated)
{
    AppConfig->ReadOptions();
    EXPECT_EQ(sharedFields(*AppConfig), kDefaults);
    AppConfig->WriteOptions();
    EXPECT_FALSE(QFileInfo::exists(sharedPath()));
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(Settings, EverySharedKeyReadsBackWhatWasWritten)
{
    // An empty shared file already exists, so WriteOptions writes into it, unlike the test above.
    writeFile(sharedPath(), {});
    TConfig &c = *AppConfig;
    c.ReadOptions();
    TMail &m = *c.Mail;
    m.HostAddress = "smtp.school.example";
    m.NotifyOnDrop = true;
    m.UseMAPI = true;
    m.Authentication = true;
    m.EMailLoginID = "office";
    // Bytes a profile value cannot carry as they are once scrambled, and a non-Latin letter.
    m.EMailPassword = QString::fromUtf8(" \"pa=ss\r\n\xc5\x81\" ");
    m.DefaultFromEMailAddress = "office@school.example";
    m.Domain = "@school.example";
    c.NoLines = true;
    c.TeachClassMoreThanOnceADay = false;
    c.HalfHourSched = false;
    c.ShowSplash = false;
    c.ScheduleScript = "%Class%\r\n%Room%";
    c.UsersReadOnly = true;
    c.SecHelpFile = "/srv/help/extra.pdf";
    c.SecHelpDesc = "Extra help";
    c.MinColWidth = 55;
    c.MinColWidthText = "55";
    c.MinRowHeight = 24;
    c.StudentTerm = "Pupil";
    c.ClassTerm = "Course";
    c.InstructorTerm = "Teacher";
    c.RoomTerm = "Hall";
    c.TermTerm = "Semester";
    c.Language = "Deutsch";
    c.Interval = 45;
    c.DaysOfWeek = "Mo,Tu,We";
    c.SchedulingType = 1;
    c.WriteOptions();
    ASSERT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();

    // A fresh configuration reads every value back unchanged.
    auto next = nextStart();
    next->ReadOptions();
    EXPECT_EQ(sharedFields(*next), sharedFields(c));
    const QByteArray stored = readFile(sharedPath());
    // The password is stored behind a "{hex}" mark, and the script's CR LF as "#13#10".
    // DefaultDataLocation=0 is written although no test sets it, and AutoNotifyAttendees is not
    // written when the file lacked it.
    EXPECT_TRUE(stored.contains("EMailPassword={hex}")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("ScheduleScript=%Class%#13#10%Room%"));
    EXPECT_TRUE(stored.contains("DefaultDataLocation=0"));
    EXPECT_FALSE(stored.contains("AutoNotifyAttendees"));
}

TEST_F(Settings, SharedKeysAreWrittenInTheirOrder)
{
    writeFile(sharedPath(), {});
    AppConfig->ReadOptions();
    AppConfig->WriteOptions();
    QStringList keys;
    // For each non-blank line, the text before '=' is kept, or the whole line for section headers,
    // which have no '='.
    for (const QByteArray &line : readFile(sharedPath()).split('\n'))
        if (!line.isEmpty())
            keys << QString::fromUtf8(
                line.left(line.indexOf('=') < 0 ? line.size() : line.indexOf('=')));
    EXPECT_EQ(keys,
              (QStringList {"[MailOptions]",
                            "HostAddress",
                            "NotifyOnDrop",
                            "UseMAPI",
                            "Authentication",
                            "EMailLoginID",
                            "EMailPassword",
                            "DefaultFromEMailAddress",
                            "Domain",
                            "[Options]",
                            "SecHelpFile",
                            "SecHelpDesc",
                            "HalfHourSched",
                            "ShowSplash",
                            "DefaultDataLocation",
                            "MinColWidth",
                            "MinRowHeight",
                            "Language",
                            "NoLines",
                            "TeachClassMoreThanOnceADay",
                            "ScheduleScript",
                            "UsersReadOnly",
                            "StudentTerm",
                            "ClassTerm",
                            "InstructorTerm",
                            "RoomTerm",
                            "TermTerm",
                            "[Scheduler]",
                            "Interval",
                            "DaysOfWeek",
                            "SchedulingType"}));
}

TEST_F(Settings, UnreadableNumbersAndEmptyWordsGiveTheirDefaults)
{
    // MinColWidth "wide" keeps its text in MinColWidthText while the number falls back to 40.
    // Empty or unreadable numbers, "yes" as a flag and empty words all give their defaults. The
    // script's "#13#10" marks become CR LF.
    writeFile(sharedPath(),
              "[Options]\nMinColWidth=wide\nMinRowHeight=\nTeachClassMoreThanOnceADay=yes\n"
              "StudentTerm=\nClassTerm=\nInstructorTerm=\nRoomTerm=\nTermTerm=\n"
              "ScheduleScript=A#13#10B#13#10\n"
              "[Scheduler]\nInterval=1x\nSchedulingType=abc\n");
    AppConfig->ReadOptions();
    QStringList expected = kDefaults;
    for (QString &line : expected) {
        if (line.startsWith("MinColWidthText="))
            line = "MinColWidthText=wide";
        if (line.startsWith("ScheduleScript="))
            line = "ScheduleScript=A\r\nB\r\n";
    }
    EXPECT_EQ(sharedFields(*AppConfig), expected);
}

TEST_F(Settings, LineBreaksOfTheScriptAreStoredAsOneMarkEach)
{
    writeFile(sharedPath(), {});
    AppConfig->ReadOptions();
    // CR LF, a lone LF and a lone CR are each written as one mark and read back as CR LF, giving
    // "a\r\nb\r\nc\r\nd".
    AppConfig->ScheduleScript = "a\r\nb\nc\rd";
    AppConfig->WriteOptions();
    auto next = nextStart();
    next->ReadOptions();
    EXPECT_EQ(next->ScheduleScript, QStringLiteral("a\r\nb\r\nc\r\nd"));
}

TEST_F(Settings, HideWeekendShortensTheDaysAndIsDeletedAtOnce)
{
    struct Case
    {
        const char *hide;
        QString days;
    };
    // "1" and "-3" both drop Su and Sa, and "0" keeps all seven days.
    for (const Case &c : {Case {"1", "Mo,Tu,We,Th,Fr"}, Case {"0", "Su,Mo,Tu,We,Th,Fr,Sa"},
                          Case {"-3", "Mo,Tu,We,Th,Fr"}}) {
        const QByteArray file = QByteArray("[Options]\nHideWeekend=") + c.hide
            + "\nLanguage=English\n[Scheduler]\nDaysOfWeek=Su,Mo,Tu,We,Th,Fr,Sa\n";
        writeFile(sharedPath(), file);
        AppConfig->ReadOptions();
        EXPECT_EQ(AppConfig->DaysOfWeek, c.days) << c.hide;
        // Reading removes the HideWeekend line from the file at once, while the stored DaysOfWeek
        // keeps all seven days; only the value in memory is shortened.
        EXPECT_EQ(readFile(sharedPath()),
                  "[Options]\nLanguage=English\n[Scheduler]\nDaysOfWeek=Su,Mo,Tu,We,Th,Fr,Sa\n");
    }
}

TEST_F(Settings, AutoNotifyAttendeesIsTheDefaultOfNotifyOnDropAndStaysInTheFile)
{
    // With no NotifyOnDrop key, AutoNotifyAttendees=1 sets it. Writing keeps the old key and adds
    // NotifyOnDrop=1.
    writeFile(sharedPath(), "[MailOptions]\nAutoNotifyAttendees=1\n");
    AppConfig->ReadOptions();
    EXPECT_TRUE(AppConfig->Mail->NotifyOnDrop);
    AppConfig->WriteOptions();
    const QByteArray stored = readFile(sharedPath());
    EXPECT_TRUE(stored.contains("AutoNotifyAttendees=1\n"));
    EXPECT_TRUE(stored.contains("NotifyOnDrop=1\n"));

    // An explicit NotifyOnDrop=0 takes precedence over AutoNotifyAttendees=1.
    writeFile(sharedPath(), "[MailOptions]\nAutoNotifyAttendees=1\nNotifyOnDrop=0\n");
    AppConfig->ReadOptions();
    EXPECT_FALSE(AppConfig->Mail->NotifyOnDrop);
}

TEST_F(Settings, AnOldProgramFolderFileIsMovedIntoTheDataFolder)
{
    // With no shared file, the program folder's file is read, then moved to the data folder byte
    // for byte.
    writeFile(oldPath(), "[Options]\nLanguage=Francais\n");
    AppConfig->ReadOptions();
    EXPECT_EQ(AppConfig->Language, QStringLiteral("Francais"));
    EXPECT_FALSE(QFileInfo::exists(oldPath()));
    EXPECT_EQ(readFile(sharedPath()), "[Options]\nLanguage=Francais\n");

    // With a shared file in place the program folder's file stays where it is.
    writeFile(oldPath(), "[Options]\nLanguage=Svenska\n");
    // Now that the shared file exists, the new program folder file is neither read nor moved.
    AppConfig->ReadOptions();
    EXPECT_EQ(AppConfig->Language, QStringLiteral("Francais"));
    EXPECT_TRUE(QFileInfo::exists(oldPath()));
}

TEST_F(Settings, AnOlderRawScrambledPasswordIsStillRead)
{
    // The password is scrambled with Encrypt and written without the "{hex}" mark. The asserts
    // make sure the bytes include one with the high bit set and no line break or NUL, so the file
    // line holds them intact; reading must still recover the plain text.
    const QByteArray raw = Encrypt("Geheim!7", Installation().MailPasswordKey);
    ASSERT_TRUE(std::any_of(raw.begin(), raw.end(), [](char ch) { return ch & 0x80; }));
    ASSERT_FALSE(raw.contains('\n') || raw.contains('\r') || raw.contains('\0'));
    writeFile(sharedPath(), "[MailOptions]\nEMailPassword=" + raw + "\n");
    AppConfig->ReadOptions();
    EXPECT_EQ(AppConfig->Mail->EMailPassword, QStringLiteral("Geheim!7"));
}

TEST_F(Settings, AFailedWriteStopsAtTheKeyAndIsShown)
{
    writeFile(sharedPath(), {});
    AppConfig->ReadOptions();
    // A line break inside a value makes the write fail. The dialog caption is "Write error", and
    // the file is left empty.
    AppConfig->Mail->HostAddress = "smtp\nexample";
    AppConfig->WriteOptions();
    EXPECT_EQ(dialogs->captions(), QStringList {"Write error"});
    EXPECT_EQ(readFile(sharedPath()), QByteArray());
}

TEST_F(Settings, PerUserFileLivesInTheMakerFolderOfTheApplicationData)
{
    // The per-user file lives in a folder under .config in the home folder; that folder already
    // exists once AppConfig is built, and GetConfigFolder returns the same path.
    const QString iniDir = homeDir() + ".config/Velmora/";
    EXPECT_EQ(AppConfig->IniDir, iniDir);
    EXPECT_TRUE(QFileInfo(iniDir).isDir());
    EXPECT_EQ(AppConfig->IniPath, iniDir + "Kestrova.Ini");
    EXPECT_EQ(GetConfigFolder(), iniDir);

    // With no per-user file, DataDir falls back to a folder inside it, tips are shown, and the
    // starting tip is 1.
    AppConfig->ReadPaths();
    EXPECT_EQ(AppConfig->DataDir, iniDir + "Velmora/Kestrova/");
    EXPECT_TRUE(AppConfig->ShowTips);
    EXPECT_EQ(AppConfig->StartingTip, 1);

    AppConfig->DataDir = dataDir();
    AppConfig->ShowTips = false;
    AppConfig->StartingTip = 7;
    AppConfig->WritePaths();
    // The exact bytes written: DataPath under [Options], then the tip settings under [Defaults].
    EXPECT_EQ(readFile(AppConfig->IniPath),
              "[Options]\nDataPath=" + dataDir().toUtf8()
                  + "\n[Defaults]\nShowTips=0\nStartingTip=7\n");

    auto next = nextStart();
    // DataDir is cleared, so the value checked below can only come from the file.
    next->DataDir.clear();
    next->ReadPaths();
    EXPECT_EQ(next->DataDir, dataDir());
    EXPECT_FALSE(next->ShowTips);
    EXPECT_EQ(next->StartingTip, 7);
}

TEST_F(Settings, DataPathGetsATrailingSeparatorAndUnreadableNumbersTheirDefaults)
{
    // "/srv/kestrova" gains a trailing '/', and "no" and "next" give the defaults true and 1.
    writeFile(AppConfig->IniPath,
              "[Options]\nDataPath=/srv/kestrova\n[Defaults]\nShowTips=no\nStartingTip=next\n");
    AppConfig->ReadPaths();
    EXPECT_EQ(AppConfig->DataDir, QStringLiteral("/srv/kestrova/"));
    EXPECT_TRUE(AppConfig->ShowTips);
    EXPECT_EQ(AppConfig->StartingTip, 1);
}

TEST_F(Settings, ADataFolderInTheProgramFolderWinsOverDataPathAndIsWrittenBack)
{
    // A Data folder inside the program folder is used instead of the DataPath from the file, and
    // WritePaths then stores that folder as DataPath.
    QDir(appDir()).mkpath("Data");
    writeFile(AppConfig->IniPath, "[Options]\nDataPath=/srv/elsewhere/\n");
    AppConfig->ReadPaths();
    EXPECT_EQ(AppConfig->DataDir, appDir() + "Data/");
    AppConfig->WritePaths();
    EXPECT_TRUE(readFile(AppConfig->IniPath).contains("DataPath=" + (appDir() + "Data/").toUtf8()));
}

TEST_F(Settings, LoadTakesAdministratorRightsFromTheSecurityFile)
{
    // With no security file, Load uses the default data folder, leaves Secure disabled, makes the
    // user an administrator and sets ScheduleFilter.
    AppConfig->Load();
    EXPECT_EQ(AppConfig->DataDir, homeDir() + ".config/Velmora/Velmora/Kestrova/");
    EXPECT_FALSE(Secure->Enabled);
    EXPECT_TRUE(AppConfig->IsAdmin);
    ASSERT_TRUE(ScheduleFilter);

    AppConfig->DataDir = dataDir();
    // A security file is written into the test's data folder, and WritePaths stores that folder,
    // so the next Load finds the file there; that Load enables Secure and clears IsAdmin.
    writeFile(dataDir() + SecurityFileName,
              QByteArray("\x04"
                         "1.00"
                         "\x01",
                         6)
                  + QByteArray(7, '\0'));
    AppConfig->WritePaths();
    auto next = nextStart();
    next->Load();
    EXPECT_TRUE(Secure->Enabled);
    EXPECT_FALSE(next->IsAdmin);
}

// Old scheduler times of a settings file left in the program folder.
struct UpgradeCase
{
    // interval, start and end are the expected arguments to CreateClassTimesHook, with start and
    // end in milliseconds, and are used only when converted.
    const char *name;
    QByteArray file;
    bool converted;
    QString unusableKey; // named in the message when not converted
    int interval = 0, start = 0, end = 0;
};

void PrintTo(const UpgradeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SchedulerTimes : public Settings, public ::testing::WithParamInterface<UpgradeCase>
{
};

TEST_P(SchedulerTimes, AreConvertedOnceOrKeptWithAMessage)
{
    const UpgradeCase &c = GetParam();
    writeFile(oldPath(), c.file);
    // The 24-hour setting is fixed for every case, so the same time strings are read the same way
    // each time.
    AppConfig->Is24Hour = true;
    std::vector<std::tuple<int, QString, int, int>> calls;
    // The hook records each call; it is reset to nullptr afterwards so later tests do not call
    // into this lambda's captured locals.
    CreateClassTimesHook = [&](int interval, const QString &days, int start, int end) {
        calls.emplace_back(interval, days, start, end);
    };
    AppConfig->UpgradeSchedulerTimes();
    CreateClassTimesHook = nullptr;

    // A converted file loses its StartTime key, so a second upgrade finds nothing to do.
    const bool keyLeft = readFile(oldPath()).contains("StartTime");
    if (c.converted) {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], std::make_tuple(c.interval, QString(), c.start, c.end));
        EXPECT_FALSE(keyLeft);
        EXPECT_TRUE(dialogs->texts().isEmpty());
    } else {
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(keyLeft);
        ASSERT_EQ(dialogs->texts().size(), 1);
        const QString text = dialogs->texts().front();
        // The message names the old file's full path and the unusable key in double quotes.
        EXPECT_TRUE(text.contains(oldPath()) && text.contains('"' + c.unusableKey + '"'))
            << text.toStdString();
        EXPECT_EQ(dialogs->captions().front(), QStringLiteral("Kestrova"));
    }
}

// Milliseconds in an hour; for example, 17:30 is 17 * h + h / 2 = 63,000,000.
constexpr int h = 3600 * 1000;

INSTANTIATE_TEST_SUITE_P(
    OldFile, SchedulerTimes,
    ::testing::Values(
        UpgradeCase {"AllGiven",
                     "[Scheduler]\nStartTime=8:00\nEndTime=17:30\nInterval=45\n",
                     true,
                     {},
                     45,
                     8 * h,
                     17 * h + h / 2},
        UpgradeCase {"Defaults", "[Scheduler]\nStartTime=7\n", true, {}, 30, 7 * h, 23 * h + h / 2},
        UpgradeCase {"ZeroInterval", "[Scheduler]\nStartTime=8:00\nInterval=0\n", false,
                     "Interval"},
        UpgradeCase {"NegativeInterval", "[Scheduler]\nStartTime=8:00\nInterval=-15\n", false,
                     "Interval"},
        UpgradeCase {"UnreadableStart", "[Scheduler]\nStartTime=early\n", false, "StartTime"},
        UpgradeCase {"UnreadableEnd", "[Scheduler]\nStartTime=8:00\nEndTime=25:99\n", false,
                     "EndTime"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Settings, SchedulerTimesWithoutTheOldKeyAreLeftAlone)
{
    // StartTime here is under [Options], not [Scheduler], so nothing is converted. The Interval=0
    // that would otherwise be refused shows no message, and the file stays byte for byte the same.
    const QByteArray file = "[Options]\nStartTime=9:00\n[Scheduler]\nInterval=0\n";
    writeFile(oldPath(), file);
    bool called = false;
    CreateClassTimesHook = [&](int, const QString &, int, int) { called = true; };
    AppConfig->UpgradeSchedulerTimes();
    CreateClassTimesHook = nullptr;
    EXPECT_FALSE(called);
    EXPECT_EQ(readFile(oldPath()), file);
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

} // namespace
