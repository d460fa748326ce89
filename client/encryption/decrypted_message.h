#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace tandry {

// A session message as it comes out of decryption, before normalization.
struct DecryptedMessage {
    QString id;
    double seq = 0;
    std::optional<QString> localId;
    QJsonValue content =
        QJsonValue::Null; // the opened record; null when it did not open or was not encrypted
    double createdAt = 0;
    // The opened JSON text, kept instead of `content` by the bulk path (SessionEncryption::openMessages),
    // which reads records without building a QJsonValue tree; empty otherwise.
    QByteArray plaintext = {};

    bool operator==(const DecryptedMessage&) const = default;
};

} // namespace tandry
