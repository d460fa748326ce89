/*
 * Opens a session's messages, metadata and agent state, asking the shared cache before doing any
 * decryption. Messages have two routes: decryptMessages() returns and caches parsed JSON content,
 * while openMessages() returns read records and caches the opened text. Both share one set of
 * cache entries, so withContent() and openedFromCache() translate what the other route stored.
 * Results stand at the positions of their inputs, and a message that cannot be opened is cached
 * with null content, whereas metadata or agent state that fails is not cached.
 */
#include "encryption/session_encryption.h"

#include "encryption/encoding.h"
#include "encryption/json.h"
#include "encryption/json_text.h"
#include "encryption/session_documents.h"

#include <QJsonObject>

namespace tandry {

namespace {

DecryptedMessage recordOf(const QJsonObject& message, QJsonValue content) {
    const QJsonValue localId = message.value(QLatin1String("localId"));
    return DecryptedMessage{message.value(QLatin1String("id")).toString(),
                            message.value(QLatin1String("seq")).toDouble(),
                            localId.isString() ? std::optional(localId.toString()) : std::nullopt,
                            std::move(content), message.value(QLatin1String("createdAt")).toDouble()};
}

// A cached record as decryptMessages gives it: the bulk path caches the opened text only.
DecryptedMessage withContent(DecryptedMessage record) {
    // Text is present only when openMessages() stored the record. It is parsed on each such hit,
    // as the parsed form is not written back, and text that does not parse becomes null content.
    if (!record.plaintext.isEmpty()) {
        record.content = parseJsonPlaintext(record.plaintext).value_or(QJsonValue(QJsonValue::Null));
        record.plaintext.clear();
    }
    return record;
}

// The record starts with null content and no plaintext. Cached like this, it stands for a message
// that gave nothing readable.
DecryptedMessage recordOf(const ServerMessage& message) {
    return DecryptedMessage{message.id.value_or(QString()), message.seq, message.localId, QJsonValue::Null,
                            message.createdAt};
}

SessionEncryption::OpenedMessage opened(const DecryptedMessage& record, RecordReading reading) {
    return {record.id,        record.seq,       record.localId,
            record.createdAt, reading.readable, std::move(reading.message)};
}

// The plaintext must be tested first: records stored by openMessages() have null content even when
// they opened well. Null content without plaintext means there is nothing to read. Content stored
// by decryptMessages() is written back to JSON text, so that readRecordText() handles both forms.
SessionEncryption::OpenedMessage openedFromCache(const DecryptedMessage& record) {
    if (!record.plaintext.isEmpty())
        return opened(record, readRecordText(record.id, record.localId, record.createdAt, record.plaintext));
    if (record.content.isNull())
        return opened(record, {});
    return opened(record,
                  readRecordText(record.id, record.localId, record.createdAt, toJson(record.content)));
}

// The opened text of one base64 envelope, or nullopt when it is not base64 or does not open.
std::optional<QByteArray> openText(const Encryptor& encryptor, QStringView text) {
    const std::optional<QByteArray> envelope = decodeBase64(text);
    if (!envelope)
        return std::nullopt;
    // The encryptor works on batches, so this passes a list of one; value(0) gives nullopt should
    // the answer be empty.
    return encryptor.open({*envelope}).value(0);
}

} // namespace

// Both pointers are used without a check, so neither may be null. The cache finds messages by
// message id alone, but metadata and agent state by session id and version.
SessionEncryption::SessionEncryption(QString sessionId, std::shared_ptr<const Encryptor> encryptor,
                                     std::shared_ptr<EncryptionCache> cache)
    : sessionId_(std::move(sessionId))
    , encryptor_(std::move(encryptor))
    , cache_(std::move(cache)) {
}

// pending and envelopes grow together: envelopes[k] belongs to messages[pending[k]]. With message
// 0 cached, 1 and 3 encrypted and 2 lacking an id, pending is {1, 3}, the second opened value goes
// to results[3], and results[2] stays nullopt.
QList<std::optional<DecryptedMessage>>
SessionEncryption::decryptMessages(const QList<QJsonValue>& messages) const {
    QList<std::optional<DecryptedMessage>> results(messages.size());
    QList<qsizetype> pending;
    QList<QByteArray> envelopes;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QJsonObject message = messages[i].toObject();
        const QJsonValue idValue = message.value(QLatin1String("id"));
        if (!idValue.isString())
            continue; // null, or not a message at all
        const QString id = idValue.toString();
        if (auto cached = cache_->getCachedMessage(id)) {
            results[i] = withContent(std::move(*cached));
            continue;
        }
        const QJsonObject content = message.value(QLatin1String("content")).toObject();
        const auto envelope = content.value(QLatin1String("t")).toString() == QLatin1String("encrypted")
                                  ? decodeBase64(content.value(QLatin1String("c")).toString())
                                  : std::nullopt;
        // Content that is not marked encrypted, or is not base64, gives a record with null
        // content. Caching it spares the next call the same attempt.
        if (!envelope) {
            results[i] = recordOf(message, QJsonValue::Null);
            cache_->setCachedMessage(id, *results[i]);
            continue;
        }
        pending.append(i);
        envelopes.append(*envelope);
    }
    if (pending.isEmpty())
        return results;
    const QList<std::optional<QJsonValue>> opened = encryptor_->decrypt(envelopes);
    for (qsizetype k = 0; k < pending.size(); ++k) {
        const QJsonObject message = messages[pending[k]].toObject();
        // value(k) yields nullopt past the end of the answer, so a missing result is treated like
        // an envelope that failed to open: null content, cached as well.
        DecryptedMessage record = recordOf(message, opened.value(k).value_or(QJsonValue(QJsonValue::Null)));
        cache_->setCachedMessage(record.id, record);
        results[pending[k]] = std::move(record);
    }
    return results;
}

QList<std::optional<SessionEncryption::OpenedMessage>>
SessionEncryption::openMessages(const QList<QJsonValue>& messages) const {
    QList<ServerMessage> listed;
    listed.reserve(messages.size());
    for (const QJsonValue& message : messages)
        listed.append(serverMessageOf(message));
    return openMessages(listed);
}

// The first pass settles what needs no decryption: entries without an id, cached ones and
// unencrypted ones. The second opens the rest in chunks. The cache is consulted only in the first
// pass, so an uncached encrypted message listed twice is opened twice.
QList<std::optional<SessionEncryption::OpenedMessage>>
SessionEncryption::openMessages(const QList<ServerMessage>& messages) const {
    QList<std::optional<OpenedMessage>> results(messages.size());
    QList<qsizetype> pending; // positions of the envelopes still to open
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ServerMessage& message = messages[i];
        if (!message.id)
            continue; // null, or not a message at all
        if (auto cached = cache_->getCachedMessage(*message.id)) {
            results[i] = openedFromCache(*cached);
            continue;
        }
        if (message.encrypted) {
            pending.append(i);
            continue;
        }
        const DecryptedMessage record = recordOf(message);
        cache_->setCachedMessage(record.id, record);
        results[i] = opened(record, {});
    }
    // The cache keeps only the newest of its bound, so a batch larger than that writes only its tail: the
    // cache ends the same, without thousands of writes and evictions while a long session opens.
    const qsizetype firstCached = std::max<qsizetype>(0, pending.size() - EncryptionCache::maxMessages);
    // Envelopes are opened a chunk at a time: the short-lived envelopes and plaintexts of one chunk are
    // freed before the next, instead of a whole session's of them lying between the messages it keeps.
    constexpr qsizetype chunk = 64;
    // With 150 pending envelopes the chunks cover positions 0 to 63, 64 to 127 and 128 to 149.
    for (qsizetype from = 0; from < pending.size(); from += chunk) {
        const qsizetype to = std::min(pending.size(), from + chunk);
        QList<QByteArray> envelopes;
        // Position in pending of each envelope that decoded. It is needed because a failed decode
        // leaves a gap: if k = 65 fails in the chunk starting at 64, plaintexts[1] belongs to k =
        // 66.
        QList<qsizetype> opening;
        for (qsizetype k = from; k < to; ++k) {
            const ServerMessage& message = messages[pending[k]];
            if (auto envelope = decodeBase64Bytes(message.ciphertext)) {
                envelopes.append(std::move(*envelope));
                opening.append(k);
            } else {
                // Not base64: null content like an envelope that does not open, cached so it is not tried
                // again.
                const DecryptedMessage record = recordOf(message);
                cache_->setCachedMessage(record.id, record);
                results[pending[k]] = opened(record, {});
            }
        }
        if (envelopes.isEmpty())
            continue;
        const QList<std::optional<QByteArray>> plaintexts = encryptor_->open(envelopes);
        for (qsizetype n = 0; n < opening.size(); ++n) {
            const qsizetype k = opening[n];
            DecryptedMessage record = recordOf(messages[pending[k]]);
            // value() returns a temporary, which this const reference keeps alive to the end of
            // the loop body, where the text may still be cached.
            const std::optional<QByteArray>& plaintext = plaintexts.value(n);
            RecordReading reading;
            if (plaintext)
                reading = readRecordText(record.id, record.localId, record.createdAt, *plaintext);
            // Noted before reading is moved into the result, since the caching step below still
            // needs it.
            const bool readable = reading.readable;
            results[pending[k]] = opened(record, std::move(reading));
            // Comes after the result is stored, so the caller gets every message whatever the
            // cache keeps. If the bound were 100, the first 50 of 150 pending messages would be
            // returned but not cached here.
            if (k < firstCached)
                continue;
            // Text that could not be read is left out, so the cached record has neither text nor
            // content and a later call does not decrypt it again.
            if (readable)
                record.plaintext = *plaintext;
            cache_->setCachedMessage(record.id, record);
        }
    }
    return results;
}

// A list of one message; value(0) turns an entry without an id into nullopt.
std::optional<SessionEncryption::OpenedMessage>
SessionEncryption::openMessage(const QJsonValue& message) const {
    return openMessages({message}).value(0);
}

std::optional<DecryptedMessage> SessionEncryption::decryptMessage(const QJsonValue& message) const {
    return decryptMessages({message}).value(0);
}

QString SessionEncryption::encryptRawRecord(const QJsonValue& record) const {
    return encryptToBase64(*encryptor_, record);
}

QString SessionEncryption::encryptRaw(const QJsonValue& value) const {
    return encryptToBase64(*encryptor_, value);
}

std::optional<QJsonValue> SessionEncryption::decryptRaw(QStringView text) const {
    return decryptFromBase64(*encryptor_, text);
}

// A cache hit returns without looking at the text, so a version must stand for one text within the
// session. Failures are not stored, and the next call with the same version tries again.
std::optional<QJsonValue> SessionEncryption::decryptMetadata(qint64 version, QStringView text) const {
    if (auto cached = cache_->getCachedMetadata(sessionId_, version))
        return cached;
    const std::optional<QByteArray> opened = openText(*encryptor_, text);
    const std::optional<QJsonObject> metadata = opened ? readSessionMetadata(*opened) : std::nullopt;
    if (!metadata)
        return std::nullopt;
    cache_->setCachedMetadata(sessionId_, version, *metadata);
    return *metadata;
}

// Absent text gives an empty object before the cache is asked. Text that does not open or does not
// fit the schema gives the same empty object, so a caller cannot tell the two apart, but it is not
// cached and will be tried again.
QJsonValue SessionEncryption::decryptAgentState(qint64 version, const std::optional<QString>& text) const {
    if (!text)
        return QJsonObject();
    if (auto cached = cache_->getCachedAgentState(sessionId_, version))
        return *cached;
    const std::optional<QByteArray> opened = openText(*encryptor_, *text);
    const std::optional<QJsonObject> state = opened ? readAgentState(*opened) : std::nullopt;
    if (!state)
        return QJsonObject();
    cache_->setCachedAgentState(sessionId_, version, *state);
    return *state;
}

} // namespace tandry
