/*
 * Builds the About box: icon, product name, version, build, notice, the maker's home page as a
 * clickable label and an OK button, all on a white background. The constructor ends with
 * FormCreate, which translates the window and writes the version in the current locale's number
 * format. Each activation rewrites the build text, and each show centres the window on its screen
 * and brings it forward. Clicks on the home-page label arrive through the event filter and open
 * the page.
 */
#include "mainwindow/About.h"

#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Installation.h"
#include "foundation/Lang.h"
#include "foundation/VelShell.h"
#include "mainwindow/DialogButtons.h"
#include "mainwindow/ToolBarIcons.h"
#include "platform/ui/HelpService.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 61;
// The version is a number, so its decimal separator follows the locale: 5 shows as "5.00", or as
// "5,00" under a comma locale. The build is a fixed text and is shown as it is.
constexpr double kVersionNumber = 5;
const QString kBuild = QStringLiteral("5.000");

} // namespace

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Kestrova"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui::setHelpContext(*this, kHelpContext);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    const auto label = [this](const char *name, const QString &text) {
        auto *result = new QLabel(text, this);
        result->setObjectName(QString::fromLatin1(name));
        return result;
    };
    ProgramIcon = label("ProgramIcon", QString());
    ProgramIcon->setPixmap(ToolBarIcon(ToolIcon::AutoSchedule).pixmap(64, 64));
    // The icon is scaled into a fixed 64 by 64 box whatever pixmap size the icon gives.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setFixedSize(64, 64);
    ProductName = label("ProductName", QStringLiteral("Kestrova\u2122"));
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    // Both texts are overwritten: Version by FormCreate, the build by each activation.
    Version = label("Version", QStringLiteral("Version 1.00"));
    lblBuild = label("lblBuild", QStringLiteral("Build 0.000"));
    Notice = label("Notice",
                   QStringLiteral("Scheduling and records for schools and training "
                                  "centres. All rights reserved."));
    Notice->setWordWrap(true);
    Label1 = label("Label1", QStringLiteral("Velmora\u2122"));
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    SetCancelButton(*this, *OKButton);
    Language1 = new TLanguage(this);
    Language1->setObjectName(QStringLiteral("Language1"));
    // Only these keys go through the language file. Version and Build are translated through
    // TranslateText, and the notice keeps its English text.
    Language1->Properties
        = {QStringLiteral("AboutBox.Caption"), QStringLiteral("AboutBox.ProductName.Caption"),
           QStringLiteral("AboutBox.Label1.Caption"), QStringLiteral("AboutBox.Label2.Caption"),
           QStringLiteral("AboutBox.OKButton.Caption")};
    Label2 = label("Label2", Installation().MakerHomePage);
    Label2->setStyleSheet(QStringLiteral("color: navy; text-decoration: underline;"));
    Label2->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the dialog filters the label's events and treats a mouse
    // release as a click.
    Label2->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    for (QLabel *text : {ProductName, Version, lblBuild, Notice})
        texts->addWidget(text);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Bevel1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);

    // Runs once Language1 and every translated widget exist.
    FormCreate();
}

void TAboutBox::FormCreate()
{
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
    Version->setText(TranslateText(QStringLiteral("Version")) + QLatin1Char(' ')
                     + QLocale().toString(kVersionNumber, 'f', 2));
}

void TAboutBox::FormActivate()
{
    // Runs on every activation, so the translated word is rebuilt each time the box gains focus.
    lblBuild->setText(TranslateText(QStringLiteral("Build")) + QLatin1Char(' ') + kBuild);
}

void TAboutBox::FormShow()
{
    raise();
    activateWindow();
}

void TAboutBox::Label2Click()
{
    // Opens the configured home page with "?kesqa" appended.
    OpenUrl(Installation().MakerHomePage + QStringLiteral("?kesqa"), false);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // The event still goes on to the base class's filter and its result is returned, so the label
    // is not cut off from it.
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease)
        Label2Click();
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // ActivationChange arrives both on gaining and on losing focus; only gaining focus rewrites
    // the build text.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}
