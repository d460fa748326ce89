#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>

#include <functional>

namespace tandry {

class RoomsStorage;

namespace rooms {

// Asks for a desktop notification for every new agent reply in a channel's or agent's thread, except in the
// thread on screen while the program is in front. The notification's data carries `roomsThreadId`; routeFor()
// turns it back into the screen that shows the thread.
class RoomsNotices : public QObject {
    Q_OBJECT
public:
    RoomsNotices(RoomsStorage& storage, std::function<bool()> appActive, QObject* parent = nullptr);
    ~RoomsNotices() override;

    // "/rooms?channelId=" + id, "/rooms?agentId=" + id, or "/rooms" when nothing owns the thread.
    static QString routeFor(const RoomsStorage& storage, const QString& threadId);

signals:
    void notificationRequested(const QString& title, const QString& body, const QJsonObject& data);

private:
    void check();

    RoomsStorage& m_storage;
    std::function<bool()> m_appActive;
    QHash<QString, qsizetype> m_seen; // thread id -> messages already there
    int m_listener = 0;
};

} // namespace rooms
} // namespace tandry
