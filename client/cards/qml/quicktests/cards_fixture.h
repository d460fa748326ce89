#pragma once

#include "sync_harness.h"

#include <QObject>
#include <memory>

namespace tandry {
class MessageListModel;
}

namespace tandry::testing {

// Where a card's press goes in tests: the last route pushed.
class CardRoutes : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastRoute MEMBER m_lastRoute NOTIFY pushed)
public:
    Q_INVOKABLE void push(const QString& route) {
        m_lastRoute = route;
        emit pushed();
    }
signals:
    void pushed();

private:
    QString m_lastRoute;
};

// The application root as the cards see it (`client.sync`, `client.navigator`), signed in to the stand-in
// with one session whose list holds an agent text, agent events, finished, failed and denied tool calls, a
// tool result with an image and a question; requestPermission() starts a reply that waits for consent.
class CardsFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* sync READ sync CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QObject* messages READ messages CONSTANT)
    Q_PROPERTY(QString sessionId MEMBER m_sessionId CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    CardsFixture();
    ~CardsFixture() override;

    QObject* sync() const;
    QObject* navigator() { return &m_routes; }
    QObject* messages() const;
    bool available() const { return m_ready; }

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
    // The session's permission mode in the client's store.
    Q_INVOKABLE QString permissionMode() const;
    // The companion refuses the next `permission` call of the session.
    Q_INVOKABLE void refuseNextPermission();
    // The answers the companion recorded for the request `id` (null while there are none).
    Q_INVOKABLE QJsonValue recordedAnswers(const QString& id);
    // The request `id` as the companion completed it (an empty object while it is not).
    Q_INVOKABLE QJsonObject completedRequest(const QString& id);

private:
    StandIn m_standIn;
    std::unique_ptr<SyncHarness> m_client;
    std::unique_ptr<MessageListModel> m_messages;
    CardRoutes m_routes;
    QString m_sessionId;
    bool m_ready = false;
};

} // namespace tandry::testing
