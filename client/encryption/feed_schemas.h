#pragma once

#include "encryption/schema.h"

#include <QJsonObject>
#include <QString>

// The account's feed: friend requests, accepted friendships and plain notices.
namespace tandry {

const schema::Schema& FeedBodySchema();     // by `kind`: "friend_request", "friend_accepted" or "text"
const schema::Schema& FeedResponseSchema(); // {items: [{id, body, repeatKey, cursor, createdAt}], hasMore}
const schema::Schema& FeedItemSchema();     // an item as the client keeps it, with its `counter`

// The decimal whole number that follows the first two characters of a feed cursor ("0-42" gives 42);
// 0 when no digits follow.
double feedCounter(const QString& cursor);

// A validated item of a feed answer or feed update, with its counter added.
QJsonObject toFeedItem(const QJsonObject& item);

} // namespace tandry
