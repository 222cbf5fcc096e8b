/*
 * Lays out the tip window and steps through its tips. A white panel holds a drawn bulb, a heading
 * and the wrapped tip text; OK and Next buttons sit beside it and the startup check box below.
 * Showing the window puts the tip at CurrentTip into the label. Next advances and shows the new
 * tip; OK advances and closes, so the index left after closing is the tip for next time.
 */
#include "foundation/tipbox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

TTipOfTheDayForm::TTipOfTheDayForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      diduknow(new QLabel(QStringLiteral("Did you know..."), this)), Tip(new QLabel(this)),
      OKBtn(new QPushButton(QStringLiteral("OK"), this)),
      NextBtn(new QPushButton(QStringLiteral("&Next Tip"), this)),
      ShowOnStartup(new QCheckBox(QStringLiteral("Show Tips at Startup"), this))
{
    setWindowTitle(QStringLiteral("Tip of the Day"));

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    // Fixed white background and black text, whatever the system palette.
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);

    auto *bulb = new QLabel(panel);
    bulb->setPixmap(TipBulbPicture());
    bulb->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    QFont heading = diduknow->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.4);
    diduknow->setFont(heading);
    // The labels were created on the dialog and are moved into the panel so its white background
    // lies behind them.
    diduknow->setParent(panel);
    Tip->setParent(panel);
    Tip->setWordWrap(true);
    Tip->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Keeps room for a long tip to wrap.
    Tip->setMinimumSize(300, 120);

    auto *texts = new QVBoxLayout;
    texts->addWidget(diduknow);
    texts->addWidget(Tip, 1);
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(bulb);
    panelLayout->addLayout(texts, 1);

    OKBtn->setDefault(true);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(NextBtn);
    buttons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(panel, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(ShowOnStartup);
    // Checked by default; Execute overwrites it with ShowOnStart.
    ShowOnStartup->setChecked(true);

    connect(OKBtn, &QPushButton::clicked, this, &TTipOfTheDayForm::OKBtnClick);
    connect(NextBtn, &QPushButton::clicked, this, &TTipOfTheDayForm::NextBtnClick);
}

void TTipOfTheDayForm::FormShow()
{
    // value() gives an empty text rather than failing when CurrentTip is past the end.
    Tip->setText(Tips.value(CurrentTip));
}

void TTipOfTheDayForm::NextTip()
{
    ++CurrentTip;
    // With four lines (tips 1 to 3), 3 becomes 4, which is past the end, so it wraps to 1. A
    // quint16 overflowing from 65535 to 0 also lands on 1.
    if (CurrentTip == 0 || CurrentTip >= Tips.size())
        CurrentTip = 1;
}

void TTipOfTheDayForm::NextBtnClick()
{
    NextTip();
    Tip->setText(Tips.value(CurrentTip));
}

void TTipOfTheDayForm::OKBtnClick()
{
    // Advancing before accepting leaves CurrentTip on the tip to show at the next start.
    NextTip();
    accept();
}

void TTipOfTheDayForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TTipOfTheDayForm::keyPressEvent(QKeyEvent *event)
{
    // OK is also the cancel button: Escape moves on to the next tip as OK does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        OKBtn->click();
        return;
    }
    // Every other key, Escape with a modifier included, gets the dialog's usual handling.
    QDialog::keyPressEvent(event);
}

QPixmap TipBulbPicture()
{
    // A 48 by 64 picture on a transparent background, painted in layers: glass, filament, then the
    // screw base.
    QPixmap picture(48, 64);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath glass;
    glass.addEllipse(QRectF(6, 2, 36, 36));
    QPainterPath neck;
    neck.moveTo(14, 30);
    neck.lineTo(34, 30);
    neck.lineTo(31, 44);
    neck.lineTo(17, 44);
    neck.closeSubpath();
    // Joining the neck to the globe gives one outline, with no seam where they meet.
    glass = glass.united(neck);
    QRadialGradient glow(QPointF(19, 14), 28);
    glow.setColorAt(0, QColor(255, 255, 230));
    glow.setColorAt(1, QColor(250, 210, 60));
    painter.setBrush(glow);
    painter.setPen(QPen(QColor(150, 110, 20), 1.5));
    painter.drawPath(glass);

    painter.setPen(QPen(QColor(170, 120, 30), 1.2));
    painter.setBrush(Qt::NoBrush);
    // The zigzag filament inside the neck.
    painter.drawPolyline(
        QPolygonF({{19, 44}, {19, 30}, {22, 25}, {24, 30}, {26, 25}, {29, 30}, {29, 44}}));

    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(170, 170, 170));
    // Three rings, 5 pixels each, from y 44 to 59. The cap at y 58 to 63 overlaps the last ring
    // and ends at the picture's bottom edge.
    for (int ring = 0; ring < 3; ++ring)
        painter.drawRoundedRect(QRectF(16, 44 + ring * 5, 16, 5), 2, 2);
    painter.setBrush(QColor(80, 80, 80));
    painter.drawEllipse(QRectF(20, 58, 8, 5));
    return picture;
}
