#pragma once

// The script texts the engine runs before any template code: the guards that keep a single
// call of the language's built-in functions within the script's memory budget, the runner that
// calls template code and reads back what it left, and the wrapper that carries a user
// function's call to the host.
namespace report::prelude {

// (global, maxItems, memoryText, apply, defineProperty, getOwnPropertyDescriptor, ownKeys,
// getPrototypeOf): removes the binary buffers and proxies and wraps the text, list and regular
// expression functions.
extern const char *const kGuards;
// (apply, getTime, Date, String, isArray, arrayToString, arrayJoin, toPrimitive, maxDepth,
// maxItems, memoryText): returns {call, run}.
extern const char *const kRunner;
// (host, index, isArray, keys, defineProperty, Date, maxDepth): returns the user function.
extern const char *const kUserFunction;

} // namespace report::prelude
