#pragma once

#include "encryption/secure_bytes.h"
#include "sync/sync.h"
#include "sync/sync_services.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <memory>
#include <optional>

namespace tandry {

class ArtifactEncryption;

// Artifacts: the account's encrypted documents, each under its own data key, with a header (title, sessions,
// draft) and a body sealed apart so that either can change without re-sending the other. Loads the list,
// reads, creates and updates artifacts, and applies their realtime updates.
class ArtifactSync {
public:
    ArtifactSync(Sync& sync, SyncServices services);
    ~ArtifactSync();

    // The artifacts runner's load of the list (headers only; one attempt).
    QCoro::Task<> fetchList();
    QCoro::Task<std::optional<QJsonObject>> fetchWithBody(QString id);
    QCoro::Task<QString> create(ArtifactContent content);
    QCoro::Task<> update(QString id, ArtifactContent content);

    void onNewArtifact(const QJsonObject& body);
    void onUpdateArtifact(const QJsonObject& body, double seq, double createdAt);
    void onDeleteArtifact(const QJsonObject& body);

private:
    std::unique_ptr<ArtifactEncryption> openArtifactKey(const QString& id, const QJsonValue& wrapped);

    Sync& m_sync;
    SyncServices m_services;
    QHash<QString, SecureBytes> m_dataKeys; // artifact id -> its opened data key
};

} // namespace tandry
