#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

// The tip-of-the-day window. Line 0 of its tips is never shown; the tips are lines 1 to the last.
class TTipOfTheDayForm : public QDialog
{
    Q_OBJECT

public:
    explicit TTipOfTheDayForm(QWidget *parent = nullptr);

    QStringList Tips;
    quint16 CurrentTip = 0;

    QLabel *diduknow;
    QLabel *Tip;
    QPushButton *OKBtn;
    QPushButton *NextBtn;
    QCheckBox *ShowOnStartup;

    void FormShow();
    void NextTip();
    void NextBtnClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The light bulb beside the tip, drawn here so the program carries no image files.
QPixmap TipBulbPicture();
