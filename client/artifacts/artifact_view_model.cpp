/*
 * Shows one artifact from the store and fetches its body when the stored copy has none. reread()
 * copies the artifact after a change of sync, id or store; if the body is missing it starts
 * fetchBody(), which writes the result to the store, whose signal leads back to reread().
 * m_shownBody fills the gap on screen meanwhile, and m_fetched keeps that circle from repeating.
 * Deletion goes through runDelete(), server first and store second.
 */
#include "artifacts/artifact_view_model.h"

#include "artifacts/artifact_list_model.h"
#include "connection/artifacts_client.h"
#include "store/storage.h"
#include "sync/sync.h"
#include "text/translations.h"

#include <exception>

namespace tandry {

ArtifactViewModel::ArtifactViewModel(QObject* parent)
    : QObject(parent) {
}

ArtifactViewModel::~ArtifactViewModel() {
    m_life.end();
}

void ArtifactViewModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    disconnect(m_watch);
    m_sync = engine;
    if (m_sync)
        m_watch = connect(&m_sync->storage(), &Storage::artifactsChanged, this, &ArtifactViewModel::reread);
    m_fetched = false;
    m_shownBody = QJsonValue(QJsonValue::Undefined);
    reread();
    emit inputsChanged();
}

void ArtifactViewModel::setArtifactId(const QString& id) {
    if (id == m_id)
        return;
    m_id = id;
    m_fetched = false;
    // The kept body belongs to the former id; reread() would otherwise put it into the new
    // artifact.
    m_shownBody = QJsonValue(QJsonValue::Undefined);
    m_error.clear();
    reread();
    emit inputsChanged();
}

void ArtifactViewModel::reread() {
    m_artifact.reset();
    bool bodyMissing = false;
    if (m_sync && !m_id.isEmpty()) {
        const auto& artifacts = m_sync->storage().state().artifacts;
        if (const auto found = artifacts.constFind(m_id); found != artifacts.constEnd()) {
            m_artifact = *found;
            bodyMissing = !found->contains("body");
            if (!bodyMissing) {
                m_shownBody = found->value("body");
                m_fetched = false; // the next time the store loses it, it is fetched again
            } else if (!m_shownBody.isUndefined()) {
                // Goes into the model's copy and not the store, and bodyMissing stays true, so the
                // kept body doesn't hold back the fetch below.
                m_artifact->insert("body", m_shownBody);
            }
        }
    }
    emit artifactChanged();
    // In the store without a body: load it, once each time the store has lost it.
    if (bodyMissing && !m_fetching && !m_fetched)
        fetchBody();
}

QCoro::Task<> ArtifactViewModel::fetchBody() {
    const auto life = m_life.token();
    QPointer<Sync> sync = m_sync;
    const QString id = m_id;
    m_fetching = true;
    // Set before the request, not after its success: a failed fetch leaves it true, so further
    // store signals don't send the same request again and again.
    m_fetched = true;
    std::optional<QJsonObject> result;
    QString failure;
    try {
        // Thrown so that a missing sign-in takes the same path as a failed request.
        if (!sync->credentials())
            throw std::runtime_error("Not authenticated");
        result = co_await sync->fetchArtifactWithBody(id);
    } catch (const std::exception&) {
        failure = t(QStringLiteral("artifacts.error"));
    }
    co_await stayAlive(life);
    m_fetching = false;
    if (!failure.isEmpty()) {
        m_error = failure;
        emit artifactChanged();
    } else if (result && sync && id == m_id) {
        sync->storage().updateArtifact(*result); // rereads through the store's signal
    }
}

bool ArtifactViewModel::loading() const {
    // A kept body counts as loaded, so a refetch behind it doesn't show as loading; an error ends
    // loading too.
    return m_error.isEmpty() && (!m_artifact || !m_artifact->contains("body"));
}

QString ArtifactViewModel::title() const {
    return m_artifact && m_artifact->value("title").isString() ? m_artifact->value("title").toString()
                                                               : QStringLiteral("Untitled");
}

bool ArtifactViewModel::untitled() const {
    return !m_artifact || !m_artifact->value("title").isString();
}

QString ArtifactViewModel::body() const {
    return m_artifact ? m_artifact->value("body").toString() : QString();
}

bool ArtifactViewModel::hasBody() const {
    // A null or empty body gives false here although loading() is over, since the key is present.
    return !body().isEmpty();
}

QString ArtifactViewModel::date() const {
    return m_artifact ? artifactViewDate(m_artifact->value("updatedAt").toDouble()) : QString();
}

void ArtifactViewModel::remove() {
    if (m_deleting || !m_sync)
        return;
    runDelete();
}

QCoro::Task<> ArtifactViewModel::runDelete() {
    const auto life = m_life.token();
    QPointer<Sync> sync = m_sync;
    // The id may be set anew during the request; the store must lose the artifact the server
    // deleted.
    const QString id = m_id;
    m_deleting = true;
    emit deletingChanged();
    bool ok = false;
    try {
        if (!sync->credentials())
            throw std::runtime_error("Not authenticated");
        co_await deleteArtifact(sync->restClient(), *sync->credentials(), id);
        ok = true;
    } catch (const std::exception&) {
    }
    co_await stayAlive(life);
    // Cleared on both outcomes, so remove() can be tried again after a failure.
    m_deleting = false;
    emit deletingChanged();
    if (ok && sync) {
        sync->storage().deleteArtifact(id);
        emit deleted();
    } else {
        emit alertRequested(t(QStringLiteral("common.error")), QStringLiteral("Failed to delete artifact"));
    }
}

} // namespace tandry
