#include "platform/widgets/CompletingComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <functional>

namespace {

// The edit part reports each released key to its combo box once it has handled the key itself,
// whether the event came to it directly or through the combo box.
class CompletingLineEdit : public QLineEdit
{
public:
    CompletingLineEdit(QWidget *parent, std::function<void(int)> afterKeyUp)
        : QLineEdit(parent), m_afterKeyUp(std::move(afterKeyUp))
    {
    }

protected:
    void keyReleaseEvent(QKeyEvent *event) override
    {
        QLineEdit::keyReleaseEvent(event);
        m_afterKeyUp(event->key());
    }

private:
    std::function<void(int)> m_afterKeyUp;
};

} // namespace

TCompletingComboBox::TCompletingComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setLineEdit(new CompletingLineEdit(this, [this](int key) { completeAfterKeyUp(key); }));
    // Qt's own completer and the insertion of typed text into the list would both change what
    // the user sees; this box completes by its own rule and keeps its list as the caller set it.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
}

void TCompletingComboBox::completeAfterKeyUp(int key)
{
    if (!m_textCompletion || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete
        || key == Qt::Key_Shift)
        return;
    const QString typed = lineEdit()->text();
    // Every item begins with an empty text; completing it would put the first item back into a
    // box the user has just emptied.
    if (typed.isEmpty())
        return;
    const int found = findText(typed, Qt::MatchStartsWith);
    if (found < 0)
        return;
    const QString item = itemText(found);
    setCurrentIndex(found);
    // The index may not have changed while the user typed over the item's text.
    lineEdit()->setText(item);
    lineEdit()->setSelection(typed.size(), item.size() - typed.size());
}
