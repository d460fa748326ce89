#pragma once

#include "encryption/encryptors.h"
#include "encryption/secure_bytes.h"
#include "encryption/session_list.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonValue>

#include <memory>
#include <optional>
#include <vector>

namespace tandry {

// A session's data key as the last list sent it, sealed, and as it opened.
struct UnwrappedDataKey {
    QString wrapped;
    SecureBytes key;
};

// What opening the list's records needs, copied so that it can run away from the loop: nothing here is
// changed by the loop while a worker reads it.
struct SessionListKeys {
    SecureBytes contentSecretKey;
    std::shared_ptr<const Encryptor> legacy;
    // The encryptors of the listed sessions known when the list came; they keep these whatever key comes.
    QHash<QString, std::shared_ptr<const Encryptor>> known;
    // The data keys an earlier list opened, by session: the same sealed key opens to the same key, so it is
    // not unsealed again (each one costs a key agreement).
    QHash<QString, UnwrappedDataKey> unwrapped;
};

// One record of the list, opened: its data key, and its metadata and agent state opened with the encryptor
// its session will have (a known one, else one over its own key, else the legacy one).
struct OpenedSessionRecord {
    QString id;
    enum class Key { None, Opened, Failed };
    Key key = Key::None; // none sent, opened to 32 bytes, or not opened
    std::optional<SecureBytes> dataKey;
    // The known or legacy one it was opened with, if any: held, so that no later one can take its address.
    std::shared_ptr<const Encryptor> knownEncryptor;
    bool opened = false; // metadata and agent state below were tried
    std::optional<QJsonValue>
        metadata; // what opened, as the session's encryption gives it (nullopt: nothing)
    std::optional<QJsonValue> agentState; // likewise
};

// Whether what the pool opened of a record holds for the session as it is now, with encryptor `current`
// and data key `currentKey`: the pool used that very encryptor, or made one over that same key.
bool openedWith(const OpenedSessionRecord& opened, const Encryptor& current,
                const std::optional<SecureBytes>& currentKey);

// Opens each record (unwrapping its data key, then its metadata and agent state): a pure function of its
// input, for any thread.
std::vector<OpenedSessionRecord> openSessionRecords(const QList<SessionListRecord>& records, qsizetype from,
                                                    qsizetype to, const SessionListKeys& keys);

// The same for the whole list, in slices across Qt's thread pool; the answer comes back on the calling
// thread's loop.
QCoro::Task<std::vector<OpenedSessionRecord>>
openSessionRecordsOnPool(QList<SessionListRecord> records, std::shared_ptr<const SessionListKeys> keys);

} // namespace tandry
