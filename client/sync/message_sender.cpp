#include "sync/message_sender.h"

#include "connection/api_socket.h"
#include "encryption/encryption.h"
#include "store/session_helpers.h"
#include "store/session_modes.h"
#include "store/storage.h"
#include "sync/sync.h"

#include <QJsonObject>

namespace tandry {

namespace {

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

MessageSender::MessageSender(Sync& sync, Hooks hooks)
    : m_sync(sync)
    , m_hooks(std::move(hooks)) {
}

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
            if (taken++ == 10)
                break;
            const QString itemText = message->kind == Message::Kind::ToolCall
                                         ? (message->tool ? message->tool->name : QString())
                                         : message->text;
            context.append({contextKind(message->kind), itemText});
        }
    }
    const QJsonObject record = buildUserRecord(text, displayText, images, files, modes,
                                               buildThreadContext(getSessionName(*session), context));
    const QString sealed = encryptor->encryptRawRecord(record);

    // The local echo is in the list before the message leaves.
    if (auto echo = normalizeRawMessage(localId, localId, double(m_hooks.now()), record))
        m_sync.applyMessages(sessionId, {*echo});
    // A message that waited for the link and is then dropped (the channel stopped for good, or the new
    // connection takes less) fails as one refused at once would.
    auto undelivered = [this, life = m_sync.lifetime(), sessionId, localId] {
        if (life.alive() && m_undelivered.remove(localId))
            markFailed(sessionId, localId);
    };
    bool sent = false;
    try {
        sent = m_sync.socket().send(QString::fromUtf8("message"),
                                    QJsonObject{{"sid", sessionId},
                                                {"message", sealed},
                                                {"localId", localId},
                                                {"sentFrom", "web"},
                                                {"permissionMode", modes.permissionMode}},
                                    std::move(undelivered));
    } catch (const std::exception& error) {
        m_hooks.log(QString::fromUtf8("✉️ A message could not be sent: ") +
                    QString::fromUtf8(error.what()));
    }
    if (!sent) {
        markFailed(sessionId, localId);
        co_return;
    }
    m_undelivered.insert(localId, sessionId);
    emit m_sync.deliveryChanged(sessionId, localId);
}

void MessageSender::markFailed(const QString& sessionId, const QString& localId) {
    m_failed.insert(localId, sessionId);
    emit m_sync.deliveryChanged(sessionId, localId);
}

void MessageSender::markDelivered(const QString& sessionId, const std::optional<QString>& localId) {
    if (localId && m_undelivered.remove(*localId))
        emit m_sync.deliveryChanged(sessionId, *localId);
}

} // namespace tandry
