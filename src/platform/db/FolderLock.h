#pragma once

#include <QString>

// The running-copy lock of a data folder: a shared lock on one file while a copy is connected,
// taken exclusively by the operations that need the data to themselves.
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
    // (keeping the shared lock) when another copy holds the folder.
    void makeExclusive();
    // Back to the shared lock after makeExclusive().
    void makeShared(int timeoutMs);
    void release();
    bool isHeld() const { return m_fd >= 0; }

private:
    bool lockShared(int timeoutMs);

    int m_fd = -1;
    QString m_path;
};

} // namespace db
