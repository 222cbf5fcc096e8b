#pragma once

#include <QWidget>

class QLabel;
class TLanguage;

// The window shown while the program starts: a picture, the maker's and the product's names.
// It frees itself when it closes.
class TfrmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmSplash(QWidget *parent = nullptr);
    ~TfrmSplash() override;

    void FormCreate();

    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;
    TLanguage *Language1;
};

// The splash window while it is shown.
extern TfrmSplash *frmSplash;

// Makes the splash window, shows it and paints it at once, since start-up goes on without a
// message loop while it stands.
void ShowSplash();
