/*
 * Wraps libzip to add files to an archive, list its entries and unpack them into a folder, turning
 * each library error into a Result whose message opens with the library's own text. Each operation
 * opens its own handle through openArchive, and a unique_ptr discards that handle unless add's
 * zip_close succeeds, so a half-made change is not written. ProgressRelay carries the caller's
 * Progress into add's C callbacks and into extract's read loop. An exception thrown by the
 * callback is kept and thrown again only after the work has been dropped. Extract checks every
 * name and the total size before it makes any file, and it commits its QSaveFiles only after every
 * entry has been read.
 */
#include "platform/zip/ZipArchive.h"

#include "platform/zip/UnpackLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace archive {

namespace {

// Deflate shrinks a school's database and settings about ten-fold; a hundred-fold leaves room for
// files full of empty pages, while a zip bomb expands a thousand-fold and more.
constexpr qint64 kMaxExpansion = 100;
// Any archive may unpack to this much, so small backups of nearly empty folders always pass.
constexpr qint64 kMinUnpackedLimit = qint64(16) << 20;
// No archive may unpack to more: far above a real school's database, which holds a few tens of
// megabytes after years of use.
constexpr qint64 kMaxUnpackedLimit = qint64(1) << 30;

// Builds the TooLarge result from the bytes planned or reached and the cap from maxUnpackedSize,
// for example 20000000 against 16777216 for a 20 MB plan from a small archive.
Result tooLarge(qint64 size, qint64 limit)
{
    return {TooLarge,
            QStringLiteral("The archive would unpack to more than %1 bytes; at most %2 "
                           "are allowed for it")
                .arg(size)
                .arg(limit)};
}

// A temporary zip_error_t gives the library's text for a bare code; the text is copied into the
// QString before zip_error_fini releases it.
QString libraryText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// For codes that come without a zip_error_t: zip_open's out-parameter, or the codes this file
// picks for its own checks. The message reads "<library text>: <subject>".
Result failure(int code, const QString &subject)
{
    return {code, libraryText(code) + QStringLiteral(": ") + subject};
}

// For errors the library keeps in a zip_error_t. This does not release the error: add's source
// branch calls zip_error_fini itself, and errors from zip_get_error belong to the archive.
Result failure(zip_error_t *error, const QString &subject)
{
    return {zip_error_code_zip(error),
            QString::fromUtf8(zip_error_strerror(error)) + QStringLiteral(": ") + subject};
}

// Runs the caller's progress callback for the library's C callbacks: an exception must not
// cross them, so it is kept, the work is cancelled and the exception is thrown again later.
class ProgressRelay
{
public:
    // Holds a reference, so the Progress must outlive the relay; both callers pass their own
    // parameter, which does.
    explicit ProgressRelay(const Progress &progress) : m_progress(progress) { }

    // Returns whether the work may go on. With no callback it returns true. A false return or a
    // thrown exception sets m_stop, and after that the callback is not called again and false
    // comes back every time.
    bool report(double done)
    {
        if (!m_progress || m_stop)
            return !m_stop;
        try {
            m_stop = !m_progress(done);
        } catch (...) {
            m_exception = std::current_exception();
            m_stop = true;
        }
        return !m_stop;
    }
    // Polled by add's cancel callback, since libzip's progress callback cannot return a verdict.
    bool stopped() const { return m_stop; }
    // Does nothing when the stop came from a false return, which leaves the caller to return its
    // own cancel result.
    void rethrow() const
    {
        if (m_exception)
            std::rethrow_exception(m_exception);
    }

private:
    const Progress &m_progress;
    bool m_stop = false;
    std::exception_ptr m_exception;
};

// zip_discard frees the handle without writing pending changes, so any early return leaves the
// file on disk as it was.
struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveCloser>;

// archive is null whenever result is not ok.
struct OpenResult
{
    ArchiveHandle archive;
    Result result;
};

// zip_open signals failure by a null handle and a code in its out-parameter; the path goes through
// QFile::encodeName for the local file-name encoding.
OpenResult openArchive(const QString &fileName, int flags)
{
    int code = ZIP_ER_OK;
    zip_t *archive = zip_open(QFile::encodeName(fileName).constData(), flags, &code);
    if (!archive)
        return {nullptr, failure(code, fileName)};
    return {ArchiveHandle(archive), {}};
}

// Level 0 or below stores every file. Otherwise the text after the last dot is compared ignoring
// case: "photo.JPG" is stored when "jpg" is listed, and "backup.tar.gz" is judged on "gz".
bool storedAsIs(const QString &name, const AddOptions &options)
{
    return options.level <= 0
        || options.storedSuffixes.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive);
}

// The file name an entry is written under, or an empty text for a folder entry. Backslashes
// count as folder separators, since archives made on Windows may use them.
struct EntryTarget
{
    // The last part of the name. It is empty when the name ends in a separator, which marks a
    // folder entry.
    QString bareName;
    // Set for names that must not be written; extract refuses the whole archive on one.
    bool unsafe = false;
};

// For "sub\file.txt" the parts are {"sub", "file.txt"} and the bare name is "file.txt". For
// "docs/" the bare name is empty, so the entry is skipped. "/etc/x", "C:x" and any name with a
// ".." part are refused, and so is any name whose second character is a colon after a letter. A
// last part of "." is refused because it names the folder itself.
EntryTarget targetOf(const QString &entryName)
{
    QString path = entryName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const bool drive = path.size() >= 2 && path[0].isLetter() && path[1] == QLatin1Char(':');
    const QStringList parts = path.split(QLatin1Char('/'));
    if (absolute || drive || parts.contains(QStringLiteral("..")))
        return {{}, true};
    const QString bare = parts.last();
    return {bare, bare == QStringLiteral(".")};
}

// An entry accepted by extract's first pass. declaredSize, from the entry's header, caps how many
// bytes the read loop takes from it.
struct PlannedEntry
{
    zip_uint64_t index;
    QString entryName;
    QString targetPath;
    qint64 declaredSize;
};

} // namespace

ZipArchive::ZipArchive(QString fileName) : m_fileName(std::move(fileName)) { }

// Every source must be a readable regular file before the archive is opened, so a missing file
// fails without touching the archive. Sources are only queued here. The files are read and
// compressed inside zip_close, and the progress and cancel callbacks run there too; any return
// before it discards the handle.
Result ZipArchive::add(const QList<SourceFile> &files, const AddOptions &options,
                       const Progress &progress) const
{
    for (const SourceFile &file : files) {
        const QFileInfo info(file.path);
        if (!info.isFile() || !info.isReadable())
            return failure(ZIP_ER_OPEN, file.path);
    }
    OpenResult opened = openArchive(m_fileName, ZIP_CREATE);
    if (!opened.result.ok())
        return opened.result;
    zip_t *archive = opened.archive.get();

    for (const SourceFile &file : files) {
        zip_error_t error;
        zip_error_init(&error);
        // Start 0 and length -1 take the whole file; the file is read only when the archive is
        // closed.
        zip_source_t *source
            = zip_source_file_create(QFile::encodeName(file.path).constData(), 0, -1, &error);
        if (!source) {
            Result result = failure(&error, file.path);
            zip_error_fini(&error);
            return result;
        }
        const zip_int64_t index = zip_file_add(archive, file.storedName.toUtf8().constData(),
                                               source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        // A source the archive did not take stays the caller's to free; after a successful add the
        // archive owns it.
        if (index < 0) {
            zip_source_free(source);
            return failure(zip_get_error(archive), file.storedName);
        }
        const bool stored = storedAsIs(file.storedName, options);
        // Levels above 9 are capped, so level 12 deflates at 9. Stored entries take level 0.
        if (zip_set_file_compression(archive, zip_uint64_t(index),
                                     stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     stored ? 0 : zip_uint32_t(std::min(options.level, 9)))
            != 0)
            return failure(zip_get_error(archive), file.storedName);
    }

    // The relay must outlive zip_close, because both callbacks get its address as their state.
    ProgressRelay relay(progress);
    if (progress) {
        // The progress callback runs each time the share done grows by 0.01 and returns nothing,
        // so a stop reaches the library through the cancel callback, which makes zip_close fail.
        zip_register_progress_callback_with_state(
            archive, 0.01,
            [](zip_t *, double done, void *state) {
                static_cast<ProgressRelay *>(state)->report(done);
            },
            nullptr, &relay);
        zip_register_cancel_callback_with_state(
            archive,
            [](zip_t *, void *state) {
                return static_cast<ProgressRelay *>(state)->stopped() ? 1 : 0;
            },
            nullptr, &relay);
    }
    // The error is read before the reset because discarding the handle frees it; the kept
    // exception is thrown only after the discard, so the archive is left unchanged.
    if (zip_close(archive) != 0) {
        Result result = failure(zip_get_error(archive), m_fileName);
        opened.archive.reset();
        relay.rethrow();
        return result;
    }
    (void)opened.archive.release();
    return {};
}

// entries is cleared first, so after a failure it holds the entries read so far. An entry counts
// as compressed whenever its method is anything but store.
Result ZipArchive::list(QList<Entry> &entries) const
{
    entries.clear();
    OpenResult opened = openArchive(m_fileName, ZIP_RDONLY);
    if (!opened.result.ok())
        return opened.result;
    zip_t *archive = opened.archive.get();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
            return failure(zip_get_error(archive), m_fileName);
        entries.append({QString::fromUtf8(stat.name), qint64(stat.size), qint64(stat.comp_size),
                        stat.comp_method != ZIP_CM_STORE});
    }
    return {};
}

// A 2 MB archive may unpack to 200 MB. A 100 KB archive would allow 10 MB and is raised to 16 MiB.
// A 20 MB archive would allow 2 GB and is lowered to 1 GiB.
qint64 maxUnpackedSize(qint64 archiveSize)
{
    return std::clamp(archiveSize * kMaxExpansion, kMinUnpackedLimit, kMaxUnpackedLimit);
}

// Two passes. The first stats every entry, refuses an unsafe name and checks the declared total
// against the limit before any file is made. The second reads each entry into a QSaveFile. Files
// are committed only after every entry has been read, so any return in between drops the
// uncommitted QSaveFiles and the folder keeps its old files.
Result ZipArchive::extract(const QString &targetFolder, const Progress &progress) const
{
    if (!QFileInfo(targetFolder).isDir())
        return failure(ZIP_ER_NOENT, targetFolder);
    OpenResult opened = openArchive(m_fileName, ZIP_RDONLY);
    if (!opened.result.ok())
        return opened.result;
    zip_t *archive = opened.archive.get();

    const QDir target(targetFolder);
    std::vector<PlannedEntry> planned;
    // A double, so a sum of huge declared sizes cannot wrap around; it is also the denominator of
    // the progress share.
    double total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
            return failure(zip_get_error(archive), m_fileName);
        const QString name = QString::fromUtf8(stat.name);
        const EntryTarget entryTarget = targetOf(name);
        if (entryTarget.unsafe)
            return {UnsafeEntry,
                    QStringLiteral("Entry refused, it would be written outside the folder: ")
                        + name};
        if (entryTarget.bareName.isEmpty())
            continue;
        planned.push_back(
            {zip_uint64_t(i), name, target.filePath(entryTarget.bareName), qint64(stat.size)});
        total += double(stat.size);
    }
    // The cap is derived from the archive's size on disk, not from what its headers claim.
    const qint64 limit = maxUnpackedSize(QFileInfo(m_fileName).size());
    if (total > double(limit))
        return tooLarge(qint64(total), limit);

    ProgressRelay relay(progress);
    // Holds each finished but uncommitted file until every entry has been read.
    std::vector<std::unique_ptr<QSaveFile>> written;
    std::vector<char> buffer(64 * 1024);
    double done = 0;
    qint64 unpacked = 0;
    for (const PlannedEntry &entry : planned) {
        qint64 entryBytes = 0;
        auto out = std::make_unique<QSaveFile>(entry.targetPath);
        if (!out->open(QIODevice::WriteOnly))
            return failure(ZIP_ER_OPEN,
                           entry.targetPath + QStringLiteral(" (") + out->errorString()
                               + QLatin1Char(')'));
        zip_file_t *in = zip_fopen_index(archive, entry.index, 0);
        if (!in)
            return failure(zip_get_error(archive), entry.entryName);
        zip_int64_t read;
        while ((read = zip_fread(in, buffer.data(), buffer.size())) > 0) {
            entryBytes += read;
            unpacked += read;
            // The per-entry check catches data that runs past its header's declared size. The
            // running total catches an archive whose small declarations hid a larger content.
            if (entryBytes > entry.declaredSize || unpacked > limit) {
                zip_fclose(in);
                return tooLarge(unpacked, limit);
            }
            if (out->write(buffer.data(), read) != read) {
                zip_fclose(in);
                return failure(ZIP_ER_WRITE, entry.targetPath);
            }
            done += double(read);
            // The share is bytes read over the declared total; an archive of empty files reports
            // 1.0.
            if (!relay.report(total > 0 ? done / total : 1.0)) {
                zip_fclose(in);
                // The callback's exception takes precedence over the cancel result; the QSaveFiles
                // are dropped either way.
                relay.rethrow();
                return failure(ZIP_ER_CANCELLED, m_fileName);
            }
        }
        // A negative read is an error from the entry, such as damaged data. It is taken before
        // zip_fclose frees the file.
        if (read < 0) {
            Result result = failure(zip_file_get_error(in), entry.entryName);
            zip_fclose(in);
            return result;
        }
        zip_fclose(in);
        written.push_back(std::move(out));
    }
    for (const auto &out : written) {
        if (!out->commit())
            return failure(ZIP_ER_WRITE, out->fileName());
    }
    return {};
}

} // namespace archive
