/*
 * Keeps a queue of the user's messages, `m_entries`, in step with the outbox, and moves each entry
 * between delivery states as the channel reports. `send` adds an entry and writes it directly when
 * nothing older waits; otherwise `flush` rereads the affected sessions and writes what is left.
 * `restore` refills the queue from the outbox, and `showRestored` opens those entries before they
 * can go out. An entry leaves when the server's copy is seen, when its session is gone or when it
 * cannot be opened. Signals run listeners that may change the queue, so entries are looked up
 * again by local id.
 */
#include "sync/message_sender.h"

#include "connection/api_socket.h"
#include "connection/life_guard.h"
#include "encryption/encryption.h"
#include "store/session_helpers.h"
#include "store/session_modes.h"
#include "store/storage.h"
#include "sync/sync.h"

#include <QJsonObject>
#include <algorithm>

namespace tandry {

namespace {

// `AgentEvent` leaves the switch and shares the final return, which also answers for a value
// outside the enumerators.
ContextItem::Kind contextKind(Message::Kind kind) {
    switch (kind) {
    case Message::Kind::UserText:
        return ContextItem::Kind::UserText;
    case Message::Kind::AgentText:
        return ContextItem::Kind::AgentText;
    case Message::Kind::ToolCall:
        return ContextItem::Kind::ToolCall;
    case Message::Kind::AgentEvent:
        break;
    }
    return ContextItem::Kind::AgentEvent;
}

} // namespace

MessageSender::MessageSender(Sync& sync, KeyValueFolder* outbox, Hooks hooks)
    : m_sync(sync)
    , m_outbox(outbox)
    , m_hooks(std::move(hooks)) {
}

// Without the session or its key nothing happens: no echo, no entry, no error. The function never
// suspends itself; a flush it starts goes on by itself, so completion says nothing about delivery.
QCoro::Task<> MessageSender::send(QString sessionId, QString text, QString displayText,
                                  QList<OutgoingAttachment> images, QList<OutgoingAttachment> files) {
    Encryption* encryption = m_sync.encryption();
    const auto encryptor = encryption ? encryption->getSessionEncryption(sessionId) : nullptr;
    Storage& storage = m_sync.storage();
    const Session* session = storage.session(sessionId);
    if (!encryptor || !session)
        co_return;
    const EffectiveModes effective = effectiveModes(session);
    SessionModes modes;
    modes.permissionMode = effective.permission;
    modes.modelMode = effective.model;
    modes.effortMode = effective.effort;
    const QString localId = m_hooks.makeLocalId();

    QList<ContextItem> context;
    if (const SessionMessages* messages = storage.sessionMessages(sessionId)) {
        int taken = 0;
        for (const auto& message : messages->messages.items()) {
            // The counter is compared before it is raised: items 0 to 9 are taken, and the
            // eleventh pass sees 10 and stops.
            if (taken++ == 10)
                break;
            // A tool call is represented by its tool's name, or by an empty text when it carries
            // no tool.
            const QString itemText = message->kind == Message::Kind::ToolCall
                                         ? (message->tool ? message->tool->name : QString())
                                         : message->text;
            context.append({contextKind(message->kind), itemText});
        }
    }
    const QJsonObject record = buildUserRecord(text, displayText, images, files, modes,
                                               buildThreadContext(getSessionName(*session), context));
    const OutboxMessage message{sessionId, localId, encryptor->encryptRawRecord(record), modes.permissionMode,
                                m_hooks.now()};

    // The local echo is in the list before the message leaves, and the message is kept before it leaves.
    if (auto echo = normalizeRawMessage(localId, localId, double(message.createdAt), record))
        m_sync.applyMessages(sessionId, {*echo});
    // Entered as already shown, so `showRestored` passes over it and does not apply a second echo.
    m_entries.append(Entry{message, Delivery::Unsent, true});
    keep(m_entries.last());
    if (m_entries.last().kept)
        keepAgain(); // the disk takes messages again: those it refused before are kept now
    // The end is moved back by one to leave out the entry just added. A failed message counts as
    // waiting too, so a new message behind it goes through `flush`, which tries the failed one
    // again first.
    const bool waitingBefore = std::any_of(m_entries.cbegin(), m_entries.cend() - 1, [](const Entry& entry) {
        return entry.state != Delivery::Sending;
    });
    // While a flush is under way a direct write could overtake the messages it is about to send;
    // the call to `flush` below then asks it for another round.
    if (channelConnected() && !waitingBefore && !m_flushing) {
        write(localId);
        co_return;
    }
    // Behind messages that still wait: it goes after them, in the order written.
    emit m_sync.deliveryChanged(sessionId, localId);
    if (channelConnected())
        flush();
}

// An entry is dropped once delivered, so a delivered id and an unknown one both give `None`.
Delivery MessageSender::delivery(const QString& localId) const {
    const Entry* entry = find(localId);
    return entry ? entry->state : Delivery::None;
}

QString MessageSender::localIdOfMessage(const QString& sessionId, const QString& messageId) const {
    for (const Entry& entry : m_entries) {
        if (entry.message.sessionId == sessionId &&
            m_sync.storage().messageIdOfLocalId(sessionId, entry.message.localId) == messageId)
            return entry.message.localId;
    }
    return {};
}

// A copy that arrives twice is reported once, since the first call removes the entry. The signal
// follows the removal, so a listener asking `delivery` already gets `None`.
void MessageSender::markDelivered(const QString& sessionId, const std::optional<QString>& localId) {
    if (localId && find(*localId)) {
        drop(*localId);
        emit m_sync.deliveryChanged(sessionId, *localId);
    }
}

bool MessageSender::isKept(const QString& localId) const {
    const Entry* entry = find(localId);
    return !entry || entry->kept;
}

// A message on its way is only written to the outbox again if that failed before. For any other,
// the flush takes everything that waits, not this message alone.
void MessageSender::resend(const QString& localId) {
    Entry* entry = find(localId);
    if (!entry)
        return;
    // Read before the signal below, whose listeners may change the list and leave `entry` pointing
    // at nothing valid.
    const bool onItsWay = entry->state == Delivery::Sending;
    if (!entry->kept) {
        keep(*entry);
        emit m_sync.deliveryChanged(entry->message.sessionId, localId);
    }
    if (onItsWay)
        return;
    if (channelConnected())
        flush();
    else
        m_sync.socket().reconnectNow();
}

void MessageSender::restore() {
    int unreadable = 0;
    for (OutboxMessage& message : m_outbox.load(&unreadable)) {
        // An id already in the list is left alone, so restoring again adds no duplicates. `kept`
        // stays at its default of true, because the message has just come from the outbox.
        if (!find(message.localId))
            m_entries.append(Entry{std::move(message), Delivery::Unsent, false});
    }
    if (unreadable)
        m_hooks.log(
            QString::fromUtf8("✉️ %1 kept messages could not be read; left as they are").arg(unreadable));
    if (!m_entries.isEmpty())
        m_hooks.log(
            QString::fromUtf8("✉️ %1 messages of an earlier run wait to be sent").arg(m_entries.size()));
}

// Must run after the sessions and their keys have been read: before that, every restored message
// would look like one of a vanished session and be dropped from the outbox as well. The loop only
// sorts ids into groups; entries are removed after it, since removal would invalidate the
// iteration.
void MessageSender::showRestored() {
    Encryption* encryption = m_sync.encryption();
    QStringList gone;
    QStringList unopened;
    QStringList shownNow;
    QStringList reread;
    for (Entry& entry : m_entries) {
        if (entry.shown)
            continue;
        const QString& sid = entry.message.sessionId;
        const auto encryptor = encryption ? encryption->getSessionEncryption(sid) : nullptr;
        if (!encryptor || !m_sync.storage().session(sid)) {
            gone.append(entry.message.localId);
            continue;
        }
        // The sealed text is wrapped in the record shape `openMessage` takes. The local id serves
        // as message id too, just as in the echo made by `send`.
        const QJsonObject record{
            {QStringLiteral("id"), entry.message.localId},
            {QStringLiteral("seq"), 0},
            {QStringLiteral("localId"), entry.message.localId},
            {QStringLiteral("content"), QJsonObject{{QStringLiteral("t"), QStringLiteral("encrypted")},
                                                    {QStringLiteral("c"), entry.message.sealed}}},
            {QStringLiteral("createdAt"), double(entry.message.createdAt)}};
        const auto opened = encryptor->openMessage(record);
        if (!opened || !opened->message) {
            // Not a message of this session's key (a damaged or foreign value): never sent, left stored.
            unopened.append(entry.message.localId);
            continue;
        }
        entry.shown = true;
        shownNow.append(entry.message.localId);
        m_sync.applyMessages(sid, {*opened->message});
        if (!reread.contains(sid))
            reread.append(sid);
    }
    for (const QString& localId : gone) {
        const Entry* entry = find(localId);
        // Copied, because `drop` destroys the entry and the signal still needs the session id.
        const QString sid = entry->message.sessionId;
        m_hooks.log(QString::fromUtf8("✉️ A kept message's session is gone; the message is dropped"));
        drop(localId);
        emit m_sync.deliveryChanged(sid, localId);
    }
    for (const QString& localId : std::as_const(unopened)) {
        m_hooks.log(QString::fromUtf8("✉️ A kept message could not be opened; left as it is, not sent"));
        // Only the entry in memory goes. The outbox is not touched, so a later run loads the value
        // and tries it again.
        m_entries.removeIf([&localId](const Entry& entry) { return entry.message.localId == localId; });
    }
    for (const Entry& entry : std::as_const(m_entries)) {
        if (shownNow.contains(entry.message.localId))
            emit m_sync.deliveryChanged(entry.message.sessionId, entry.message.localId);
    }
    // The server may hold some of them already: reading the sessions' messages marks those delivered.
    for (const QString& sid : std::as_const(reread))
        m_sync.resyncSessionMessages(sid);
}

void MessageSender::onChannelStatus(SocketStatus status) {
    if (status == SocketStatus::Connected) {
        if (!m_entries.isEmpty())
            flush();
        return;
    }
    // What went out on the link that is now gone may not have reached the server: it waits again, and is
    // checked against the server's list before it goes once more.
    for (Entry& entry : m_entries) {
        // Runs for every status other than connected. Failed entries keep their state here, but
        // the flush on the next connection includes them.
        if (entry.state == Delivery::Sending)
            setState(entry, Delivery::Unsent);
    }
}

// The ids are gathered first because `drop` changes the list being walked. No delivery signal is
// sent for these messages.
void MessageSender::forgetSession(const QString& sessionId) {
    QStringList dropped;
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.message.sessionId == sessionId)
            dropped.append(entry.message.localId);
    }
    for (const QString& localId : std::as_const(dropped))
        drop(localId);
}

// One flush runs at a time. A call during it only sets `m_flushAgain` and returns, and the running
// one then makes another round: three calls during one round still cause a single further round.
QCoro::Task<> MessageSender::flush() {
    if (m_flushing) {
        m_flushAgain = true;
        co_return;
    }
    m_flushing = true;
    const auto life = m_sync.lifetime();
    do {
        // Cleared before the waits, so a request that arrives during any of them is not lost.
        m_flushAgain = false;
        // Restored messages need their sessions' keys.
        co_await whileAlive(life, m_sync.sessionsSync().awaitQueue());
        showRestored();
        QStringList sessions;
        for (const Entry& entry : std::as_const(m_entries)) {
            if (entry.state != Delivery::Sending && !sessions.contains(entry.message.sessionId))
                sessions.append(entry.message.sessionId);
        }
        // A message that went out on an earlier link may have reached the server: its copy, read here,
        // marks it delivered instead of having it sent twice.
        for (qsizetype i = 0; i < sessions.size(); ++i)
            co_await whileAlive(life, m_sync.rereadSessionMessages(sessions.at(i)));
        if (!channelConnected())
            break; // the next connection sends them
        // Gathered only after the rereads, because those may have marked entries delivered and
        // removed them. Ids are held rather than entries, since each `write` emits signals.
        QStringList waiting;
        for (const Entry& entry : std::as_const(m_entries)) {
            if (entry.state != Delivery::Sending)
                waiting.append(entry.message.localId);
        }
        for (const QString& localId : std::as_const(waiting))
            write(localId);
    } while (m_flushAgain);
    m_flushing = false;
}

// Both a refusal by the channel and an exception end in `Failed`; only an accepted message becomes
// `Sending`. An id no longer in the list, or a closed channel, changes nothing.
void MessageSender::write(const QString& localId) {
    Entry* entry = find(localId);
    if (!entry || !channelConnected())
        return;
    // Dropped by the channel before it went (the next connection takes less): it waits for the next one.
    auto undelivered = [this, life = m_sync.lifetime(), localId] {
        // The channel may call this after the engine has gone, so the check has to come before any
        // use of `this`.
        if (!life.alive())
            return;
        // Only an entry still marked as sending is put back; one already delivered or already
        // waiting again needs no change.
        if (Entry* kept = find(localId); kept && kept->state == Delivery::Sending)
            setState(*kept, Delivery::Unsent);
    };
    bool sent = false;
    try {
        sent = m_sync.socket().send(QString::fromUtf8("message"), entry->message.event(),
                                    std::move(undelivered));
    } catch (const std::exception& error) {
        m_hooks.log(QString::fromUtf8("✉️ A message could not be sent: ") +
                    QString::fromUtf8(error.what()));
    }
    // `entry` may have moved: the channel's listeners run inside send.
    if (Entry* after = find(localId))
        setState(*after, sent ? Delivery::Sending : Delivery::Failed);
}

// The pointer holds only until the list next changes, so look the id up again after a signal or a
// call into the channel.
MessageSender::Entry* MessageSender::find(const QString& localId) {
    for (Entry& entry : m_entries) {
        if (entry.message.localId == localId)
            return &entry;
    }
    return nullptr;
}

const MessageSender::Entry* MessageSender::find(const QString& localId) const {
    return const_cast<MessageSender*>(this)->find(localId);
}

void MessageSender::setState(Entry& entry, Delivery state) {
    entry.state = state;
    emit m_sync.deliveryChanged(entry.message.sessionId, entry.message.localId);
}

// `kept` follows the result of the latest write. Without an outbox folder `put` returns true, so
// no warning is logged.
void MessageSender::keep(Entry& entry) {
    entry.kept = m_outbox.put(entry.message);
    if (!entry.kept)
        m_hooks.log(
            QString::fromUtf8("✉️ A message could not be kept on this device; it is lost if the program "
                              "ends before it arrives"));
}

// Called after a write succeeded. If A and B were refused earlier and C is now stored, A and B are
// written again; each one that succeeds is announced, and one refused again stays unkept.
void MessageSender::keepAgain() {
    QStringList unkept;
    for (const Entry& entry : std::as_const(m_entries)) {
        if (!entry.kept)
            unkept.append(entry.message.localId);
    }
    for (const QString& localId : std::as_const(unkept)) {
        if (Entry* entry = find(localId)) {
            keep(*entry);
            if (entry->kept)
                emit m_sync.deliveryChanged(entry->message.sessionId, localId);
        }
    }
}

// `localId` must not refer to the entry's own string: `removeIf` moves and destroys entries while
// still comparing against it.
void MessageSender::drop(const QString& localId) {
    m_outbox.remove(localId);
    m_entries.removeIf([&localId](const Entry& entry) { return entry.message.localId == localId; });
}

bool MessageSender::channelConnected() const {
    return m_sync.socket().status() == SocketStatus::Connected;
}

} // namespace tandry
