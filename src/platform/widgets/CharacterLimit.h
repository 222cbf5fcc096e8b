#pragma once

class QLineEdit;

// An edit box that takes at most so many characters of a field, counted as the field counts them
// (db::characterCount): an emoji takes one place, where QLineEdit::setMaxLength would count two.
// Typing or pasting past the limit is refused as a whole, so nothing is cut quietly.
namespace widgets {

// `characters` <= 0: no limit.
void limitCharacters(QLineEdit *edit, int characters);

} // namespace widgets
