#pragma once

#include "connection/auth_credentials.h"
#include "connection/scheduler.h"
#include "rooms/activity_watch.h"
#include "rooms/reminders.h"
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
    // What keeps Rooms data from syncing (for example a document too large for the server), one line each
    // joined by line breaks; empty when nothing does.
    Q_PROPERTY(QString syncProblem READ syncProblem NOTIFY syncProblemChanged)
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
    // Signs Rooms out: every call, timer, activity poll and reminder ends, no agent shows as working, and
    // nothing talks to the server until the next start(). Safe to call at any time, also twice.
    Q_INVOKABLE void stop();
    // The thread on screen (empty: none) and whether its screen has focus: its agents' live activity is
    // polled only then, while the app is active and signed in.
    Q_INVOKABLE void setOpenThread(const QString& threadId);
    Q_INVOKABLE void setThreadFocused(bool focused);
    // Runs the composer's text as a slash command in a thread; false when it is not one (then send it).
    Q_INVOKABLE bool runCommand(const QString& threadId, const QString& text, bool hasAttachments = false);
    // Sends the user's message in a Rooms thread (nothing while signed out).
    Q_INVOKABLE void send(const QString& threadId, const QString& text);
    void setActive(bool active);
    bool started() const { return m_service->isStarted(); }
    int totalUnread() const;
    bool anyThinking() const { return m_anyThinking; }
    QString syncProblem() const;
    rooms::ActivityWatch& activityWatch() { return m_watch; }
    rooms::Reminders& reminders() { return m_reminders; }

    RoomsStorage& storage() { return m_storage; }
    // What Rooms reaches the server with, for the screens' own calls (link previews).
    const Dependencies& dependencies() const { return m_deps; }
    rooms::RoomsService& service() { return *m_service; }

signals:
    void startedChanged();
    void totalUnreadChanged();
    void anyThinkingChanged();
    void syncProblemChanged();
    // A notification for the desktop (a plain "/remind" coming due); data carries `roomsThreadId`.
    void notificationRequested(const QString& title, const QString& body, const QJsonObject& data);

private:
    Dependencies m_deps;
    RoomsStorage m_storage;
    QtScheduler m_scheduler;
    std::unique_ptr<rooms::RoomsService> m_service;
    rooms::ActivityWatch m_watch;
    rooms::Reminders m_reminders;
    int m_storageListener = 0;
    int m_activityListener = 0;
    // Told on every change of the busy set; signalled only when it turns empty or non-empty.
    bool m_anyThinking = false;
    // Counted on first read (nothing is read at start-up for a badge nobody shows), then kept current.
    mutable int m_totalUnread = -1;
};

} // namespace tandry
