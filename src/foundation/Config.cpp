/*
 * Loads and saves the program's settings. The per-user file at IniPath holds the data path and the
 * tip state; the shared file in the data folder holds the options, scheduler and mail settings.
 * Load runs ReadPaths before ReadOptions because ReadOptions finds the shared file through
 * DataDir. Each key falls back to its own default when it is read, and every write goes through
 * WriteSettings, so a failed write turns into a message box. Older layouts are converted as they
 * are read: a settings file in the program folder moves to the data folder, and the raw mail
 * password, HideWeekend and the old scheduler times are converted.
 */
#include "foundation/Config.h"

#include "foundation/EncryptIt.h"
#include "foundation/Include.h"
#include "foundation/Installation.h"
#include "foundation/Lang.h"
#include "foundation/Schedule.h"
#include "foundation/Security.h"
#include "foundation/VelFile.h"
#include "foundation/VelShell.h"
#include "foundation/VelTime.h"
#include "platform/ini/ProfileFile.h"
#include "platform/os/Folders.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFileInfo>

std::unique_ptr<TConfig> AppConfig;
QString AppDir;
std::function<void(int Interval, const QString &Days, int Start, int End)> CreateClassTimesHook;

namespace {

const QString kMail = QStringLiteral("MailOptions");
const QString kOptions = QStringLiteral("Options");
const QString kScheduler = QStringLiteral("Scheduler");
const QString kDefaults = QStringLiteral("Defaults");

const QString kLineBreakInFile = QStringLiteral("#13#10");
const QString kDefaultScript = QStringLiteral("%Class%#13#10{Rm: %Room%#13#10}{Notes: %Notes%}");
const QString kAllDays = QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa");

// The scrambled mail password holds any byte value, which a profile file cannot carry as it is;
// it is stored as hexadecimal digits behind this marker. A value without the marker is an older
// file's raw scrambled text, still read.
const QString kHexMarker = QStringLiteral("{hex}");

QString readMailPassword(const ini::ProfileDocument &file)
{
    // Both forms are scrambled with the installation's mail key. The hex form decodes as UTF-8 and
    // the older raw form as Latin-1, one byte per character.
    const quint16 key = Installation().MailPasswordKey;
    const QString stored = file.readString(kMail, QStringLiteral("EMailPassword"), {});
    if (stored.startsWith(kHexMarker))
        return QString::fromUtf8(
            Decrypt(QByteArray::fromHex(stored.mid(kHexMarker.size()).toLatin1()), key));
    // Read as the older program's profile-file reader gave it: blanks and tabs around it and one
    // pair of enclosing quotes removed, the bytes in its 8-bit character set.
    QByteArray raw = file.rawBytes(kMail, QStringLiteral("EMailPassword")).value_or(QByteArray());
    auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (!raw.isEmpty() && blank(raw.front()))
        raw.remove(0, 1);
    while (!raw.isEmpty() && blank(raw.back()))
        raw.chop(1);
    // Quotes come off only when the same kind opens and closes a value of at least two bytes, so
    // 'abc' becomes abc while "abc' stays as it is.
    if (raw.size() >= 2 && raw.front() == raw.back() && (raw.front() == '"' || raw.front() == '\''))
        raw = raw.mid(1, raw.size() - 2);
    return QString::fromLatin1(Decrypt(raw, key));
}

QString mailPasswordForFile(const QString &password)
{
    // Hex digits keep zero and control bytes out of the one-line value; for example, scrambled
    // bytes 0x0A 0xFF are stored as {hex}0aff.
    return kHexMarker
        + QString::fromLatin1(Encrypt(password.toUtf8(), Installation().MailPasswordKey).toHex());
}

// Deleting an old key is best effort, as it was with the profile-file API that wrote it: a key
// that stays (a read-only program folder) is converted again at the next start.
void deleteOldKey(ini::ProfileFile &file, const QString &section, const QString &key)
{
    try {
        file.deleteKey(section, key);
    } catch (const ini::WriteError &) {
    }
}

} // namespace

QString GetConfigFolder()
{
    const QString appData = GetSpecialFolderPath(CSIDL_APPDATA);
    // Without an application-data folder the path falls back to GetWindowsDir(), and no folder is
    // created.
    if (appData.isEmpty())
        return GetWindowsDir();
    const QString folder = appData + QStringLiteral("Velmora/");
    // The folder is created with its parents, and the result of mkpath is not checked.
    QDir().mkpath(folder);
    return folder;
}

void WriteSettings(const std::function<void()> &write)
{
    try {
        // Only std::exception and the classes derived from it are caught; any other exception goes
        // on to the caller.
        write();
    } catch (const std::exception &e) {
        ui::dialogs().messageBox(QString::fromUtf8(e.what()),
                                 TranslateText(QStringLiteral("Write error")), ui::Icon::None,
                                 ui::Buttons::Ok);
    }
}

TConfig::TConfig()
{
    AppDir = os::programDir();
    IniDir = GetConfigFolder();
    IniPath = IniDir + ConfigFileName;
    Mail = std::make_unique<TMail>();
    // The hook reads Language each time it is called, so translation follows later changes. The
    // destructor clears the hook, so it cannot call into a destroyed object.
    SetConfiguredLanguageHook([this] { return Language; });
}

TConfig::~TConfig()
{
    Secure.reset();
    ScheduleFilter.reset();
    Mail.reset();
    SetConfiguredLanguageHook({});
}

void TConfig::Load()
{
    ReadPaths();
    ReadOptions();
    Secure = std::make_unique<TSecure>();
    ScheduleFilter = std::make_unique<TSchedule>(IniPath);
    // Without a data folder, Secure stays as freshly constructed, and IsAdmin then rests on the
    // default Enabled value of that object.
    if (QFileInfo(DataDir).isDir()) {
        EnsureSecurityFile();
        LoadSecurity(*Secure);
    }
    IsAdmin = !Secure->Enabled;
}

void TConfig::ReadPaths()
{
    const ini::ProfileDocument file = ini::ProfileFile(IniPath).load();
    const QString programData = AppDir + QStringLiteral("Data/");
    // A Data folder beside the program takes precedence over the stored DataPath. WritePaths
    // writes DataDir, so that folder's path then ends up in the per-user file.
    if (QFileInfo(programData).isDir())
        DataDir = programData;
    else
        DataDir = NormalizeDir(file.readString(kOptions, QStringLiteral("DataPath"),
                                               IniDir + QStringLiteral("Velmora/Kestrova/")));
    ShowTips = file.readBool(kDefaults, QStringLiteral("ShowTips"), true);
    StartingTip
        = static_cast<quint16>(file.readInteger(kDefaults, QStringLiteral("StartingTip"), 1));
}

void TConfig::WritePaths()
{
    WriteSettings([this] {
        ini::ProfileFile file(IniPath);
        file.writeString(kOptions, QStringLiteral("DataPath"), DataDir);
        file.writeBool(kDefaults, QStringLiteral("ShowTips"), ShowTips);
        file.writeInteger(kDefaults, QStringLiteral("StartingTip"), StartingTip);
    });
}

void TConfig::ReadOptions()
{
    Is24Hour = Is24HourClock();
    TimeFormat = Is24Hour ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn AMPM");

    const QString shared = DataDir + ConfigFileName;
    const QString old = AppDir + ConfigFileName;
    // A settings file left in the program folder moves to the data folder only when the data
    // folder has none yet. When both exist, the program-folder file stays where it is and is not
    // read here.
    if (QFileInfo::exists(old) && !QFileInfo::exists(shared))
        MoveFileReplace(old, shared);

    ini::ProfileFile sharedFile(shared);
    const ini::ProfileDocument file = sharedFile.load();
    auto text = [&](const QString &section, const char *key, const QString &byDefault) {
        return file.readString(section, QLatin1String(key), byDefault);
    };
    auto flag = [&](const QString &section, const char *key, bool byDefault) {
        return file.readBool(section, QLatin1String(key), byDefault);
    };
    auto number = [&](const QString &section, const char *key, int byDefault) {
        return file.readInteger(section, QLatin1String(key), byDefault);
    };

    Mail->HostAddress = text(kMail, "HostAddress", Installation().DefaultHostAddress);
    const bool autoNotify = flag(kMail, "AutoNotifyAttendees", false);
    // A file without NotifyOnDrop takes the value of AutoNotifyAttendees instead; WriteOptions
    // writes only NotifyOnDrop.
    Mail->NotifyOnDrop = flag(kMail, "NotifyOnDrop", autoNotify);
    Mail->UseMAPI = flag(kMail, "UseMAPI", false);
    Mail->Authentication = flag(kMail, "Authentication", false);
    Mail->EMailLoginID = text(kMail, "EMailLoginID", {});
    Mail->EMailPassword = readMailPassword(file);
    Mail->DefaultFromEMailAddress = text(kMail, "DefaultFromEMailAddress", {});
    Mail->Domain = text(kMail, "Domain", {});
    NoLines = flag(kOptions, "NoLines", false);
    TeachClassMoreThanOnceADay = flag(kOptions, "TeachClassMoreThanOnceADay", true);
    HalfHourSched = flag(kOptions, "HalfHourSched", true);
    ShowSplash = flag(kOptions, "ShowSplash", true);
    ScheduleScript = text(kOptions, "ScheduleScript", kDefaultScript)
                         .replace(kLineBreakInFile, QStringLiteral("\r\n"));
    UsersReadOnly = flag(kOptions, "UsersReadOnly", false);
    SecHelpFile = text(kOptions, "SecHelpFile", {});
    SecHelpDesc = text(kOptions, "SecHelpDesc", {});
    MinColWidthText = text(kOptions, "MinColWidth", QStringLiteral("40"));
    // MinColWidth is read twice. The text keeps whatever the file holds, while the number comes
    // from readInteger with a default of 40.
    MinColWidth = number(kOptions, "MinColWidth", 40);
    MinRowHeight = number(kOptions, "MinRowHeight", 20);
    const std::pair<QString *, const char *> words[] = {
        {&StudentTerm, "Student"}, {&ClassTerm, "Class"}, {&InstructorTerm, "Instructor"},
        {&RoomTerm, "Room"},       {&TermTerm, "Term"},
    };
    for (const auto &[field, word] : words)
        *field = text(kOptions, (QByteArray(word) + "Term").constData(), QLatin1String(word));
    // A key that is present but empty would give an empty label, so this second pass puts the word
    // back.
    for (const auto &[field, word] : words)
        if (field->isEmpty())
            *field = QLatin1String(word);
    Language = text(kOptions, "Language", QStringLiteral("English"));
    Interval = number(kScheduler, "Interval", 30);
    DaysOfWeek = text(kScheduler, "DaysOfWeek", kAllDays);

    // HideWeekend is converted into DaysOfWeek. When it is true, Su, and ,Sa are cut, so the full
    // list becomes Mo,Tu,We,Th,Fr. The key is then deleted whether it was true or false.
    if (file.valueExists(kOptions, QStringLiteral("HideWeekend"))) {
        if (flag(kOptions, "HideWeekend", false)) {
            for (const QString &weekend : {QStringLiteral("Su,"), QStringLiteral(",Sa")}) {
                const qsizetype at = DaysOfWeek.indexOf(weekend);
                if (at >= 0)
                    DaysOfWeek.remove(at, weekend.size());
            }
        }
        deleteOldKey(sharedFile, kOptions, QStringLiteral("HideWeekend"));
    }
    SchedulingType = static_cast<quint16>(number(kScheduler, "SchedulingType", 0));
}

void TConfig::WriteOptions()
{
    const QString shared = DataDir + ConfigFileName;
    if (!QFileInfo::exists(shared))
        return;
    WriteSettings([&] {
        ini::ProfileFile file(shared);
        auto text = [&](const QString &section, const char *key, const QString &value) {
            file.writeString(section, QLatin1String(key), value);
        };
        auto flag = [&](const QString &section, const char *key, bool value) {
            file.writeBool(section, QLatin1String(key), value);
        };
        auto number = [&](const QString &section, const char *key, int value) {
            file.writeInteger(section, QLatin1String(key), value);
        };
        text(kMail, "HostAddress", Mail->HostAddress);
        flag(kMail, "NotifyOnDrop", Mail->NotifyOnDrop);
        flag(kMail, "UseMAPI", Mail->UseMAPI);
        flag(kMail, "Authentication", Mail->Authentication);
        text(kMail, "EMailLoginID", Mail->EMailLoginID);
        // The password is always written in the hex form, so the first save after reading a raw
        // value converts it.
        text(kMail, "EMailPassword", mailPasswordForFile(Mail->EMailPassword));
        text(kMail, "DefaultFromEMailAddress", Mail->DefaultFromEMailAddress);
        text(kMail, "Domain", Mail->Domain);
        text(kOptions, "SecHelpFile", SecHelpFile);
        text(kOptions, "SecHelpDesc", SecHelpDesc);
        flag(kOptions, "HalfHourSched", HalfHourSched);
        flag(kOptions, "ShowSplash", ShowSplash);
        flag(kOptions, "DefaultDataLocation", DefaultDataLocation);
        number(kOptions, "MinColWidth", MinColWidth);
        number(kOptions, "MinRowHeight", MinRowHeight);
        text(kOptions, "Language", Language);
        number(kScheduler, "Interval", Interval);
        text(kScheduler, "DaysOfWeek", DaysOfWeek);
        number(kScheduler, "SchedulingType", SchedulingType);
        flag(kOptions, "NoLines", NoLines);
        flag(kOptions, "TeachClassMoreThanOnceADay", TeachClassMoreThanOnceADay);
        // Every kind of line break goes to the file as one "#13#10", since a profile value holds
        // one line and the script reads back with CR LF.
        QString script = ScheduleScript;
        // CR LF is replaced first so that it becomes a single marker. If lone LF went first, CR LF
        // would end up as two markers.
        script.replace(QStringLiteral("\r\n"), kLineBreakInFile)
            .replace(QLatin1Char('\n'), kLineBreakInFile)
            .replace(QLatin1Char('\r'), kLineBreakInFile);
        text(kOptions, "ScheduleScript", script);
        flag(kOptions, "UsersReadOnly", UsersReadOnly);
        text(kOptions, "StudentTerm", StudentTerm);
        text(kOptions, "ClassTerm", ClassTerm);
        text(kOptions, "InstructorTerm", InstructorTerm);
        text(kOptions, "RoomTerm", RoomTerm);
        text(kOptions, "TermTerm", TermTerm);
    });
}

void TConfig::UpgradeSchedulerTimes()
{
    const QString path = AppDir + ConfigFileName;
    ini::ProfileFile oldFile(path);
    const ini::ProfileDocument file = oldFile.load();
    const QString startKey = QStringLiteral("StartTime");
    // Without the hook there is nowhere to create the class times, so the old key stays for a
    // later start.
    if (!file.valueExists(kScheduler, startKey) || !CreateClassTimesHook)
        return;
    // The start time falls back to StartTime in the Options section and then to 7. The end time
    // falls back to 23:30 or 11:30 PM, depending on the clock setting.
    const QString startText = file.readString(
        kScheduler, startKey, file.readString(kOptions, startKey, QStringLiteral("7")));
    const QString endText
        = file.readString(kScheduler, QStringLiteral("EndTime"),
                          Is24Hour ? QStringLiteral("23:30") : QStringLiteral("11:30 PM"));
    const int interval = file.readInteger(kScheduler, QStringLiteral("Interval"), 30);
    const std::optional<int> start = ParseUserTime(startText);
    const std::optional<int> end = ParseUserTime(endText);

    // An old value that cannot be used leaves the old key in place for the user to mend; the
    // conversion runs again at the next start.
    const QString unusable = !start ? startKey
        : !end                      ? QStringLiteral("EndTime")
        : interval <= 0             ? QStringLiteral("Interval")
                                    : QString();
    if (!unusable.isEmpty()) {
        ui::dialogs().showMessage(
            TranslateText(
                QStringLiteral("The old class times in %1 were not converted: the value of \"%2\" "
                               "in section \"Scheduler\" cannot be used."))
                .arg(QDir::toNativeSeparators(path), unusable));
        return;
    }
    // An empty day list means every day. Deleting only the start key is enough, because its
    // presence is what starts the conversion; if the delete fails, the conversion runs again.
    CreateClassTimesHook(interval, QString(), *start, *end);
    deleteOldKey(oldFile, kScheduler, startKey);
}
