/*
 * Builds the schemas for user, friend and relationship records, and reads a name or a yes/no
 * answer out of such data. Each schema is a function-local static, built at the first call and
 * shared afterwards. The larger ones fetch the smaller through their functions, so the order of
 * building settles itself: the statuses go into the profile, and the profile into the answers and
 * the relationship event.
 */
#include "encryption/user_schemas.h"

#include <QStringList>

namespace tandry {

using namespace schema;

const Schema& RelationshipStatusSchema() {
    static const Schema schema = oneOf({"none", "requested", "pending", "friend", "rejected"});
    return schema;
}

const Schema& UserProfileSchema() {
    static const Schema schema = object({
        {"id", text()},
        {"firstName", text()},
        {"lastName", text().nullable()},
        {"avatar", object({
                              {"path", text()},
                              {"url", text()},
                              {"width", number().optional()},
                              {"height", number().optional()},
                              {"thumbhash", text().optional()},
                          })
                       .nullable()},
        {"username", text()},
        {"bio", text().nullable()},
        {"status", RelationshipStatusSchema()},
    });
    return schema;
}

// Gives the bare field list, not a finished schema, so that a caller can put further fields such
// as "t" beside these before calling object().
Fields relationshipUpdatedFields() {
    return {
        {"fromUserId", text()},
        {"toUserId", text()},
        {"status", RelationshipStatusSchema()},
        {"action", oneOf({"created", "updated", "deleted"})},
        {"fromUser", UserProfileSchema().optional()},
        {"toUser", UserProfileSchema().optional()},
        {"timestamp", number()},
    };
}

const Schema& RelationshipUpdatedEventSchema() {
    static const Schema schema = object(relationshipUpdatedFields());
    return schema;
}

const Schema& UserResponseSchema() {
    static const Schema schema = object({{"user", UserProfileSchema()}});
    return schema;
}

const Schema& FriendsResponseSchema() {
    static const Schema schema = object({{"friends", list(UserProfileSchema())}});
    return schema;
}

const Schema& UsersSearchResponseSchema() {
    static const Schema schema = object({{"users", list(UserProfileSchema())}});
    return schema;
}

// A missing, null or non-string name reads as empty and is skipped: firstName "Ada" with a null
// lastName gives "Ada". With no username either, the result is empty.
QString getDisplayName(const QJsonObject& profile) {
    QStringList parts;
    for (const char* key : {"firstName", "lastName"}) {
        const QString part = profile.value(QLatin1String(key)).toString();
        if (!part.isEmpty())
            parts.append(part);
    }
    if (parts.isEmpty())
        return profile.value(QLatin1String("username")).toString();
    return parts.join(QLatin1Char(' '));
}

// The comparison is exact, case included; "none" and "rejected" give false here and in the two
// functions below.
bool isFriend(const QString& status) {
    return status == QLatin1String("friend");
}
bool isPendingRequest(const QString& status) {
    return status == QLatin1String("pending");
}
bool isRequested(const QString& status) {
    return status == QLatin1String("requested");
}

} // namespace tandry
