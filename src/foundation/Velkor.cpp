#include "foundation/Velkor.h"

#include "platform/os/UserName.h"

namespace {

// The name had to fit a buffer of 30 characters with its terminating zero.
constexpr qsizetype kLongestName = 29;

} // namespace

QString UserNameFromLogon(const std::optional<QString> &logonName)
{
    if (!logonName || logonName->size() > kLongestName)
        return QStringLiteral("Error");
    const QString name = logonName->trimmed();
    return name.isEmpty() ? QStringLiteral("Blank") : name;
}

QString GetWindowsUserName()
{
    return UserNameFromLogon(os::logonName());
}
