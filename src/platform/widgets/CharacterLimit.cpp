/*
 * Attaches to a line edit one validator that refuses text longer than a limit counted by
 * db::characterCount; a repeated call finds that validator and only changes its limit.
 */
#include "platform/widgets/CharacterLimit.h"

#include "platform/db/Characters.h"

#include <QLineEdit>
#include <QValidator>

namespace widgets {

namespace {

class CharacterLimitValidator : public QValidator
{
public:
    explicit CharacterLimitValidator(QObject *parent) : QValidator(parent) { }

    void setLimit(int characters) { m_limit = characters; }

    State validate(QString &input, int &) const override
    {
        // A limit of 0 or less accepts anything; Invalid makes the edit refuse the keystroke or
        // paste whole.
        return m_limit > 0 && db::characterCount(input) > m_limit ? Invalid : Acceptable;
    }

private:
    int m_limit = 0;
};

} // namespace

void limitCharacters(QLineEdit *edit, int characters)
{
    auto *validator
        = edit->findChild<CharacterLimitValidator *>(QString(), Qt::FindDirectChildrenOnly);
    if (!validator) {
        validator = new CharacterLimitValidator(edit);
        edit->setValidator(validator);
    }
    validator->setLimit(characters);
}

} // namespace widgets
