/*
 * Shows a frameless start-up window with a drawn picture and the product names, translated by a
 * TLanguage when it is created. ShowSplash sets the global frmSplash, centres the window on the
 * primary screen and forces a paint. WA_DeleteOnClose makes close() the way the window is freed,
 * and the destructor then clears the global, but only while it still points at this window.
 */
#include "mainwindow/Splash.h"

#include "foundation/Config.h"
#include "foundation/Lang.h"
#include "platform/ui/HelpService.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

TfrmSplash *frmSplash = nullptr;

namespace {

constexpr int kHelpContext = 50;

// The splash picture: a week grid with a few coloured classes, drawn by the program.
QPixmap SplashPicture()
{
    // Five columns 40 pixels wide and five rows 20 high inside a 10-pixel margin, so lines span 10
    // to 210 across and 10 to 110 down.
    QPixmap picture(220, 120);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(190, 200, 215), 1));
    for (int col = 0; col <= 5; ++col)
        p.drawLine(10 + col * 40, 10, 10 + col * 40, 110);
    for (int row = 0; row <= 5; ++row)
        p.drawLine(10, 10 + row * 20, 210, 10 + row * 20);
    const struct
    {
        int col, row, rows;
        QColor color;
    } classes[] = {{0, 0, 2, QColor(80, 140, 210)},
                   {1, 1, 1, QColor(230, 170, 60)},
                   {2, 0, 3, QColor(90, 170, 110)},
                   {3, 2, 2, QColor(200, 90, 90)},
                   {4, 1, 2, QColor(140, 110, 200)}};
    p.setPen(Qt::NoPen);
    for (const auto &c : classes) {
        p.setBrush(c.color);
        // Each block sits 3 pixels in from its column line and 2 below its row line; for example
        // col 2, row 0, rows 3 gives x 93, y 12, width 34, height 56.
        p.drawRoundedRect(QRectF(13 + c.col * 40, 12 + c.row * 20, 34, c.rows * 20 - 4), 3, 3);
    }
    return picture;
}

} // namespace

TfrmSplash::TfrmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Loading Kestrova"));
    // Closing frees the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    ui::setHelpContext(*this, kHelpContext);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(SplashPicture());
    Image1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Image1);
    Label1 = new QLabel(QStringLiteral("Velmora\u00AE"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);
    Label2 = new QLabel(QStringLiteral("Kestrova\u2122"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    QFont large = Label2->font();
    large.setPointSize(large.pointSize() * 2);
    large.setBold(true);
    Label2->setFont(large);
    layout->addWidget(Label2);

    Language1 = new TLanguage(this);
    // Translation keys for the caption and both labels; FormCreate applies them for
    // AppConfig->Language.
    Language1->Properties
        = {QStringLiteral("frmSplash.Caption"), QStringLiteral("frmSplash.Label1.Caption"),
           QStringLiteral("frmSplash.Label2.Caption")};
    FormCreate();
}

TfrmSplash::~TfrmSplash()
{
    // Destroying any other instance leaves the global untouched.
    if (frmSplash == this)
        frmSplash = nullptr;
}

void TfrmSplash::FormCreate()
{
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
}

void ShowSplash()
{
    frmSplash = new TfrmSplash;
    frmSplash->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        frmSplash->move(screen->availableGeometry().center() - frmSplash->rect().center());
    frmSplash->show();
    frmSplash->repaint();
    // Lets the window appear while start-up has no message loop running yet; user input is
    // excluded, so no clicks are handled meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
