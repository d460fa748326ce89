/*
 * Turns messages appended to the store into requests for desktop notifications. The constructor
 * subscribes to appended batches, check() drops those that need no notice and emits one signal for
 * each message left. The thread-to-owner map is rebuilt from the store on each use, so titles and
 * routes follow renames and deletions without a cache to update.
 */
#include "rooms/models/rooms_notices.h"

#include "rooms/models/active_thread.h"
#include "rooms/models/sidebar_rows.h"
#include "rooms/rooms_storage.h"

#include <QHash>

namespace tandry::rooms {

namespace {

struct Owner {
    QString title; // "#" + channel, or the agent's name
    QString route;
};

// Channels go in after agents and insert() replaces, so a channel wins if both name the same
// thread.
QHash<QString, Owner> owners(const RoomsStorage& storage) {
    QHash<QString, Owner> out;
    for (const QJsonObject& agent : storage.agents())
        out.insert(agent.value("threadId").toString(),
                   {agent.value("name").toString(),
                    QStringLiteral("/rooms?agentId=") + agent.value("id").toString()});
    for (const QJsonObject& channel : storage.channels())
        out.insert(channel.value("threadId").toString(),
                   {QStringLiteral("#") + channel.value("name").toString(),
                    QStringLiteral("/rooms?channelId=") + channel.value("id").toString()});
    return out;
}

} // namespace

RoomsNotices::RoomsNotices(RoomsStorage& storage, std::function<bool()> appActive, QObject* parent)
    : QObject(parent)
    , m_storage(storage)
    , m_appActive(std::move(appActive)) {
    // The callback captures `this`, so the destructor has to unsubscribe. The store is held by
    // reference and must outlive this object.
    m_listener = m_storage.subscribeAppended(
        [this](const QString& threadId, const QList<QJsonObject>& messages) { check(threadId, messages); });
}

RoomsNotices::~RoomsNotices() {
    m_storage.unsubscribeAppended(m_listener);
}

QString RoomsNotices::routeFor(const RoomsStorage& storage, const QString& threadId) {
    const Owner owner = owners(storage).value(threadId);
    return owner.route.isEmpty() ? QStringLiteral("/rooms") : owner.route;
}

void RoomsNotices::check(const QString& threadId, const QList<QJsonObject>& messages) {
    const QHash<QString, Owner> byThread = owners(m_storage);
    if (!byThread.contains(threadId))
        return;
    // Without an `appActive` function the program counts as being in front, which silences the
    // thread on screen.
    const bool inFront = !m_appActive || m_appActive();
    if (inFront && threadId == activeRoomsThread())
        return;
    const Owner owner = byThread.value(threadId);
    for (const QJsonObject& message : messages) {
        if (message.value("role").toString() == u"user" || message.value("system").toBool())
            continue;
        const QString author = message.value("authorName").toString();
        // A reply by Scout in #ops is titled "Scout in #ops"; in Scout's own thread the title is
        // just "Scout", as is one without an author name.
        const QString title = author.isEmpty() || author == owner.title
                                  ? owner.title
                                  : author + QStringLiteral(" in ") + owner.title;
        const QString body = messagePreview(message);
        emit notificationRequested(
            title, body.isEmpty() ? QStringLiteral("New reply") : body,
            QJsonObject{{"roomsThreadId", threadId}, {"messageId", message.value("id")}});
    }
}

} // namespace tandry::rooms
