#pragma once

#include <QString>

// The running-copy lock of a data folder: a shared lock on one file while a copy is connected,
// taken exclusively by the operations that need the data to themselves. The locks are
// open-file-description record locks over the whole file: unlike flock, their conversion is
// atomic, so a refused exclusive request leaves the shared lock exactly as it was.
namespace db {

class FolderLock
{
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    // Hands the held lock over (the open file keeps its lock).
    void takeOver(FolderLock &other) noexcept;

    // Opens (creating) `path` and takes the shared lock, waiting up to `timeoutMs` while another
    // copy holds it exclusively; throws the "in use" engine error when it stays taken.
    void acquireShared(const QString &path, int timeoutMs);
    // Turns the shared lock into an exclusive one at once, or throws the "in use" engine error
    // (keeping the shared lock) when another copy holds the folder. Requests nest: the lock
    // turns shared again when the outermost one ends.
    void makeExclusive();
    // Ends one makeExclusive(); the outermost end goes back to the shared lock.
    void makeShared();
    void release();
    bool isHeld() const { return m_fd >= 0; }

private:
    // One non-blocking request for a lock of `type` (F_RDLCK or F_WRLCK) over the whole file.
    bool setLock(short type) const;

    int m_fd = -1;
    int m_exclusiveDepth = 0;
    QString m_path;
};

} // namespace db
