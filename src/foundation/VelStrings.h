#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Text routines shared by the whole program, above all for its delimited-field strings: one line
// of fields separated by a TAB or a comma, where a field may be enclosed in double quotes (a
// delimiter inside quotes does not end it, a doubled quote inside stands for one). The program's
// own writers join values without quoting them.
//
// Positions in a text count from 1, field indexes from 0. A blank is any character whose code is
// 32 or below. None of these routines keeps state or shows a message; only ExtractInteger throws.

// Field `index` of `s`, without its enclosing quotes and trimmed of blanks. An index below 0 reads
// field 0; an index past the last field gives an empty text. The outer quotes are removed only
// when they are the field's very first and last characters before trimming.
QString GetCsvField(const QString &s, QChar delimiter, int index);

// The number of fields GetCsvField can read: 0 for an empty text, else one more than the number
// of delimiters outside quotes (a trailing delimiter counts an empty last field).
int CountFields(const QString &s, QChar delimiter);

// `s` with field `index` replaced by `newValue` as it stands. Works by plain delimiter positions,
// ignoring quotes. When `s` holds fewer than `index` delimiters, `newValue` is appended to the end
// of `s` with no delimiter added.
QString ReplaceCsvField(const QString &s, const QString &newValue, QChar delimiter, int index);

// The text between the first `startChar` (one in the last position does not count) and the next
// `endChar` after it; empty when either is missing. Both may be the same character.
QString ExtractBetween(QChar startChar, QChar endChar, const QString &s);

// Whether `sub` occurs in `s` (case significant); false for an empty `sub`. Note the order: the
// text searched for comes first.
bool StrContains(const QString &sub, const QString &s);

// The position of the first `sub` in `s` that begins at or after `start` (0 counts as 1); 0 when
// there is none or `sub` is empty. Case significant.
int PosFrom(const QString &sub, const QString &s, int start);

// `s` with the first occurrence of `find` at or after `startIndex` replaced, comparing the letters
// a to z without regard to case. `s` comes back unchanged when `find` is empty or not found.
QString ReplaceTextFrom(const QString &s, const QString &find, const QString &replacement,
                        int startIndex);

// The first whole number in `s`, with its sign when the minus sign stands right before the digits
// (a sign separated from them by one space is ignored); 0 when `s` holds no digits. Throws
// err::ConversionError when the number found is a lone minus sign or lies outside the 32-bit
// signed range.
qint64 ExtractInteger(const QString &s);

// `a` + `separator` + `b` when both are non-empty, else whichever of them is not empty.
QString JoinWithSeparator(const QString &a, const QString &separator, const QString &b);

// Whether every character of `s` is a blank; true for an empty text.
bool IsBlank(const QString &s);

// The run of non-blank characters that follows the blanks at or after position `index`; empty
// when `index` is past the end of `s` or only blanks remain.
QString GetWordAt(const QString &s, int index);

// Splits every line longer than 75 characters after a blank, so that mail bodies keep to a
// readable width. Only line breaks are added: every character stays, in order. A line with no
// blank to break at stays whole.
void WrapLines(QStringList &lines);
