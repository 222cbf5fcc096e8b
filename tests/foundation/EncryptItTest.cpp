/*
 * Checks the Encrypt and Decrypt pair in three ways: fixed outputs for known inputs, a round trip
 * of every byte value at each of four positions under three keys with the length kept, and that
 * decrypting under a neighbouring key does not give the text back.
 */
#include "foundation/EncryptIt.h"

#include <gtest/gtest.h>

TEST(EncryptIt, MatchesKnownAnswers)
{
    EXPECT_EQ(Encrypt("Kestrova", 0x1234).toHex(), QByteArray("59d1bb5721683bba"));
    EXPECT_EQ(Encrypt(QByteArray("\x00\xff\r\n", 4), 55665).toHex(), QByteArray("d929e2cf"));
    EXPECT_EQ(Decrypt(QByteArray::fromHex("59d1bb5721683bba"), 0x1234), QByteArray("Kestrova"));
}

TEST(EncryptIt, DecryptUndoesEncryptForEveryByteAtEveryPosition)
{
    EXPECT_EQ(Encrypt({}, 7), QByteArray());
    // Keys 0 and 0xffff are the two ends of the quint16 range, so the round trip is checked at
    // both extremes as well as at an ordinary key.
    for (const quint16 key : {quint16(0), quint16(0x1234), quint16(0xffff)}) {
        for (int value = 0; value < 256; ++value) {
            const QByteArray one(1, static_cast<char>(value));
            EXPECT_EQ(Decrypt(Encrypt(one, key), key), one);
            for (int position = 0; position < 4; ++position) {
                QByteArray text("abcd");
                text[position] = static_cast<char>(value);
                const QByteArray scrambled = Encrypt(text, key);
                ASSERT_EQ(scrambled.size(), text.size());
                EXPECT_EQ(Decrypt(scrambled, key), text) << key << ' ' << value << ' ' << position;
            }
        }
    }
}

TEST(EncryptIt, AnotherKeyDoesNotReadBack)
{
    EXPECT_NE(Decrypt(Encrypt("secret", 100), 101), QByteArray("secret"));
}
