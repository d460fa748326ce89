/*
 * Runs the user search, profile and friend calls through the RestClient and checks each answer
 * against its schema before reading from it. A handled 404 and an answer of the wrong shape end in
 * the same empty result, so a caller cannot tell them apart. Adding and removing a friend share
 * one helper and differ only in the path.
 */
#include "connection/friends_client.h"

#include "encryption/schema.h"
#include "encryption/user_schemas.h"

namespace tandry {
namespace {

// The member of a validated answer, or nullopt when the answer fails the schema.
std::optional<QJsonValue> validated(const schema::Schema& schema, const QJsonValue& answer,
                                    const char* member) {
    // The member is taken from the schema's own result, which is read only once ok() holds.
    const auto result = schema.safeParse(answer);
    if (!result.ok())
        return std::nullopt;
    return result.value->toObject().value(QLatin1String(member));
}

// The profile is the whole answer here, not a member of it, so validated() does not fit. The
// strings are taken by value because the coroutine still needs them after it suspends; the client
// is a reference and must outlive the task.
QCoro::Task<std::optional<QJsonObject>> friendChange(const RestClient& client, AuthCredentials credentials,
                                                     QString path, QString userId) {
    const QJsonObject body{{QStringLiteral("uid"), userId}};
    // The 404 passed here pairs with the status check below, which turns it into "no profile".
    const RestAnswer answer = co_await client.call(credentials, "POST", path, body, 404);
    if (answer.status == 404)
        co_return std::nullopt;
    const auto result = UserProfileSchema().safeParse(answer.json);
    if (!result.ok())
        co_return std::nullopt;
    co_return result.value->toObject();
}

} // namespace

QCoro::Task<QJsonArray> searchUsersByUsername(const RestClient& client, AuthCredentials credentials,
                                              QString query) {
    const QString path = withQuery(QStringLiteral("/v1/user/search"), {{QStringLiteral("query"), query}});
    const RestAnswer answer = co_await client.call(credentials, "GET", path, std::nullopt, 404);
    if (answer.status == 404)
        co_return QJsonArray();
    // A failed validation becomes an empty array, the same result as a search without matches.
    co_return validated(UsersSearchResponseSchema(), answer.json, "users").value_or(QJsonArray()).toArray();
}

QCoro::Task<std::optional<QJsonObject>> getUserProfile(const RestClient& client, AuthCredentials credentials,
                                                       QString userId) {
    // The id is encoded as a single path segment: "a/b" is sent as "a%2Fb" and cannot reach
    // another path.
    const RestAnswer answer = co_await client.call(
        credentials, "GET", QStringLiteral("/v1/user/") + pathSegment(userId), std::nullopt, 404);
    if (answer.status == 404)
        co_return std::nullopt;
    const auto user = validated(UserResponseSchema(), answer.json, "user");
    if (!user)
        co_return std::nullopt;
    co_return user->toObject();
}

QCoro::Task<std::optional<QJsonObject>> sendFriendRequest(const RestClient& client,
                                                          AuthCredentials credentials, QString userId) {
    co_return co_await friendChange(client, credentials, QStringLiteral("/v1/friends/add"), userId);
}

QCoro::Task<std::optional<QJsonObject>> removeFriend(const RestClient& client, AuthCredentials credentials,
                                                     QString userId) {
    co_return co_await friendChange(client, credentials, QStringLiteral("/v1/friends/remove"), userId);
}

QCoro::Task<QJsonArray> getFriendsList(const RestClient& client, AuthCredentials credentials) {
    // No 404 is passed and no status is checked, unlike in the search: this call does not treat a
    // 404 as an empty list.
    const RestAnswer answer = co_await client.call(credentials, "GET", QStringLiteral("/v1/friends"));
    co_return validated(FriendsResponseSchema(), answer.json, "friends").value_or(QJsonArray()).toArray();
}

} // namespace tandry
