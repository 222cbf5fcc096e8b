#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TLanguage;

namespace widgets {
class StringGridWidget;
}

// The options dialog: an administrator edits the options of AppConfig (with its mail settings),
// the security switch of Secure and the site list, and generates class-time periods. Only OK
// keeps the edits; the two class-time buttons change the ClassTimes table at once.
// The day codes of the settings, in the order of the configuration's day list. The list shows
// them by row, so a language file may give the days other names.
inline const QStringList kConfigDayCodes
    = {QStringLiteral("Su"), QStringLiteral("Mo"), QStringLiteral("Tu"), QStringLiteral("We"),
       QStringLiteral("Th"), QStringLiteral("Fr"), QStringLiteral("Sa")};

class TfrmConfig : public QDialog
{
    Q_OBJECT

public:
    // Translates the form, re-reads the shared settings and fills every control.
    explicit TfrmConfig(QWidget *parent = nullptr);

    // Fills every control from AppConfig, Secure and the site list.
    void RefreshOptions();
    // "Users Read Only" is enabled exactly while "Enable Security" is checked.
    void SetSecureCtrls();
    void chkUseMAPIClick();
    void chkAuthenticationClick();

    // Checks while editing.
    void cedtStartExit();
    void cedtEndExit();
    void edtIncChange();
    void edtMinColChange();
    void edtMinRowHeightChange();
    void edtDefaultFromEMailAddressExit();
    void cedtFNameExit();

    void Button1Click();
    void Button2Click();
    // Both act on the ClassTimes table at once, whatever later happens to the dialog.
    void btnRecreateSchedTimesClick();
    void btnAddDailyScheduleTimesClick();

    // The site editor.
    void sgrdSitesKeyDown(int key);
    void sgrdSitesMouseDown(const QPoint &pos);
    void sgrdSitesAfterEdit();
    void Delete1Click();
    void Insert1Click();

    // Checks the entries, then copies them into the settings, writes both settings files and
    // refreshes the main window; a failed check leaves the dialog open with nothing copied.
    void OKBtnClick();

    int SchedulingTypeIndex() const;
    void SetSchedulingTypeIndex(int index);

    QTabWidget *PageControl1;
    QCheckBox *chkShowSplash;
    QCheckBox *chkNoLines;
    QCheckBox *chkTeachClassMoreThanOnceADay;
    QCheckBox *chkShowTipsAtStartUp;
    QCheckBox *chkEnableSecurity;
    QCheckBox *chkUsersReadOnly;
    QLineEdit *cedtFName;
    QToolButton *Button1;
    QLineEdit *cedtDesc;
    QLineEdit *cedtStart;
    QLineEdit *cedtEnd;
    QLineEdit *edtInc;
    QListWidget *lboxDOW;
    QPushButton *btnRecreateSchedTimes;
    QPushButton *btnAddDailyScheduleTimes;
    QCheckBox *chkHalfHour;
    QLineEdit *edtMinCol;
    QLineEdit *edtMinRowHeight;
    QGroupBox *rgSchedulingType;
    QPlainTextEdit *memScheduleScript;
    widgets::StringGridWidget *sgrdSites;
    QMenu *PopupMenu1;
    QAction *Delete1;
    QAction *Insert1;
    QLineEdit *diredtDataPath;
    QToolButton *Button2;
    QCheckBox *chkDefaultDataLocation;
    QLineEdit *eStudentTerm;
    QLineEdit *eClassTerm;
    QLineEdit *eInstructorTerm;
    QLineEdit *eTermTerm;
    QLineEdit *eRoomTerm;
    QCheckBox *chkAuthentication;
    QLabel *lblEmailLoginID;
    QLineEdit *edtEmailLoginID;
    QLabel *lblEmailPassword;
    QLineEdit *edtEmailPassword;
    QLabel *lblSMTPHost;
    QLineEdit *edtSMTPHost;
    QLineEdit *edtDefaultFromEMailAddress;
    QLineEdit *edtDomain;
    QCheckBox *chkNotifyOnDrop;
    QCheckBox *chkUseMAPI;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    TLanguage *Language1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *BuildGeneralTab();
    QWidget *BuildScheduleTab();
    QWidget *BuildScriptTab();
    QWidget *BuildSitesTab();
    QWidget *BuildDataTab();
    QWidget *BuildTermsTab();
    QWidget *BuildMailTab();
    void BuildLanguageProperties();
    // What both class-time buttons check first; false when they go no further.
    bool ReadScheduleTimes(int &Start, int &End);
    void TimeBoxExit(QLineEdit *box);
    void NumberBoxChange(QLineEdit *box);
    // The selected day items joined with "," in list order.
    QString SelectedDays() const;
    bool CheckEntries();
    void CopyEntries();

    QButtonGroup *m_schedulingType;
    // A cell of the site grid was edited or a site row deleted since the options were shown.
    bool SitesModified = false;
};
