/*
 * Builds the mail window and sends its message. The constructor lays out the address, subject and
 * attachment fields, the body memo, an info memo and the translation keys. Each show runs
 * Initialize, which copies the configured TMail into the fields. The Mail button reads the host,
 * wraps the body lines, then either fills SMTP and Msg from the fields and sends over SMTP,
 * logging a success, or hands a message to the desktop mail program. Both sends run inside
 * whileSending, whose callback pumps events and reports Cancel. ShowMailWindow and MailAttachment
 * prepare TMail and run the window modally while frmMail points at it.
 */
#include "foundation/fMail.h"

#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/VelFile.h"
#include "foundation/VelStrings.h"
#include "foundation/Velkor.h"
#include "platform/mail/MailClient.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileFilter.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

// Set only by ShowMailWindow for the life of its modal window. Initialize titles the window
// through this pointer, so a window shown another way keeps the constructor's title.
TfrmMail *frmMail = nullptr;

namespace {

// The memo's lines as a string list holds them: a line break at the very end starts no line.
QStringList linesOf(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    // An empty memo gives no lines rather than one empty line.
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one trailing empty piece is dropped: "a\nb\n" splits into "a", "b", "" and gives two
    // lines, while "a\n\n" splits into "a", "", "" and keeps "a", "".
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every line followed by a line break.
QString textOf(const QStringList &lines)
{
    // The reverse of linesOf for sending: "a", "b" becomes "a\nb\n", and no lines give an empty
    // body, not a lone line break.
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QLineEdit *lineEdit(QWidget *owner, const char *name)
{
    auto *edit = new QLineEdit(owner);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLabel *label(QWidget *owner, const char *name, const QString &caption, QWidget *buddy)
{
    auto *text = new QLabel(caption, owner);
    text->setObjectName(QString::fromLatin1(name));
    // The buddy lets an '&' shortcut in the caption, including a translated one, move focus to the
    // field.
    text->setBuddy(buddy);
    return text;
}

} // namespace

TfrmMail::TfrmMail(QWidget *parent)
    : QDialog(parent), SpeedButton1(new QToolButton(this)), Memo1(new QPlainTextEdit(this)),
      StatusBar1(new QStatusBar(this)), DisplayMemo(new QPlainTextEdit(this)),
      edtSubj(lineEdit(this, "edtSubj")), edtEMail(lineEdit(this, "edtEMail")),
      edtCC(lineEdit(this, "edtCC")), edtBCC(lineEdit(this, "edtBCC")),
      Language1(new TLanguage(this)), edtFile(lineEdit(this, "edtFile")),
      btnBrowseFile(new QPushButton(QStringLiteral("..."), this)),
      SpeedButton2(new QPushButton(QStringLiteral("&OK"), this))
{
    setObjectName(QStringLiteral("frmMail"));
    setWindowTitle(QStringLiteral("Mailer"));
    // The labels are made here in the body because they need the edits from the initializer list
    // as buddies.
    Label11 = label(this, "Label11", QStringLiteral("E-Mail:"), edtEMail);
    Label1 = label(this, "Label1", QStringLiteral("Subject:"), edtSubj);
    Label2 = label(this, "Label2", QStringLiteral("File:"), edtFile);
    Label3 = label(this, "Label3", QStringLiteral("CC:"), edtCC);
    Label4 = label(this, "Label4", QStringLiteral("BCC:"), edtBCC);

    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&Mail"));
    SpeedButton1->setToolTip(QStringLiteral("Send the e-mail"));
    // Uses the theme's mail-send icon where the theme has one, else the style's forward arrow.
    SpeedButton1->setIcon(QIcon::fromTheme(QStringLiteral("mail-send"),
                                           style()->standardIcon(QStyle::SP_ArrowForward)));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    DisplayMemo->setObjectName(QStringLiteral("DisplayMemo"));
    DisplayMemo->setReadOnly(true);
    DisplayMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // ClickFocus keeps the info memo out of the Tab order, while still letting the user select its
    // text with the mouse.
    DisplayMemo->setFocusPolicy(Qt::ClickFocus);
    DisplayMemo->setToolTip(QStringLiteral("This memo shows info messages"));
    DisplayMemo->setMaximumHeight(90);
    btnBrowseFile->setObjectName(QStringLiteral("btnBrowseFile"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton2);
    auto *fields = new QGridLayout;
    int row = 0;
    // Each of the four single-field rows spans columns 1 and 2. The file row below leaves column 2
    // to the browse button.
    for (auto [caption, edit] : std::initializer_list<std::pair<QLabel *, QLineEdit *>> {
             {Label11, edtEMail}, {Label3, edtCC}, {Label4, edtBCC}, {Label1, edtSubj}}) {
        fields->addWidget(caption, row, 0);
        fields->addWidget(edit, row++, 1, 1, 2);
    }
    fields->addWidget(Label2, row, 0);
    fields->addWidget(edtFile, row, 1);
    fields->addWidget(btnBrowseFile, row, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(fields);
    layout->addWidget(Memo1, 1);
    layout->addWidget(DisplayMemo);
    layout->addWidget(StatusBar1);
    resize(520, 460);

    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmMail::SpeedButton1Click);
    connect(btnBrowseFile, &QPushButton::clicked, this, &TfrmMail::btnBrowseFileClick);
    // OK only closes the dialog; sending happens only through the Mail button.
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::accept);

    // Translation keys take the form "frmMail.<object name>.Caption", built from the object names
    // set above, so renaming an object changes its key. The info memo contributes its tooltip as
    // ".Hint".
    const QString form = objectName() + QLatin1Char('.');
    Language1->Properties = {form + QStringLiteral("Caption")};
    for (const QObject *component : std::initializer_list<const QObject *> {
             SpeedButton1, SpeedButton2, Label11, Label1, Label2, Label3, Label4, btnBrowseFile})
        Language1->Properties.append(form + component->objectName() + QStringLiteral(".Caption"));
    Language1->Properties.append(form + DisplayMemo->objectName() + QStringLiteral(".Hint"));
    // Runs last, once every captioned widget and its object name exist.
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
}

void TfrmMail::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
    // Runs on every show, so showing the window again refills the fields from TMail and empties CC
    // and BCC.
    Initialize();
}

void TfrmMail::Initialize()
{
    // The fields come only from AppConfig->Mail, so a caller must fill TMail before showing the
    // window or calling this.
    const TMail &mail = *AppConfig->Mail;
    if (frmMail)
        frmMail->setWindowTitle(TranslateText(QStringLiteral("Mailer")) + QStringLiteral(" - ")
                                + mail.MailTo);
    edtEMail->setText(mail.MailTo);
    edtSubj->setText(mail.Subject);
    QString body = mail.Body;
    // Gives the memo plain '\n' breaks, which is what linesOf splits on.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setPlainText(body);
    // CC and BCC are not held in TMail, so each Initialize starts them empty.
    edtCC->clear();
    edtBCC->clear();
    edtFile->setText(mail.Attachment);
}

bool TfrmMail::SmtpParamsValid() const
{
    // MailHost is the copy SpeedButton1Click takes just before this check.
    return !MailHost.isEmpty() && !AppConfig->Mail->MailFrom.isEmpty();
}

void TfrmMail::SpeedButton1Click()
{
    // m_sending stays set for the whole of whileSending, so a click delivered by its event pumping
    // returns here.
    if (m_sending)
        return;
    // The host is read again on every send, so changed settings apply without reopening the
    // window.
    MailHost = AppConfig->Mail->HostAddress;
    if (!SmtpParamsValid()) {
        ui::dialogs().showMessage(TranslateText(QStringLiteral("Invalid SMTP server parameters.")));
        return;
    }
    QStringList lines = linesOf(Memo1);
    const QStringList typed = lines;
    WrapLines(lines);
    // If WrapLines changed the lines, the memo is rewritten. FillMessage, SendByMAPI and LogMail
    // then read the wrapped text from Memo1. An unchanged body is left alone and keeps its undo
    // history.
    if (lines != typed)
        Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    if (AppConfig->Mail->UseMAPI)
        SendByMAPI();
    else
        SendBySmtp();
}

mail::Result TfrmMail::whileSending(const std::function<mail::Result(const mail::Progress &)> &send)
{
    m_sending = true;
    // Clears m_sending however whileSending is left, including by an exception from send, which
    // SendBySmtp catches.
    struct Done
    {
        bool &sending;
        ~Done() { sending = false; }
    } done {m_sending};
    // Application-modal, so that the events processed while the send waits repaint the program
    // and reach the Cancel button but start no other command.
    QProgressDialog progress(TranslateText(QStringLiteral("Sending mail...")),
                             TranslateText(QStringLiteral("Cancel")), 0, 0,
                             isVisible() ? this : QApplication::activeWindow());
    progress.setWindowModality(Qt::ApplicationModal);
    // The range 0 to 0 makes this a busy indicator. It appears at once and is never closed or
    // reset automatically; it goes away when `progress` leaves scope.
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.show();
    // Each call of the callback pumps events, so the program repaints and Cancel is delivered. It
    // returns false once Cancel has been pressed.
    return send([&progress] {
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void TfrmMail::FillMessage()
{
    const TMail &mail = *AppConfig->Mail;
    // Both structures are reset first, so nothing from an earlier send survives, such as the
    // credentials after authentication was turned off.
    SMTP = {};
    SMTP.host = MailHost;
    SMTP.authenticate = mail.Authentication;
    if (mail.Authentication) {
        SMTP.user = mail.EMailLoginID;
        SMTP.password = mail.EMailPassword;
    }
    Msg = {};
    Msg.mailer = QStringLiteral("Ruvo Mail");
    Msg.from = mail.MailFrom;
    Msg.to = edtEMail->text();
    // Receipts go back to the configured sender.
    Msg.receiptTo = Msg.from;
    Msg.subject = edtSubj->text();
    Msg.cc = edtCC->text();
    Msg.bcc = edtBCC->text();
    Msg.body = textOf(linesOf(Memo1));
    Msg.attachment = edtFile->text();
}

void TfrmMail::SendBySmtp()
{
    FillMessage();
    mail::Result result;
    try {
        result = whileSending([this](const mail::Progress &progress) {
            return mail::sendSmtp(SMTP, Msg, progress,
                                  [this](const QString &line) { IdSMTP1Status(line); });
        });
    } catch (const std::exception &error) {
        // An exception during the send is reported like a failed connection, with its text shown
        // in the info memo.
        result = {mail::CouldNotConnect, QString::fromLocal8Bit(error.what())};
    }
    // A cancel only notes its message: no error box and no log entry.
    if (result.code == mail::Cancelled) {
        DisplayMemo->appendPlainText(result.message);
        return;
    }
    if (!result.ok()) {
        ui::dialogs().showMessage(TranslateText(
            QStringLiteral("Could not send mail, you may have an invalid SMTP host")));
        DisplayMemo->appendPlainText(result.message);
        return;
    }
    // Only a successful SMTP send reaches the log; SendByMAPI never logs.
    LogMail();
}

void TfrmMail::LogMail()
{
    // Each header line is the translated caption, a space and the field's text, e.g. "To: x".
    const auto field = [](const char *caption, const QLineEdit *edit) {
        return TranslateText(QString::fromLatin1(caption)) + QLatin1Char(' ') + edit->text();
    };
    QStringList entry {field("To:", edtEMail), field("CC:", edtCC), field("BCC:", edtBCC),
                       field("Subject:", edtSubj), QString()};
    entry += linesOf(Memo1);
    // Two blank lines, the attachment line, a rule of 37 dashes and a blank line close the entry,
    // keeping consecutive entries apart.
    entry << QString() << QString() << field("Attachments:", edtFile)
          << QString(37, QLatin1Char('-')) << QString();
    // Every line ends with a line break, and the append adds one more.
    AppendLineToFile(AppConfig->IniDir + QStringLiteral("QuMail.log"),
                     entry.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void TfrmMail::SendByMAPI()
{
    mail::Message message;
    message.to = edtEMail->text();
    message.bcc = edtBCC->text();
    message.attachment = edtFile->text();
    message.body = textOf(linesOf(Memo1));
    // The desktop mail program is given To, BCC, the attachment, the body and at most 255
    // characters of subject.
    message.subject = edtSubj->text().left(255);
    const mail::Result result = whileSending([&message](const mail::Progress &progress) {
        return mail::openInMailClient(message, progress);
    });
    // A message is shown even after a success.
    if (!result.message.isEmpty())
        DisplayMemo->appendPlainText(result.message);
    if (result.ok())
        return;
    // The box tells a missing mail program apart from a failed send; after either, the mail window
    // closes.
    ui::dialogs().messageBox(result.code == mail::MailClientMissing
                                 ? QStringLiteral("MAPI not available")
                                 : QStringLiteral("MAPI Sendmail failed"),
                             QStringLiteral("Error"), ui::Icon::Error, ui::Buttons::Ok);
    close();
}

void TfrmMail::IdSMTP1Status(const QString &status)
{
    DisplayMemo->appendPlainText(status);
}

void TfrmMail::btnBrowseFileClick()
{
    const QString chosen = ui::dialogs().openFileName(
        {}, {},
        ui::qtFileFilter(
            TranslateText(QStringLiteral("Zip Files|*.Zip|Executable Files|*.Exe|All Files|*.*"))));
    if (chosen.isEmpty())
        return;
    // An existing choice is stored as an absolute path. Cancelling the dialog gives an empty name
    // and changes nothing.
    if (QFileInfo::exists(chosen))
        edtFile->setText(QFileInfo(chosen).absoluteFilePath());
    else
        ui::dialogs().showMessage(chosen + QLatin1Char(' ')
                                  + TranslateText(QStringLiteral("does not exist.")));
}

QString DefaultSender(const TMail &mail)
{
    // The name and Domain are joined with nothing between them, so any separator must be part of
    // Domain. A log-on name that cannot be read gives "Error" followed by the domain.
    return !mail.DefaultFromEMailAddress.isEmpty() ? mail.DefaultFromEMailAddress
                                                   : GetWindowsUserName() + mail.Domain;
}

void ShowMailWindow(QWidget *parent)
{
    TMail &mail = *AppConfig->Mail;
    // Declared before the window, so it runs after the window has been destroyed, however exec
    // ends. It clears frmMail and drops the attachment so the next window does not carry it.
    const auto release = qScopeGuard([&mail] {
        frmMail = nullptr;
        mail.Attachment.clear();
    });
    TfrmMail window(parent);
    frmMail = &window;
    window.exec();
}

// Resets TMail for a fresh message (no recipient, no body, the default sender), then shows the
// window, whose Initialize reads these values.
void MailAttachment(const QString &subject, const QString &file, QWidget *parent)
{
    TMail &mail = *AppConfig->Mail;
    mail.MailTo.clear();
    mail.MailFrom = DefaultSender(mail);
    mail.Subject = subject;
    mail.Body.clear();
    mail.Attachment = file;
    ShowMailWindow(parent);
}
