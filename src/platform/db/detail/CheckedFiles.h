#pragma once

// Internal to the table engine: the database files this process has found sound with the
// whole-file check. A connection to a file that nobody has written since skips the check, so the
// check runs once per start-up and again only when the file has changed.

#include <QString>

#include <optional>

namespace db::detail {

// What tells one state of a file from another: its identity, size and times.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp &) const = default;
};

// The file at `path` as it stands; nullopt when it cannot be read.
std::optional<FileStamp> stampOf(const QString &path);

// True when `path` passed the check and `stamp` is still the state it passed in.
bool passedCheck(const QString &path, const FileStamp &stamp);
void rememberPassed(const QString &path, const FileStamp &stamp);
void forgetPassed(const QString &path);

// For a file that passed the check and has since been written by this process's own connection
// alone (whose writes SQLite keeps whole), closed now: moves its modification time one
// nanosecond on, a time that no later write by anyone produces, and remembers that state as
// passed.
void rememberOwnWrites(const QString &path);

} // namespace db::detail
