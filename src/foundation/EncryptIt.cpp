/*
 * Both directions share one loop. It XORs each byte with the high byte of a 16-bit state seeded
 * from the key, then advances the state from the ciphertext byte, so encrypting and decrypting
 * move through identical states.
 */
#include "foundation/EncryptIt.h"

namespace {

// Multiplier and addend of the Type 1 font encryption step that this scrambler uses.
constexpr quint32 kMultiplier = 52845;
constexpr quint32 kAddend = 22719;

enum class Direction { Encrypt, Decrypt };

QByteArray scramble(const QByteArray &Text, quint16 Key, Direction direction)
{
    QByteArray out(Text.size(), Qt::Uninitialized);
    quint16 state = Key;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const auto in = static_cast<quint8>(Text[i]);
        const auto result = static_cast<quint8>(in ^ (state >> 8));
        out[i] = static_cast<char>(result);
        // Encrypt feeds back its output byte and Decrypt feeds back its input byte; in both
        // directions that is the ciphertext.
        const quint8 scrambled = direction == Direction::Encrypt ? result : in;
        state = static_cast<quint16>((scrambled + state) * kMultiplier + kAddend);
    }
    return out;
}

} // namespace

QByteArray Encrypt(const QByteArray &Text, quint16 Key)
{
    return scramble(Text, Key, Direction::Encrypt);
}

QByteArray Decrypt(const QByteArray &Text, quint16 Key)
{
    return scramble(Text, Key, Direction::Decrypt);
}
