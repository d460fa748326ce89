#pragma once

#include "rooms/models/keyed_rows.h"
#include "rooms/rooms_client.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace tandry {

class Storage;

namespace rooms {

// Base of the Rooms models that show what the store holds: refresh() runs again after every write of one
// of the keys the model reads (all of them when `keys` is empty) and when the busy set changes.
class RoomsStoreView : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::RoomsClient* rooms READ rooms WRITE setRooms NOTIFY roomsChanged)
public:
    explicit RoomsStoreView(QStringList keys, QObject* parent = nullptr);
    ~RoomsStoreView() override;
    RoomsClient* rooms() const { return m_rooms; }
    void setRooms(RoomsClient* client);

signals:
    void roomsChanged();
    void changed();

protected:
    virtual void refresh() = 0;
    virtual bool followsActivity() const { return false; }
    RoomsClient* client() const { return m_rooms.data(); }

private:
    void unsubscribe();
    QStringList m_keys;
    QPointer<RoomsClient> m_rooms;
    int m_listener = 0;
    int m_activityListener = 0;
};

// The Rooms sidebar: channel and agent rows in their order, the top line, and the row actions.
class RoomsSidebarModel : public RoomsStoreView {
    Q_OBJECT
    Q_PROPERTY(QString activeThreadId MEMBER m_active WRITE setActiveThreadId NOTIFY changed)
    Q_PROPERTY(QVariantList channels MEMBER m_channels NOTIFY changed)
    Q_PROPERTY(QVariantList agents MEMBER m_agents NOTIFY changed)
    Q_PROPERTY(QString topLine MEMBER m_topLine NOTIFY changed)
    Q_PROPERTY(int workingCount MEMBER m_working NOTIFY changed)
    Q_PROPERTY(QString selfName MEMBER m_selfName NOTIFY changed)
    Q_PROPERTY(QString selfAvatar MEMBER m_selfAvatar NOTIFY changed)
    // The same rows for the sidebar's lists, pinned and the others of each section: kept in place across
    // refreshes, so an open row menu or a drag in progress survives a reply arriving.
    Q_PROPERTY(QObject* pinnedChannelRows READ pinnedChannelRows CONSTANT)
    Q_PROPERTY(QObject* channelRows READ channelRows CONSTANT)
    Q_PROPERTY(QObject* pinnedAgentRows READ pinnedAgentRows CONSTANT)
    Q_PROPERTY(QObject* agentRows READ agentRows CONSTANT)
public:
    explicit RoomsSidebarModel(QObject* parent = nullptr);
    QObject* pinnedChannelRows() { return &m_pinnedChannelRows; }
    QObject* channelRows() { return &m_channelRows; }
    QObject* pinnedAgentRows() { return &m_pinnedAgentRows; }
    QObject* agentRows() { return &m_agentRows; }
    void setActiveThreadId(const QString& id);

    Q_INVOKABLE void togglePinned(const QString& kind, const QString& id);
    // Swaps a pinned row with its neighbour (-1 up, +1 down) in the pinned order.
    Q_INVOKABLE void move(const QString& kind, const QString& id, int delta);
    Q_INVOKABLE void reorder(const QString& kind, const QStringList& ids);
    // Where a pinned row dragged by `distance` from row `from` lands among `count`, and the ids in that
    // order.
    Q_INVOKABLE int pinnedSlot(int from, qreal distance, int count) const;
    Q_INVOKABLE QStringList movedTo(const QStringList& ids, int from, int to) const;
    // Archives the row's thread and deletes its record; true (and openedRemoved()) when it was the open one.
    Q_INVOKABLE bool remove(const QString& kind, const QString& id);

signals:
    void openedRemoved();

protected:
    void refresh() override;
    bool followsActivity() const override { return true; }

private:
    bool m_seeded = false;
    QString m_active;
    QVariantList m_channels, m_agents;
    KeyedRows m_pinnedChannelRows, m_channelRows, m_pinnedAgentRows, m_agentRows;
    QString m_topLine, m_selfName, m_selfAvatar;
    int m_working = 0;
};

// Search over every message (`query` of at least two characters).
class RoomsSearchModel : public RoomsStoreView {
    Q_OBJECT
    Q_PROPERTY(QString query MEMBER m_query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QVariantList results MEMBER m_results NOTIFY changed)
    Q_PROPERTY(QString status MEMBER m_status NOTIFY changed)
public:
    explicit RoomsSearchModel(QObject* parent = nullptr);
    void setQuery(const QString& query);

protected:
    void refresh() override;

private:
    QString m_query, m_status;
    QVariantList m_results;
};

// The editors of agents, channels and the user's profile.
class RoomsEditorModel : public RoomsStoreView {
    Q_OBJECT
    Q_PROPERTY(QVariantList agents MEMBER m_agents NOTIFY changed)
    Q_PROPERTY(QVariantList harnesses READ harnesses CONSTANT)
    // The program's store (`client.storage`): the account's machines and the device's preferred one.
    Q_PROPERTY(QObject* storage READ storage WRITE setStorage NOTIFY storageChanged)
    // Where a new agent can run: {id, label, title, detail, online}, "This machine (local)" first.
    Q_PROPERTY(QVariantList machines READ machines NOTIFY machinesChanged)
    Q_PROPERTY(QString defaultMachineId READ defaultMachineId NOTIFY machinesChanged)
public:
    explicit RoomsEditorModel(QObject* parent = nullptr);
    QVariantList harnesses() const;
    QObject* storage() const;
    void setStorage(QObject* storage);
    QVariantList machines() const;
    QString defaultMachineId() const;

    // {} when unknown; agents: {id, name, avatarUrl, persona, kind, machineLabel, color}.
    Q_INVOKABLE QVariantMap agent(const QString& id) const;
    Q_INVOKABLE QString createAgent(const QString& name, const QString& avatarUrl, const QString& machineId,
                                    const QString& machineLabel, int harness);
    // An avatar left undefined (the user did not touch it) is not written.
    Q_INVOKABLE void saveAgent(const QString& id, const QString& name, const QVariant& avatarUrl,
                               const QString& persona);
    Q_INVOKABLE void deleteAgent(const QString& id);
    // {} when unknown; {id, name, agentIds}.
    Q_INVOKABLE QVariantMap channel(const QString& id) const;
    Q_INVOKABLE QString createChannel(const QString& name, const QStringList& agentIds);
    Q_INVOKABLE void saveChannel(const QString& id, const QString& name, const QStringList& agentIds);
    // {name, avatarUrl, voiceName}.
    Q_INVOKABLE QVariantMap profile() const;
    // An avatar left undefined (the user did not touch it) is not written.
    Q_INVOKABLE void saveProfile(const QString& name, const QVariant& avatarUrl, const QString& voiceName);

signals:
    void storageChanged();
    void machinesChanged();

protected:
    void refresh() override;

private:
    QVariantList m_agents;
    QPointer<Storage> m_storage;
};

// Automations (watchers) and the audit log.
class RoomsLogsModel : public RoomsStoreView {
    Q_OBJECT
    Q_PROPERTY(QVariantList watchers MEMBER m_watchers NOTIFY changed)
    Q_PROPERTY(QVariantList audit MEMBER m_audit NOTIFY changed)
    Q_PROPERTY(QString chainBadge MEMBER m_badge NOTIFY changed)
    Q_PROPERTY(bool chainOk MEMBER m_chainOk NOTIFY changed)
public:
    explicit RoomsLogsModel(QObject* parent = nullptr);
    Q_INVOKABLE void runNow(const QString& watcherId);
    Q_INVOKABLE void setEnabled(const QString& watcherId, bool enabled);
    Q_INVOKABLE void remove(const QString& watcherId);
    Q_INVOKABLE void refreshNow() { refresh(); }

protected:
    void refresh() override;

private:
    QVariantList m_watchers, m_audit;
    QString m_badge;
    bool m_chainOk = true;
};

} // namespace rooms
} // namespace tandry
