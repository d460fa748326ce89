/*
 * Stores each waiting message as one compact JSON value and reads it back. `put` writes the value
 * under the message's local id. `load` passes every stored value through `parse`, counts those it
 * rejects and sorts the rest by time. Without a store `put` reports success and `load` returns an
 * empty list.
 */
#include "sync/message_outbox.h"

#include "keyvalue/key_value_folder.h"

#include <QJsonDocument>
#include <algorithm>
#include <limits>
#include <optional>

namespace tandry {

namespace {

// A time no qint64 holds can only be damage: the message is kept, at the nearest time there is.
qint64 wholeMs(double ms) {
    constexpr double kPastLast = 9223372036854775808.0; // 2^63
    // A double holds 2^63 exactly but not the largest qint64, one less, so the upper test has to
    // include equality. -2^63 itself fits, hence the strict test below. Converting a value outside
    // that range would be undefined: 1e300 gives 9223372036854775807 instead.
    if (ms >= kPastLast)
        return std::numeric_limits<qint64>::max();
    if (ms < -kPastLast)
        return std::numeric_limits<qint64>::min();
    return qint64(ms);
}

std::optional<OutboxMessage> parse(const QString& localId, const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue sid = object.value(QStringLiteral("sid"));
    const QJsonValue sealed = object.value(QStringLiteral("message"));
    const QJsonValue mode = object.value(QStringLiteral("permissionMode"));
    const QJsonValue createdAt = object.value(QStringLiteral("createdAt"));
    // An empty permission mode passes, while an empty session id, sealed text or local id does
    // not.
    if (!sid.isString() || sid.toString().isEmpty() || !sealed.isString() || sealed.toString().isEmpty() ||
        !mode.isString() || !createdAt.isDouble() || localId.isEmpty())
        return std::nullopt;
    return OutboxMessage{sid.toString(), localId, sealed.toString(), mode.toString(),
                         wholeMs(createdAt.toDouble())};
}

} // namespace

QJsonObject OutboxMessage::event() const {
    return QJsonObject{{QStringLiteral("sid"), sessionId},
                       {QStringLiteral("message"), sealed},
                       {QStringLiteral("localId"), localId},
                       {QStringLiteral("sentFrom"), QStringLiteral("web")},
                       {QStringLiteral("permissionMode"), permissionMode}};
}

MessageOutbox::MessageOutbox(KeyValueFolder* store)
    : m_store(store) {
}

QList<OutboxMessage> MessageOutbox::load(int* unreadable) const {
    QList<OutboxMessage> messages;
    int skipped = 0;
    if (m_store) {
        for (const QString& key : m_store->keys()) {
            if (auto message = parse(key, m_store->get(key).value_or(QString())))
                messages.append(std::move(*message));
            else
                ++skipped;
        }
    }
    // Equal times are ordered by local id, so the result does not depend on the order the store
    // lists its keys in.
    std::stable_sort(messages.begin(), messages.end(), [](const OutboxMessage& a, const OutboxMessage& b) {
        return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.localId < b.localId;
    });
    if (unreadable)
        *unreadable = skipped;
    return messages;
}

bool MessageOutbox::put(const OutboxMessage& message) {
    if (!m_store)
        return true;
    QJsonObject stored = message.event();
    // `parse` gets the local id back from the key, and `event()` adds the constant `sentFrom`
    // again.
    stored.remove(QStringLiteral("localId")); // the key
    stored.remove(QStringLiteral("sentFrom"));
    stored.insert(QStringLiteral("createdAt"), double(message.createdAt));
    return m_store->set(message.localId,
                        QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
}

void MessageOutbox::remove(const QString& localId) {
    if (m_store)
        m_store->remove(localId);
}

} // namespace tandry
