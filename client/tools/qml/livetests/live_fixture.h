#pragma once

#include "sync_harness.h"

#include <QObject>
#include <memory>

namespace tandry::testing {

// The navigator as the message screen sees it: where it is, and how often it was asked to go back.
class LiveNavigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentPath MEMBER m_currentPath NOTIFY changed)
    Q_PROPERTY(int backCount MEMBER m_backCount NOTIFY changed)
public:
    Q_INVOKABLE bool back() {
        ++m_backCount;
        emit changed();
        return true;
    }
    Q_INVOKABLE void setCurrentPath(const QString& path) {
        m_currentPath = path;
        emit changed();
    }
signals:
    void changed();

private:
    QString m_currentPath;
    int m_backCount = 0;
};

// The application root as the message screen sees it (`client.storage`, `client.sync`, `client.navigator`),
// signed in to the stand-in with a session whose agent ran one finished and one still running command, and a
// second session whose messages nobody has loaded yet.
class LiveFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storage CONSTANT)
    Q_PROPERTY(QObject* sync READ sync CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString sessionId MEMBER m_sessionId CONSTANT)
    Q_PROPERTY(QString otherSessionId MEMBER m_otherSessionId CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    LiveFixture();
    ~LiveFixture() override;

    QObject* storage() const;
    QObject* sync() const;
    QObject* navigator() { return &m_navigator; }
    bool available() const { return m_ready; }

    // Whether the session's messages have been loaded by the sync engine.
    Q_INVOKABLE bool messagesLoaded(const QString& sessionId) const;
    // Loads the session's messages (as the session screen would have) and waits for them.
    Q_INVOKABLE bool loadMessages(const QString& sessionId);
    // The id of the session's tool call whose command is `command`; empty when there is none.
    Q_INVOKABLE QString commandMessageId(const QString& sessionId, const QString& command) const;
    // The agent reports the tool call's result.
    Q_INVOKABLE void finishTool(const QString& sessionId, const QString& toolId, const QString& content);

private:
    StandIn m_standIn;
    std::unique_ptr<SyncHarness> m_client;
    LiveNavigator m_navigator;
    QString m_sessionId, m_otherSessionId;
    bool m_ready = false;
};

} // namespace tandry::testing
