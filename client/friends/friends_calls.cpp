/*
 * Turns the friend calls into HTTP requests sent through the engine. Each closure made at the end
 * starts a coroutine that builds the path and body, passes them to one shared request step and
 * checks the JSON against a schema before handing it on. Profile, add and remove go through a loop
 * that repeats failed attempts; search makes a single attempt, so its failures reach the caller.
 * The closures hold the engine by reference, so it must outlive them.
 */
#include "friends/friends_calls.h"

#include "connection/backoff.h"
#include "connection/http.h"
#include "encryption/schema.h"
#include "encryption/user_schemas.h"
#include "sync/engine_requests.h"
#include "sync/sync.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <stdexcept>

namespace tandry {

namespace {

// A refusal that asking again would not change (a status 400-499 other than 404).
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The answer's JSON, null on 404; a failure for anything else that is not a success.
QCoro::Task<std::optional<QJsonValue>> call(Sync& sync, QByteArray method, QString path,
                                            std::optional<QJsonObject> body) {
    // No temporaries and no conditional inside a co_await: gcc 12 mishandles both.
    HttpResponse response;
    if (body) {
        const QJsonObject json = *body;
        response = co_await engineSend(sync, method, path, json);
    } else {
        response = co_await engineGet(sync, path);
    }
    // Tested before the 4xx range below, or an absent user would be thrown as a refusal instead of
    // returned as null.
    if (response.status == 404)
        co_return std::nullopt;
    if (response.status >= 400 && response.status < 500)
        throw Refused("refused with status " + std::to_string(response.status));
    if (!response.ok())
        throw std::runtime_error("request failed with status " + std::to_string(response.status));
    // A success that yields no JSON value becomes a JSON null, which stays distinct from the
    // nullopt of a 404.
    co_return response.json().value_or(QJsonValue());
}

QCoro::Task<std::optional<QJsonValue>> callWithRetry(Sync& sync, QByteArray method, QString path,
                                                     std::optional<QJsonObject> body) {
    const auto life = sync.lifetime();
    for (;;) {
        try {
            co_return co_await whileAlive(life, call(sync, method, path, body));
        } catch (const Refused&) {
            // Refused is itself a std::exception, so this handler has to come first; the general
            // one below would swallow it and repeat a hopeless request forever.
            throw;
        } catch (const std::exception&) {
        }
        // Pauses 0 to 999 ms at random, with no limit on the attempts. The wait stands after the
        // handlers because C++ forbids co_await inside a catch block.
        const int waitMs = int(QRandomGenerator::global()->bounded(1000));
        co_await whileAlive(life, delay(waitMs));
    }
}

// With a member name the user sits inside the answer, as in {"user": {...}}; with a null name the
// answer itself is the user. A missing answer and a failed schema both give nullopt, so callers
// cannot tell them apart.
std::optional<QJsonObject> validProfile(const std::optional<QJsonValue>& answer, const char* member) {
    if (!answer)
        return std::nullopt;
    QJsonValue user = *answer;
    if (member)
        user = answer->toObject().value(QLatin1String(member));
    if (!UserProfileSchema().safeParse(user).ok())
        return std::nullopt;
    return user.toObject();
}

QCoro::Task<QJsonArray> searchUsers(Sync& sync, QString query) {
    const QString path = withQuery(QStringLiteral("/v1/user/search"), {{QStringLiteral("query"), query}});
    const QByteArray method("GET");
    const std::optional<QJsonObject> none;
    const auto answer = co_await call(sync, method, path, none);
    if (!answer || !UsersSearchResponseSchema().safeParse(*answer).ok())
        co_return QJsonArray();
    co_return answer->toObject().value(QLatin1String("users")).toArray();
}

QCoro::Task<std::optional<QJsonObject>> userProfile(Sync& sync, QString userId) {
    const QString path = QStringLiteral("/v1/user/") + pathSegment(userId);
    const QByteArray method("GET");
    const std::optional<QJsonObject> none;
    const auto answer = co_await callWithRetry(sync, method, path, none);
    co_return validProfile(answer, "user");
}

QCoro::Task<std::optional<QJsonObject>> friendChange(Sync& sync, QString path, QString userId) {
    const std::optional<QJsonObject> body = QJsonObject{{QStringLiteral("uid"), userId}};
    const QByteArray method("POST");
    const auto answer = co_await callWithRetry(sync, method, path, body);
    co_return validProfile(answer, nullptr);
}

} // namespace

FriendsCalls engineFriendsCalls(Sync& sync) {
    FriendsCalls calls;
    calls.search = [&sync](QString query) {
        return searchUsers(sync, std::move(query));
    };
    calls.profile = [&sync](QString userId) {
        return userProfile(sync, std::move(userId));
    };
    calls.add = [&sync](QString userId) {
        return friendChange(sync, QStringLiteral("/v1/friends/add"), std::move(userId));
    };
    calls.remove = [&sync](QString userId) {
        return friendChange(sync, QStringLiteral("/v1/friends/remove"), std::move(userId));
    };
    return calls;
}

} // namespace tandry
