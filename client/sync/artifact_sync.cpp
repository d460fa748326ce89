/*
 * Moves artifacts between the server, where header and body are sealed, and the local store, which
 * holds them opened. Each artifact has its own data key, which arrives wrapped; openArtifactKey
 * unwraps it and remembers it in m_dataKeys for later edits and realtime updates. Fetches and
 * events turn server fields into store records, while create and update seal local content and
 * change the store only after the server has answered. Network calls go through whileAlive, so no
 * code here resumes once the owner is gone.
 */
#include "sync/artifact_sync.h"

#include "connection/artifacts_client.h"
#include "connection/life_guard.h"
#include "connection/log.h"
#include "encryption/artifact_encryption.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "store/storage.h"
#include "sync/sync.h"

#include <QUuid>
#include <stdexcept>

namespace tandry {

namespace {

// Null says that there is no text, which differs from a missing member: a record without "body"
// has not had its body loaded.
QJsonValue textOrNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The header as it is sealed: members the writer did not give are left out.
QJsonObject headerOf(const ArtifactContent& content) {
    QJsonObject header{{"title", textOrNull(content.title)}};
    header.insert("sessions", content.sessions); // an undefined value leaves the member out
    if (content.draft)
        header.insert("draft", *content.draft);
    return header;
}

// The store's record from the server's fields and the opened header (nullopt: it did not open). The body
// is left out: not loaded.
QJsonObject artifactRecord(const QString& id, const QJsonObject& server,
                           const std::optional<QJsonObject>& header) {
    // When the header did not open, the record still exists, with a null title and isDecrypted
    // false, so the artifact can be listed.
    QJsonObject record{{"id", id},
                       {"title", QJsonValue::Null},
                       {"headerVersion", server.value("headerVersion")},
                       {"bodyVersion", server.value("bodyVersion")},
                       {"seq", server.value("seq")},
                       {"createdAt", server.value("createdAt")},
                       {"updatedAt", server.value("updatedAt")},
                       {"isDecrypted", header.has_value()}};
    if (header) {
        for (const char* field : {"title", "sessions", "draft"}) {
            // Members the header lacks are skipped, so the null title set above stays in place.
            if (header->contains(field))
                record.insert(field, header->value(field));
        }
    }
    return record;
}

[[noreturn]] void fail(const char* message) {
    throw std::runtime_error(message);
}

} // namespace

ArtifactSync::ArtifactSync(Sync& sync, SyncServices services)
    : m_sync(sync)
    , m_services(std::move(services)) {
}

ArtifactSync::~ArtifactSync() = default;

// Returns null if the wrapped key is not a string, does not unwrap, or is not accepted by
// ArtifactEncryption. The key is remembered only on success, so an entry made here has already
// served to build an encryption object.
std::unique_ptr<ArtifactEncryption> ArtifactSync::openArtifactKey(const QString& id,
                                                                  const QJsonValue& wrapped) {
    auto key =
        wrapped.isString() ? m_sync.encryption()->decryptEncryptionKey(wrapped.toString()) : std::nullopt;
    auto artifact = key ? ArtifactEncryption::create(key->view()) : nullptr;
    if (artifact)
        m_dataKeys.insert(id, std::move(*key));
    return artifact;
}

QCoro::Task<> ArtifactSync::fetchList() {
    if (!m_sync.credentials())
        co_return;
    // One attempt: the artifacts runner retries a failed list itself.
    const QJsonArray records =
        co_await whileAlive(m_sync.lifetime(), fetchArtifacts(*m_services.runnerRest, *m_sync.credentials()));
    QList<QJsonObject> artifacts;
    int dropped = 0;
    for (const auto& value : records) {
        const QJsonObject server = value.toObject();
        const QString id = server.value("id").toString();
        // A record without an id is counted as dropped along with those whose key does not open.
        const auto artifact = id.isEmpty() ? nullptr : openArtifactKey(id, server.value("dataEncryptionKey"));
        if (!artifact) {
            ++dropped;
            continue;
        }
        artifacts.append(
            artifactRecord(id, server, artifact->decryptHeader(server.value("header").toString())));
    }
    // The store gets the list in one call after the loop, so a request that throws leaves it as it
    // was.
    m_sync.storage().applyArtifacts(artifacts);
    if (dropped)
        m_services.log(QString::fromUtf8("🔑 Skipped %1 artifacts whose key did not open").arg(dropped));
}

// Hands the record to the caller and does not put it in the store. The result is nullopt without
// credentials, after a failed request, or if the key does not open; a sealed body that does not
// open still gives a record, with a null body.
QCoro::Task<std::optional<QJsonObject>> ArtifactSync::fetchWithBody(QString id) {
    if (!m_sync.credentials())
        co_return std::nullopt;
    QJsonObject server;
    // whileAlive tests the owner's flag before it rethrows, so the handler below, which uses
    // members, does not run for an owner that is gone.
    try {
        server = co_await whileAlive(m_sync.lifetime(),
                                     fetchArtifact(*m_services.rest, *m_sync.credentials(), id));
    } catch (const std::exception& error) {
        m_services.log(QString::fromUtf8("📄 Artifact could not be loaded: ") +
                       QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    const auto artifact = openArtifactKey(id, server.value("dataEncryptionKey"));
    if (!artifact)
        co_return std::nullopt;
    QJsonObject record =
        artifactRecord(id, server, artifact->decryptHeader(server.value("header").toString()));
    const QJsonValue sealedBody = server.value("body");
    const auto body = sealedBody.isString() ? artifact->decryptBody(sealedBody.toString()) : std::nullopt;
    record.insert("body", body ? body->value("body") : QJsonValue(QJsonValue::Null));
    co_return record;
}

// Seals header and body with a fresh data key, and sends that key wrapped by the account's
// encryption. The record for the store is built from the plain header already at hand plus the
// versions in the answer, so nothing has to be decrypted again. A request that throws adds no
// artifact to the store.
QCoro::Task<QString> ArtifactSync::create(ArtifactContent content) {
    if (!m_sync.credentials())
        fail("Not authenticated");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const SecureBytes key = ArtifactEncryption::generateDataEncryptionKey();
    const auto artifact = ArtifactEncryption::create(key.view());
    m_dataKeys.insert(id, key);
    const QJsonObject header = headerOf(content);
    const QJsonObject request{
        {"id", id},
        {"header", artifact->encryptHeader(header)},
        {"body", artifact->encryptBody(QJsonObject{{"body", textOrNull(content.body)}})},
        {"dataEncryptionKey", encodeBase64(m_sync.encryption()->encryptEncryptionKey(key.view()))}};
    const QJsonObject answer = co_await whileAlive(
        m_sync.lifetime(), tandry::createArtifact(*m_services.rest, *m_sync.credentials(), request));
    const QString serverId = answer.value("id").toString();
    QJsonObject record = artifactRecord(serverId.isEmpty() ? id : serverId, answer, header);
    record.insert("body", textOrNull(content.body));
    m_sync.storage().addArtifact(record);
    co_return id;
}

// Sends only the parts that differ from the base, each with the version it was based on, so that
// the server can refuse an edit made on an outdated copy. Failures are thrown as runtime_error
// with a message.
QCoro::Task<> ArtifactSync::update(QString id, ArtifactContent content) {
    if (!m_sync.credentials())
        fail("Not authenticated");
    const auto found = m_sync.storage().state().artifacts.constFind(id);
    if (found == m_sync.storage().state().artifacts.constEnd())
        fail("Artifact not found");
    // What the edit is based on: the version the writer started from, else the stored one.
    const QJsonObject stored = content.base.value_or(*found);
    std::optional<SecureBytes> key;
    if (const auto remembered = m_dataKeys.constFind(id); remembered != m_dataKeys.constEnd())
        key = *remembered;
    QJsonValue headerVersion = stored.value("headerVersion");
    QJsonValue bodyVersion = stored.value("bodyVersion");
    // Without the key or a numeric version the edit cannot be sealed or checked, so the artifact
    // is read from the server first.
    if (!key || !headerVersion.isDouble() || !bodyVersion.isDouble()) {
        const QJsonObject server = co_await whileAlive(
            m_sync.lifetime(), fetchArtifact(*m_services.rest, *m_sync.credentials(), id));
        headerVersion = server.value("headerVersion");
        bodyVersion = server.value("bodyVersion");
        if (!key) {
            if (!openArtifactKey(id, server.value("dataEncryptionKey")))
                fail("Failed to decrypt encryption key");
            // openArtifactKey has just put the key into the map.
            key = m_dataKeys.value(id);
        }
    }
    const auto artifact = ArtifactEncryption::create(key->view());

    const QJsonValue title = textOrNull(content.title);
    // A missing title is turned into null, the same value textOrNull gives, so an untitled
    // artifact does not look changed.
    const QJsonValue storedTitle = stored.value("title").isString() ? stored.value("title") : QJsonValue();
    // A draft flag that is not given compares equal to a stored false or a missing one.
    const bool headerChanged = title != storedTitle || content.sessions != stored.value("sessions") ||
                               content.draft.value_or(false) != stored.value("draft").toBool();
    const QJsonValue body = textOrNull(content.body);
    const bool bodyChanged = body != stored.value("body"); // a body never loaded counts as changed
    // If only the title changed and the base has headerVersion 3, the request holds the new header
    // and expectedHeaderVersion 3, and nothing about the body.
    QJsonObject request;
    if (headerChanged) {
        request.insert("header", artifact->encryptHeader(headerOf(content)));
        request.insert("expectedHeaderVersion", headerVersion);
    }
    if (bodyChanged) {
        request.insert("body", artifact->encryptBody(QJsonObject{{"body", body}}));
        request.insert("expectedBodyVersion", bodyVersion);
    }
    // Nothing differs, so there is no call and updatedAt stays as it is.
    if (request.isEmpty())
        co_return;

    const QJsonObject answer = co_await whileAlive(
        m_sync.lifetime(), tandry::updateArtifact(*m_services.rest, *m_sync.credentials(), id, request));
    // A refusal comes as an ordinary answer with success false, so it has to be turned into an
    // exception here. The store has not been touched at this point.
    if (!answer.value("success").toBool()) {
        if (answer.value("error").toString() == u"version-mismatch")
            fail("Artifact was modified by another client. Please refresh and try again.");
        fail("Failed to update artifact");
    }
    // Updates may have landed while the call ran; an artifact deleted meanwhile stays deleted.
    const auto current = m_sync.storage().state().artifacts.constFind(id);
    if (current == m_sync.storage().state().artifacts.constEnd())
        co_return;
    // Only the parts sent: another device's change to the other part stays as the store has it.
    QJsonObject record = *current;
    if (headerChanged) {
        record.insert("title", title);
        record.insert("sessions", content.sessions);
        // Inserting an undefined value removes the member, which matches the sealed header, where
        // a draft flag that is not given is left out.
        record.insert("draft",
                      content.draft ? QJsonValue(*content.draft) : QJsonValue(QJsonValue::Undefined));
    }
    if (bodyChanged)
        record.insert("body", body);
    // A version moves on only together with the part that was sent. Taking the other part's
    // version without its content would let a later edit pass the version check on old content.
    if (headerChanged && answer.value("headerVersion").isDouble())
        record.insert("headerVersion", answer.value("headerVersion"));
    if (bodyChanged && answer.value("bodyVersion").isDouble())
        record.insert("bodyVersion", answer.value("bodyVersion"));
    record.insert("updatedAt", double(m_services.now()));
    m_sync.storage().updateArtifact(record);
}

// ---- realtime ----

void ArtifactSync::onDeleteArtifact(const QJsonObject& body) {
    const QString id = body.value("artifactId").toString();
    m_sync.storage().deleteArtifact(id);
    // Without its key, a later update event for this id leads to a fresh read of the list.
    m_dataKeys.remove(id);
}

void ArtifactSync::onNewArtifact(const QJsonObject& body) {
    const QString id = body.value("artifactId").toString();
    const auto artifact = openArtifactKey(id, body.value("dataEncryptionKey"));
    // An artifact whose key does not open is not added, just as fetchList skips it.
    if (!artifact)
        return;
    // Sessions and draft come with the header as in the list, so that a draft stays out of sight.
    QJsonObject record = artifactRecord(id, body, artifact->decryptHeader(body.value("header").toString()));
    // The body is taken only along with its version; otherwise the member stays out and the body
    // counts as not loaded.
    if (body.value("body").isString() && body.contains("bodyVersion")) {
        const auto opened = artifact->decryptBody(body.value("body").toString());
        record.insert("body", opened ? opened->value("body") : QJsonValue(QJsonValue::Null));
    }
    m_sync.storage().addArtifact(record);
}

// Applies a change pushed by the server to the stored record. Header and body are handled
// separately, and a part the event does not carry as an object keeps its stored content and
// version.
void ArtifactSync::onUpdateArtifact(const QJsonObject& body, double seq, double createdAt) {
    const QString id = body.value("artifactId").toString();
    const auto stored = m_sync.storage().state().artifacts.constFind(id);
    const auto key = m_dataKeys.constFind(id);
    // Both the record and its key are needed: the record as the base for the change, the key to
    // open the new parts.
    if (stored == m_sync.storage().state().artifacts.constEnd() || key == m_dataKeys.constEnd()) {
        m_sync.artifactsSync().invalidate(); // a missed artifact: read the whole list again
        return;
    }
    const auto artifact = ArtifactEncryption::create(key->view());
    if (!artifact)
        return;
    // Nothing is awaited in this method, so the iterators found above are still valid here.
    QJsonObject record = *stored;
    record.insert("seq", seq);
    record.insert("updatedAt", createdAt);
    if (body.value("header").isObject()) {
        const QJsonObject header = body.value("header").toObject();
        if (const auto opened = artifact->decryptHeader(header.value("value").toString())) {
            for (const char* field : {"title", "sessions", "draft"})
                record.insert(field, opened->value(field)); // absent in the header: removed here
        }
        record.insert("headerVersion", header.value("version"));
    }
    if (body.value("body").isObject()) {
        const QJsonObject newBody = body.value("body").toObject();
        const auto opened = artifact->decryptBody(newBody.value("value").toString());
        // A body that does not open becomes null, so the old text is not shown under the new
        // version.
        record.insert("body", opened ? opened->value("body") : QJsonValue(QJsonValue::Null));
        record.insert("bodyVersion", newBody.value("version"));
    }
    m_sync.storage().updateArtifact(record);
}

} // namespace tandry
