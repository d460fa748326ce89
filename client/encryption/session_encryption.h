#pragma once

#include "encryption/decrypted_message.h"
#include "encryption/encryption_cache.h"
#include "encryption/encryptors.h"
#include "encryption/normalized_message.h"
#include "encryption/server_message.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tandry {

// Seals and opens everything of one session: its messages, metadata, agent state and remote-call payloads.
// Opening never throws: a record that does not decode, open or validate gives null (an empty object for agent
// state), and one bad record never affects the others of its batch.
class SessionEncryption {
public:
    SessionEncryption(QString sessionId, std::shared_ptr<const Encryptor> encryptor,
                      std::shared_ptr<EncryptionCache> cache);

    const QString& sessionId() const { return sessionId_; }
    const Encryptor& encryptor() const { return *encryptor_; }
    const std::shared_ptr<const Encryptor>& encryptorShared() const { return encryptor_; }

    // Server messages ({id, seq, localId?, content: {t, c}, createdAt}) in, decrypted records out, same
    // length and order; a null entry (or one that is not an object with a text id) gives nullopt. All
    // envelopes of the batch are opened in one call. A message whose text is not base64 gets null content
    // like one that does not open, and is cached so it is not tried again.
    QList<std::optional<DecryptedMessage>> decryptMessages(const QList<QJsonValue>& messages) const;
    std::optional<DecryptedMessage> decryptMessage(const QJsonValue& message) const;

    // The bulk path for opening a session: the same messages in, and out, for each, its identity and its
    // record read straight into the message to show (readRecordText), with no QJsonValue tree in between.
    // `readable` is false exactly where decryptMessages gives null content.
    struct OpenedMessage {
        QString id;
        double seq = 0;
        std::optional<QString> localId;
        double createdAt = 0;
        bool readable = false;
        std::optional<NormalizedMessage> message; // nullopt: unreadable, invalid, or never shown
    };
    QList<std::optional<OpenedMessage>> openMessages(const QList<QJsonValue>& messages) const;
    // The same for messages read from the server's answer with readMessagesPage.
    QList<std::optional<OpenedMessage>> openMessages(const QList<ServerMessage>& messages) const;
    std::optional<OpenedMessage> openMessage(const QJsonValue& message) const;

    QString encryptRawRecord(const QJsonValue& record) const;
    QString encryptRaw(const QJsonValue& value) const;
    std::optional<QJsonValue> decryptRaw(QStringView text) const;

    // Metadata valid under MetadataSchema (fields outside it dropped), or nullopt. Only successes are cached.
    std::optional<QJsonValue> decryptMetadata(qint64 version, QStringView text) const;

    // Agent state valid under AgentStateSchema, or an empty object when there is no text or nothing valid.
    QJsonValue decryptAgentState(qint64 version, const std::optional<QString>& text) const;

private:
    QString sessionId_;
    std::shared_ptr<const Encryptor> encryptor_;
    std::shared_ptr<EncryptionCache> cache_;
};

} // namespace tandry
