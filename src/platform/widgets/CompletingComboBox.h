#pragma once

#include <QComboBox>

class QKeyEvent;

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
    // Runs after the edit part has handled a released key; `typed` tells whether a key pressed
    // since the last release changed the text. Only such a release completes, and not that of
    // Tab, Delete, a modifier key or a key held with Ctrl, Alt or Meta (a command, not typing).
    void completeAfterKeyUp(const QKeyEvent &event, bool typed);

    bool m_textCompletion = false;
};
