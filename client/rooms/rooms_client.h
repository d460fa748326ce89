#pragma once

#include "connection/auth_credentials.h"
#include "connection/scheduler.h"
#include "rooms/rooms_service.h"
#include "rooms/rooms_storage.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tandry {

class KeyValueStore;
class Log;

// Rooms as the program holds it, for the screens: the local Rooms store and the live service (agents through
// the server's relay, sync with the account's other devices). Nothing talks to the server until a Rooms
// screen calls start() while signed in.
class RoomsClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    // Unread replies over every channel's and agent's thread: the Rooms badge.
    Q_PROPERTY(int totalUnread READ totalUnread NOTIFY totalUnreadChanged)
    // Whether any Rooms agent is working on a reply: the Rooms tab's working dot.
    Q_PROPERTY(bool anyThinking READ anyThinking NOTIFY anyThinkingChanged)
public:
    struct Dependencies {
        QNetworkAccessManager* network = nullptr;
        std::function<QString()> serverUrl;
        std::function<std::optional<AuthCredentials>()> credentials;
        KeyValueStore* store = nullptr;
        Log* log = nullptr;
        QString deviceId;
    };
    explicit RoomsClient(Dependencies dependencies, QObject* parent = nullptr);
    ~RoomsClient() override;

    // Starts (or re-credentials) the live service; false while signed out.
    Q_INVOKABLE bool start();
    // Ends the live service (its pulls, pushes and activity polls); start() begins again.
    void stop();
    // Sends the user's message in a Rooms thread (nothing while signed out).
    Q_INVOKABLE void send(const QString& threadId, const QString& text);
    void setActive(bool active) { m_service->setActive(active); }
    bool started() const { return m_service->isStarted(); }
    int totalUnread() const;
    bool anyThinking() const { return m_anyThinking; }

    RoomsStorage& storage() { return m_storage; }
    rooms::RoomsService& service() { return *m_service; }

signals:
    void startedChanged();
    void totalUnreadChanged();
    void anyThinkingChanged();

private:
    Dependencies m_deps;
    RoomsStorage m_storage;
    QtScheduler m_scheduler;
    std::unique_ptr<rooms::RoomsService> m_service;
    int m_storageListener = 0;
    int m_activityListener = 0;
    // Told on every change of the busy set; signalled only when it turns empty or non-empty.
    bool m_anyThinking = false;
    // Counted on first read (nothing is read at start-up for a badge nobody shows), then kept current.
    mutable int m_totalUnread = -1;
};

} // namespace tandry
