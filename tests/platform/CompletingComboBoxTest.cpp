/*
 * Tests type-ahead completion in TCompletingComboBox. Keys are sent to the box itself as press and
 * release pairs. After a typed key, the box fills in the first item in list order that begins with
 * the text, ignoring case, selects the added tail and makes that item current. Backspace completes
 * again, while Delete, a Tab press, modifier keys, Enter, setEditText and a box with completion
 * off leave the text as typed.
 */
#include "platform/widgets/CompletingComboBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Presses and releases one key on the combo box, as the keyboard would.
void keyClick(QWidget *target, int key, const QString &text = {},
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Both events are sent because the tests check which key releases complete and which do not.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

void typeText(QWidget *target, const QString &text)
{
    // QKeySequence of the upper-case letter gives the key code for that letter, while the event
    // text keeps the case as typed.
    for (const QChar c : text)
        keyClick(target, QKeySequence(c.toUpper())[0].key(), QString(c));
}

class CompletingComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first two items differ only in the case of their first letter, so which one a prefix
        // picks shows that list order decides and case does not.
        box.addItems({"Smith, Anna", "smith, bob", "Stevens, Carl", "Turner, Dana"});
        box.setTextCompletion(true);
        // Starts every test from empty text.
        box.setEditText({});
    }

    QString text() const { return box.lineEdit()->text(); }
    QString selected() const { return box.lineEdit()->selectedText(); }

    TCompletingComboBox box;
};

TEST_F(CompletingComboBoxTest, TypingAPrefixFillsInTheFirstMatchingItemWithTheTailSelected)
{
    // "sm" matches both Smith items, and the first one wins: the text takes the item's capital S,
    // and the nine characters after the two typed ones are selected.
    typeText(&box, "sm");
    EXPECT_EQ(text(), "Smith, Anna");
    EXPECT_EQ(selected(), "ith, Anna");
    EXPECT_EQ(box.currentIndex(), 0);

    // Typing goes on over the selected tail and completes again.
    typeText(&box, "ith, b");
    EXPECT_EQ(text(), "smith, bob");
    EXPECT_EQ(selected(), "ob");
    EXPECT_EQ(box.currentIndex(), 1);
}

TEST_F(CompletingComboBoxTest, BackspaceCompletesAgainButDeleteDoesNot)
{
    typeText(&box, "st");
    ASSERT_EQ(text(), "Stevens, Carl");

    // Backspace removes the selected tail, then the text is completed again.
    keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(text(), "Stevens, Carl");
    EXPECT_EQ(selected(), "evens, Carl");

    // Delete also removes the selection but triggers no completion, so "St" stays.
    keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(text(), "St");
    EXPECT_EQ(selected(), "");
}

TEST_F(CompletingComboBoxTest, TextNoItemBeginsWithStaysAsTyped)
{
    typeText(&box, "Walker");
    EXPECT_EQ(text(), "Walker");
    EXPECT_EQ(selected(), "");
}

TEST_F(CompletingComboBoxTest, NothingIsCompletedWhenCompletionIsOff)
{
    box.setTextCompletion(false);
    typeText(&box, "tu");
    EXPECT_EQ(text(), "tu");
}

TEST_F(CompletingComboBoxTest, TabAndShiftReleasesDoNotComplete)
{
    // setEditText does not complete, though "tu" begins "Turner, Dana"; each later check that the
    // text is still "tu" therefore shows that nothing was completed.
    box.setEditText("tu");
    keyClick(&box, Qt::Key_Shift);
    EXPECT_EQ(text(), "tu");
    keyClick(&box, Qt::Key_Tab);
    EXPECT_EQ(text(), "tu");
}

TEST_F(CompletingComboBoxTest, ErasingEverythingLeavesTheBoxEmpty)
{
    typeText(&box, "t");
    ASSERT_EQ(text(), "Turner, Dana");
    // Erasing all the text leaves nothing to complete, so the box does not fall back to the first
    // item.
    box.lineEdit()->selectAll();
    keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(text(), "");
}

// Ctrl+A, then Delete, empties the box whichever of Ctrl and A is released first; releasing a
// modifier completes nothing.
TEST_F(CompletingComboBoxTest, SelectAllAndDeleteEmptiesTheBox)
{
    // Lets the test give a press and a release different modifiers, as the keyboard does when one
    // key goes up before the other.
    const auto send = [this](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                             const QString &text = {}) {
        QKeyEvent event(type, key, modifiers, text);
        QCoreApplication::sendEvent(&box, &event);
    };
    for (const QString &start : {QStringLiteral("Turner, Dana"), QStringLiteral("tu")}) {
        for (const bool ctrlFirst : {false, true}) {
            SCOPED_TRACE(start.toStdString() + (ctrlFirst ? " ctrl up first" : " a up first"));
            box.setEditText(start);
            send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
            send(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
            EXPECT_EQ(selected(), start);
            if (ctrlFirst) {
                send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
                // With Ctrl already up, the A release carries no modifier and plain "a" as its
                // text, like a typed letter; the text must still equal start, which for "tu"
                // proves no completion ran.
                send(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            } else {
                send(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
                send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
            }
            EXPECT_EQ(text(), start);
            EXPECT_EQ(selected(), start);
            keyClick(&box, Qt::Key_Delete);
            EXPECT_EQ(text(), "");
        }
    }
    box.setEditText("tu");
    // Pressing and releasing Ctrl, Alt or Meta alone must not complete "tu".
    for (const int modifier : {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}) {
        keyClick(&box, modifier);
        EXPECT_EQ(text(), "tu");
    }
}

TEST_F(CompletingComboBoxTest, EnterKeepsTheListAsItWas)
{
    typeText(&box, "Walker");
    // Return does not add the typed text as a new item, so the count stays at the four items of
    // the fixture.
    keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.count(), 4);
    EXPECT_EQ(text(), "Walker");
}

} // namespace
