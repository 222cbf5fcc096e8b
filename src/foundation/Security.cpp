/*
 * Reads and writes the one-record security file through TSDB, always with the module-level Record
 * as its buffer. CreateSecurityFile and SaveSecurity fill in only the fields they set before
 * rewriting the record, and LoadSecurity copies the switch and code out. Each write runs inside
 * guarded, so an exception surfaces as a message box instead of propagating.
 */
#include "foundation/Security.h"

#include "foundation/Config.h"
#include "foundation/EncryptIt.h"
#include "foundation/Installation.h"
#include "foundation/SDB.h"
#include "foundation/VelFile.h"
#include "platform/ui/DialogService.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <exception>

std::unique_ptr<TSecure> Secure;

namespace {

// The module's one record buffer: an operation fills only what it reads or sets, so a field it
// does not touch keeps what the previous operation left (SaveSecurity on a missing file writes
// the version last seen).
SecurityRecord Record {};

constexpr char kCodeSource[] = "Kvelo";

QString securityPath()
{
    return AppConfig->DataDir + SecurityFileName;
}

template<size_t N> QString readText(quint8 length, const char (&text)[N])
{
    // A damaged length is clipped to the field size: a CodeLength of 200 reads only the six bytes
    // of Code.
    return QString::fromLatin1(text, std::min<qsizetype>(length, N));
}

template<size_t N> void writeText(quint8 &length, char (&text)[N], const QByteArray &value)
{
    // A value longer than the field is cut to N bytes; no terminator is written, because the
    // length byte carries the size.
    length = static_cast<quint8>(std::min<qsizetype>(value.size(), N));
    std::memcpy(text, value.constData(), length);
}

char *buffer()
{
    return reinterpret_cast<char *>(&Record);
}

// Runs one write of the security file; any exception is shown as its message.
template<typename Steps> void guarded(Steps steps)
{
    try {
        steps();
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(QString::fromUtf8(e.what()));
    }
}

} // namespace

void CreateSecurityFile(const QString &folder)
{
    guarded([&folder] {
        TSDB sdb;
        sdb.Open(buffer(), folder.isEmpty() ? securityPath() : folder + SecurityFileName, false,
                 sizeof(SecurityRecord));
        writeText(Record.VersionLength, Record.Version, "1.00");
        Record.Enabled = 0;
        // The installation's SecurityFileKey scrambles kCodeSource, and the result is stored cut
        // to the six-byte Code field.
        const QByteArray code = Encrypt(kCodeSource, Installation().SecurityFileKey);
        writeText(Record.CodeLength, Record.Code, code);
        sdb.WriteCurrent(buffer());
        sdb.Close();
    });
}

void EnsureSecurityFile()
{
    const QString inDataDir = securityPath();
    const QString inAppDir = AppDir + SecurityFileName;
    // The program folder's copy is moved only when the data folder has none, so an existing
    // data-folder file is never replaced.
    if (QFileInfo::exists(inAppDir) && !QFileInfo::exists(inDataDir))
        MoveFileReplace(inAppDir, inDataDir);
    if (!QFileInfo::exists(inDataDir))
        CreateSecurityFile();
}

void LoadSecurity(TSecure &Secure)
{
    TSDB sdb;
    sdb.Open(buffer(), securityPath(), true, sizeof(SecurityRecord));
    if (sdb.Error == 0) {
        Secure.Enabled = Record.Enabled != 0;
        Secure.Code = readText(Record.CodeLength, Record.Code);
    } else {
        // Code is left unchanged here, so a failed read keeps whatever code Secure already held.
        Secure.Enabled = true;
    }
    sdb.Close();
}

void SaveSecurity(const TSecure &Secure)
{
    guarded([&] {
        TSDB sdb;
        // Open reads the stored record into Record first, so the version bytes written back are
        // the file's own. If the file was just created, they are whatever Record last held.
        sdb.Open(buffer(), securityPath(), false, sizeof(SecurityRecord));
        Record.Enabled = Secure.Enabled ? 1 : 0;
        writeText(Record.CodeLength, Record.Code, Secure.Code.left(6).toLatin1());
        sdb.WriteCurrent(buffer());
        sdb.Close();
    });
}
