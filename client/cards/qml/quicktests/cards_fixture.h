#pragma once

#include "route_recorder.h"
#include "standin_screen_fixture.h"

#include <memory>

namespace tandry {
class MessageListModel;
}

namespace tandry::testing {

// The application root as the cards see it (`client.sync`, `client.navigator`), signed in to the stand-in
// with one session whose list holds an agent text, agent events, finished, failed and denied tool calls, a
// tool result with an image and a question; requestPermission() starts a reply that waits for consent.
class CardsFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QObject* messages READ messages CONSTANT)
    Q_PROPERTY(QString sessionId MEMBER m_sessionId CONSTANT)

public:
    CardsFixture();
    ~CardsFixture() override;

    QObject* navigator() { return &m_routes; }
    QObject* messages() const;

    // The user sends `text` with a picture and a file; the agent's reply calls Bash(`command`) and waits
    // for the answer, then goes on with "Done: <command>" (approved) or "Stopped." (denied).
    Q_INVOKABLE void requestPermission(const QString& toolId, const QString& command, const QString& text,
                                       const QString& toolName = QStringLiteral("Bash"));
    // How many calls of `method` the companion received for the session.
    Q_INVOKABLE int rpcCount(const QString& method);
    // The state of the tool call `toolId`'s permission in the client's store ("" while there is none).
    Q_INVOKABLE QString permissionStatus(const QString& toolName, const QString& command) const;
    Q_INVOKABLE int agentTextCount(const QString& text) const;
    Q_INVOKABLE int userTextCount(const QString& text) const;
    // The server refuses the channel from now on and drops the live one; admitChannel() lets it in again.
    Q_INVOKABLE void refuseChannel();
    Q_INVOKABLE void admitChannel();
    Q_INVOKABLE QString channelStatus() const;
    // The outbox's folder cannot be made (a plain file takes its place) until mendOutbox().
    Q_INVOKABLE void breakOutbox();
    Q_INVOKABLE void mendOutbox();
    // The user sends `text` to the session.
    Q_INVOKABLE void sendText(const QString& text);
    // How many user messages the companion received for the session.
    Q_INVOKABLE int companionReceived();
    // The session's permission mode in the client's store.
    Q_INVOKABLE QString permissionMode() const;
    // The companion refuses the next `permission` call of the session.
    Q_INVOKABLE void refuseNextPermission();
    // The answers the companion recorded for the request `id` (null while there are none).
    Q_INVOKABLE QJsonValue recordedAnswers(const QString& id);
    // The request `id` as the companion completed it (an empty object while it is not).
    Q_INVOKABLE QJsonObject completedRequest(const QString& id);

private:
    std::unique_ptr<MessageListModel> m_messages;
    RouteRecorder m_routes;
    QString m_sessionId;
};

} // namespace tandry::testing
