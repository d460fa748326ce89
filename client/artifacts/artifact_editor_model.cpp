/*
 * Holds the title and body being typed for a new or existing artifact, and loads, compares and
 * saves them. Setting the sync or the id runs open(), which fills the fields at once from the
 * store, or through loadBody() when the stored artifact has no body. The setters keep a draft
 * while the user types, fill() prefers that draft to the artifact, and runSave() drops it once the
 * save has succeeded. m_baseTitle and m_baseBody are what changed() compares with, while m_base is
 * the version an update is sent against.
 */
#include "artifacts/artifact_editor_model.h"

#include "store/storage.h"
#include "store/typed_drafts.h"
#include "sync/sync.h"
#include "text/translations.h"

#include <exception>

namespace tandry {

namespace {

std::optional<QString> trimmedOrNull(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Empty text becomes null, the form fill() gives a missing title or body, so an untouched empty
// field compares equal to its base.
QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

ArtifactEditorModel::ArtifactEditorModel(QObject* parent)
    : QObject(parent) {
}

ArtifactEditorModel::~ArtifactEditorModel() {
    // loadBody() and runSave() may still be suspended here; they check their token through
    // stayAlive() before touching members again.
    m_life.end();
}

void ArtifactEditorModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    m_sync = engine;
    m_opened = false;
    open();
    emit inputsChanged();
}

void ArtifactEditorModel::setArtifactId(const QString& id) {
    if (id == m_id)
        return;
    m_id = id;
    m_opened = false;
    open();
    emit inputsChanged();
}

QString ArtifactEditorModel::account() const {
    return m_sync ? m_sync->anonID() : QString();
}

QString ArtifactEditorModel::draftKey() const {
    return QStringLiteral("artifact:") + (m_id.isEmpty() ? QStringLiteral("new") : m_id);
}

void ArtifactEditorModel::setTitleText(const QString& text) {
    if (text == m_title)
        return;
    m_title = text;
    keepDraft();
    emit textChanged();
    emit stateChanged();
}

void ArtifactEditorModel::setBodyText(const QString& text) {
    if (text == m_body)
        return;
    m_body = text;
    keepDraft();
    emit textChanged();
    emit stateChanged();
}

// Writes nothing before open() has run or while a body is loading, when half-filled fields could
// replace the draft that fill() is about to read.
void ArtifactEditorModel::keepDraft() {
    if (m_sync && m_opened && !m_loading)
        keepTypedDraft(account(), draftKey(), QJsonObject{{"title", m_title}, {"body", m_body}});
}

// The fields from the artifact, unless a draft typed earlier is waiting: that wins.
void ArtifactEditorModel::fill(const QJsonObject& artifact) {
    m_base = artifact.contains("body") ? std::optional(artifact) : std::nullopt;
    m_baseTitle = artifact.value("title").isString() ? artifact.value("title") : QJsonValue(QJsonValue::Null);
    m_baseBody = artifact.value("body").isString() ? artifact.value("body") : QJsonValue(QJsonValue::Null);
    // The base above comes from the artifact even when a draft fills the fields, so changed()
    // reports a differing draft as an edit. Setting the members directly, not through the setters,
    // writes no new draft.
    const auto draft = typedDraft(account(), draftKey());
    m_title = draft ? draft->value("title").toString() : m_baseTitle.toString();
    m_body = draft ? draft->value("body").toString() : m_baseBody.toString();
    emit textChanged();
}

void ArtifactEditorModel::open() {
    if (!m_sync || m_opened)
        return;
    m_opened = true;
    m_notFound = false;
    if (m_id.isEmpty()) {
        fill(QJsonObject());
        emit stateChanged();
        return;
    }
    const auto& artifacts = m_sync->storage().state().artifacts;
    const auto found = artifacts.constFind(m_id);
    if (found == artifacts.constEnd()) {
        m_notFound = true;
        emit stateChanged();
        return;
    }
    if (found->contains("body"))
        fill(*found);
    else
        loadBody();
    emit stateChanged();
}

QCoro::Task<> ArtifactEditorModel::loadBody() {
    const auto life = m_life.token();
    QPointer<Sync> sync = m_sync;
    m_loading = true;
    emit stateChanged();
    std::optional<QJsonObject> result;
    try {
        result = co_await sync->fetchArtifactWithBody(m_id);
    } catch (const std::exception&) {
    }
    co_await stayAlive(life);
    m_loading = false;
    fill(result.value_or(QJsonObject())); // a failure leaves the fields empty (or the draft)
    emit stateChanged();
}

bool ArtifactEditorModel::changed() const {
    // A creator has no base, so even a single space counts as a change. For an edit with a null
    // base title, "" becomes null and is equal, while "A" differs.
    if (m_id.isEmpty())
        return !m_title.isEmpty() || !m_body.isEmpty();
    return textOrNull(m_title) != m_baseTitle || textOrNull(m_body) != m_baseBody;
}

QString ArtifactEditorModel::stateTitle() const {
    if (m_notFound)
        return t(QStringLiteral("common.error"));
    if (m_loading)
        return t(QStringLiteral("artifacts.loading"));
    return {};
}

bool ArtifactEditorModel::canSave() const {
    // A creator may save with both fields empty; save() then answers with an alert instead of a
    // request.
    return !m_saving && !m_loading && !m_notFound && (m_id.isEmpty() || changed());
}

void ArtifactEditorModel::save() {
    if (!m_sync || m_saving)
        return;
    if (m_title.trimmed().isEmpty() && m_body.trimmed().isEmpty()) {
        emit alertRequested(t(QStringLiteral("common.error")),
                            t(QStringLiteral("artifacts.emptyFieldsError")));
        return;
    }
    runSave();
}

QCoro::Task<> ArtifactEditorModel::runSave() {
    const auto life = m_life.token();
    QPointer<Sync> sync = m_sync;
    // Copied before the first co_await: the id or sync may be set anew while the request runs, and
    // the draft to drop is the one this save was started for.
    const QString id = m_id;
    const QString account = this->account();
    const QString key = draftKey();
    ArtifactContent content;
    content.title = trimmedOrNull(m_title);
    content.body = trimmedOrNull(m_body);
    if (!id.isEmpty()) {
        // An edit keeps what the header holds beside the title, and goes on top of the version it opened.
        const QJsonObject base = m_base.value_or(sync->storage().state().artifacts.value(id));
        content.sessions = base.value("sessions");
        if (base.value("draft").isBool())
            content.draft = base.value("draft").toBool();
        // Stays empty when no body was loaded, although sessions and draft were then taken from
        // the store's header.
        content.base = m_base;
    }
    m_saving = true;
    emit stateChanged();
    QString createdId;
    QString failure;
    try {
        if (id.isEmpty())
            createdId = co_await sync->createArtifact(content);
        else
            co_await sync->updateArtifact(id, content);
    } catch (const std::exception&) {
        // A conflict too: the other device's save stays as it is, and what was typed stays here.
        failure = id.isEmpty() ? t(QStringLiteral("artifacts.createError"))
                               : t(QStringLiteral("artifacts.updateError"));
    }
    // Done before stayAlive(), with the copied account and key, so the draft of a finished save
    // goes even if the screen has closed meanwhile.
    if (failure.isEmpty())
        dropTypedDraft(account, key);
    co_await stayAlive(life);
    m_saving = false;
    if (failure.isEmpty()) {
        // The trimmed text becomes the new base: " Notes " gives "Notes", and a blank body gives
        // null.
        m_baseTitle = textOrNull(m_title.trimmed());
        m_baseBody = textOrNull(m_body.trimmed());
        // A further edit is based on the store's copy as it is now, or on no version when that
        // copy lacks a body.
        if (sync && !id.isEmpty()) {
            const QJsonObject saved = sync->storage().state().artifacts.value(id);
            m_base = saved.contains("body") ? std::optional(saved) : std::nullopt;
        }
        emit stateChanged();
        if (id.isEmpty())
            emit created(createdId);
        else
            emit saved();
        co_return;
    }
    emit stateChanged();
    emit alertRequested(t(QStringLiteral("common.error")), failure);
}

} // namespace tandry
