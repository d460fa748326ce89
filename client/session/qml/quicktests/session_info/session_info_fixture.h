#pragma once

#include "sync_harness.h"

#include <QObject>
#include <QVariantMap>
#include <memory>

namespace tandry::testing {

// Where the screens navigate in tests: every call, as "push /x", "replace /x", "back" or "session <id>".
class NavigatorRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList calls MEMBER m_calls NOTIFY called)
public:
    Q_INVOKABLE void push(const QString& route) { record("push " + route); }
    Q_INVOKABLE void replace(const QString& route) { record("replace " + route); }
    Q_INVOKABLE bool back() {
        record(QStringLiteral("back"));
        return true;
    }
    Q_INVOKABLE void navigateToSession(const QString& id) { record("session " + id); }
    Q_INVOKABLE void clear() {
        m_calls.clear();
        emit called();
    }
signals:
    void called();

private:
    void record(const QString& call) {
        m_calls << call;
        emit called();
    }
    QStringList m_calls;
};

// One account's application root as the screens see it: `client.sync`, `client.storage`, `client.navigator`.
class FixtureClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* sync READ sync CONSTANT)
    Q_PROPERTY(QObject* storage READ storage CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
public:
    FixtureClient(QObject* sync, QObject* storage)
        : m_sync(sync)
        , m_storage(storage) {}
    QObject* sync() const { return m_sync; }
    QObject* storage() const { return m_storage; }
    QObject* navigator() { return &m_navigator; }

private:
    QObject* m_sync;
    QObject* m_storage;
    NavigatorRecorder m_navigator;
};

// The stand-in with an owner (Ada Lovelace) whose session is shared by one link with a guest (Bo) who
// joined it, a legacy session (no data key) and an idle one; plus a store of sessions over a week for the
// recent-sessions screen.
class SessionInfoFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(QObject* owner READ owner CONSTANT)
    Q_PROPERTY(QObject* guest READ guest CONSTANT)
    Q_PROPERTY(QObject* history READ history CONSTANT)
    Q_PROPERTY(QString sessionId MEMBER m_sessionId CONSTANT)
    Q_PROPERTY(QString legacyId MEMBER m_legacyId CONSTANT)
    Q_PROPERTY(QString idleId MEMBER m_idleId CONSTANT)
    Q_PROPERTY(QString guestAccountId MEMBER m_guestAccountId CONSTANT)
    // The join screen's route parameters for the link, as its address gives them ({t, fragment}).
    Q_PROPERTY(QVariantMap linkAddress MEMBER m_linkAddress CONSTANT)

public:
    SessionInfoFixture();
    ~SessionInfoFixture() override;

    bool available() const { return m_ready; }
    QObject* owner() const { return m_ownerRoot.get(); }
    QObject* guest() const { return m_guestRoot.get(); }
    QObject* history() const { return m_historyRoot.get(); }

private:
    StandIn m_standIn;
    std::unique_ptr<SyncHarness> m_owner, m_guest;
    std::unique_ptr<FixtureClient> m_ownerRoot, m_guestRoot, m_historyRoot;
    QTemporaryDir m_historyDir;
    std::unique_ptr<KeyValueStore> m_historyValues;
    std::unique_ptr<Persistence> m_historyPersistence;
    std::unique_ptr<Storage> m_historyStore;
    QString m_sessionId, m_legacyId, m_idleId, m_guestAccountId;
    QVariantMap m_linkAddress;
    bool m_ready = false;
};

} // namespace tandry::testing
