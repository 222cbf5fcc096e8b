#pragma once

#include <QComboBox>

// An editable combo box that completes what the user types from its own list. Any text may be
// entered; the list only offers completions.
class TCompletingComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TCompletingComboBox(QWidget *parent = nullptr);

    bool TextCompletion() const { return m_textCompletion; }
    void setTextCompletion(bool on) { m_textCompletion = on; }

private:
    // Runs after the edit part has handled a released key.
    void completeAfterKeyUp(int key);

    bool m_textCompletion = false;
};
