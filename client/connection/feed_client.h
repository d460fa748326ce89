#pragma once

#include "connection/rest_client.h"

#include <QJsonArray>

namespace tandry {

struct FeedOptions {
    int limit = 0; // 0: not sent
    std::optional<QString> before;
    std::optional<QString> after;
};

struct FeedPage {
    QJsonArray items; // each with its `counter`
    bool hasMore = false;
};

// GET /v1/feed; an answer that does not validate fails with "Invalid feed response format" (not retried).
QCoro::Task<FeedPage> fetchFeed(const RestClient& client, AuthCredentials credentials, FeedOptions options);

} // namespace tandry
