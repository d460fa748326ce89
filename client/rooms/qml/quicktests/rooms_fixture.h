#pragma once

#include "rooms/rooms_client.h"
#include "route_recorder.h"
#include "standin_screen_fixture.h"
#include "store/key_value_store.h"

#include <QHash>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

namespace tandry::testing {

// Another device of the same account as the screens see it: its own Rooms client and routes.
class RoomsDeviceView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* rooms READ rooms CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
public:
    explicit RoomsDeviceView(RoomsClient* rooms, QObject* parent = nullptr)
        : QObject(parent)
        , m_rooms(rooms) {}
    QObject* rooms() { return m_rooms; }
    QObject* navigator() { return &m_routes; }
    QObject* storage() const;

private:
    RoomsClient* m_rooms;
    RouteRecorder m_routes;
};

// The application root as the Rooms screens see it (`client.rooms`, `client.navigator`): a Rooms client of
// its own, signed in to a new account of the stand-in, whose scripted agent answers over the relay.
class RoomsScreenFixture : public StandInScreenFixture {
    Q_OBJECT
    // Made afresh by every seed(), on a new account: one test's sync never meets another's records.
    Q_PROPERTY(QObject* rooms READ rooms NOTIFY roomsChanged)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    // The program's store as the editors see it (`client.storage`): the account's machines, device settings.
    Q_PROPERTY(QObject* storage READ storage CONSTANT)
    // Signed in (the default): Rooms talks to the stand-in. Off: the screens show only what is seeded.
    Q_PROPERTY(bool online MEMBER m_online)

public:
    RoomsScreenFixture();
    ~RoomsScreenFixture() override;

    QObject* rooms() { return m_rooms; }
    QObject* navigator() { return &m_routes; }
    QObject* storage() const;

    // A fresh store with agents Coder and Pi and the channel "general" holding both; returns {general, coder,
    // pi} as {channelId, coderId, piId, threadId}.
    Q_INVOKABLE QVariantMap seed();
    // `count` agent replies (and one user line every fifth) in the thread.
    // One reply of Coder in the thread.
    Q_INVOKABLE void addReply(const QString& threadId, const QString& content);
    Q_INVOKABLE void fillThread(const QString& threadId, int count);
    // Messages that show every part of a row: a question, reactions, a pin, a reply, media, a file and links.
    Q_INVOKABLE void showcase(const QString& threadId);
    // The next agent turns of the relay answer with these replies.
    Q_INVOKABLE void script(const QStringList& replies);
    // The messages the relay's agent was sent so far.
    Q_INVOKABLE QStringList relayMessages();
    Q_INVOKABLE int messageCount(const QString& threadId) const;
    Q_INVOKABLE void setBusy(const QString& threadId, const QString& agentId, bool busy);
    Q_INVOKABLE void addAudit(int count);
    Q_INVOKABLE void addWatcher(const QString& threadId, const QString& agentId);
    // The account's machines as the store has them ({id, displayName, host, platform, active} each), and the
    // device's preferred gateway machine.
    Q_INVOKABLE void setMachines(const QVariantList& machines);
    Q_INVOKABLE void setPreferredMachine(const QString& machineId);
    // The user's Rooms profile, and an agent's avatar, as stored.
    Q_INVOKABLE void setSelfProfile(const QString& name, const QString& avatarUrl);
    Q_INVOKABLE QVariantMap selfProfile() const;
    Q_INVOKABLE void setAgentAvatar(const QString& agentId, const QString& avatarUrl);
    Q_INVOKABLE QString agentAvatar(const QString& agentId) const;
    // A picture file of `width` by `height` (left half red, right half blue) named `name` in the fixture's
    // folder; its file URL.
    Q_INVOKABLE QString makePicture(const QString& name, int width, int height);
    // A file of `bytes` bytes named `name`; its file URL.
    Q_INVOKABLE QString makeFile(const QString& name, qint64 bytes);
    // A picture given as a data URI: its width, height and the colour at (x, y) as {red, green, blue}.
    Q_INVOKABLE QVariantMap pictureOf(const QString& dataUri, int x, int y) const;
    // A reply of Coder carrying images and videos (by address).
    Q_INVOKABLE void addMediaReply(const QString& threadId, const QStringList& images,
                                   const QStringList& videos);
    // The address on this machine at which the fixture's own small web server gives the file at `fileUrl`
    // (a picture made here, the test video), as an agent's reply would link it.
    Q_INVOKABLE QString serve(const QString& fileUrl);
    // The short video the player tests play (a file URL).
    Q_INVOKABLE QString videoFile() const;
    // The messages of a thread as "role|content|rootId" each.
    Q_INVOKABLE QStringList threadLines(const QString& threadId) const;
    // A second device signed in to the account of the last seed(), started; a view for its screens.
    Q_INVOKABLE QObject* secondDevice();
    // One pull and inbox drain of `rooms` now; `synced` counts the finished ones.
    Q_INVOKABLE void syncNow(QObject* rooms);
    Q_PROPERTY(int synced MEMBER m_synced NOTIFY syncedChanged)
    // The contents, pins and reactions of a thread of `rooms`: "text|pinned|reactions" per message.
    Q_INVOKABLE QStringList threadState(QObject* rooms, const QString& threadId) const;
    // The watchers of `rooms`: "name|enabled|due" each (the flags empty when not).
    Q_INVOKABLE QStringList watcherState(QObject* rooms) const;
    // Every watcher of `rooms` comes due now, as if its time had passed (a change that syncs).
    Q_INVOKABLE void makeWatchersDue(QObject* rooms);
    // The watchers' tick of `rooms`, without waiting for its timer.
    Q_INVOKABLE void tickWatchers(QObject* rooms);

signals:
    void roomsChanged();
    void syncedChanged();

private:
    void makeClient();
    RoomsClient* addClient(const QString& deviceId);
    QJsonValue relay(const QByteArray& method, const QString& path, const QJsonValue& body = QJsonValue());

    QTemporaryDir m_dir;
    QTcpServer m_files;               // serve()'s server, listening from its first use
    QHash<QString, QString> m_served; // path -> local file
    // Earlier clients stay until the end: their calls may still be out.
    std::vector<std::unique_ptr<KeyValueStore>> m_stores;
    std::vector<std::unique_ptr<RoomsClient>> m_clients;
    RoomsClient* m_rooms = nullptr;
    StandIn::Account m_account;
    RouteRecorder m_routes;
    bool m_online = true;
    int m_synced = 0;
};

} // namespace tandry::testing
