/*
 * Supplies the friends screens with rows and carries out their requests. The list reads the store
 * afresh each time it is asked and only signals changes, while search and profile keep answers
 * from calls that run as coroutines. Each coroutine takes a life token first and checks it before
 * touching the model after a wait. The id being sent, or the action under way, doubles as the busy
 * marker and as the lock against a second request.
 */
#include "friends/friends_models.h"

#include "friends/user_text.h"
#include "store/storage.h"
#include "sync/sync.h"

namespace tandry {

QVariantMap userRow(const QJsonObject& user) {
    return {{QStringLiteral("id"), user.value(QLatin1String("id")).toString()},
            {QStringLiteral("displayName"), userDisplayName(user)},
            {QStringLiteral("username"), user.value(QLatin1String("username")).toString()},
            {QStringLiteral("avatarUrl"), userAvatarUrl(user)},
            {QStringLiteral("bio"), user.value(QLatin1String("bio")).toString()},
            {QStringLiteral("status"), user.value(QLatin1String("status")).toString()}};
}

// --- FriendsListModel ---

void FriendsListModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    // Drops the link to the previous engine's store, whose changes would otherwise still be
    // signalled here.
    disconnect(m_connection);
    m_sync = engine;
    if (m_sync)
        m_connection =
            connect(&m_sync->storage(), &Storage::friendsChanged, this, &FriendsListModel::changed);
    emit changed();
}

QVariantList FriendsListModel::rows(const QString& status) const {
    QVariantList list;
    if (m_sync)
        for (const QJsonObject& user : m_sync->storage().friendsWithStatus(status))
            list.append(userRow(user));
    return list;
}

// --- FriendSearchModel ---

FriendSearchModel::FriendSearchModel(QObject* parent)
    : QObject(parent) {
}

FriendSearchModel::~FriendSearchModel() {
    // Ended before the members are destroyed, since runRequest may still be waiting and would go
    // on to use them.
    m_life.end();
}

void FriendSearchModel::setCalls(FriendsCalls calls, Scheduler* scheduler) {
    m_calls = std::move(calls);
    m_search = std::make_unique<UserSearch>(m_calls.search, scheduler);
    connect(m_search.get(), &UserSearch::changed, this, &FriendSearchModel::resultsChanged);
    // The new search starts without a query, so text set before the calls arrived is handed over
    // here.
    m_search->setQuery(m_query);
    emit resultsChanged();
}

void FriendSearchModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    m_sync = engine;
    if (m_sync)
        setCalls(engineFriendsCalls(*m_sync));
    emit inputsChanged();
}

void FriendSearchModel::setQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    if (m_search)
        m_search->setQuery(query);
    emit inputsChanged();
}

QVariantList FriendSearchModel::results() const {
    QVariantList list;
    if (!m_search)
        return list;
    for (const QJsonValue& value : m_search->results()) {
        QVariantMap row = userRow(value.toObject());
        const QVariantMap button =
            searchButtonState(row.value(QStringLiteral("status")).toString(),
                              row.value(QStringLiteral("id")).toString() == m_sendingId);
        row.insert(QStringLiteral("buttonTextKey"), button.value(QStringLiteral("textKey")));
        // While one request runs, the buttons of all rows are off, not only the busy one, because
        // sendRequest refuses a second request until the first ends.
        row.insert(QStringLiteral("buttonEnabled"),
                   button.value(QStringLiteral("enabled")).toBool() && !sending());
        row.insert(QStringLiteral("buttonBusy"), button.value(QStringLiteral("busy")));
        list.append(row);
    }
    return list;
}

void FriendSearchModel::sendRequest(const QString& userId) {
    if (sending() || !m_calls.add)
        return;
    runRequest(userId);
}

QCoro::Task<> FriendSearchModel::runRequest(QString userId) {
    const auto life = m_life.token();
    // Set before the first wait, so sending() is already true when sendRequest returns.
    m_sendingId = userId;
    emit resultsChanged();
    std::optional<QJsonObject> answer;
    bool failed = false;
    try {
        answer = co_await whileAlive(life, m_calls.add(userId));
    } catch (const std::exception&) {
        failed = true;
    }
    // The handler above only notes the failure; the life check comes before any member is touched
    // again.
    co_await stayAlive(life);
    m_sendingId.clear();
    emit resultsChanged();
    if (failed)
        emit alertRequested(QStringLiteral("errors.failedToSendRequest"));
    else if (!answer)
        emit alertRequested(QStringLiteral("friends.bothMustHaveGithub"));
}

// --- UserProfileModel ---

UserProfileModel::UserProfileModel(QObject* parent)
    : QObject(parent) {
}

UserProfileModel::~UserProfileModel() {
    m_life.end();
}

void UserProfileModel::setCalls(FriendsCalls calls) {
    m_calls = std::move(calls);
    maybeLoad();
}

void UserProfileModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    m_sync = engine;
    emit inputsChanged();
    // An engine that has no credentials at this moment supplies no calls, so it starts no load.
    if (m_sync && m_sync->credentials())
        setCalls(engineFriendsCalls(*m_sync));
}

void UserProfileModel::setUserId(const QString& id) {
    if (id == m_userId)
        return;
    m_userId = id;
    emit inputsChanged();
    maybeLoad();
}

void UserProfileModel::maybeLoad() {
    // The id and the calls may arrive in either order, so both setters end here and the later one
    // starts the load. The started flag is not reset: neither another id nor a failed load leads
    // to a second one.
    if (m_started || m_userId.isEmpty() || !m_calls.profile)
        return;
    m_started = true;
    load();
}

QCoro::Task<> UserProfileModel::load() {
    const auto life = m_life.token();
    m_loading = true;
    emit stateChanged();
    bool failed = false;
    std::optional<QJsonObject> answer;
    try {
        answer = co_await whileAlive(life, m_calls.profile(m_userId));
    } catch (const std::exception&) {
        failed = true;
    }
    co_await stayAlive(life);
    m_loading = false;
    m_user = answer;
    // Only a null answer counts as not found; a thrown failure leaves this false and is announced
    // through loadFailed.
    m_notFound = !failed && !answer;
    emit stateChanged();
    if (failed)
        emit loadFailed();
}

QVariantMap UserProfileModel::user() const {
    return m_user ? userRow(*m_user) : QVariantMap();
}

QVariantList UserProfileModel::actions() const {
    return m_user ? profileActions(m_user->value(QLatin1String("status")).toString()) : QVariantList();
}

QString UserProfileModel::githubUrl() const {
    return m_user ? githubProfileUrl(m_user->value(QLatin1String("username")).toString()) : QString();
}

void UserProfileModel::act(const QString& action) {
    if (!m_user || !m_busyAction.isEmpty())
        return;
    bool offered = false;
    // Only an action offered for the current status runs, so a late press for a status that has
    // since changed does nothing.
    for (const QVariant& row : actions())
        offered = offered || row.toMap().value(QStringLiteral("action")).toString() == action;
    if (offered)
        runAction(action);
}

QCoro::Task<> UserProfileModel::runAction(QString action) {
    const auto life = m_life.token();
    // Asking and accepting are the same add call; "deny", "remove" and "cancel" all go to the
    // remove call.
    const bool befriend = action == QLatin1String("request") || action == QLatin1String("accept");
    auto& call = befriend ? m_calls.add : m_calls.remove;
    m_busyAction = action;
    emit stateChanged();
    std::optional<QJsonObject> answer;
    bool failed = false;
    try {
        answer = co_await whileAlive(life, call(m_userId));
    } catch (const std::exception&) {
        failed = true;
    }
    co_await stayAlive(life);
    m_busyAction.clear();
    // A null answer or a failure keeps the user already shown. A new one replaces it whole, so the
    // status and the actions derived from it change together.
    if (answer)
        m_user = answer;
    emit stateChanged();
    // A null answer to a removal raises no alert; only a refused request or acceptance brings the
    // GitHub message.
    if (failed)
        emit alertRequested(QStringLiteral("errors.failedToSendRequest"));
    else if (!answer && befriend)
        emit alertRequested(QStringLiteral("friends.bothMustHaveGithub"));
}

} // namespace tandry
