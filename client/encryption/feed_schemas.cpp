/*
 * Describes the account's feed as schemas and turns a received item into the form the client
 * keeps. toFeedItem copies a validated item's fields and adds the counter that FeedItemSchema
 * expects, which feedCounter reads from the cursor.
 */
#include "encryption/feed_schemas.h"

namespace tandry {

using namespace schema;

const Schema& FeedBodySchema() {
    static const Schema schema =
        discriminatedUnion("kind", {
                                       {"friend_request", object({{"uid", text()}})},
                                       {"friend_accepted", object({{"uid", text()}})},
                                       {"text", object({{"text", text()}})},
                                   });
    return schema;
}

const Schema& FeedResponseSchema() {
    static const Schema schema = object({
        {"items", list(object({
                      {"id", text()},
                      {"body", FeedBodySchema()},
                      {"repeatKey", text().nullable()},
                      {"cursor", text()},
                      {"createdAt", number()},
                  }))},
        {"hasMore", boolean()},
    });
    return schema;
}

const Schema& FeedItemSchema() {
    static const Schema schema = object({
        {"id", text()},
        {"repeatKey", text().nullable()},
        {"body", FeedBodySchema()},
        {"createdAt", number()},
        {"cursor", text()},
        {"counter", number()},
    });
    return schema;
}

double feedCounter(const QString& cursor) {
    // For "0-42" end moves from 2 to 4 and the characters between are read as 42. A cursor of two
    // characters or fewer skips the loop.
    qsizetype end = 2;
    // isDigit() also takes digits of other scripts, hence the ASCII test.
    while (end < cursor.size() && cursor.at(end).isDigit() && cursor.at(end).unicode() < 128)
        ++end;
    return end > 2 ? cursor.mid(2, end - 2).toDouble() : 0;
}

QJsonObject toFeedItem(const QJsonObject& item) {
    QJsonObject result;
    // An absent key reads as undefined, which QJsonObject does not store, so it stays absent.
    for (const char* key : {"id", "repeatKey", "body", "createdAt", "cursor"})
        result.insert(QLatin1String(key), item.value(QLatin1String(key)));
    result.insert(QLatin1String("counter"), feedCounter(item.value(QLatin1String("cursor")).toString()));
    return result;
}

} // namespace tandry
