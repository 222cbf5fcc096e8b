/*
 * Hashes passwords into libsodium's Argon2id string format, and encrypts or decrypts single column
 * values with XChaCha20-Poly1305. The column key is derived from the connection's tables password
 * and a salt kept in the meta table, then cached on the connection. Each value gets its own random
 * nonce, and the lower-cased table and column names are bound to it as associated data. Every
 * entry point first starts libsodium once.
 */
#include "platform/db/Crypto.h"

#include "platform/db/EngineCode.h"
#include "platform/db/detail/ColumnCrypto.h"
#include "platform/db/detail/Connection.h"
#include "platform/db/detail/Meta.h"
#include "platform/errors/Exceptions.h"

#include <sodium.h>

namespace db {

namespace {

// Marker put in front of every encrypted blob; decryption refuses a blob that does not start with
// it.
constexpr char kMagic[] = {'K', '1'};
constexpr int kMagicSize = 2;

void initSodium()
{
    // The function-local static runs sodium_init once; a failed start is remembered, and every
    // later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw err::GeneralError(QStringLiteral("The cryptography library cannot start"));
}

// Because the names are bound to the ciphertext, a value copied into another column fails
// authentication; e.g. "Orders" and "Note" give "orders.note".
QByteArray associatedData(const QString &table, const QString &column)
{
    return (table.toLower() + QLatin1Char('.') + column.toLower()).toUtf8();
}

const QByteArray &columnKey(detail::Connection &conn)
{
    // Derived once per connection; later calls reuse the cached key.
    if (!conn.columnKey.isEmpty())
        return conn.columnKey;
    initSodium();
    const QString saltKey = QStringLiteral("column_salt");
    QByteArray salt = QByteArray::fromHex(detail::metaValue(conn, saltKey).toLatin1());
    // A missing salt, or one of the wrong length, is replaced by a fresh random one, which is
    // written back to the meta table.
    if (salt.size() != crypto_pwhash_SALTBYTES) {
        salt.resize(crypto_pwhash_SALTBYTES);
        randombytes_buf(salt.data(), size_t(salt.size()));
        detail::setMetaValue(conn, saltKey, QString::fromLatin1(salt.toHex()));
    }
    const QByteArray password = conn.tablesPassword.toUtf8();
    QByteArray key(crypto_aead_xchacha20poly1305_ietf_KEYBYTES, '\0');
    // A failed derivation is reported as std::bad_alloc.
    if (crypto_pwhash(reinterpret_cast<unsigned char *>(key.data()), size_t(key.size()),
                      password.constData(), size_t(password.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::bad_alloc();
    conn.columnKey = key;
    return conn.columnKey;
}

} // namespace

QString hashPassword(const QString &plain)
{
    initSodium();
    const QByteArray password = plain.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // The result is a NUL-terminated ASCII string that holds the algorithm, its limits and the
    // salt, so verifying needs nothing else.
    if (crypto_pwhash_str(hash, password.constData(), size_t(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::bad_alloc();
    return QString::fromLatin1(hash);
}

bool verifyPassword(const QString &hash, const QString &plain)
{
    initSodium();
    const QByteArray stored = hash.toLatin1();
    const QByteArray password = plain.toUtf8();
    // An empty stored hash never verifies and never reaches libsodium.
    return !stored.isEmpty()
        && crypto_pwhash_str_verify(stored.constData(), password.constData(),
                                    size_t(password.size()))
        == 0;
}

namespace detail {

SqlValue encryptColumn(Connection &conn, const QString &table, const QString &column,
                       const QString &plain)
{
    // An empty value is stored as empty text and is not encrypted.
    if (plain.isEmpty())
        return SqlValue::text(QString(QLatin1String("")));
    const QByteArray &key = columnKey(conn);
    const QByteArray message = plain.toUtf8();
    const QByteArray ad = associatedData(table, column);
    // Layout: marker, 24-byte nonce, ciphertext, 16-byte tag; e.g. a 3-byte UTF-8 value gives a 2
    // + 24 + 3 + 16 = 45-byte blob.
    QByteArray out(kMagicSize + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + message.size()
                       + crypto_aead_xchacha20poly1305_ietf_ABYTES,
                   '\0');
    std::copy(kMagic, kMagic + kMagicSize, out.begin());
    auto *nonce = reinterpret_cast<unsigned char *>(out.data() + kMagicSize);
    randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &written,
        reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()),
        reinterpret_cast<const unsigned char *>(ad.constData()), size_t(ad.size()), nullptr, nonce,
        reinterpret_cast<const unsigned char *>(key.constData()));
    return SqlValue::blob(out);
}

QString decryptColumn(Connection &conn, const QString &table, const QString &column,
                      const SqlValue &stored)
{
    // Text is returned as stored and NULL as empty text, which covers the empty text that
    // encryptColumn writes for empty input.
    if (stored.kind != SqlValue::Blob)
        return stored.isNull() ? QString(QLatin1String("")) : QString::fromUtf8(stored.bytes);
    const QByteArray &blob = stored.bytes;
    const int header = kMagicSize + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    const QByteArray &key = columnKey(conn);
    const QByteArray ad = associatedData(table, column);
    // Sized for ciphertext plus tag and clamped at zero for a short blob; it is cut to the
    // decrypted length afterwards.
    QByteArray plain(std::max<qsizetype>(0, blob.size() - header), '\0');
    unsigned long long length = 0;
    const auto *nonce = reinterpret_cast<const unsigned char *>(blob.constData() + kMagicSize);
    // A short blob, a wrong marker and a failed authentication are all reported as a wrong tables
    // password.
    if (blob.size() < header + int(crypto_aead_xchacha20poly1305_ietf_ABYTES)
        || !blob.startsWith(QByteArray(kMagic, kMagicSize))
        || crypto_aead_xchacha20poly1305_ietf_decrypt(
               reinterpret_cast<unsigned char *>(plain.data()), &length, nullptr,
               nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, size_t(blob.size() - header),
               reinterpret_cast<const unsigned char *>(ad.constData()), size_t(ad.size()), nonce,
               reinterpret_cast<const unsigned char *>(key.constData()))
            != 0)
        throw err::EngineError(EngineCode::WrongPassword,
                               QStringLiteral("The tables' password does not open the encrypted "
                                              "field '%1' of table '%2'")
                                   .arg(column, table));
    plain.resize(qsizetype(length));
    return QString::fromUtf8(plain);
}

} // namespace detail

} // namespace db
