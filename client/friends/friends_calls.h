#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <optional>

namespace tandry {

class Sync;

// The user and friendship calls the screens make. Answers that fail their schema count as empty (search)
// or null (the others); a 404 is null too.
struct FriendsCalls {
    std::function<QCoro::Task<QJsonArray>(QString query)> search; // one attempt: the search retries itself
    std::function<QCoro::Task<std::optional<QJsonObject>>(QString userId)> profile;
    std::function<QCoro::Task<std::optional<QJsonObject>>(QString userId)> add;
    std::function<QCoro::Task<std::optional<QJsonObject>>(QString userId)> remove;
};

// The calls through the engine (its server and token). All but the search try network failures and server
// errors again until they answer.
FriendsCalls engineFriendsCalls(Sync& sync);

} // namespace tandry
