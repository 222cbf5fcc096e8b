#pragma once

#include <QFile>
#include <QString>

#include <memory>

// A file of fixed-size records, opened for one record at a time: Open reads the first record,
// WriteCurrent rewrites it in place. Several copies of the program may open the same file; the
// file is locked while open (shared for reading, exclusive for writing), so a second copy that
// tries to open it while another writes gets the access message instead of the record.
class TSDB
{
public:
    QString FileName;
    std::unique_ptr<QFile> Stream; // none after a failed open
    qint16 Error = 0; // 0 when Open read one whole record, -1 otherwise
    int RecSize = 0;

    // Opens the file, or creates it empty when it does not exist, and reads up to RecSize bytes
    // of its start into Buffer. A failure shows "An Error Occurred: could not access " + the
    // file name and leaves the object without a stream.
    void Open(char *Buffer, const QString &FileName, bool ReadOnly, int RecSize);
    // Writes RecSize bytes of Buffer over the record that Open read (at offset 0 when Open read
    // less than a whole record). A failure shows "An Error Occurred: could not write to file: " +
    // the file name.
    void WriteCurrent(const char *Buffer);
    void Close();
};
