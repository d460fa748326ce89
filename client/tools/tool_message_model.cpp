/*
 * Looks up one message in a Storage and republishes it as maps and texts that QML can bind to.
 * Changes of storage, session id or message id, and three Storage signals, lead to refresh(),
 * which compares the new lookup with the last one and rebuilds all outputs if anything differs.
 * The sync engine takes no part in that lookup; it is only told which session is visible, as soon
 * as both the engine and a session id are set, in either order.
 */
#include "tools/tool_message_model.h"

#include "store/storage.h"
#include "sync/sync.h"
#include "tools/tool_call_json.h"
#include "tools/tool_full_view.h"

#include <QJsonArray>

namespace tandry {

ToolMessageModel::ToolMessageModel(QObject* parent)
    : QObject(parent) {
}

QObject* ToolMessageModel::storageObject() const {
    return m_storage.data();
}

void ToolMessageModel::setStorageObject(QObject* storage) {
    // An object of another type casts to null and so acts like clearing the storage.
    Storage* typed = qobject_cast<Storage*>(storage);
    if (typed == m_storage)
        return;
    m_storage = typed;
    reconnect();
    emit inputChanged();
    refresh();
}

void ToolMessageModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    m_sync = engine;
    emit inputChanged();
    tellSessionVisible();
}

void ToolMessageModel::setSessionId(const QString& id) {
    if (id == m_sessionId)
        return;
    m_sessionId = id;
    // The flag belongs to the previous session; left set, it would make a message of the new
    // session count as gone before its messages are loaded.
    m_removed = false;
    emit inputChanged();
    tellSessionVisible();
    refresh();
}

void ToolMessageModel::setMessageId(const QString& id) {
    if (id == m_messageId)
        return;
    m_messageId = id;
    emit inputChanged();
    refresh();
}

void ToolMessageModel::tellSessionVisible() {
    // Once per session: opening the screen asks the sync engine to load the session's messages.
    if (!m_sync || m_sessionId.isEmpty() || m_visibleSent == m_sessionId)
        return;
    // Recorded before the call, so a nested call finds this session already reported.
    m_visibleSent = m_sessionId;
    m_sync->onSessionVisible(m_sessionId);
}

void ToolMessageModel::reconnect() {
    // Without this, a replaced storage that is still alive would go on triggering refreshes.
    disconnect(m_messagesConnection);
    disconnect(m_removedConnection);
    disconnect(m_sessionConnection);
    if (!m_storage)
        return;
    m_messagesConnection = connect(m_storage, &Storage::sessionMessagesChanged, this,
                                   [this](const QString& sessionId, const QList<MessagePtr>&) {
                                       // The id is compared when the signal arrives, so a change
                                       // of session needs no new connections.
                                       if (sessionId == m_sessionId)
                                           refresh();
                                   });
    m_removedConnection =
        connect(m_storage, &Storage::sessionRemoved, this, [this](const QString& sessionId) {
            if (sessionId != m_sessionId)
                return;
            // Remembered because a removed session may have no loaded entry left, and refresh()
            // would then take the message for one still to come.
            m_removed = true;
            refresh();
        });
    m_sessionConnection =
        connect(m_storage, &Storage::sessionUpdated, this, [this](const QString& sessionId) {
            if (sessionId == m_sessionId)
                refresh();
        });
}

void ToolMessageModel::refresh() {
    const SessionMessages* entry = m_storage ? m_storage->sessionMessages(m_sessionId) : nullptr;
    const bool loaded = entry && entry->isLoaded;
    const MessagePtr found = entry && !m_messageId.isEmpty() ? entry->messages.find(m_messageId) : nullptr;

    // Without both ids there is nothing to look for yet, so nothing to miss either.
    const bool asked = !m_sessionId.isEmpty() && !m_messageId.isEmpty();
    // A message not found in a session that is still loading is not gone yet; once the session is
    // loaded or removed, it is.
    const bool gone = asked && !found && (loaded || m_removed);
    const QVariant metadata = [this] {
        const Session* session = m_storage ? m_storage->session(m_sessionId) : nullptr;
        return session && session->metadata ? QVariant(session->metadata->toVariantMap()) : QVariant();
    }();
    // Other messages of the session change all the time while its agent works: this one is redrawn only when
    // it changed itself.
    if (m_hasShown && found == m_shown && loaded == m_loaded && gone == m_gone && metadata == m_metadata)
        return;
    // Before the first pass, an empty lookup equals the default field values; this flag makes that
    // pass emit changed() all the same.
    m_hasShown = true;
    // The comparison above is by pointer. Holding the old message keeps its address from being
    // reused by a new one, which would then look unchanged.
    m_shown = found;

    m_loaded = loaded;
    m_found = bool(found);
    const bool wasGone = m_gone;
    m_gone = gone;
    // Everything is emptied first, so a missing message, or one without a tool, shows nothing of
    // its predecessor.
    m_kind.clear();
    m_text.clear();
    m_message.clear();
    m_tool.clear();
    m_children.clear();
    m_title.clear();
    m_subtitle.clear();
    m_icon.clear();
    m_statusMark.clear();
    m_metadata = metadata;
    if (found) {
        const QJsonObject map = toJsonObject(*found);
        m_message = map.toVariantMap();
        m_kind = map.value("kind").toString();
        m_text = found->text;
        if (found->tool) {
            m_tool = map.value("tool").toObject().toVariantMap();
            const ToolHeaderText header = toolHeaderText(*found->tool);
            m_title = header.title;
            m_subtitle = header.subtitle;
            m_icon = header.icon;
            m_statusMark = toolStatusMark(
                found->tool->state, found->tool->permission ? found->tool->permission->status : QString());
        }
        m_children = map.value("children").toArray().toVariantList();
    }
    // Sent after all fields are set, and before disappeared(), whose handlers therefore see `gone`
    // true and the message fields empty.
    emit changed();
    if (m_gone && !wasGone)
        emit disappeared();
}

} // namespace tandry
