#pragma once

#include "encryption/random_source.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace tandry::testing {

// The independent implementation's vectors (tests/data/crypto.json).
QJsonObject cryptoVectors();

// A field of one vector section: text as given, or decoded from standard base64 / hex.
QString vectorText(const QString& section, const QString& field);
QByteArray vectorBase64(const QString& section, const QString& field);
QByteArray vectorHex(const QString& section, const QString& field);

// The account secret 00 01 ... 1f of the vectors.
QByteArray vectorAccountSecret();

// A random source that hands out the given bytes in order and fails the test (aborts) when they run out.
RandomSource replayRandom(QByteArray bytes);

} // namespace tandry::testing
