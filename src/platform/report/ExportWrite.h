#pragma once

#include <QString>

#include <functional>

class QIODevice;

// How the spreadsheet, XML and RTF exports put their files in place: all or nothing. A failure
// raises err::FileCreateError naming the file and the system's reason, and leaves whatever file
// was there before untouched.
namespace report {

// `write` fills the device, raising on a failed write (see checkedWrite); the file appears only
// when `write` returned and the commit succeeded.
void writeWholeFile(const QString &path, const std::function<void(QIODevice &)> &write);

// For writers that create their file themselves: `write` writes the temporary file it is given,
// in the target's folder, and returns an empty text on success or the reason it failed. The
// temporary file replaces `path` only on success; otherwise it is removed.
void writeThroughTemporary(const QString &path,
                           const std::function<QString(const QString &temporary)> &write);

// Writes `bytes` to `device`, raising err::FileCreateError for `path` when not all were written.
void checkedWrite(QIODevice &device, const QByteArray &bytes, const QString &path);
// Raises err::FileCreateError for `path` with the device's reason.
[[noreturn]] void raiseWriteFailure(const QIODevice &device, const QString &path);

} // namespace report
