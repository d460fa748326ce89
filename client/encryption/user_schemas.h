#pragma once

#include "encryption/schema.h"

#include <QJsonObject>
#include <QString>

// Other users as the server describes them, and the answers of the user and friend requests.
namespace tandry {

const schema::Schema& RelationshipStatusSchema(); // "none", "requested", "pending", "friend" or "rejected"
const schema::Schema& UserProfileSchema();
const schema::Schema& RelationshipUpdatedEventSchema(); // the "relationship-updated" update without its `t`
schema::Fields relationshipUpdatedFields();             // the fields of that event
const schema::Schema& UserResponseSchema();             // {user}
const schema::Schema& FriendsResponseSchema();          // {friends: [...]}
const schema::Schema& UsersSearchResponseSchema();      // {users: [...]}

// First and last name joined by one blank, skipping empty ones; the user name when both are empty.
QString getDisplayName(const QJsonObject& profile);

bool isFriend(const QString& status);
bool isPendingRequest(const QString& status);
bool isRequested(const QString& status);

} // namespace tandry
