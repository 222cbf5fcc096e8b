#pragma once

#include <QString>

#include <optional>

// The log-on name of the current user as the program records and shows it: "Error" when the
// system cannot tell it or it is 30 characters or longer, "Blank" when it is empty after
// trimming, else the trimmed name.
QString GetWindowsUserName();

// The same rules applied to a given log-on name (nothing: the system could not tell).
QString UserNameFromLogon(const std::optional<QString> &logonName);
