#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace widgets {

// The modeless find dialog, and with `replace` the find-and-replace dialog: the text to find
// (and its replacement), the direction, match case and whole word. Choices can be hidden; a
// hidden choice keeps its preset value. The buttons call the handlers the owner sets.
class FindDialog : public QDialog
{
    Q_OBJECT

public:
    FindDialog(bool replace, QWidget *parent = nullptr);

    QString FindText() const;
    void setFindText(const QString &text);
    QString ReplaceText() const;
    void setReplaceText(const QString &text);
    bool Down() const;
    void setDown(bool down);
    bool MatchCase() const;
    void setMatchCase(bool on);
    bool WholeWord() const;
    void setWholeWord(bool on);
    void hideMatchCase();
    void hideWholeWord();
    void hideDirection();

    std::function<void()> OnFind;
    std::function<void()> OnReplace;
    std::function<void()> OnReplaceAll;

private:
    QLineEdit *m_find;
    QLineEdit *m_replace = nullptr;
    QRadioButton *m_up;
    QRadioButton *m_down;
    QWidget *m_direction;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
};

} // namespace widgets
