#pragma once

#include <QString>

class QJSEngine;

// The script texts the engine runs before any template code: the guards that keep a single
// call of the language's built-in functions within the script's memory budget and time limit,
// the runner that calls template code and reads back what it left, and the wrapper that carries
// a user function's call to the host.
namespace report::prelude {

// The longest text normalization may take: its time grows with the square of the length.
constexpr int kMaxNormalized = 1 << 16;

// The longest pattern a regular expression may have, in characters: the engine's matcher breaks
// on a few hundred repeated groups and takes minutes on some shorter nestings.
constexpr int kMaxPattern = 256;

// (global, maxItems, refusal, maxNormalized, normalizedRefusal, maxPattern, patternRefusal,
// codeRefusal, apply, bind, call, construct, defineProperty, getOwnPropertyDescriptor, ownKeys,
// getPrototypeOf): removes the binary buffers and proxies, refuses code made from a text and
// wraps the text, list, key and regular expression functions.
extern const char *const kGuards;
// (apply, getTime, Date, String, isArray, arrayToString, arrayJoin, toPrimitive, maxDepth,
// maxItems, refusal): returns {call, run}.
extern const char *const kRunner;
// (host, index, isArray, keys, defineProperty, Date, maxDepth): returns the user function.
extern const char *const kUserFunction;

// What a script is told when one call is handed a text or list longer than `limit`.
QString refusal(int limit);
// What a script is told when it hands over a pattern longer than kMaxPattern.
QString patternRefusal();
// What a script is told when it asks for code to be compiled from a text.
QString codeRefusal();
// Runs the guards in `js` before any other script, with `maxItems` as the longest text or list
// one call may take.
void installGuards(QJSEngine &js, int maxItems);

} // namespace report::prelude
