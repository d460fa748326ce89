#pragma once

#include "connection/life_guard.h"
#include "connection/scheduler.h"
#include "friends/friends_calls.h"
#include "friends/user_search.h"
#include "sync/sync.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <memory>

namespace tandry {

// A user as the rows show it: {id, displayName, username, avatarUrl, bio, status}.
QVariantMap userRow(const QJsonObject& user);

// The friends list from the store: requests to this account, requests it sent, and friends.
class FriendsListModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY changed)
    Q_PROPERTY(QVariantList pending READ pending NOTIFY changed)
    Q_PROPERTY(QVariantList requested READ requested NOTIFY changed)
    Q_PROPERTY(QVariantList friends READ friends NOTIFY changed)

public:
    using QObject::QObject;
    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QVariantList pending() const { return rows(QStringLiteral("pending")); }
    QVariantList requested() const { return rows(QStringLiteral("requested")); }
    QVariantList friends() const { return rows(QStringLiteral("friend")); }

signals:
    void changed();

private:
    QVariantList rows(const QString& status) const;
    QPointer<Sync> m_sync;
    QMetaObject::Connection m_connection;
};

// The add-friend screen: the search and the friend requests sent from its results.
class FriendSearchModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY inputsChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY resultsChanged)
    // userRow() of each result plus its button: {..., buttonTextKey, buttonEnabled, buttonBusy}.
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY resultsChanged)

public:
    explicit FriendSearchModel(QObject* parent = nullptr);
    ~FriendSearchModel() override;

    // Tests: the calls and the timers.
    void setCalls(FriendsCalls calls, Scheduler* scheduler = nullptr);

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool searching() const { return m_search && m_search->isSearching(); }
    QVariantList results() const;
    bool sending() const { return !m_sendingId.isEmpty(); }

    Q_INVOKABLE void sendRequest(const QString& userId);

signals:
    void inputsChanged();
    void resultsChanged();
    void alertRequested(const QString& messageKey);

private:
    QCoro::Task<> runRequest(QString userId);

    QPointer<Sync> m_sync;
    FriendsCalls m_calls;
    std::unique_ptr<UserSearch> m_search;
    QString m_query;
    QString m_sendingId;
    LifeGuard m_life;
};

// One user's profile (/user/<id>): loaded once; the relationship's actions replace it with the answer.
class UserProfileModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputsChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY inputsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool notFound READ notFound NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap user READ user NOTIFY stateChanged) // userRow(), empty until loaded
    Q_PROPERTY(QVariantList actions READ actions NOTIFY stateChanged)
    Q_PROPERTY(QString busyAction READ busyAction NOTIFY stateChanged)
    Q_PROPERTY(QString githubUrl READ githubUrl NOTIFY stateChanged)

public:
    explicit UserProfileModel(QObject* parent = nullptr);
    ~UserProfileModel() override;

    void setCalls(FriendsCalls calls);

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString userId() const { return m_userId; }
    void setUserId(const QString& id);
    bool loading() const { return m_loading; }
    bool notFound() const { return m_notFound; }
    QVariantMap user() const;
    QVariantList actions() const;
    QString busyAction() const { return m_busyAction; }
    QString githubUrl() const;

    // "request", "accept", "deny", "remove" or "cancel" (the screen asks its confirmation first).
    Q_INVOKABLE void act(const QString& action);

signals:
    void inputsChanged();
    void stateChanged();
    void alertRequested(const QString& messageKey);
    void loadFailed();

private:
    void maybeLoad();
    QCoro::Task<> load();
    QCoro::Task<> runAction(QString action);

    QPointer<Sync> m_sync;
    FriendsCalls m_calls;
    QString m_userId;
    bool m_started = false;
    bool m_loading = false;
    bool m_notFound = false;
    std::optional<QJsonObject> m_user;
    QString m_busyAction;
    LifeGuard m_life;
};

} // namespace tandry
