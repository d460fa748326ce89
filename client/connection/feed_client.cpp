/*
 * Turns the options that are set into query parameters, sends one GET through the RestClient, and
 * lets the schema judge the answer before anything is read from it. Each item then passes through
 * toFeedItem on its way into the page.
 */
#include "connection/feed_client.h"

#include "connection/log.h"
#include "connection/tandry_error.h"
#include "encryption/feed_schemas.h"
#include "encryption/schema.h"

#include <QJsonObject>

namespace tandry {

QCoro::Task<FeedPage> fetchFeed(const RestClient& client, AuthCredentials credentials, FeedOptions options) {
    QList<QPair<QString, QString>> query;
    if (options.limit != 0)
        query.append({QStringLiteral("limit"), QString::number(options.limit)});
    // Only an unset optional leaves the parameter out: an empty string that is set still goes out
    // as "before=".
    if (options.before)
        query.append({QStringLiteral("before"), *options.before});
    if (options.after)
        query.append({QStringLiteral("after"), *options.after});
    const QString path = withQuery(QStringLiteral("/v1/feed"), query);
    if (client.log())
        client.log()->log(QStringLiteral("📰 Fetching feed: ") + client.serverUrl() + path);
    const RestAnswer answer = co_await client.call(credentials, "GET", path);
    const auto result = FeedResponseSchema().safeParse(answer.json);
    // Throwing here lets a caller tell a malformed answer from a page with no items.
    if (!result.ok())
        throw ClientError(QStringLiteral("Invalid feed response format"));
    FeedPage page;
    const QJsonObject object = result.value->toObject();
    for (const QJsonValue& item : object.value(QLatin1String("items")).toArray())
        page.items.append(toFeedItem(item.toObject()));
    page.hasMore = object.value(QLatin1String("hasMore")).toBool();
    co_return page;
}

} // namespace tandry
