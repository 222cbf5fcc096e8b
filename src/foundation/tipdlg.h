#pragma once

#include <QObject>
#include <QStringList>

class TTipOfTheDayForm;

// Shows the tip of the day and keeps which tip comes next and whether tips show at all. The
// owner (the main window) carries ShowOnStart and StartingTip to and from the settings.
class TTipOfTheDayDlg : public QObject
{
    Q_OBJECT

public:
    explicit TTipOfTheDayDlg(QObject *owner = nullptr);

    // Line 0 is never shown; the tips are lines 1 to the last.
    QStringList Tips;
    bool ShowOnStart = true;
    quint16 StartingTip = 0;

    // Shows the tip window modally when ShowOnStart is set and there is a tip to show, then
    // takes ShowOnStart and the next tip to show from it.
    void Execute();
};

// The tip window while Execute shows it, else null.
extern TTipOfTheDayForm *TipOfTheDayForm;

// The lines of a tips file (line 0 is the "True" word, never shown). The default is the program's
// own tips; a file that cannot be read gives no lines.
QStringList LoadTips(const QString &fileName = QStringLiteral(":/kestrova/tips.txt"));
