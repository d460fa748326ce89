#pragma once

#include "sync_harness.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <memory>

namespace tandry::testing {

// The part of a screen fixture that every one of them has: a new account of the stand-in, signed in by
// a client of its own (`client.sync`), made when the stand-in runs. A fixture seeds the account in its own
// constructor (when `m_client` is there) and sets `m_ready` once the client sees what the screens need.
class StandInScreenFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* sync READ sync CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    StandInScreenFixture();
    ~StandInScreenFixture() override;

    QObject* sync() const;
    bool available() const { return m_ready; }

protected:
    // The stand-in companion's sessions, as its state reports them.
    QJsonArray companionSessions();
    // The companion's session `id` (an empty object when it has none).
    QJsonObject companionSession(const QString& id);
    // The next user message to the session is answered by the agent calling Bash(`command`) as `toolId` and
    // waiting for consent, then going on with "Done: <command>" (approved) or "Stopped." (denied).
    void scriptBashPermission(const QString& sessionId, const QString& toolId, const QString& command);
    // The permission state of the session's `toolName` call running `command` (any command when empty) in the
    // client's store; "" while there is none.
    QString toolPermissionStatus(const QString& sessionId, const QString& toolName,
                                 const QString& command) const;

    StandIn m_standIn;
    std::unique_ptr<SyncHarness> m_client;
    bool m_ready = false;
};

} // namespace tandry::testing
