#pragma once

#include <QString>

#include <optional>

namespace os {

// The log-on name of the user the program runs as; nothing when the system cannot tell.
std::optional<QString> logonName();

} // namespace os
