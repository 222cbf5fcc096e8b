#pragma once

#include <QIODevice>
#include <QString>

#include <sys/types.h>

#include <memory>
#include <vector>

// Files of exports, written all or nothing. The bytes go to a temporary file beside the target,
// every write checked; only a file written whole is flushed to the disk and renamed over the
// target. A failure at any point leaves the target exactly as it was and raises
// err::FileCreateError naming the file and the system's reason ("No space left on device").
//
//   ExportFile file(path);
//   QTextStream out(&file);            // or QPdfWriter, QImage::save, file.write(...)
//   ...
//   out.flush();
//   file.commit();
namespace report {

class ExportFile : public QIODevice
{
public:
    // Creates the temporary file; throws when the folder takes no file.
    explicit ExportFile(const QString &path);
    // Removes the temporary file unless the export was committed.
    ~ExportFile() override;
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    QString path() const { return m_path; }
    bool isSequential() const override { return true; }

    // Puts the file in place of the target; throws when a write failed or it cannot be done.
    void commit();
    // Raises the file's failure: the system's reason when a write failed, else `reason` (for a
    // writer that gave up on its own).
    [[noreturn]] void fail(const QString &reason) const;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    friend class ExportSeries;
    // Checks every write, flushes the file to the disk and closes it.
    void finish();
    // Renames the finished file over the target.
    void replaceTarget();
    [[noreturn]] void failWithErrno(int error) const;

    QString m_path;
    QByteArray m_temporary; // encoded for the system calls
    int m_fd = -1;
    QString m_failure; // the system's reason for the first write that failed
    bool m_committed = false;
};

// Several files written all or nothing, such as the pages of a picture export: each is written
// under a temporary name, and they are renamed into place only when all are written.
class ExportSeries
{
public:
    // The next file; write it before adding another.
    ExportFile &add(const QString &path);
    // Puts the files in place once every one is written whole; a failure before that leaves
    // every target as it was.
    void commit();

private:
    std::vector<std::unique_ptr<ExportFile>> m_files;
};

// The system call that writes bytes to a file (::write). Tests put one in its place that fails
// as a full disk does.
using WriteCall = ssize_t (*)(int fd, const void *data, size_t size);
void setWriteCallForTests(WriteCall call);

} // namespace report
