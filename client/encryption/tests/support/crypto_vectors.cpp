#include "crypto_vectors.h"

#include "encryption/encoding.h"

#include <QFile>
#include <QJsonDocument>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tandry::testing {

QJsonObject cryptoVectors() {
    static const QJsonObject vectors = [] {
        QFile file(QStringLiteral(TANDRY_SOURCE_DIR "/client/encryption/tests/data/crypto.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read crypto.json");
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return vectors;
}

QString vectorText(const QString& section, const QString& field) {
    const QJsonValue value = cryptoVectors().value(section).toObject().value(field);
    if (!value.isString())
        qFatal("missing vector %s.%s", qPrintable(section), qPrintable(field));
    return value.toString();
}

QByteArray vectorBase64(const QString& section, const QString& field) {
    const auto bytes = decodeBase64(vectorText(section, field));
    if (!bytes)
        qFatal("vector %s.%s is not base64", qPrintable(section), qPrintable(field));
    return *bytes;
}

QByteArray vectorHex(const QString& section, const QString& field) {
    return QByteArray::fromHex(vectorText(section, field).toLatin1());
}

QByteArray vectorAccountSecret() {
    return vectorHex(QStringLiteral("accountSecret"), QStringLiteral("hex"));
}

RandomSource replayRandom(QByteArray bytes) {
    auto state = std::make_shared<std::pair<QByteArray, qsizetype>>(std::move(bytes), 0);
    return [state](unsigned char* out, std::size_t size) {
        auto& [data, offset] = *state;
        if (offset + qsizetype(size) > data.size())
            qFatal("replayRandom ran out of bytes");
        std::memcpy(out, data.constData() + offset, size);
        offset += qsizetype(size);
    };
}

} // namespace tandry::testing
