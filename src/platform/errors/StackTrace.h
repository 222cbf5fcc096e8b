#pragma once

#include <QString>

#include <vector>

namespace err {

// The return addresses of the calling stack, innermost first (this function itself left out).
std::vector<void *> captureStack();

// One line per frame: the module, the demangled function where known, and the address.
QString describeStack(const std::vector<void *> &frames);

// The readable form of a mangled type or function name; the name itself when it is none.
QString demangled(const char *name);

} // namespace err
