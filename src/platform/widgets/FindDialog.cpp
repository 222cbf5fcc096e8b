/*
 * Builds the find dialog, or the find-and-replace dialog, entirely in the constructor: text fields
 * and options on the left, buttons on the right. The getters and setters read and write the
 * widgets directly, so there is no copy of the state to keep in step. Without replace, m_replace
 * stays null: ReplaceText returns an empty string and setReplaceText does nothing. Each button
 * looks up its std::function member at click time, so handlers can be set or changed after
 * construction, and an unset handler makes its button do nothing.
 */
#include "platform/widgets/FindDialog.h"

#include "platform/errors/Guard.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace widgets {

FindDialog::FindDialog(bool replace, QWidget *parent) : QDialog(parent)
{
    // The object name and title differ by mode, so the two forms can be told apart.
    setObjectName(replace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    // Modeless, so the user can keep working in the owner's window while the dialog stays open.
    setModal(false);
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    outer->addLayout(left);
    auto *texts = new QFormLayout;
    left->addLayout(texts);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("FindText"));
    texts->addRow(QStringLiteral("Fi&nd what:"), m_find);
    if (replace) {
        m_replace = new QLineEdit(this);
        m_replace->setObjectName(QStringLiteral("ReplaceText"));
        texts->addRow(QStringLiteral("Re&place with:"), m_replace);
    }
    auto *options = new QHBoxLayout;
    left->addLayout(options);
    auto *checks = new QVBoxLayout;
    options->addLayout(checks);
    m_wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    m_matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    checks->addWidget(m_wholeWord);
    checks->addWidget(m_matchCase);
    auto *direction = new QGroupBox(QStringLiteral("Direction"), this);
    m_direction = direction;
    auto *directionLayout = new QHBoxLayout(direction);
    m_up = new QRadioButton(QStringLiteral("&Up"), direction);
    m_down = new QRadioButton(QStringLiteral("&Down"), direction);
    // Searching down is the preset direction.
    m_down->setChecked(true);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);
    options->addWidget(direction);

    auto *buttons = new QVBoxLayout;
    outer->addLayout(buttons);
    // Takes a pointer to the std::function member rather than a copy, so the handler is read when
    // the button is clicked, not when it is created.
    const auto button = [&](const char *caption, std::function<void()> FindDialog::*handler) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        buttons->addWidget(b);
        // err::guard wraps the click handler so an exception thrown by the owner's handler is
        // caught by it.
        connect(b, &QPushButton::clicked, this, err::guard([this, handler](bool) {
                    if (this->*handler)
                        (this->*handler)();
                }));
        return b;
    };
    // The default button, so pressing Enter in a text field runs Find Next.
    button("&Find Next", &FindDialog::OnFind)->setDefault(true);
    if (replace) {
        button("&Replace", &FindDialog::OnReplace);
        button("Replace &All", &FindDialog::OnReplaceAll);
    }
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(cancel);
    buttons->addStretch();
    // Cancel only closes the dialog; it calls none of the owner's handlers.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

QString FindDialog::FindText() const
{
    return m_find->text();
}

void FindDialog::setFindText(const QString &text)
{
    m_find->setText(text);
}

QString FindDialog::ReplaceText() const
{
    // m_replace is null when the dialog was built without replace.
    return m_replace ? m_replace->text() : QString();
}

void FindDialog::setReplaceText(const QString &text)
{
    if (m_replace)
        m_replace->setText(text);
}

bool FindDialog::Down() const
{
    return m_down->isChecked();
}

// Both radio buttons sit in one group box and are auto-exclusive, so checking one unchecks the
// other.
void FindDialog::setDown(bool down)
{
    (down ? m_down : m_up)->setChecked(true);
}

bool FindDialog::MatchCase() const
{
    return m_matchCase->isChecked();
}

void FindDialog::setMatchCase(bool on)
{
    m_matchCase->setChecked(on);
}

bool FindDialog::WholeWord() const
{
    return m_wholeWord->isChecked();
}

void FindDialog::setWholeWord(bool on)
{
    m_wholeWord->setChecked(on);
}

void FindDialog::hideMatchCase()
{
    m_matchCase->hide();
}

void FindDialog::hideWholeWord()
{
    m_wholeWord->hide();
}

void FindDialog::hideDirection()
{
    // Hides the whole group box, both radio buttons included; Down() still reads m_down's checked
    // state.
    m_direction->hide();
}

} // namespace widgets
