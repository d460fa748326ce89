#pragma once

#include "back_recorder.h"
#include "standin_screen_fixture.h"

namespace tandry::testing {

// The application root as the message screen sees it (`client.storage`, `client.sync`, `client.navigator`),
// signed in to the stand-in with a session whose agent ran one finished and one still running command, and a
// second session whose messages nobody has loaded yet.
class LiveFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storage CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString sessionId MEMBER m_sessionId CONSTANT)
    Q_PROPERTY(QString otherSessionId MEMBER m_otherSessionId CONSTANT)

public:
    LiveFixture();
    ~LiveFixture() override;

    QObject* storage() const;
    QObject* navigator() { return &m_navigator; }

    // Whether the session's messages have been loaded by the sync engine.
    Q_INVOKABLE bool messagesLoaded(const QString& sessionId) const;
    // Loads the session's messages (as the session screen would have) and waits for them.
    Q_INVOKABLE bool loadMessages(const QString& sessionId);
    // The id of the session's tool call whose command is `command`; empty when there is none.
    Q_INVOKABLE QString commandMessageId(const QString& sessionId, const QString& command) const;
    // The agent reports the tool call's result.
    Q_INVOKABLE void finishTool(const QString& sessionId, const QString& toolId, const QString& content);

private:
    BackRecorder m_navigator;
    QString m_sessionId, m_otherSessionId;
};

} // namespace tandry::testing
