/*
 * Drives one session screen from a storage and a sync engine. Changing the engine, storage,
 * session id or scheduler runs detach(), stores the new value and runs attach(), which builds the
 * message list, the store connections and the draft keeper anew. Store signals then lead to
 * refresh(), which recomputes what is shown, tells the engine whether the session is on screen and
 * emits a signal for each group of values that moved. Typed text goes through the draft keeper
 * into the store, while sending and aborting run as coroutines that nobody awaits.
 */
#include "session/session_screen_model.h"

#include "connection/life_guard.h"
#include "session/chat_time.h"
#include "session/update_pill.h"
#include "store/message_list_model.h"
#include "store/session_modes.h"
#include "store/storage.h"
#include "sync/operations.h"
#include "sync/sync.h"

#include <QHash>

#include <utility>

namespace tandry::session {

namespace {

// Which screen last told each engine its session is on screen, so that a screen going away under another
// one (a pushed page, a replaced route) does not end the newer screen's refreshes.
QHash<const Sync*, const SessionScreenModel*>& openScreens() {
    // One map for the whole process, with one entry per engine: the latest screen to insert itself
    // replaces the one before.
    static QHash<const Sync*, const SessionScreenModel*> screens;
    return screens;
}

// The arguments are taken by value because the coroutine outlives the call that starts it, and
// references could dangle once it suspends.
QCoro::Task<> sendPlain(QPointer<Sync> sync, QString sessionId, QString text) {
    if (!sync)
        co_return;
    try {
        QCoro::Task<> sending = sync->sendMessage(sessionId, text);
        co_await std::move(sending);
    } catch (const OwnerGone&) {
        // OwnerGone has to be caught ahead of the catch-all, which would otherwise swallow it.
        throw;
    } catch (...) {
        // The echo stays in the list as what was written; the engine marks the failed delivery.
    }
}

QCoro::Task<> abortSession(QPointer<Sync> sync, QString sessionId, LifeGuard::Token life,
                           QPointer<SessionScreenModel> screen) {
    bool ok = true;
    try {
        if (sync) {
            QCoro::Task<> aborting = sessionAbort(*sync, sessionId);
            co_await std::move(aborting);
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        ok = false;
    }
    // The screen can go away while the abort is pending, so both its life token and its pointer
    // are checked before the signal is emitted.
    if (life.alive() && screen)
        emit screen->abortFinished(ok);
}

} // namespace

SessionScreenModel::SessionScreenModel(QObject* parent)
    : QObject(parent) {
    m_ownScheduler = std::make_unique<QtScheduler>();
    m_scheduler = m_ownScheduler.get();
    // These connections belong to m_rows, which lives as long as the screen, so they are made once
    // and kept out of m_connections, which detach() clears.
    connect(&m_rows, &QAbstractItemModel::rowsInserted, this, &SessionScreenModel::messagesChanged);
    connect(&m_rows, &QAbstractItemModel::rowsRemoved, this, &SessionScreenModel::messagesChanged);
    connect(&m_rows, &QAbstractItemModel::modelReset, this, &SessionScreenModel::messagesChanged);
}

SessionScreenModel::~SessionScreenModel() {
    // A QPointer to this object is not yet null while this destructor runs, so the life is ended
    // before detach() starts calling into the store and the engine.
    m_life.end();
    detach();
}

void SessionScreenModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    // The old engine must still be in m_sync here: stopBeingVisible() uses it to find the map
    // entry and to close the open session.
    detach();
    m_sync = engine;
    attach();
    emit syncChanged();
}

QObject* SessionScreenModel::storageObject() const {
    return storage();
}

void SessionScreenModel::setStorageObject(QObject* storage) {
    // An object that is not a Storage casts to null, which makes storage() fall back to the
    // engine's own.
    Storage* next = qobject_cast<Storage*>(storage);
    if (next == m_storage)
        return;
    detach();
    m_storage = next;
    attach();
    emit syncChanged();
}

void SessionScreenModel::setSessionId(const QString& id) {
    if (id == m_sessionId)
        return;
    detach();
    m_sessionId = id;
    attach();
    emit sessionIdChanged();
}

void SessionScreenModel::setScheduler(Scheduler* scheduler) {
    // The draft keeper is built on the scheduler, so it is flushed and destroyed before the switch
    // and attach() builds another. A null scheduler brings back the screen's own.
    detach();
    m_scheduler = scheduler ? scheduler : m_ownScheduler.get();
    attach();
}

Storage* SessionScreenModel::storage() const {
    // A storage set explicitly wins over the engine's, so the screen can show a session without an
    // engine; sending and aborting still need one.
    if (m_storage)
        return m_storage;
    return m_sync ? &m_sync->storage() : nullptr;
}

// Looks the session up at each call instead of keeping the pointer, so a removed session reads as
// null the next time.
const Session* SessionScreenModel::session() const {
    Storage* store = storage();
    return store && !m_sessionId.isEmpty() ? store->session(m_sessionId) : nullptr;
}

// Expects detach() to have run, as it appends to m_connections without clearing it. With no store
// or no id it only refreshes, so the properties still follow the change.
void SessionScreenModel::attach() {
    Storage* store = storage();
    if (!store || m_sessionId.isEmpty()) {
        refresh();
        return;
    }
    m_messages = std::make_unique<MessageListModel>(*store);
    m_messages->setSessionId(m_sessionId);
    m_rows.setSourceModel(m_messages.get());
    m_connections << connect(m_messages.get(), &MessageListModel::isLoadedChanged, this,
                             &SessionScreenModel::messagesChanged);
    m_connections << connect(store, &Storage::sessionUpdated, this, [this](const QString& id) {
        if (id == m_sessionId)
            refresh();
    });
    for (auto signal : {&Storage::sessionsChanged, &Storage::isDataReadyChanged, &Storage::settingsChanged,
                        &Storage::localSettingsChanged, &Storage::socketStatusChanged})
        m_connections << connect(store, signal, this, &SessionScreenModel::refresh);
    m_connections << connect(store, &Storage::sessionRemoved, this, [this](const QString& id) {
        if (id == m_sessionId)
            refresh();
    });

    m_drafts = std::make_unique<DraftKeeper>(
        *m_scheduler,
        [store = QPointer<Storage>(store)](const QString& id, const std::optional<QString>& text) {
            if (store)
                store->updateSessionDraft(id, text.value_or(QString()));
        });
    // The previous session's text is dropped before the draft is restored. applyText() bypasses
    // the keeper, so this clearing does not count as an edit of the new session's draft.
    applyText(QString());
    restoreDraft();
    refresh();
    emit messagesChanged();
}

// Undoes attach() and can run when nothing is attached. Pending draft text is flushed before the
// keeper is destroyed, and m_rows lets go of its source before that model is deleted.
void SessionScreenModel::detach() {
    if (m_drafts)
        m_drafts->flush();
    m_drafts.reset();
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_rows.setSourceModel(nullptr);
    m_messages.reset();
    m_sessionPresent = false;
    stopBeingVisible();
}

void SessionScreenModel::stopBeingVisible() {
    // Only the screen still recorded for the engine may close the session. If A is open and B then
    // opens on the same engine, the entry is B, so A's leaving just clears its own m_visibleFor.
    if (m_sync && !m_visibleFor.isEmpty() && openScreens().value(m_sync) == this) {
        openScreens().remove(m_sync);
        m_sync->setOpenSession(QString());
    }
    m_visibleFor.clear();
}

void SessionScreenModel::becomeVisibleIfShown() {
    // m_visibleFor makes this happen once per showing, however often refresh() runs. It also keeps
    // a covered screen from taking the entry back from a newer one on a mere store update.
    if (!m_sync || m_sessionId.isEmpty() || m_visibleFor == m_sessionId || !session())
        return;
    if (!storage()->isDataReady())
        return;
    // Both records are made before the engine is called, so a refresh() set off by those calls
    // stops at the check above instead of announcing the session again.
    m_visibleFor = m_sessionId;
    openScreens().insert(m_sync, this);
    m_sync->onSessionVisible(m_sessionId);
    m_sync->setOpenSession(m_sessionId);
}

// Recomputes everything derived from the store. The cached header, status and metadata are all
// replaced before the change signals go out, since the getters read from them.
void SessionScreenModel::refresh() {
    const Storage* store = storage();
    const Session* current = session();
    m_header = sessionHeader(store && store->isDataReady(), current);
    // A non-null session implies a non-null store, so the store needs no check of its own in this
    // branch.
    m_status = current ? sessionStatus(*current, m_verbs.verbFor(*current), store->now(), store->zone(),
                                       !store->isChannelDown())
                       : SessionStatus{};
    // A session that reaches the store after the screen opened (a link followed at start) brings its draft.
    const bool present = current != nullptr;
    // Only the step from absent to present restores the draft; doing it on each store signal could
    // interfere with text being typed.
    if (present && !m_sessionPresent)
        restoreDraft();
    m_sessionPresent = present;
    // The re-reads run only while the session body shows: a session deleted while open stops them.
    if (store && store->isDataReady() && present)
        becomeVisibleIfShown();
    else
        stopBeingVisible();
    const std::optional<QJsonObject> metadata = current ? current->metadata : std::nullopt;
    const bool metadataMoved = metadata != m_metadata;
    m_metadata = metadata;
    emitWhatDiffers();
    if (metadataMoved)
        emit metadataChanged();
}

void SessionScreenModel::emitWhatDiffers() {
    // Every value is read first and the signals go out after, so a slot that reads any property sees them all
    // as they now are.
    const QString stateNow = state();
    const HeaderShown header{title(), subtitle(), avatarId(), flavor(), machineIcon(), host(), createdText()};
    const StatusShown status{online(),      connected(),  statusPulsing(), thinking(),
                             statusState(), statusText(), statusColor(),   statusDotColor()};
    const ModesShown modes{controlledByUser(), permissionMode(), modelMode(), effortMode()};
    const QVariantMap usageNow = usage();
    const OptionsShown options{showUpdatePill(), alwaysShowContextSize(), experiments()};

    // Each exchange stores the new value and yields the old one for comparison. All six are stored
    // before the first signal, so a slot that causes another refresh compares with current values.
    // If only the status text differs, statusChanged alone is emitted.
    const bool stateMoved = std::exchange(m_shownState, stateNow) != stateNow;
    const bool headerMoved = std::exchange(m_shownHeader, header) != header;
    const bool statusMoved = std::exchange(m_shownStatus, status) != status;
    const bool modesMoved = std::exchange(m_shownModes, modes) != modes;
    const bool usageMoved = std::exchange(m_shownUsage, usageNow) != usageNow;
    const bool optionsMoved = std::exchange(m_shownOptions, options) != options;
    if (stateMoved)
        emit stateChanged();
    if (headerMoved)
        emit headerChanged();
    if (statusMoved)
        emit statusChanged();
    if (modesMoved)
        emit modesChanged();
    if (usageMoved)
        emit usageChanged();
    if (optionsMoved)
        emit optionsChanged();
}

QString SessionScreenModel::state() const {
    const Storage* store = storage();
    switch (screenState(store && store->isDataReady(), session())) {
    case ScreenState::Loading:
        return QStringLiteral("loading");
    case ScreenState::Deleted:
        return QStringLiteral("deleted");
    case ScreenState::Body:
        break;
    }
    return QStringLiteral("body");
}

bool SessionScreenModel::thinking() const {
    const Session* current = session();
    return current && current->thinking;
}

QString SessionScreenModel::machineIcon() const {
    const Session* current = session();
    return machineIconFor(current ? current->metadataText(QStringLiteral("os")) : QString());
}

QString SessionScreenModel::host() const {
    const Session* current = session();
    return current ? current->metadataText(QStringLiteral("host")) : QString();
}

QString SessionScreenModel::createdText() const {
    const Session* current = session();
    if (!current)
        return {};
    // The age is computed when read. No timer here updates it; headerChanged follows at the next
    // refresh that finds the text different.
    return QStringLiteral("Created ") + sessionAgeText(current->createdAt(), storage()->now());
}

bool SessionScreenModel::controlledByUser() const {
    const Session* current = session();
    // The qualifier is needed because this method's name hides the free function of the same name.
    return current && session::controlledByUser(*current);
}

bool SessionScreenModel::showUpdatePill() const {
    const Session* current = session();
    if (!current)
        return false;
    const QJsonObject acknowledged =
        storage()->state().localSettings.fields.value(QStringLiteral("acknowledgedCliVersions")).toObject();
    return shouldShowUpdatePill(current->metadata, acknowledged);
}

void SessionScreenModel::dismissUpdatePill() {
    const Session* current = session();
    if (!current)
        return;
    Storage* store = storage();
    const QJsonObject acknowledged =
        store->state().localSettings.fields.value(QStringLiteral("acknowledgedCliVersions")).toObject();
    // Writes only when acknowledging yields a new object, which replaces the whole stored one. The
    // pill is evaluated again when the store signals its local settings changed.
    if (const auto next = acknowledgeUpdatePill(current->metadata, acknowledged))
        store->applyLocalSettings(QJsonObject{{QStringLiteral("acknowledgedCliVersions"), *next}});
}

QVariantMap SessionScreenModel::metadata() const {
    return m_metadata ? m_metadata->toVariantMap() : QVariantMap();
}

QString SessionScreenModel::permissionMode() const {
    return effectiveModes(session()).permission;
}

QString SessionScreenModel::modelMode() const {
    return effectiveModes(session()).model;
}

QString SessionScreenModel::effortMode() const {
    return effectiveModes(session()).effort;
}

// The mode setters write to the store and keep nothing here; modesChanged comes from the refresh()
// that follows a store signal. Without a session the choice is dropped.
void SessionScreenModel::setPermissionMode(const QString& mode) {
    if (Storage* store = storage(); store && session())
        store->updateSessionPermissionMode(m_sessionId, mode);
}

void SessionScreenModel::setModelMode(const QString& mode) {
    if (Storage* store = storage(); store && session())
        store->updateSessionModelMode(m_sessionId, mode);
}

void SessionScreenModel::setEffortMode(const QString& mode) {
    if (Storage* store = storage(); store && session())
        store->updateSessionEffortMode(m_sessionId, mode);
}

QVariantMap SessionScreenModel::usage() const {
    const Storage* store = storage();
    const Session* current = session();
    if (!current)
        return {};
    // The figures the store keeps for this session come first, and the session's latestUsage is
    // the fallback. With neither, the map is empty rather than filled with zeros, so unknown usage
    // can be told from none.
    std::optional<SessionUsage> figures = store->sessionUsage(m_sessionId);
    if (!figures)
        figures = current->latestUsage;
    if (!figures)
        return {};
    return {{QStringLiteral("inputTokens"), figures->inputTokens},
            {QStringLiteral("outputTokens"), figures->outputTokens},
            {QStringLiteral("cacheCreation"), figures->cacheCreation},
            {QStringLiteral("cacheRead"), figures->cacheRead},
            {QStringLiteral("contextSize"), figures->contextSize}};
}

bool SessionScreenModel::alwaysShowContextSize() const {
    const Storage* store = storage();
    return store && store->state().settings.fields.value(QStringLiteral("alwaysShowContextSize")).toBool();
}

bool SessionScreenModel::experiments() const {
    const Storage* store = storage();
    return store && store->state().settings.fields.value(QStringLiteral("experiments")).toBool();
}

bool SessionScreenModel::hasMessages() const {
    // Counts the rows of m_rows, which outlives the message model, so no null check is needed
    // while detached.
    return m_rows.rowCount() > 0;
}

bool SessionScreenModel::messagesLoaded() const {
    return m_messages && m_messages->isLoaded();
}

int SessionScreenModel::messageCount() const {
    return m_rows.rowCount();
}

// Changes the text from the model's side, without telling the draft keeper. Text that comes from
// editing goes through setText(), which does tell it.
void SessionScreenModel::applyText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void SessionScreenModel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    if (m_drafts)
        m_drafts->textChanged(text);
    emit textChanged();
}

void SessionScreenModel::restoreDraft() {
    if (!m_drafts)
        return;
    const Session* current = session();
    const std::optional<QString> stored = current ? current->draft : std::nullopt;
    // The keeper decides from the id, the stored draft and the current text; when it returns
    // nothing the text stays as it is.
    if (const auto restored = m_drafts->restore(m_sessionId, stored, m_text))
        applyText(*restored);
}

void SessionScreenModel::saveDraftNow() {
    if (m_drafts)
        m_drafts->flush();
}

void SessionScreenModel::clearDraft() {
    if (m_drafts)
        m_drafts->clearDraft();
}

// True means the message was handed over, not that it was delivered. Text of spaces alone is
// refused, but other text is sent untrimmed: " hi " keeps its spaces.
bool SessionScreenModel::send(const QString& text) {
    if (!m_sync || m_sessionId.isEmpty() || text.trimmed().isEmpty())
        return false;
    // applyText() does not reach the keeper, so the draft has to be cleared separately or the sent
    // text could come back as a draft.
    clearDraft();
    applyText(QString());
    sendPlain(m_sync, m_sessionId, text);
    return true;
}

void SessionScreenModel::abort() {
    if (!m_sync || m_sessionId.isEmpty())
        return;
    // The outcome arrives later through abortFinished. The token and the weak pointer let the
    // request outlast this screen.
    abortSession(m_sync, m_sessionId, m_life.token(), QPointer<SessionScreenModel>(this));
}

} // namespace tandry::session
