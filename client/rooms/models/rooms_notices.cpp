#include "rooms/models/rooms_notices.h"

#include "rooms/models/active_thread.h"
#include "rooms/models/sidebar_rows.h"
#include "rooms/rooms_storage.h"

#include <QJsonArray>

namespace tandry::rooms {

namespace {

struct Owner {
    QString title; // "#" + channel, or the agent's name
    QString route;
};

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
    // What is already there when the program starts was seen before.
    for (const QJsonObject& thread : m_storage.threadList().threads)
        m_seen.insert(thread.value("id").toString(), thread.value("messages").toArray().size());
    m_listener = m_storage.subscribe(kThreadsKey, [this](const QString&) { check(); });
}

RoomsNotices::~RoomsNotices() {
    m_storage.unsubscribe(m_listener);
}

QString RoomsNotices::routeFor(const RoomsStorage& storage, const QString& threadId) {
    const Owner owner = owners(storage).value(threadId);
    return owner.route.isEmpty() ? QStringLiteral("/rooms") : owner.route;
}

void RoomsNotices::check() {
    const QHash<QString, Owner> byThread = owners(m_storage);
    const bool inFront = !m_appActive || m_appActive();
    for (const QJsonObject& thread : m_storage.threadList().threads) {
        const QString id = thread.value("id").toString();
        const QJsonArray messages = thread.value("messages").toArray();
        const qsizetype seen = m_seen.value(id, 0);
        m_seen.insert(id, messages.size());
        if (messages.size() <= seen || !byThread.contains(id))
            continue;
        if (inFront && id == activeRoomsThread())
            continue;
        const Owner owner = byThread.value(id);
        for (qsizetype i = seen; i < messages.size(); ++i) {
            const QJsonObject message = messages.at(i).toObject();
            if (message.value("role").toString() == u"user" || message.value("system").toBool())
                continue;
            const QString author = message.value("authorName").toString();
            const QString title = author.isEmpty() || author == owner.title
                                      ? owner.title
                                      : author + QStringLiteral(" in ") + owner.title;
            const QString body = messagePreview(message);
            emit notificationRequested(
                title, body.isEmpty() ? QStringLiteral("New reply") : body,
                QJsonObject{{"roomsThreadId", id}, {"messageId", message.value("id")}});
        }
    }
}

} // namespace tandry::rooms
