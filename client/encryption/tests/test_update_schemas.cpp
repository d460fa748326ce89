/*
 * Feeds JSON text to the update, feed and user schemas and compares the outcome with an expected
 * text. That text is either the cleaned JSON, with unknown keys gone, or "!" followed by the path
 * and message of the error. Update bodies are not parsed alone but inside a container, so their
 * error paths begin with "body.". Slots ending in _data supply rows to the slot of the same name,
 * and the remaining slots hold their cases inline. The helpers that work on parsed data, for the
 * feed counter, display name and relationship status, are checked by plain comparison.
 */
#include "encryption/feed_schemas.h"
#include "encryption/update_schemas.h"
#include "encryption/user_schemas.h"
#include "json_cases.h"

#include <QTest>

using namespace tandry::testing;

using tandry::testing::json;
using tandry::testing::verifyParse;

namespace {

// Holds each field a user profile needs, the nullable ones as null, so the tests can put it
// wherever a valid profile is wanted.
const char* const profile =
    R"({"id":"u2","firstName":"Ada","lastName":null,"avatar":null,"username":"ada","bio":null,"status":"friend"})";

// Replaces each PROFILE in the pattern. The match is case sensitive, so keys such as "profile"
// would be left alone.
QByteArray withProfile(const char* pattern) {
    return QByteArray(pattern).replace("PROFILE", profile);
}

} // namespace

class TestUpdateSchemas : public QObject {
    Q_OBJECT
private slots:
    // Each body travels in a container; a good one comes back cleaned, a bad one fails at its path.
    void updates_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");
        // Taking QByteArray parameters turns the literals into the column type. Streamed directly,
        // a literal would be stored as a QString and would not fit a QByteArray column.
        const auto row = [](const char* name, const QByteArray& body, const QByteArray& expected) {
            QTest::newRow(name) << body << expected;
        };
        const QByteArray message =
            R"({"id":"m","seq":3,"localId":null,"content":{"t":"encrypted","c":"AAE="},"createdAt":5})";
        row("new-message", R"({"t":"new-message","sid":"s","message":)" + message + "}",
            R"({"t":"new-message","sid":"s","message":)" + message + "}");
        // A missing localId stays missing in the result and is not filled in with null, while the
        // row above keeps its null.
        row("new-message without local id",
            R"({"t":"new-message","sid":"s","message":{"id":"m","seq":3,"content":{"t":"encrypted","c":"x"},"createdAt":5}})",
            R"({"t":"new-message","sid":"s","message":{"id":"m","seq":3,"content":{"t":"encrypted","c":"x"},"createdAt":5}})");
        row("new-message not encrypted",
            R"({"t":"new-message","sid":"s","message":{"id":"m","seq":3,"content":{"t":"plain","c":"x"},"createdAt":5}})",
            R"(!body.message.content.t: Invalid literal value, expected "encrypted")");
        // Numbers in text are not converted: "3" is refused where 3 is wanted.
        row("new-message with text seq",
            R"({"t":"new-message","sid":"s","message":{"id":"m","seq":"3","content":{"t":"encrypted","c":"x"},"createdAt":5}})",
            "!body.message.seq: Expected number, received string");
        row("new-session", R"({"t":"new-session","id":"s","createdAt":1,"updatedAt":2,"extra":true})",
            R"({"t":"new-session","id":"s","createdAt":1,"updatedAt":2})");
        row("new-session without updatedAt", R"({"t":"new-session","id":"s","createdAt":1})",
            "!body.updatedAt: Required");
        row("delete-session", R"({"t":"delete-session","sid":"s"})", R"({"t":"delete-session","sid":"s"})");
        row("update-session by sid",
            R"({"t":"update-session","sid":"s","metadata":null,"agentState":{"version":2,"value":"e"},"active":true,"thinkingAt":4})",
            R"({"t":"update-session","sid":"s","metadata":null,"agentState":{"version":2,"value":"e"},"active":true,"thinkingAt":4})");
        row("update-session by id", R"({"t":"update-session","id":"s"})",
            R"({"t":"update-session","id":"s"})");
        row("update-session with neither", R"({"t":"update-session"})",
            "!body.id: update-session requires id or sid");
        // Both fields are present and are text, so they pass their own checks. The rule across the
        // two fields refuses them, as it wants at least one that is not empty.
        row("update-session with both empty", R"({"t":"update-session","id":"","sid":""})",
            "!body.id: update-session requires id or sid");
        // The sid alone would satisfy the rule across the fields, but id may only be absent, not
        // null, so the field's own error is the one reported.
        row("update-session with id null", R"({"t":"update-session","id":null,"sid":"s"})",
            "!body.id: Expected string, received null");
        // Metadata as a whole may be null or absent, but once it is an object it needs its
        // version.
        row("update-session metadata without version",
            R"({"t":"update-session","sid":"s","metadata":{"value":"e"}})",
            "!body.metadata.version: Required");
        row("update-session active as number", R"({"t":"update-session","sid":"s","active":1})",
            "!body.active: Expected boolean, received number");
        row("update-account",
            R"({"t":"update-account","id":"a","settings":{"value":null,"version":3},"firstName":null,
                "avatar":{"width":1,"height":2,"thumbhash":"h","path":"p","url":"u"},
                "github":{"id":7,"login":"ada","bio":null,"name":null}})",
            R"({"t":"update-account","id":"a","settings":{"value":null,"version":3},"firstName":null,
                "avatar":{"width":1,"height":2,"thumbhash":"h","path":"p","url":"u"},
                "github":{"id":7,"login":"ada","bio":null,"name":null}})");
        // Avatars in account updates need a thumbhash, unlike those in user profiles, which
        // users() accepts with only path and url.
        row("update-account avatar without thumbhash",
            R"({"t":"update-account","id":"a","avatar":{"width":1,"height":2,"path":"p","url":"u"}})",
            "!body.avatar.thumbhash: Required");
        // The name is left out here as well, but the expected error names bio alone: one failure
        // is reported, not a list of them.
        row("update-account github without bio",
            R"({"t":"update-account","id":"a","github":{"id":7,"login":"ada"}})",
            "!body.github.bio: Required");
        row("update-machine",
            R"({"t":"update-machine","machineId":"mc","daemonState":{"version":1,"value":"d"},"activeAt":3})",
            R"({"t":"update-machine","machineId":"mc","daemonState":{"version":1,"value":"d"},"activeAt":3})");
        row("update-machine without id", R"({"t":"update-machine","active":true})",
            "!body.machineId: Required");
        row("new-artifact",
            R"({"t":"new-artifact","artifactId":"r","header":"h","headerVersion":1,"dataEncryptionKey":"k","seq":1,"createdAt":1,"updatedAt":1})",
            R"({"t":"new-artifact","artifactId":"r","header":"h","headerVersion":1,"dataEncryptionKey":"k","seq":1,"createdAt":1,"updatedAt":1})");
        row("new-artifact without key",
            R"({"t":"new-artifact","artifactId":"r","header":"h","headerVersion":1,"seq":1,"createdAt":1,"updatedAt":1})",
            "!body.dataEncryptionKey: Required");
        // The artifact has a field called body of its own, so within the container it sits at
        // body.body.
        row("update-artifact", R"({"t":"update-artifact","artifactId":"r","body":{"value":"b","version":2}})",
            R"({"t":"update-artifact","artifactId":"r","body":{"value":"b","version":2}})");
        // An artifact's header can be left out but not null, in contrast to the metadata of
        // update-session, which takes null.
        row("update-artifact header null", R"({"t":"update-artifact","artifactId":"r","header":null})",
            "!body.header: Expected object, received null");
        row("delete-artifact", R"({"t":"delete-artifact","artifactId":"r"})",
            R"({"t":"delete-artifact","artifactId":"r"})");
        row("relationship-updated",
            withProfile(
                R"({"t":"relationship-updated","fromUserId":"a","toUserId":"b","status":"pending","action":"created","toUser":PROFILE,"timestamp":9})"),
            withProfile(
                R"({"t":"relationship-updated","fromUserId":"a","toUserId":"b","status":"pending","action":"created","toUser":PROFILE,"timestamp":9})"));
        // The path goes down through the nested profile to the first field it lacks.
        row("relationship-updated with a bad nested profile",
            R"({"t":"relationship-updated","fromUserId":"a","toUserId":"b","status":"friend","action":"updated",
                "fromUser":{"id":"u"},"timestamp":9})",
            "!body.fromUser.firstName: Required");
        row("relationship-updated unknown action",
            R"({"t":"relationship-updated","fromUserId":"a","toUserId":"b","status":"friend","action":"merged","timestamp":9})",
            "!body.action: Invalid enum value. Expected 'created' | 'updated' | 'deleted', received "
            "'merged'");
        row("new-feed-post",
            R"({"t":"new-feed-post","id":"f","body":{"kind":"text","text":"hi"},"cursor":"0-1","createdAt":1,"repeatKey":null})",
            R"({"t":"new-feed-post","id":"f","body":{"kind":"text","text":"hi"},"cursor":"0-1","createdAt":1,"repeatKey":null})");
        // The repeatKey may be null but has to be there, so leaving it out differs from the null
        // in the row before.
        row("new-feed-post without repeatKey",
            R"({"t":"new-feed-post","id":"f","body":{"kind":"text","text":"hi"},"cursor":"0-1","createdAt":1})",
            "!body.repeatKey: Required");
        // The first "body" in the path is the container's and the second is the post's, whose kind
        // picks its shape.
        row("new-feed-post unknown kind",
            R"({"t":"new-feed-post","id":"f","body":{"kind":"poke"},"cursor":"0-1","createdAt":1,"repeatKey":"r"})",
            "!body.body.kind: Invalid discriminator value. Expected 'friend_request' | 'friend_accepted' | "
            "'text'");
        row("kv-batch-update",
            R"({"t":"kv-batch-update","changes":[{"key":"a","value":null,"version":2},{"key":"b","value":"v","version":1}]})",
            R"({"t":"kv-batch-update","changes":[{"key":"a","value":null,"version":2},{"key":"b","value":"v","version":1}]})");
        // List positions are part of the path and count from 0, so the first change is changes.0.
        row("kv-batch-update change without value",
            R"({"t":"kv-batch-update","changes":[{"key":"a","version":2}]})",
            "!body.changes.0.value: Required");
        // The message lists the twelve kinds in the order the union declares them. Adding,
        // removing or moving a kind there means changing this text too.
        row("unknown t", R"({"t":"update-everything","id":"x"})",
            "!body.t: Invalid discriminator value. Expected 'new-message' | 'new-session' | 'delete-session' "
            "| "
            "'update-session' | 'update-account' | 'update-machine' | 'new-artifact' | 'update-artifact' | "
            "'delete-artifact' | 'relationship-updated' | 'new-feed-post' | 'kv-batch-update'");
        // The error lies with the body itself, so the path ends there.
        row("body not an object", "[]", "!body: Expected object, received array");
    }
    // Wraps the row's body in a container with an unknown key of its own, which has to go as well.
    // An expected error is passed on as it stands, because its path already starts at the
    // container; expected JSON is wrapped the same way, without the extra key.
    void updates() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        const QByteArray container = R"({"id":"u1","seq":7,"createdAt":8,"extra":0,"body":)" + body + "}";
        const QByteArray cleaned = expected.startsWith('!')
                                       ? expected
                                       : R"({"id":"u1","seq":7,"createdAt":8,"body":)" + expected + "}";
        verifyParse(tandry::ApiUpdateContainerSchema(), container, cleaned);
    }

    // The body is good in the first two checks and absent in the third, so the errors come from
    // the container and their paths have no "body." prefix.
    void containerFields() {
        const char* body = R"({"t":"delete-session","sid":"s"})";
        verifyParse(tandry::ApiUpdateContainerSchema(),
                    QByteArray(R"({"seq":1,"createdAt":1,"body":)") + body + "}", "!id: Required");
        verifyParse(tandry::ApiUpdateContainerSchema(),
                    QByteArray(R"({"id":"u","seq":true,"createdAt":1,"body":)") + body + "}",
                    "!seq: Expected number, received boolean");
        verifyParse(tandry::ApiUpdateContainerSchema(), R"({"id":"u","seq":1,"createdAt":1})",
                    "!body: Required");
    }

    void ephemeral_data() {
        addParseColumns();
        const auto row = parseRow;
        row("activity", R"({"type":"activity","id":"s","active":true,"activeAt":1,"thinking":false,"x":1})",
            R"({"type":"activity","id":"s","active":true,"activeAt":1,"thinking":false})");
        // A plain union tries its members and reports only that none fitted. The missing field is
        // therefore not named, unlike in the update bodies, where t picks one schema to report on.
        row("activity without thinking", R"({"type":"activity","id":"s","active":true,"activeAt":1})",
            "!Invalid input");
        row("usage",
            R"({"type":"usage","id":"s","key":"k","timestamp":1,"tokens":{"total":3,"input":1,"output":1,"cache_creation":1,"cache_read":0},
                "cost":{"total":0.5,"input":0.2,"output":0.3}})",
            R"({"type":"usage","id":"s","key":"k","timestamp":1,"tokens":{"total":3,"input":1,"output":1,"cache_creation":1,"cache_read":0},
                "cost":{"total":0.5,"input":0.2,"output":0.3}})");
        row("usage with a missing count",
            R"({"type":"usage","id":"s","key":"k","timestamp":1,"tokens":{"total":3,"input":1,"output":1,"cache_creation":1},
                "cost":{"total":0.5,"input":0.2,"output":0.3}})",
            "!Invalid input");
        row("machine activity", R"({"type":"machine-activity","id":"m","active":false,"activeAt":2})",
            R"({"type":"machine-activity","id":"m","active":false,"activeAt":2})");
        // The type literal keeps the activity schema from matching although its fields are all
        // there. The machine schema does not know thinking, so it is dropped.
        row("machine activity with thinking is still machine activity",
            R"({"type":"machine-activity","id":"m","active":false,"activeAt":2,"thinking":true})",
            R"({"type":"machine-activity","id":"m","active":false,"activeAt":2})");
        row("unknown type", R"({"type":"typing","id":"s"})", "!Invalid input");
        row("not an object", "3", "!Invalid input");
    }
    void ephemeral() { verifyParseRow(tandry::ApiEphemeralUpdateSchema()); }

    void feed() {
        verifyParse(
            tandry::FeedResponseSchema(),
            R"({"items":[{"id":"f","body":{"kind":"friend_request","uid":"u","x":1},"repeatKey":"r","cursor":"0-42","createdAt":1}],"hasMore":false})",
            R"({"items":[{"id":"f","body":{"kind":"friend_request","uid":"u"},"repeatKey":"r","cursor":"0-42","createdAt":1}],"hasMore":false})");
        // The uid is required for friend_accepted, just as the item above gives one for
        // friend_request.
        verifyParse(
            tandry::FeedResponseSchema(),
            R"({"items":[{"id":"f","body":{"kind":"friend_accepted"},"repeatKey":null,"cursor":"c","createdAt":1}],"hasMore":true})",
            "!items.0.body.uid: Required");
        verifyParse(tandry::FeedResponseSchema(), R"({"items":[]})", "!hasMore: Required");

        // Turns a new-feed-post body into a feed item: t goes away, and counter is taken from the
        // cursor, so "0-42" gives 42.
        const QJsonObject item = tandry::toFeedItem(
            json(
                R"({"t":"new-feed-post","id":"f","body":{"kind":"text","text":"x"},"cursor":"0-42","createdAt":1,"repeatKey":null})")
                .toObject());
        QCOMPARE(
            tandry::toJson(item),
            QByteArray(
                R"({"body":{"kind":"text","text":"x"},"counter":42,"createdAt":1,"cursor":"0-42","id":"f","repeatKey":null})"));
        QVERIFY(tandry::FeedItemSchema().safeParse(item).ok());
        // A stored item needs its counter, while the items of a feed response above pass without
        // one. The conversion has to come before this schema is applied.
        QCOMPARE(
            tandry::FeedItemSchema()
                .safeParse(json(
                    R"({"id":"f","repeatKey":null,"body":{"kind":"text","text":"x"},"createdAt":1,"cursor":"0-1"})"))
                .error,
            QString("counter: Required"));
    }

    void feedCounter_data() {
        QTest::addColumn<QString>("cursor");
        // The counter column is a double, so the rows must write 42.0; an int such as 42 would not
        // match the column's type.
        QTest::addColumn<double>("counter");
        QTest::newRow("two characters then 42") << "0-42" << 42.0;
        // The first two characters are skipped whatever they are, and the number is read from the
        // third on: "ab7" gives 7.
        QTest::newRow("any two characters") << "ab7" << 7.0;
        QTest::newRow("leading zeros") << "0-007" << 7.0;
        // Reading stops at the first character that is not a digit, so the 3 after the x is not
        // added to 12.
        QTest::newRow("trailing text ignored") << "0-12x3" << 12.0;
        // This is 2^53 - 1. It and every whole number below it fit a double exactly, so the
        // comparison can be exact.
        QTest::newRow("large") << "0-9007199254740991" << 9007199254740991.0;
        QTest::newRow("no digits") << "0-x" << 0.0;
        // With nothing after the first two characters the counter is 0, the same as when no digits
        // follow them.
        QTest::newRow("too short") << "0" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void feedCounter() {
        QFETCH(QString, cursor);
        QFETCH(double, counter);
        QCOMPARE(tandry::feedCounter(cursor), counter);
    }

    void users() {
        verifyParse(tandry::UserProfileSchema(), profile, profile);
        verifyParse(
            tandry::UserProfileSchema(),
            R"({"id":"u","firstName":"A","lastName":"B","avatar":{"path":"p","url":"u","extra":1},"username":"a","bio":"b","status":"none"})",
            R"({"id":"u","firstName":"A","lastName":"B","avatar":{"path":"p","url":"u"},"username":"a","bio":"b","status":"none"})");
        verifyParse(
            tandry::UserProfileSchema(),
            R"({"id":"u","firstName":"A","lastName":null,"avatar":null,"username":"a","bio":null,"status":"blocked"})",
            "!status: Invalid enum value. Expected 'none' | 'requested' | 'pending' | 'friend' | 'rejected', "
            "received 'blocked'");
        // The lastName may be null but not absent, as the shared profile shows with its null.
        verifyParse(tandry::UserProfileSchema(),
                    R"({"id":"u","firstName":"A","avatar":null,"username":"a","bio":null,"status":"none"})",
                    "!lastName: Required");
        verifyParse(tandry::FriendsResponseSchema(), withProfile(R"({"friends":[PROFILE]})"),
                    withProfile(R"({"friends":[PROFILE]})"));
        verifyParse(tandry::UsersSearchResponseSchema(), R"({"users":[{"id":"u"}]})",
                    "!users.0.firstName: Required");
        verifyParse(tandry::UserResponseSchema(), withProfile(R"({"user":PROFILE})"),
                    withProfile(R"({"user":PROFILE})"));
        // Used on its own, the event schema has no t field, so t is dropped here as an unknown
        // key. The update schema for the same event keeps it.
        verifyParse(
            tandry::RelationshipUpdatedEventSchema(),
            R"({"t":"relationship-updated","fromUserId":"a","toUserId":"b","status":"rejected","action":"deleted","timestamp":1})",
            R"({"fromUserId":"a","toUserId":"b","status":"rejected","action":"deleted","timestamp":1})");
    }

    void displayName_data() {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("name");
        // The QByteArray has to be spelled out, as a bare literal would be stored as a QString.
        QTest::newRow("both") << QByteArray(R"({"firstName":"Ada","lastName":"Lovelace","username":"ada"})")
                              << "Ada Lovelace";
        QTest::newRow("empty last name")
            << QByteArray(R"({"firstName":"Ada","lastName":"","username":"ada"})") << "Ada";
        QTest::newRow("null last name")
            << QByteArray(R"({"firstName":"Ada","lastName":null,"username":"ada"})") << "Ada";
        // An empty part is left out together with its space, so the result is "L" and not " L".
        QTest::newRow("last name only")
            << QByteArray(R"({"firstName":"","lastName":"L","username":"ada"})") << "L";
        // The username steps in only when neither name has any text.
        QTest::newRow("both empty") << QByteArray(R"({"firstName":"","lastName":null,"username":"ada"})")
                                    << "ada";
    }
    void displayName() {
        // This local profile hides the one at the top of the file for the rest of the slot.
        QFETCH(QByteArray, profile);
        QFETCH(QString, name);
        QCOMPARE(tandry::getDisplayName(json(profile).toObject()), name);
    }

    // Each status is tried against all three helpers, so each helper must be true for its own
    // status and false for the other four. "pending", for example, is a pending request but
    // neither a friend nor requested.
    void relationshipStatus() {
        const QStringList statuses = {"none", "requested", "pending", "friend", "rejected"};
        for (const QString& status : statuses) {
            QCOMPARE(tandry::isFriend(status), status == "friend");
            QCOMPARE(tandry::isPendingRequest(status), status == "pending");
            QCOMPARE(tandry::isRequested(status), status == "requested");
        }
    }
};

QTEST_GUILESS_MAIN(TestUpdateSchemas)
#include "test_update_schemas.moc"
