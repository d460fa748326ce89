#pragma once

#include <QJsonObject>
#include <QObject>

#include <functional>

namespace tandry {

class RoomsStorage;

namespace rooms {

// Asks for a desktop notification for every agent reply that is new to the account, in a channel's or agent's
// thread, except in the thread on screen while the program is in front. New to the account means it came to
// this device first: a live reply, one taken from the server's reply inbox, a watcher's post. What another
// device's copy brings through sync is history and never notifies (a device just linked would otherwise get
// one notification per old reply). The notification's data carries `roomsThreadId`; routeFor() turns it back
// into the screen that shows the thread.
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
    void check(const QString& threadId, const QList<QJsonObject>& messages);

    RoomsStorage& m_storage;
    std::function<bool()> m_appActive;
    int m_listener = 0;
};

} // namespace rooms
} // namespace tandry
