/*
 * Carries out what the user does to a stored message: answering its question or deleting it. Both
 * actions look the message up first and do nothing when the thread or the message is not found.
 * They then change the storage and write an audit entry. The lookup hands back a copy, so its
 * fields can still be read for the entry after the change.
 */
#include "rooms/message_actions.h"

#include "rooms/audit_log.h"
#include "rooms/rooms_storage.h"

#include <QJsonArray>

#include <optional>

namespace tandry::rooms {

namespace {

std::optional<QJsonObject> findMessage(const RoomsStorage& storage, const QString& threadId,
                                       const QString& messageId) {
    const auto thread = storage.thread(threadId);
    if (!thread)
        return std::nullopt;
    for (const QJsonValue& value : thread->value("messages").toArray())
        if (value.toObject().value("id").toString() == messageId)
            return value.toObject();
    return std::nullopt;
}

} // namespace

void answerAsk(RoomsStorage& storage, const QString& threadId, const QString& messageId,
               const QString& option, bool inChannel, const std::function<void(const QString& text)>& send) {
    const auto message = findMessage(storage, threadId, messageId);
    // A question that already has an answer is left alone, so a second pick is neither logged nor
    // sent.
    if (!message || !message->value("ask").isObject() ||
        message->value("ask").toObject().contains("answered"))
        return;
    storage.markAskAnswered(threadId, messageId, option);
    const QString asker = message->value("authorName").toString();
    appendAudit(storage, storage.selfName(), "answered \"" + option + "\"",
                (asker.isEmpty() ? QStringLiteral("agent") : asker) +
                    " asked: " + oneLine(message->value("ask").toObject().value("question").toString(), 50));
    // Without an asker's name the option goes out bare even in a channel. An empty `send` skips
    // only this step; the answer is already stored and logged.
    if (send)
        send(inChannel && !asker.isEmpty() ? "@" + asker + " " + option : option);
}

void deleteMessageRecorded(RoomsStorage& storage, const QString& threadId, const QString& messageId) {
    const auto message = findMessage(storage, threadId, messageId);
    if (!message)
        return;
    // The user's own messages are logged under the current own name, whatever author name they
    // carry.
    QString author = message->value("authorName").toString();
    if (message->value("role").toString() == u"user")
        author = storage.selfName();
    if (author.isEmpty())
        author = QStringLiteral("agent");
    storage.deleteMessage(threadId, messageId);
    appendAudit(storage, storage.selfName(), QStringLiteral("deleted a message"),
                author + ": " + oneLine(message->value("content").toString(), 40));
}

} // namespace tandry::rooms
