#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Zip archives for the backup, its restore and the starter archive of new site folders.
// Every operation reports through a Result that a caller can show as it stands; nothing throws
// except what the progress callback itself throws, which passes to the caller after the
// operation has been undone.
namespace archive {

// Codes below 100 are the zip library's own error codes (its text opens the message);
// the codes from 100 on are this layer's.
enum Code : int {
    Ok = 0,
    Cancelled = 32, // the progress callback asked to stop
    UnsafeEntry = 100, // an entry's name would climb out of the target folder
};

struct Result
{
    int code = Ok;
    QString message;

    bool ok() const { return code == Ok; }
};

// A file to add and the name it gets inside the archive.
struct SourceFile
{
    QString path;
    QString storedName;
};

struct AddOptions
{
    int level = 9; // deflate level 1..9; 0 stores every file
    // Files whose suffix (the text after the last dot, any letter case) is listed here are
    // stored as they are: they are compressed already.
    QStringList storedSuffixes;
};

struct Entry
{
    QString name;
    qint64 size = 0;
    qint64 compressedSize = 0;
    bool compressed = false;
};

// Called now and then with the share of the work done (0..1), on the calling thread, so the
// caller can keep its window painted. Returning false cancels the operation.
using Progress = std::function<bool(double done)>;

class ZipArchive
{
public:
    explicit ZipArchive(QString fileName);

    const QString &fileName() const { return m_fileName; }

    // Adds the files, creating the archive when it does not exist; an entry of the same name is
    // replaced. The archive on disk changes only when the whole add succeeds.
    Result add(const QList<SourceFile> &files, const AddOptions &options,
               const Progress &progress = {}) const;

    Result list(QList<Entry> &entries) const;

    // Writes every file entry under its bare name (folder parts dropped) into `targetFolder`,
    // which must exist; existing files are overwritten. All or nothing: an unsafe entry name
    // (absolute, drive letter, "..") or content above maxUnpackedSize() refuses the archive
    // before anything is written; a damaged entry or a cancel leaves the folder as it was.
    Result extract(const QString &targetFolder, const Progress &progress = {}) const;

private:
    QString m_fileName;
};

} // namespace archive
