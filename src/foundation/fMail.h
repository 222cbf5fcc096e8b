#pragma once

#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpSender.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class TLanguage;

// Composes and sends one e-mail from the configuration's TMail (which the caller fills first):
// over SMTP, or through the desktop's mail program when TMail.UseMAPI is set. Every message sent
// over SMTP is appended to "QuMail.log" in the per-user settings folder. The data manager shows
// the window modally; the enrolment dialog calls Initialize and SpeedButton1Click without
// showing it.
//
// While a send waits, an application-modal progress window with a Cancel button keeps the
// program painted; no other command can start and the send is not re-entered.
class TfrmMail : public QDialog
{
    Q_OBJECT

public:
    // Translates the window when the configured language is not "English".
    explicit TfrmMail(QWidget *parent = nullptr);

    QToolButton *SpeedButton1;
    QPlainTextEdit *Memo1;
    QStatusBar *StatusBar1;
    QPlainTextEdit *DisplayMemo;
    QLabel *Label11;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLineEdit *edtSubj;
    QLineEdit *edtEMail;
    QLineEdit *edtCC;
    QLineEdit *edtBCC;
    TLanguage *Language1;
    QLineEdit *edtFile;
    QPushButton *btnBrowseFile;
    QPushButton *SpeedButton2;

    // Fills the fields from TMail and captions the window held in frmMail.
    void Initialize();
    // The send (the Mail button). Does nothing while a send of this window is under way.
    void SpeedButton1Click();
    void btnBrowseFileClick();
    void IdSMTP1Status(const QString &status);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool SmtpParamsValid() const;
    void FillMessage();
    void LogMail();
    void SendByMAPI();
    void SendBySmtp();
    // Runs `send` under the progress window.
    mail::Result whileSending(const std::function<mail::Result(const mail::Progress &)> &send);

    QString MailHost;
    mail::SmtpServer SMTP;
    mail::Message Msg;
    bool m_sending = false;
};

// The mail window while its caller holds it.
extern TfrmMail *frmMail;

class TMail;

// The configured sender: the default address, else the user's name at the configured domain.
QString DefaultSender(const TMail &mail);
// Shows the mail window modally for the message TMail holds; afterwards the attachment is
// forgotten.
void ShowMailWindow(QWidget *parent);
// The mail window with `file` attached under `subject`, from the configured sender, for the user
// to address and send.
void MailAttachment(const QString &subject, const QString &file, QWidget *parent);
