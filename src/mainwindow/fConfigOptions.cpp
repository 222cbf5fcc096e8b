// The options dialog's filling, its checks, the class-time buttons and OK.
#include "mainwindow/fConfig.h"

#include "engine/DataMod.h"
#include "engine/ScheduleGrid.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Security.h"
#include "foundation/VelFile.h"
#include "foundation/VelNet.h"
#include "foundation/VelStrings.h"
#include "foundation/VelTime.h"
#include "mainwindow/SiteList.h"
#include "mainwindow/fMain.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/widgets/StringGridWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <algorithm>

namespace {

// Pairs of a description and its patterns, joined by bars; Button1Click translates the whole text
// and hands it to the open-file dialog, which starts in AppDir.
const QString kHelpFileFilter = QStringLiteral(
    "Windows Help Files (*.hlp)|*.Hlp|Html Files (*.htm;*.html)|*.Htm;*.Html|Word Document "
    "(*.doc)|*.Doc|Text Files (*.Txt)|*.Txt|All Files (*.*)|*.*");

// True only for a non-empty run of ASCII digits, with no sign, spaces or length limit: "12" and
// "007" pass, while "-3", "1.5" and "" fail. "99999999999" also passes although it is past int's
// range, which is why CheckEntries also asks toInt whether it converted.
bool IsUnsignedInteger(const QString &text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A box's text as a whole number, as the class library converts it: a conversion error for
// anything else, an empty text included.
int ToInteger(const QString &text)
{
    bool ok = false;
    // Spaces around the number are dropped first, so " 15 " gives 15; a number past int's range
    // fails like any other text.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw err::ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// The time counterpart of ToInteger: whatever ParseUserTime cannot read throws a ConversionError,
// so ReadScheduleTimes lets unreadable times escape as exceptions rather than returning false.
int ToTime(const QString &text)
{
    const std::optional<int> ms = ParseUserTime(text);
    if (!ms)
        throw err::ConversionError(QStringLiteral("'%1' is not a valid time").arg(text));
    return *ms;
}

// The one-line text of `prefix` + `name` + " " + `suffix` the checks show for a missing file.
QString DoesNotExist(const QString &prefix, const QString &name)
{
    // Only the suffix is translated here, and callers translate the prefix: DoesNotExist("The data
    // folder", "D:/data/") gives "The data folder D:/data/ does not exist."
    return prefix + QLatin1Char(' ') + name + QLatin1Char(' ')
        + TranslateText(QStringLiteral("does not exist."));
}

} // namespace

// Puts the stored options into the controls, always reopening on the first tab; the click handlers
// are called by hand after their boxes are set, so enabled states match the loaded values.
void TfrmConfig::RefreshOptions()
{
    TConfig &config = *AppConfig;
    PageControl1->setCurrentIndex(0);
    // Read again before anything is shown, so the controls take the values as ReadOptions leaves
    // them.
    config.ReadOptions();

    // List row i stands for kConfigDayCodes[i], and the loop stops at the shorter of the two;
    // contains is a substring test on the comma-joined text SelectedDays writes.
    for (int i = 0; i < lboxDOW->count() && i < kConfigDayCodes.size(); ++i) {
        QListWidgetItem *day = lboxDOW->item(i);
        day->setSelected(config.DaysOfWeek.contains(kConfigDayCodes[i]));
    }

    SetSchedulingTypeIndex(config.SchedulingType);
    edtInc->setText(QString::number(config.Interval));
    cedtFName->setText(config.SecHelpFile);
    cedtDesc->setText(config.SecHelpDesc);
    edtMinCol->setText(config.MinColWidthText);
    edtMinRowHeight->setText(QString::number(config.MinRowHeight));
    chkHalfHour->setChecked(config.HalfHourSched);
    chkShowSplash->setChecked(config.ShowSplash);
    chkNoLines->setChecked(config.NoLines);
    chkTeachClassMoreThanOnceADay->setChecked(config.TeachClassMoreThanOnceADay);
    chkShowTipsAtStartUp->setChecked(config.ShowTips);
    // The script is stored with CRLF line ends and edited with LF; CopyEntries converts it back.
    memScheduleScript->setPlainText(
        QString(config.ScheduleScript).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    chkDefaultDataLocation->setChecked(config.DefaultDataLocation);
    diredtDataPath->setText(config.DataDir);

    LoadSiteGrid(sgrdSites->grid());

    eStudentTerm->setText(config.StudentTerm);
    eClassTerm->setText(config.ClassTerm);
    eInstructorTerm->setText(config.InstructorTerm);
    eTermTerm->setText(config.TermTerm);
    eRoomTerm->setText(config.RoomTerm);
    // Cleared after the grid is loaded, so CopyEntries saves the sites only when a later edit or
    // deletion sets it again.
    SitesModified = false;

    chkEnableSecurity->setChecked(Secure->Enabled);
    chkUsersReadOnly->setChecked(config.UsersReadOnly);
    SetSecureCtrls();

    const TMail &mail = *config.Mail;
    edtSMTPHost->setText(mail.HostAddress);
    chkNotifyOnDrop->setChecked(mail.NotifyOnDrop);
    chkUseMAPI->setChecked(mail.UseMAPI);
    chkUseMAPIClick();
    chkAuthentication->setChecked(mail.Authentication);
    edtEmailLoginID->setText(mail.EMailLoginID);
    edtEmailPassword->setText(mail.EMailPassword);
    // Runs after chkUseMAPIClick, so for the login and password boxes the authentication box has
    // the last word.
    chkAuthenticationClick();
    edtDefaultFromEMailAddress->setText(mail.DefaultFromEMailAddress);
    edtDomain->setText(mail.Domain);
}

// The read-only option can be changed only while the security box is ticked.
void TfrmConfig::SetSecureCtrls()
{
    chkUsersReadOnly->setEnabled(chkEnableSecurity->isChecked());
}

void TfrmConfig::chkUseMAPIClick()
{
    // The SMTP host and login controls are enabled only while MAPI is unticked.
    const bool smtp = !chkUseMAPI->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *> {
             chkAuthentication, edtEmailLoginID, edtEmailPassword, edtSMTPHost, lblEmailLoginID,
             lblEmailPassword, lblSMTPHost})
        w->setEnabled(smtp);
}

void TfrmConfig::chkAuthenticationClick()
{
    edtEmailLoginID->setEnabled(chkAuthentication->isChecked());
    edtEmailPassword->setEnabled(chkAuthentication->isChecked());
}

// On leaving a start or end box, a readable time is rewritten in the configured time format;
// anything else, an empty box included, gives a message and clears the box.
void TfrmConfig::TimeBoxExit(QLineEdit *box)
{
    const QString text = box->text().trimmed();
    const std::optional<int> time = text.isEmpty() ? std::nullopt : ParseUserTime(text);
    if (time) {
        box->setText(engine::FormatPeriodTime(*time, AppConfig->TimeFormat));
        return;
    }
    ui::dialogs().showMessage(box->text() + QLatin1Char(' ')
                              + TranslateText(QStringLiteral("is not a valid time.")));
    box->clear();
}

void TfrmConfig::cedtStartExit()
{
    TimeBoxExit(cedtStart);
}

void TfrmConfig::cedtEndExit()
{
    TimeBoxExit(cedtEnd);
}

// On each change an empty box is let through, so the user can type afresh. Any other text that is
// not all digits is reported and replaced by the absolute value of ExtractInteger's reading of it,
// with the cursor at the end so typing goes on after it.
void TfrmConfig::NumberBoxChange(QLineEdit *box)
{
    const QString text = box->text();
    if (text.isEmpty() || IsUnsignedInteger(text))
        return;
    ui::dialogs().showMessage(text + QStringLiteral(" is not an unsigned integer value."));
    box->setText(QString::number(qAbs(ExtractInteger(text))));
    box->setCursorPosition(int(box->text().size()));
}

void TfrmConfig::edtIncChange()
{
    NumberBoxChange(edtInc);
}

void TfrmConfig::edtMinColChange()
{
    NumberBoxChange(edtMinCol);
}

void TfrmConfig::edtMinRowHeightChange()
{
    NumberBoxChange(edtMinRowHeight);
}

// Only warns and keeps the text; CheckEntries refuses the same address when OK is pressed.
void TfrmConfig::edtDefaultFromEMailAddressExit()
{
    const QString address = edtDefaultFromEMailAddress->text();
    if (!address.isEmpty() && !IsValidEmail(address))
        ui::dialogs().showMessage(QStringLiteral("This is not a valid email address."));
}

// An empty name is allowed; a missing file is reported and its name selected so the next keystroke
// replaces it, but the text is kept.
void TfrmConfig::cedtFNameExit()
{
    const QString name = cedtFName->text();
    if (name.isEmpty() || QFileInfo::exists(name))
        return;
    ui::dialogs().showMessage(name + QLatin1Char(' ')
                              + TranslateText(QStringLiteral("does not exist.")));
    cedtFName->selectAll();
}

void TfrmConfig::Button1Click()
{
    const QString file
        = ui::dialogs().openFileName(QString(), AppDir, TranslateText(kHelpFileFilter));
    // A cancelled dialog gives an empty name, which leaves the box as it was.
    if (!file.isEmpty())
        cedtFName->setText(file);
}

void TfrmConfig::Button2Click()
{
    const QString folder = ui::dialogs().folderName(QString(), diredtDataPath->text());
    if (!folder.isEmpty())
        diredtDataPath->setText(folder);
}

// Comma-joined codes of the selected rows in list order, such as "c1,c3" for the first and third;
// empty when no row is selected.
QString TfrmConfig::SelectedDays() const
{
    QStringList days;
    for (int i = 0; i < lboxDOW->count() && i < kConfigDayCodes.size(); ++i)
        if (lboxDOW->item(i)->isSelected())
            days << kConfigDayCodes[i];
    return days.join(u',');
}

// Reads both time boxes and checks the interval, returning false after showing the first problem.
// The end must be strictly later, so equal start and end times are refused.
bool TfrmConfig::ReadScheduleTimes(int &Start, int &End)
{
    Start = ToTime(cedtStart->text());
    End = ToTime(cedtEnd->text());
    if (End <= Start) {
        ui::dialogs().showMessage(TranslateText(
            QStringLiteral("The schedule start time must be earlier than the schedule end time.")));
        return false;
    }
    if (ExtractInteger(edtInc->text()) <= 0) {
        ui::dialogs().showMessage(
            TranslateText(QStringLiteral("The schedule interval must be greater than 0.")));
        return false;
    }
    return true;
}

void TfrmConfig::btnRecreateSchedTimesClick()
{
    int start = 0;
    int end = 0;
    if (!ReadScheduleTimes(start, end))
        return;
    // An empty day list is passed here, where btnAddDailyScheduleTimesClick passes the selected
    // days; the message appears only when CreateClassTimes returns true.
    if (DM->CreateClassTimes(ToInteger(edtInc->text()), QString(), start, end))
        ui::dialogs().showMessage(
            TranslateText(QStringLiteral("Schedule times have been re-created.")));
}

void TfrmConfig::btnAddDailyScheduleTimesClick()
{
    int start = 0;
    int end = 0;
    if (!ReadScheduleTimes(start, end))
        return;
    const QString days = SelectedDays();
    // With no day selected the button does nothing and shows no message.
    if (days.isEmpty())
        return;
    if (DM->CreateClassTimes(ToInteger(edtInc->text()), days, start, end))
        ui::dialogs().showMessage(TranslateText(QStringLiteral("Times for selected days added.")));
}

// Checks the entries in a fixed order; the first failure shows its message and returns false, so
// the user sees one problem at a time.
bool TfrmConfig::CheckEntries()
{
    const auto refuse = [](const QString &message) {
        ui::dialogs().showMessage(message);
        return false;
    };
    // Digits only, within int's range and at least 1: "0" and "" fail, while "007" passes as 7.
    const auto positive = [](const QString &text) {
        bool ok = false;
        return IsUnsignedInteger(text) && text.toInt(&ok) >= 1 && ok;
    };
    if (!QFileInfo(diredtDataPath->text()).isDir())
        return refuse(
            DoesNotExist(TranslateText(QStringLiteral("The data folder")), diredtDataPath->text()));
    if (!positive(edtMinCol->text()))
        return refuse(edtMinCol->text() + QStringLiteral(" is not a valid Minimum Column Width."));
    if (!positive(edtMinRowHeight->text()))
        return refuse(edtMinRowHeight->text()
                      + QStringLiteral(" is not a valid Minimum Row Height."));
    // The file must exist when the box has text or the stored description (not the box's) is set;
    // an empty name with a stored description is therefore refused, as an empty path never exists.
    if ((!cedtFName->text().isEmpty() || !AppConfig->SecHelpDesc.isEmpty())
        && !QFileInfo::exists(cedtFName->text()))
        return refuse(DoesNotExist(TranslateText(QStringLiteral("The secondary help file.")),
                                   cedtFName->text()));
    const QString sender = edtDefaultFromEMailAddress->text();
    if (!sender.isEmpty() && !IsValidEmail(sender))
        return refuse(
            QStringLiteral("The entered default email address is not a valid email address."));
    const QString domain = edtDomain->text();
    if (!domain.isEmpty() && !IsValidEmail(QStringLiteral("test") + domain))
        return refuse(QStringLiteral("The entered email domain name is not valid."));
    return true;
}

// OKBtnClick calls this only after CheckEntries passes. It copies the controls into AppConfig and
// its mail settings, and also the site list and security when they changed.
void TfrmConfig::CopyEntries()
{
    TConfig &config = *AppConfig;
    config.SecHelpFile = cedtFName->text();
    config.SecHelpDesc = cedtDesc->text();
    config.ShowTips = chkShowTipsAtStartUp->isChecked();
    // edtInc is not among CheckEntries' checks, so an empty or non-numeric interval throws
    // ConversionError here, with the fields above already copied.
    config.Interval = ToInteger(edtInc->text());
    config.MinColWidth = ToInteger(edtMinCol->text());
    config.MinRowHeight = ToInteger(edtMinRowHeight->text());
    config.DaysOfWeek = SelectedDays();
    // An index below 0 is stored as 0.
    config.SchedulingType = quint16(std::max(0, SchedulingTypeIndex()));
    config.NoLines = chkNoLines->isChecked();
    config.TeachClassMoreThanOnceADay = chkTeachClassMoreThanOnceADay->isChecked();
    config.ScheduleScript
        = memScheduleScript->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

    if (SitesModified)
        SaveSiteGrid(sgrdSites->grid());

    // Security is saved only when the box differs from the current setting.
    if (chkEnableSecurity->isChecked() != Secure->Enabled) {
        Secure->Enabled = chkEnableSecurity->isChecked();
        SaveSecurity(*Secure);
    }

    config.UsersReadOnly = chkUsersReadOnly->isChecked();
    config.HalfHourSched = chkHalfHour->isChecked();
    config.ShowSplash = chkShowSplash->isChecked();
    config.DefaultDataLocation = chkDefaultDataLocation->isChecked();

    config.DataDir = NormalizeDir(diredtDataPath->text());
    DM->ZipMaster1.ZipFileName = StarterArchivePath();
    // The folder was there when the entries were checked; one removed since is made anew.
    if (!QFileInfo::exists(config.DataDir))
        WriteSettings([&] {
            if (!PrepareNewDataFolder(config.DataDir))
                throw err::FileCreateError(
                    DoesNotExist(TranslateText(QStringLiteral("The data folder")), config.DataDir));
        });

    // An empty term box falls back to the English word, untranslated here.
    const auto word = [](const QLineEdit *box, const char *fallback) {
        return box->text().isEmpty() ? QString::fromLatin1(fallback) : box->text();
    };
    config.StudentTerm = word(eStudentTerm, "Student");
    config.ClassTerm = word(eClassTerm, "Class");
    config.InstructorTerm = word(eInstructorTerm, "Instructor");
    config.RoomTerm = word(eRoomTerm, "Room");
    config.TermTerm = word(eTermTerm, "Term");

    TMail &mail = *config.Mail;
    mail.HostAddress = edtSMTPHost->text();
    mail.NotifyOnDrop = chkNotifyOnDrop->isChecked();
    mail.UseMAPI = chkUseMAPI->isChecked();
    mail.Authentication = chkAuthentication->isChecked();
    mail.EMailLoginID = edtEmailLoginID->text();
    mail.EMailPassword = edtEmailPassword->text();
    mail.DefaultFromEMailAddress = edtDefaultFromEMailAddress->text();
    mail.Domain = edtDomain->text();
}

void TfrmConfig::OKBtnClick()
{
    // On a failed check nothing is copied or written and the dialog stays open.
    if (!CheckEntries())
        return;
    // Copies, then writes paths and options, then lets the main window, if any, refresh from the
    // new settings before closing with the OK result.
    CopyEntries();
    AppConfig->WritePaths();
    AppConfig->WriteOptions();
    if (Form1)
        Form1->RefreshControls();
    accept();
}
