#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TLanguage;

// The about box: the program's picture, name, version and build, the maker's name and notice,
// and a link to the maker's home page.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

    void FormCreate();
    // Runs each time the dialog becomes the active window.
    void FormActivate();
    void FormShow();
    // Opens the maker's home page in the browser.
    void Label2Click();

    QLabel *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QLabel *lblBuild;
    QLabel *Notice;
    QLabel *Label1;
    QFrame *Bevel1;
    QPushButton *OKButton;
    TLanguage *Language1;
    QLabel *Label2;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
