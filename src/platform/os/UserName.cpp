/*
 * Reads the password-database entry of the effective user id, falling back to the USER environment
 * variable when no entry is found.
 */
#include "platform/os/UserName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace os {

std::optional<QString> logonName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit; 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    const QByteArray user = qgetenv("USER");
    if (!user.isEmpty())
        return QString::fromLocal8Bit(user);
    return std::nullopt;
}

} // namespace os
