#include "foundation/SDB.h"

#include "platform/ui/DialogService.h"

#include <sys/file.h>

namespace {

// Share modes of the original file API map onto advisory locks: a reader allows others to
// read and write (shared lock), a writer allows nobody (exclusive lock). Either fails at once
// instead of waiting when the other kind is held.
bool lockFile(QFile &file, bool shared)
{
    return ::flock(file.handle(), (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
}

} // namespace

void TSDB::Open(char *Buffer, const QString &FileName_, bool ReadOnly, int RecSize_)
{
    RecSize = RecSize_;
    FileName = FileName_;
    qint64 count = 0;
    auto file = std::make_unique<QFile>(FileName);
    const bool exists = file->exists();
    const QIODevice::OpenMode mode
        = exists && ReadOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    if (file->open(mode) && lockFile(*file, exists && ReadOnly)) {
        if (exists)
            count = std::max<qint64>(file->read(Buffer, RecSize), 0);
        Stream = std::move(file);
    } else {
        Stream.reset();
        ui::dialogs().showMessage(QStringLiteral("An Error Occurred: could not access ")
                                  + FileName);
    }
    Error = count == RecSize ? 0 : -1;
}

void TSDB::WriteCurrent(const char *Buffer)
{
    const bool written = [&] {
        if (!Stream)
            return false;
        if (!Stream->seek(std::max<qint64>(Stream->pos() - RecSize, 0)))
            return false;
        return Stream->write(Buffer, RecSize) == RecSize && Stream->flush();
    }();
    if (!written)
        ui::dialogs().showMessage(QStringLiteral("An Error Occurred: could not write to file: ")
                                  + FileName);
}

void TSDB::Close()
{
    Stream.reset();
}
