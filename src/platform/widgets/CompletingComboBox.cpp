#include "platform/widgets/CompletingComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <functional>

namespace {

// The edit part reports each released key to its combo box once it has handled the key itself,
// whether the event came to it directly or through the combo box, and whether a key pressed since
// the last release changed the text.
class CompletingLineEdit : public QLineEdit
{
public:
    CompletingLineEdit(QWidget *parent, std::function<void(QKeyEvent *, bool)> afterKeyUp)
        : QLineEdit(parent), m_afterKeyUp(std::move(afterKeyUp))
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString before = text();
        QLineEdit::keyPressEvent(event);
        if (text() != before)
            m_typed = true;
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        QLineEdit::keyReleaseEvent(event);
        const bool typed = m_typed;
        m_typed = false;
        m_afterKeyUp(event, typed);
    }

private:
    std::function<void(QKeyEvent *, bool)> m_afterKeyUp;
    bool m_typed = false;
};

} // namespace

TCompletingComboBox::TCompletingComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setLineEdit(new CompletingLineEdit(
        this, [this](QKeyEvent *event, bool typed) { completeAfterKeyUp(*event, typed); }));
    // Qt's own completer and the insertion of typed text into the list would both change what
    // the user sees; this box completes by its own rule and keeps its list as the caller set it.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
}

void TCompletingComboBox::completeAfterKeyUp(const QKeyEvent &event, bool typed)
{
    const int key = event.key();
    // A key that changed nothing (Ctrl+A's A, an arrow) leaves the text and its selection alone.
    if (!m_textCompletion || !typed || key == Qt::Key_Tab || key == Qt::Key_Backtab
        || key == Qt::Key_Delete || key == Qt::Key_Shift || key == Qt::Key_Control
        || key == Qt::Key_Alt || key == Qt::Key_AltGr || key == Qt::Key_Meta)
        return;
    // A key released under Ctrl, Alt or Meta was a command (Ctrl+A selects all), not typing.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;
    const QString text = lineEdit()->text();
    // Every item begins with an empty text; completing it would put the first item back into a
    // box the user has just emptied.
    if (text.isEmpty())
        return;
    const int found = findText(text, Qt::MatchStartsWith);
    if (found < 0)
        return;
    const QString item = itemText(found);
    setCurrentIndex(found);
    // The index may not have changed while the user typed over the item's text.
    lineEdit()->setText(item);
    lineEdit()->setSelection(text.size(), item.size() - text.size());
}
