#pragma once

#include <QByteArray>
#include <QtGlobal>

// A keyed byte scrambler for short texts (the mail password in the shared settings file, the
// code of the security file). It hides a text from a casual reader; it is no protection against
// anyone who has the program. Both directions advance the state with the scrambled byte, so
// Decrypt(Encrypt(t, k), k) == t for every byte sequence t and key k. The output may hold any
// byte value, a zero byte included.
QByteArray Encrypt(const QByteArray &Text, quint16 Key);
QByteArray Decrypt(const QByteArray &Text, quint16 Key);
