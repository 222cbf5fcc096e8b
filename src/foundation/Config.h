#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>

// Mail settings (section "MailOptions" of the shared settings file) and the message that the
// mail window is about to send. MailTo, MailFrom, Subject, Body and Attachment are never stored.
class TMail
{
public:
    bool UseMAPI = false; // send through the system mail client instead of SMTP
    bool Authentication = false;
    bool NotifyOnDrop = false;
    QString DefaultFromEMailAddress;
    QString Domain; // kept with its leading at-sign
    QString EMailLoginID;
    QString EMailPassword; // clear text in memory, scrambled in the file
    QString MailTo;
    QString MailFrom;
    QString Subject;
    QString Body;
    QString Attachment;
    QString HostAddress;
};

// The program's one configuration object. It knows the program folder (AppDir), the per-user
// settings folder and the data folder, and reads and writes the two settings files named
// "Kestrova.Ini": the per-user one (data path, tip of the day, view filter) and the shared one
// in the data folder (options, scheduler and mail settings of everyone who uses the folder).
// Both are read and written one key at a time; the last writer of a key wins.
class TConfig
{
public:
    // Sets AppDir, IniDir and IniPath and creates Mail; reads no file.
    TConfig();
    // Frees Secure (unsaved), then ScheduleFilter (which writes its keys), then Mail.
    ~TConfig();
    TConfig(const TConfig &) = delete;
    TConfig &operator=(const TConfig &) = delete;

    std::unique_ptr<TMail> Mail;
    bool TeachClassMoreThanOnceADay = false;
    bool ShowTips = false;
    bool UsersReadOnly = false;
    bool NoLines = false;
    bool IsAdmin = false; // never stored
    bool DefaultDataLocation = false; // written to the shared file, never read back
    bool Is24Hour = false;
    bool HalfHourSched = false;
    bool ShowSplash = false;
    QString IniDir; // per-user settings folder, with a trailing separator
    QString IniPath; // per-user settings file
    QString DaysOfWeek; // comma list of day abbreviations in week order
    QString StudentTerm;
    QString ClassTerm;
    QString InstructorTerm;
    QString RoomTerm;
    QString TermTerm;
    QString ScheduleScript; // line breaks as CR LF
    QString SecHelpFile;
    QString SecHelpDesc;
    QString MinColWidthText; // the stored text of MinColWidth, as the options dialog shows it
    QString DataDir; // with a trailing separator
    QString TimeFormat; // "hh:nn" or "hh:nn AMPM"
    QString Language;
    int MinColWidth = 0;
    int MinRowHeight = 0;
    int Interval = 0;
    quint16 StartingTip = 0;
    quint16 SchedulingType = 0; // 0 = by students, 1 = by groups

    // ReadPaths, ReadOptions, then the security store and the view filter; the security file is
    // made sure of and loaded only when the data folder exists.
    void Load();
    void ReadPaths();
    void WritePaths();
    void ReadOptions();
    // Writes nothing while the data folder has no shared settings file.
    void WriteOptions();
    // Turns the old scheduler times of a settings file still in the program folder into
    // class-time periods through CreateClassTimesHook, then deletes the old start-time key.
    void UpgradeSchedulerTimes();
};

extern std::unique_ptr<TConfig> AppConfig;
// The program folder, with a trailing separator.
extern QString AppDir;

inline const QString ConfigFileName = QStringLiteral("Kestrova.Ini");

// The class-time generator of the data module (Interval in minutes, a comma list of days where
// empty means every day, start and end as milliseconds since midnight). The data module fills it
// at start-up; while it is empty the old scheduler times stay unconverted.
extern std::function<void(int Interval, const QString &Days, int Start, int End)>
    CreateClassTimesHook;

// The per-user settings folder: the user's application-data folder + "Velmora/", created with
// its parents.
QString GetConfigFolder();

// Runs the writing of a settings file; an exception ends it and is shown in a box captioned
// "Write error" with the exception's message. Nothing is retried and the caller is not told.
void WriteSettings(const std::function<void()> &write);
