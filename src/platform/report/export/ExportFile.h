#pragma once

#include <QIODevice>
#include <QString>

#include <sys/types.h>

#include <memory>
#include <vector>

// Files of exports, written all or nothing. The bytes go to an unnamed temporary file in the
// target's folder (a hidden, locked one where the file system has no unnamed files), every write
// checked; only a file written whole is flushed to the disk and renamed over the target. A
// failure at any point leaves the target exactly as it was and raises err::FileCreateError
// naming the file and the system's reason ("No space left on device"). A program killed while
// it writes leaves no part of the report behind: an unnamed file vanishes with it, and the next
// export into the folder removes the hidden files and folders that no running export holds.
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
    // Drops the temporary file unless the export was committed.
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
    // A file reported as `path` and put in place as `placeAs` (a series' own folder).
    ExportFile(const QString &path, const QByteArray &placeAs);
    void create();
    [[noreturn]] void failWithErrno(int error) const;

    QString m_path;
    QByteArray m_placeAs; // encoded for the system calls
    QByteArray m_named; // the hidden temporary file's name; empty while the file is unnamed
    int m_fd = -1;
    QString m_failure; // the system's reason for the first write that failed
};

// Several files written all or nothing, such as the pages of a picture export, all in the folder
// of the first. Each is written whole into a hidden folder beside the targets before the next is
// started, so few files are open whatever their number; once all are written they are renamed
// into place, the files they replace moved aside first and put back when a rename fails. A plan
// of the renames, written into the hidden folder first, lets the next export put back what a
// series killed during its renames had moved aside.
class ExportSeries
{
public:
    // Creates the hidden folder beside `firstPath`; throws when the folder takes none.
    explicit ExportSeries(const QString &firstPath);
    // Removes the hidden folder and what is left in it.
    ~ExportSeries();
    ExportSeries(const ExportSeries &) = delete;
    ExportSeries &operator=(const ExportSeries &) = delete;

    // The next file; the one before it is finished first.
    ExportFile &add(const QString &path);
    // Puts the files in place once every one is written whole; a failure leaves every target as
    // it was.
    void commit();

private:
    static QByteArray stagedName(std::size_t index);
    void finishCurrent();
    // Records the renames of commit(); throws when it cannot.
    void writePlan();
    // Puts back the first `count` targets, in reverse order.
    void restore(std::size_t count);

    QString m_firstPath;
    QByteArray m_folder;
    int m_folderFd = -1;
    std::unique_ptr<ExportFile> m_current;
    struct Entry
    {
        QString path;
        QByteArray target;
        QByteArray staged; // in the hidden folder
        bool aside; // the file it replaces waits in the hidden folder
        bool placed;
    };
    std::vector<Entry> m_entries;
};

// The system call that writes bytes to a file (::write). Tests put one in its place that fails
// as a full disk does.
using WriteCall = ssize_t (*)(int fd, const void *data, size_t size);
void setWriteCallForTests(WriteCall call);

} // namespace report
