/*
 * Declares the shapes of the updates the server sends, as schemas that check a JSON value and
 * strip the keys they don't know. Each function builds its schema on its first call and returns a
 * reference to that same object from then on. Larger schemas call the functions of smaller ones
 * while being built, so the parts come into being in the right order by themselves. Lasting
 * updates travel in a container whose body is picked by its t field. Ephemeral updates have no
 * container and are told apart by the type literal within each schema.
 */
#include "encryption/update_schemas.h"

#include "encryption/feed_schemas.h"
#include "encryption/profile_schemas.h"
#include "encryption/user_schemas.h"

#include <QJsonObject>

namespace tandry {

using namespace schema;

namespace {

// A body schema: its `t` literal followed by its fields, so that it also stands on its own.
Schema body(const char* kind, Fields fields) {
    // The kind is checked here again after the union has picked the schema by it. The fields
    // passed in should therefore not bring a t of their own.
    return object(Fields{{"t", literal(kind)}} + fields);
}

// An encrypted document with the version the server keeps for it.
Schema versioned() {
    // Both parts are required and neither may be null. Whether the whole document may be absent or
    // null is up to the caller, through optional() or nullish().
    return object({{"version", number()}, {"value", text()}});
}

bool hasNonEmptyText(const QJsonObject& object, const char* key) {
    // A missing key gives an undefined value, which is not a string, so absent, null, non-text and
    // empty values all come out as false.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() && !value.toString().isEmpty();
}

} // namespace

const Schema& ApiMessageSchema() {
    // Being static inside the function, the schema is built once, even if several threads make the
    // first call together, and the reference stays valid until the program ends.
    static const Schema schema = object({
        {"id", text()},
        {"seq", number()},
        {"localId", text().nullish()},
        {"content", object({{"t", literal("encrypted")}, {"c", text()}})},
        {"createdAt", number()},
    });
    return schema;
}

const Schema& ApiUpdateNewMessageSchema() {
    static const Schema schema = body("new-message", {{"sid", text()}, {"message", ApiMessageSchema()}});
    return schema;
}

const Schema& ApiUpdateNewSessionSchema() {
    static const Schema schema =
        body("new-session", {{"id", text()}, {"createdAt", number()}, {"updatedAt", number()}});
    return schema;
}

const Schema& ApiDeleteSessionSchema() {
    static const Schema schema = body("delete-session", {{"sid", text()}});
    return schema;
}

const Schema& ApiUpdateSessionStateSchema() {
    // A partial update: everything but t may be left out as far as the single fields go. The
    // agentState and metadata also take null, while the flags and times may be absent but not
    // null.
    static const Schema schema =
        body("update-session",
             {
                 {"id", text().optional()},
                 {"sid", text().optional()},
                 {"agentState", versioned().nullish()},
                 {"metadata", versioned().nullish()},
                 {"active", boolean().optional()},
                 {"activeAt", number().optional()},
                 {"thinking", boolean().optional()},
                 {"thinkingAt", number().optional()},
             })
            .refine(
                [](const QJsonValue& value) {
                    // This rule covers what no single field can say, that one of the two ids must
                    // name the session. With id "" and sid "s" it holds through the second test;
                    // with both empty or absent it fails. The error is placed at id, which reads
                    // as body.id within a container.
                    const QJsonObject update = value.toObject();
                    return hasNonEmptyText(update, "id") || hasNonEmptyText(update, "sid");
                },
                QStringLiteral("update-session requires id or sid"), QStringLiteral("id"));
    return schema;
}

const Schema& ApiUpdateAccountSchema() {
    // Only the id is required. The settings don't use versioned() because their value may be null
    // or absent while the version must still be there: {"value":null,"version":3} passes.
    static const Schema schema =
        body("update-account",
             {
                 {"id", text()},
                 {"settings", object({{"value", text().nullish()}, {"version", number()}}).nullish()},
                 {"firstName", text().nullish()},
                 {"lastName", text().nullish()},
                 {"avatar", ImageRefSchema().nullish()},
                 {"github", GitHubProfileSchema().nullish()},
             });
    return schema;
}

const Schema& ApiUpdateMachineStateSchema() {
    // Here the id is called machineId and is required, so no rule across fields is needed as in
    // update-session.
    static const Schema schema = body("update-machine", {
                                                            {"machineId", text()},
                                                            {"metadata", versioned().nullish()},
                                                            {"daemonState", versioned().nullish()},
                                                            {"active", boolean().optional()},
                                                            {"activeAt", number().optional()},
                                                        });
    return schema;
}

const Schema& ApiNewArtifactSchema() {
    // A new artifact carries header and body as plain text with their versions in separate fields.
    // Only the body and its version may be left out, and nothing ties the two together: one may
    // come without the other.
    static const Schema schema = body("new-artifact", {
                                                          {"artifactId", text()},
                                                          {"header", text()},
                                                          {"headerVersion", number()},
                                                          {"body", text().optional()},
                                                          {"bodyVersion", number().optional()},
                                                          {"dataEncryptionKey", text()},
                                                          {"seq", number()},
                                                          {"createdAt", number()},
                                                          {"updatedAt", number()},
                                                      });
    return schema;
}

const Schema& ApiUpdateArtifactSchema() {
    // In an update, by contrast, text and version come together as one object. Each may be left
    // out, but null is refused, because optional() does not admit it.
    static const Schema schema = body("update-artifact", {
                                                             {"artifactId", text()},
                                                             {"header", versioned().optional()},
                                                             {"body", versioned().optional()},
                                                         });
    return schema;
}

const Schema& ApiDeleteArtifactSchema() {
    static const Schema schema = body("delete-artifact", {{"artifactId", text()}});
    return schema;
}

const Schema& ApiRelationshipUpdatedSchema() {
    // The fields are defined with the user schemas, so a change to them there changes this update
    // as well.
    static const Schema schema = body("relationship-updated", relationshipUpdatedFields());
    return schema;
}

const Schema& ApiNewFeedPostSchema() {
    // The post's own body is a second choice by kind, nested in the one made by t. The repeatKey
    // must be present, even if only as null.
    static const Schema schema = body("new-feed-post", {
                                                           {"id", text()},
                                                           {"body", FeedBodySchema()},
                                                           {"cursor", text()},
                                                           {"createdAt", number()},
                                                           {"repeatKey", text().nullable()},
                                                       });
    return schema;
}

const Schema& ApiKvBatchUpdateSchema() {
    // A change must state its value even when that is null. {"key":"a","version":2} is refused,
    // while the same with "value":null passes.
    static const Schema schema = body(
        "kv-batch-update",
        {{"changes", list(object({{"key", text()}, {"value", text().nullable()}, {"version", number()}}))}});
    return schema;
}

const Schema& ApiUpdateSchema() {
    // Each name here must equal the literal the schema was given through body(). If they differed,
    // the union would pick the schema by one name and the schema would refuse it for not being the
    // other, so no such update could pass. The order also shows in the error for an unknown t.
    static const Schema schema =
        discriminatedUnion("t", {
                                    {"new-message", ApiUpdateNewMessageSchema()},
                                    {"new-session", ApiUpdateNewSessionSchema()},
                                    {"delete-session", ApiDeleteSessionSchema()},
                                    {"update-session", ApiUpdateSessionStateSchema()},
                                    {"update-account", ApiUpdateAccountSchema()},
                                    {"update-machine", ApiUpdateMachineStateSchema()},
                                    {"new-artifact", ApiNewArtifactSchema()},
                                    {"update-artifact", ApiUpdateArtifactSchema()},
                                    {"delete-artifact", ApiDeleteArtifactSchema()},
                                    {"relationship-updated", ApiRelationshipUpdatedSchema()},
                                    {"new-feed-post", ApiNewFeedPostSchema()},
                                    {"kv-batch-update", ApiKvBatchUpdateSchema()},
                                });
    return schema;
}

const Schema& ApiUpdateContainerSchema() {
    // Errors from within the body get "body." put before their path, so a bad seq in a message is
    // reported at body.message.seq.
    static const Schema schema = object({
        {"id", text()},
        {"seq", number()},
        {"body", ApiUpdateSchema()},
        {"createdAt", number()},
    });
    return schema;
}

const Schema& ApiEphemeralActivityUpdateSchema() {
    static const Schema schema = object({
        {"type", literal("activity")},
        {"id", text()},
        {"active", boolean()},
        {"activeAt", number()},
        {"thinking", boolean()},
    });
    return schema;
}

const Schema& ApiEphemeralUsageUpdateSchema() {
    // All the token and cost figures are required, so a report that lacks a single count is
    // refused as a whole.
    static const Schema schema = object({
        {"type", literal("usage")},
        {"id", text()},
        {"key", text()},
        {"timestamp", number()},
        {"tokens", object({{"total", number()},
                           {"input", number()},
                           {"output", number()},
                           {"cache_creation", number()},
                           {"cache_read", number()}})},
        {"cost", object({{"total", number()}, {"input", number()}, {"output", number()}})},
    });
    return schema;
}

const Schema& ApiEphemeralMachineActivityUpdateSchema() {
    // These are the activity fields without thinking. If a message of this type has that key, it
    // is stripped and not refused.
    static const Schema schema = object({
        {"type", literal("machine-activity")},
        {"id", text()},
        {"active", boolean()},
        {"activeAt", number()},
    });
    return schema;
}

const Schema& ApiEphemeralUpdateSchema() {
    // The members are tried without a discriminator, but their type literals differ, so no value
    // can fit two of them and their order does not affect the result. When none fits, the error is
    // a general "Invalid input" without a path.
    static const Schema schema = unionOf({
        ApiEphemeralActivityUpdateSchema(),
        ApiEphemeralUsageUpdateSchema(),
        ApiEphemeralMachineActivityUpdateSchema(),
    });
    return schema;
}

} // namespace tandry
