/*
 * Decrypts session list records on worker threads and joins the results in list order. For each
 * record the data key is unwrapped first, because it may supply the encryptor that then opens the
 * metadata and agent state. The pool version cuts the list into contiguous ranges and runs the
 * plain version on each; the workers share one read-only key set. A caller can check with
 * openedWith whether a result still fits the encryptor a session has now.
 */
#include "sync/session_list_opening.h"

#include "encryption/encryption.h"
#include "encryption/encryption_cache.h"
#include "encryption/session_encryption.h"

#include <QCoroFuture>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tandry {

namespace {

// Below this a slice costs more to hand over than it saves.
constexpr qsizetype kSmallestSlice = 64;

} // namespace

bool openedWith(const OpenedSessionRecord& opened, const Encryptor& current,
                const std::optional<SecureBytes>& currentKey) {
    if (!opened.opened)
        return false;
    if (opened.knownEncryptor)
        return &current == opened.knownEncryptor.get();
    // The result keeps no encryptor made from the record's own key, so the key bytes are compared
    // instead. A missing key on either side counts as no match.
    return currentKey && opened.dataKey && currentKey->view() == opened.dataKey->view();
}

std::vector<OpenedSessionRecord> openSessionRecords(const QList<SessionListRecord>& records, qsizetype from,
                                                    qsizetype to, const SessionListKeys& keys) {
    // Successes go to a cache of this call's own, never to the loop's.
    const auto cache = std::make_shared<EncryptionCache>();
    std::vector<OpenedSessionRecord> opened;
    opened.reserve(size_t(to - from));
    for (qsizetype i = from; i < to; ++i) {
        const SessionListRecord& record = records[i];
        OpenedSessionRecord out;
        out.id = record.record.value(QLatin1StringView("id")).toString();
        // A record without an id still takes its place, so there is one result per input record in
        // the same order.
        if (out.id.isEmpty()) {
            opened.push_back(std::move(out));
            continue;
        }
        if (record.dataEncryptionKey) {
            // An earlier key is reused only while the sealed text is identical; a changed one is
            // unsealed afresh.
            const auto earlier = keys.unwrapped.constFind(out.id);
            auto key = earlier != keys.unwrapped.cend() && earlier->wrapped == *record.dataEncryptionKey
                           ? std::optional<SecureBytes>(earlier->key)
                           : Encryption::decryptEncryptionKey(*record.dataEncryptionKey,
                                                              keys.contentSecretKey.view());
            // A key that was sent but does not open to 32 bytes ends the record here, even if a
            // known or legacy encryptor exists.
            if (key && key->size() == 32) {
                out.key = OpenedSessionRecord::Key::Opened;
                out.dataKey = std::move(key);
            } else {
                out.key = OpenedSessionRecord::Key::Failed;
                opened.push_back(std::move(out));
                continue;
            }
        }
        // A known encryptor wins over the record's own key, and the legacy one serves only when
        // there is neither.
        std::shared_ptr<const Encryptor> encryptor = keys.known.value(out.id);
        if (!encryptor && out.dataKey)
            encryptor = AES256Encryption::create(out.dataKey->view());
        else if (!encryptor)
            encryptor = keys.legacy;
        if (encryptor) {
            if (encryptor == keys.legacy || keys.known.contains(out.id))
                out.knownEncryptor = encryptor;
            const SessionEncryption session(out.id, encryptor, cache);
            const QJsonObject& fields = record.record;
            if (record.metadata)
                out.metadata = session.decryptMetadata(
                    qint64(fields.value(QLatin1StringView("metadataVersion")).toDouble()), *record.metadata);
            const qint64 stateVersion =
                qint64(fields.value(QLatin1StringView("agentStateVersion")).toDouble());
            if (record.agentState) {
                session.decryptAgentState(stateVersion, record.agentState);
                out.agentState = cache->getCachedAgentState(out.id, stateVersion); // kept only when it opened
            }
            out.opened = true;
        }
        opened.push_back(std::move(out));
    }
    return opened;
}

QCoro::Task<std::vector<OpenedSessionRecord>>
openSessionRecordsOnPool(QList<SessionListRecord> records, std::shared_ptr<const SessionListKeys> keys) {
    const qsizetype count = records.size();
    // 200 records on an 8-thread pool give 200 / 64 = 3 slices: 0-66, 66-133 and 133-200, each end
    // excluded. With 30 records the quotient is 0, raised to one slice.
    const qsizetype slices = std::clamp<qsizetype>(
        count / kSmallestSlice, 1, std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
    std::vector<QFuture<std::vector<OpenedSessionRecord>>> running;
    for (qsizetype slice = 0; slice < slices; ++slice) {
        const qsizetype from = count * slice / slices;
        const qsizetype to = count * (slice + 1) / slices;
        running.push_back(QtConcurrent::run(
            [records, keys, from, to] { return openSessionRecords(records, from, to, *keys); }));
    }
    std::vector<OpenedSessionRecord> opened;
    opened.reserve(size_t(count));
    // Awaited in slice order, whichever finishes first, so the joined list keeps the input order.
    for (auto& future : running) {
        std::vector<OpenedSessionRecord> part = co_await future;
        std::move(part.begin(), part.end(), std::back_inserter(opened));
    }
    co_return opened;
}

} // namespace tandry
