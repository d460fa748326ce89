#include "friends_fixture.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTest>

namespace tandry::testing {

QString FriendsFixture::newUser(const QJsonObject& profile) {
    const StandIn::Account account = m_standIn.createAccount();
    m_standIn.control("PUT", "/control/accounts/" + account.id + "/profile", profile);
    // Kept by account id because befriend later has to act as this user.
    m_tokens.insert(account.id, account.token);
    return account.id;
}

void FriendsFixture::befriend(const QString& fromToken, const QString& toId) {
    QNetworkRequest request(QUrl(m_standIn.url() + "/v1/friends/add"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", "Bearer " + fromToken.toUtf8());
    QNetworkReply* reply =
        m_standIn.network()->post(request, QJsonDocument(QJsonObject{{"uid", toId}}).toJson());
    // Each add finishes before the next is sent, since their order decides who asked and who
    // accepted.
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    reply->deleteLater();
}

FriendsFixture::FriendsFixture() {
    // Without a client nothing is created and the ids stay empty.
    if (!m_client)
        return;
    // User names are unique per run: the stand-in is shared by every test of the run.
    const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    m_client->control("PUT", "/profile", QJsonObject{{"username", "me" + tag}, {"firstName", "Ada"}});
    m_friendId = newUser({{"username", "grace" + tag},
                          {"firstName", "Grace"},
                          {"lastName", "Hopper"},
                          {"bio", "Compilers, <i>nanoseconds</i> & COBOL"}});
    m_pendingId = newUser({{"username", "alan" + tag}, {"firstName", "Alan"}, {"lastName", "Turing"}});
    m_requestedId = newUser({{"username", "ken" + tag}, {"firstName", "Ken"}});
    m_strangerName = "barbara" + tag;
    m_strangerId = newUser({{"username", m_strangerName}, {"firstName", "Barbara"}, {"lastName", "Liskov"}});
    const QString me = m_client->account.id;
    // Grace asks and this account adds her back, which makes them friends. Alan's add alone leaves
    // a request to this account, and the add for Ken leaves one from it.
    befriend(m_tokens.value(m_friendId), me);
    befriend(m_client->account.token, m_friendId);
    befriend(m_tokens.value(m_pendingId), me);
    befriend(m_client->account.token, m_requestedId);
    m_ready = m_client->restoreConnected();
    // Three, because Barbara has no relationship with this account and so is not in the store.
    if (m_ready)
        QTRY_VERIFY_WITH_TIMEOUT(m_client->storage->state().friends.size() == 3, 10000);
}

QString FriendsFixture::storedStatus(const QString& userId) const {
    // An empty string means there is no client, unlike "none", which means the store does not hold
    // the user.
    if (!m_client)
        return {};
    for (const QJsonObject& user : m_client->storage->state().friends)
        if (user.value("id").toString() == userId)
            return user.value("status").toString();
    return QStringLiteral("none");
}

int FriendsFixture::storedCount(const QString& status) const {
    int count = 0;
    if (m_client)
        for (const QJsonObject& user : m_client->storage->state().friends)
            count += user.value("status").toString() == status ? 1 : 0;
    return count;
}

} // namespace tandry::testing
