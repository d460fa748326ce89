#pragma once

#include "route_recorder.h"
#include "standin_screen_fixture.h"

namespace tandry::testing {

// The application root as the friends screens see it, signed in to a stand-in account that has a friend
// (Grace), a request from Alan, a request it sent to Ken, and a stranger (Barbara) it can find.
class FriendsFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString friendId MEMBER m_friendId CONSTANT)
    Q_PROPERTY(QString pendingId MEMBER m_pendingId CONSTANT)
    Q_PROPERTY(QString requestedId MEMBER m_requestedId CONSTANT)
    Q_PROPERTY(QString strangerId MEMBER m_strangerId CONSTANT)
    Q_PROPERTY(QString strangerName MEMBER m_strangerName CONSTANT)

public:
    FriendsFixture();
    QObject* navigator() { return &m_routes; }
    // The relationship with `userId` as the store of the signed-in client holds it ("none" when absent).
    Q_INVOKABLE QString storedStatus(const QString& userId) const;
    // How many users the store holds with that relationship.
    Q_INVOKABLE int storedCount(const QString& status) const;

private:
    QString newUser(const QJsonObject& profile);
    void befriend(const QString& fromToken, const QString& toId);

    RouteRecorder m_routes;
    QString m_friendId, m_pendingId, m_requestedId, m_strangerId, m_strangerName;
    QHash<QString, QString> m_tokens;
};

} // namespace tandry::testing
