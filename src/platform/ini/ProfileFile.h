#pragma once

#include "platform/errors/Exceptions.h"
#include "platform/ini/ProfileDocument.h"

#include <QString>

#include <functional>

namespace ini {

// A write that could not reach the file (read-only file, missing folder, a name or value that
// a profile file cannot carry). Its message names the file; the file is left as it was.
class WriteError : public err::KesError
{
public:
    explicit WriteError(const QString &message) : err::KesError(err::Kind::General, message) { }
};

// A profile (ini) file read and written one key at a time, as several running copies of the
// program share one settings file.
//
// Reading re-reads the file on every call and never raises: a missing or unreadable file, section
// or key gives the default. Writing goes to the file at once: under an exclusive lock the file is
// read afresh, the one key changed and the file replaced atomically, so a reader sees the old or
// the new file and two programs that write different keys both keep theirs; the last writer of a
// key wins. A missing file is created by the first write; its folder is not.
class ProfileFile
{
public:
    explicit ProfileFile(const QString &path);

    const QString &path() const { return m_path; }

    // The whole file as it stands now, for reading many keys from one state of the file.
    ProfileDocument load() const;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    bool valueExists(const QString &section, const QString &key) const;

    // Each raises WriteError when the key cannot be stored.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    // Stored as "1" or "0".
    void writeBool(const QString &section, const QString &key, bool value);
    void deleteKey(const QString &section, const QString &key);

private:
    // Applies `change` to the file's current text and replaces the file when it changed.
    // Without `create` a missing file stays missing.
    void edit(bool create, const std::function<bool(ProfileDocument &)> &change);

    QString m_path;
};

} // namespace ini
