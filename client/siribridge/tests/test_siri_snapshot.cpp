/*
 * Checks how store state becomes a snapshot, from the ranking of sessions through the rules for
 * one entry to the exact text. The helpers make minimal sessions, machine records and an
 * encryption root with a fixed key. Expected models and the system prompt are asked from the same
 * functions the snapshot uses, so changing a model name or the prompt wording does not break these
 * tests. The entry rules are a table whose rows name only the keys they care about, and they are
 * compared after a trip through the JSON text.
 */
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "siribridge/siri_snapshot.h"
#include "store/storage.h"
#include "sync/outgoing_message.h"

#include <QJsonDocument>
#include <QTest>

using namespace tandry;

namespace {

// Without metadata the optional member stays unset instead of holding an empty object, because
// siriSessionOrder leaves out sessions with no metadata.
Session makeSession(const QString& id, bool active, double updatedAt, QJsonObject metadata = {}) {
    Session session;
    session.record =
        QJsonObject{{"id", id}, {"active", active}, {"updatedAt", updatedAt}, {"createdAt", 1.0}};
    if (!metadata.isEmpty())
        session.metadata = metadata;
    return session;
}

// Names sit in the nested metadata object, as in the store's records; the outer fields do not
// affect the result.
QJsonObject machineRecord(const QString& id, const QJsonObject& metadata) {
    return QJsonObject{{"id", id}, {"active", true}, {"metadata", metadata}};
}

// A fixed secret gives the tests a root without any stored state.
std::unique_ptr<Encryption> makeEncryption() {
    return Encryption::create(QByteArray(32, '\x07'));
}

} // namespace

class TestSiriSnapshot : public QObject {
    Q_OBJECT

private slots:
    // 50 sessions with metadata and one without: 40 entries, the active ones first, each group most recent
    // first (last message over last update), equal times in id order.
    void fortySessionsActiveFirstThenMostRecent() {
        QHash<QString, Session> sessions;
        // The ranking only needs metadata to be present; its content plays no part.
        const QJsonObject metadata{{"path", "/p"}};
        for (int i = 0; i < 50; ++i) {
            // Padded to two digits, so that the string order of the ids is also their numeric
            // order: "s02" sorts before "s10".
            const QString id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
            // Every fifth session is active, ten in all, and the update times run from 1000 to
            // 1049, so a higher number means more recent.
            Session session = makeSession(id, i % 5 == 0, 1000 + i, metadata);
            sessions.insert(id, session);
        }
        // A last message decides over the update time; two inactive ones tie and keep the id order.
        sessions["s01"].lastMessageAt = 5000;
        // Both get 4000, above the other update times of listed sessions but below the 5000 of
        // s01, which puts them second and third among the inactive.
        sessions["s03"].record["updatedAt"] = 4000;
        sessions["s02"].record["updatedAt"] = 4000;
        // Active and newer than the rest, so it would come first if the missing metadata did not
        // exclude it.
        sessions.insert("bare", makeSession("bare", true, 9999)); // no metadata: never listed

        QStringList ids;
        for (const Session* session : siriSessionOrder(sessions))
            ids << session->id();

        // The ten active ones from newest to oldest, then s01 by its last message and the tied
        // pair in id order: 13 entries.
        QStringList expected{"s45", "s40", "s35", "s30", "s25", "s20", "s15",
                             "s10", "s05", "s00", "s01", "s02", "s03"};
        // Fills the remaining 27 places with inactive sessions from s49 downwards, skipping the
        // multiples of five. The last to fit is s17; the older ones are cut.
        for (int i = 49; expected.size() < 40; --i) {
            const QString id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
            if (i % 5 != 0 && !expected.contains(id))
                expected << id;
        }
        QCOMPARE(ids, expected);
    }

    void moreThanFortyActiveKeepsTheNewestActive() {
        QHash<QString, Session> sessions;
        for (int i = 0; i < 45; ++i)
            sessions.insert(QString::number(i), makeSession(QString::number(i), true, i, {{"path", "/p"}}));
        // The most recent of them all, yet inactive, so it must lose its place to active sessions.
        sessions.insert("old", makeSession("old", false, 10000, {{"path", "/p"}}));
        const auto order = siriSessionOrder(sessions);
        QCOMPARE(order.size(), 40);
        QCOMPARE(order.first()->id(), QStringLiteral("44"));
        // Times 44 down to 5 are the 40 newest active ones; "4" to "0" fall off.
        QCOMPARE(order.last()->id(), QStringLiteral("5"));
    }

    // Each row gives metadata, optional modes and the expected keys. Keys a row does not name are
    // not compared.
    void entryRules_data() {
        QTest::addColumn<QJsonObject>("metadata");
        QTest::addColumn<QJsonObject>("modes"); // permissionMode, modelMode, effortMode, dataKey: when given
        QTest::addColumn<QJsonObject>("expected");

        // The rows dereference both fields, so the default mode has to resolve to a model and a
        // fallback model.
        const ModelChoice defaults = resolveModelForMode("default");
        const QJsonObject base{{"path", "/home/u/app"}, {"machineId", "m1"}, {"host", "laptop.local"}};
        // Takes the object by value, so base stays as it is for the other rows. Inserting an
        // existing key replaces its value.
        auto with = [](QJsonObject object, const QJsonObject& more) {
            for (auto it = more.begin(); it != more.end(); ++it)
                object.insert(it.key(), it.value());
            return object;
        };

        // The machine is "Studio" although the session has a host of its own: the display name of
        // m1 goes first.
        QTest::newRow("names from the path, machine display name, defaults")
            << base << QJsonObject{}
            << QJsonObject{{"name", "app"},
                           {"folder", "app"},
                           {"machine", "Studio"},
                           {"flavor", QJsonValue()},
                           {"permissionMode", "default"},
                           {"model", *defaults.model},
                           {"fallbackModel", *defaults.fallbackModel},
                           {"effort", QJsonValue()},
                           {"key", QJsonValue()}};
        // The summary changes the name only; the folder still comes from the path, here with a
        // trailing slash.
        QTest::newRow("summary names the session; trailing slash ignored")
            << with(base, {{"summary", QJsonObject{{"text", "Fix \"login\""}, {"updatedAt", 1}}},
                           {"path", "/home/u/app/"},
                           {"flavor", "codex"}})
            << QJsonObject{}
            << QJsonObject{{"name", "Fix \"login\""}, {"folder", "app"}, {"flavor", "codex"}};
        QTest::newRow("root path without summary: the folder names it")
            << with(base, {{"path", "/"}}) << QJsonObject{} << QJsonObject{{"name", "/"}, {"folder", "/"}};
        // Name and folder are then empty strings, not null.
        QTest::newRow("no path") << QJsonObject{{"machineId", "m1"}} << QJsonObject{}
                                 << QJsonObject{{"name", ""}, {"folder", ""}, {"machine", "Studio"}};
        QTest::newRow("machine not in the store: metadata host")
            << with(base, {{"machineId", "gone"}}) << QJsonObject{}
            << QJsonObject{{"machine", "laptop.local"}};
        // The record of m2 has the host "other.local", but the session's own "laptop.local" is
        // expected.
        QTest::newRow("machine in the store without a display name: metadata host")
            << with(base, {{"machineId", "m2"}}) << QJsonObject{} << QJsonObject{{"machine", "laptop.local"}};
        QTest::newRow("no machine, no host")
            << QJsonObject{{"path", "/x"}} << QJsonObject{} << QJsonObject{{"machine", ""}};
        // An empty string is a set optional, which is a different case from the rows that leave
        // the modes out.
        QTest::newRow("empty modes fall back; effort default is null")
            << base << QJsonObject{{"permissionMode", ""}, {"modelMode", ""}, {"effortMode", "default"}}
            << QJsonObject{{"permissionMode", "default"},
                           {"model", *defaults.model},
                           {"fallbackModel", *defaults.fallbackModel},
                           {"effort", QJsonValue()}};
        QTest::newRow("model mode default equals the defaults")
            << base << QJsonObject{{"modelMode", "default"}}
            << QJsonObject{{"model", *defaults.model}, {"fallbackModel", *defaults.fallbackModel}};
        // The one row with a data key, and one where the model resolves but the fallback model
        // does not, so the latter is null.
        QTest::newRow("chosen modes and a data key")
            << base
            << QJsonObject{{"permissionMode", "plan"},
                           {"modelMode", "sonnet"},
                           {"effortMode", "high"},
                           {"dataKey", encodeBase64(QByteArray(32, 'k'))}}
            << QJsonObject{{"permissionMode", "plan"},
                           {"model", *resolveModelForMode("sonnet").model},
                           {"fallbackModel", QJsonValue()},
                           {"effort", "high"},
                           {"key", encodeBase64(QByteArray(32, 'k'))}};
        // The mode is not replaced by the default model: both fields are null.
        QTest::newRow("a mode without a model")
            << base << QJsonObject{{"modelMode", "gpt-5-codex-high"}}
            << QJsonObject{{"model", QJsonValue()}, {"fallbackModel", QJsonValue()}};
        QTest::newRow("effort left empty")
            << base << QJsonObject{{"effortMode", ""}} << QJsonObject{{"effort", QJsonValue()}};
    }

    void entryRules() {
        QFETCH(QJsonObject, metadata);
        QFETCH(QJsonObject, modes);
        QFETCH(QJsonObject, expected);

        // The time has odd milliseconds, so rounding to seconds or a loss of precision would show
        // below.
        Session session = makeSession("s1", true, 1700000000123.0, metadata);
        session.thinking = true;
        // Set only when the row names it, so that an unset mode and an empty one remain separate
        // cases.
        if (modes.contains("permissionMode"))
            session.permissionMode = modes["permissionMode"].toString();
        if (modes.contains("modelMode"))
            session.modelMode = modes["modelMode"].toString();
        if (modes.contains("effortMode"))
            session.effortMode = modes["effortMode"].toString();
        std::optional<SecureBytes> dataKey;
        if (modes.contains("dataKey"))
            dataKey = SecureBytes(decodeBase64(modes["dataKey"].toString()).value_or(QByteArray()));

        // The table's machine ids refer to these two: m1 has a display name, m2 only a host, and
        // "gone" is in neither.
        const QHash<QString, QJsonObject> machines{
            {"m1", machineRecord("m1", {{"displayName", "Studio"}, {"host", "studio.local"}})},
            {"m2", machineRecord("m2", {{"host", "other.local"}})}};
        const SiriSessionEntry entry = siriSessionEntry(session, machines, dataKey);

        // The entry as the file carries it, compared key by key for the keys the row names.
        SiriState state;
        // Wrapping the entry in an otherwise empty state lets the real writer produce it.
        state.sessions = {entry};
        const QJsonObject written =
            QJsonDocument::fromJson(state.toJson().toUtf8()).object()["sessions"].toArray().at(0).toObject();
        // Absent values must still be written, so the number of keys is the same for each row.
        QCOMPARE(written.keys().size(), 13);
        QCOMPARE(written["id"].toString(), QStringLiteral("s1"));
        // Read through a variant as a 64-bit integer, since a millisecond time does not fit in an
        // int.
        QCOMPARE(written["lastActivityAt"].toVariant().toLongLong(), 1700000000123LL);
        QCOMPARE(written["thinking"].toBool(), true);
        // A missing key reads as undefined, which is not equal to null, so a row that expects null
        // also proves that the key was written.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(written.value(it.key()), it.value());
    }

    void machinesWithANameInIdOrder() {
        StoreState state;
        // Listed out of order to show the sorting. The last two have no usable name, one with
        // empty strings and one with null metadata, and must not appear.
        state.machines = {{"b", machineRecord("b", {{"host", "b.local"}})},
                          {"a", machineRecord("a", {{"displayName", "Desk"}, {"host", "a.local"}})},
                          {"c", machineRecord("c", {{"displayName", ""}, {"host", ""}})},
                          {"d", QJsonObject{{"id", "d"}, {"metadata", QJsonValue()}}}};
        const auto encryption = makeEncryption();
        const auto snapshot = buildSiriState({"https://api.example", "tok", encryption.get(), &state});
        QVERIFY(snapshot);
        QCOMPARE(snapshot->machines, (QList<QPair<QString, QString>>{{"a", "Desk"}, {"b", "b.local"}}));
    }

    // The exact text: key order, no spaces, nulls written, integer times, only the escapes JSON needs.
    void exactText() {
        StoreState state;
        // The id holds a quote, the path a backslash and non-ASCII letters, the host a line break
        // and a control character: the escapes are needed in some of them, while the letters must
        // pass unchanged.
        Session session =
            makeSession("id\"1", false, 1700000000000.0, {{"path", "/srv/ünï\\code"}, {"host", "h\n\x01"}});
        state.sessions.insert(session.id(), session);
        const auto encryption = makeEncryption();
        const auto snapshot = buildSiriState({"https://api.example", "tok", encryption.get(), &state});
        QVERIFY(snapshot);

        const ModelChoice defaults = resolveModelForMode("default");
        // Used twice in the expected text, because a session without a chosen mode has the same
        // models as the defaults.
        const QString models = QStringLiteral("\"model\":\"%1\",\"fallbackModel\":\"%2\"")
                                   .arg(*defaults.model, *defaults.fallbackModel);
        QString prompt = systemPrompt();
        // The backslash has to be replaced first. Done last, it would double the backslashes that
        // the other replacements add, and a line break would end as two backslashes and an n.
        prompt.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n").replace("\t", "\\t");
        const QString expected =
            QStringLiteral(
                "{\"v\":1,\"serverUrl\":\"https://api.example\",\"token\":\"tok\",\"systemPrompt\":\"") +
            prompt +
            QStringLiteral(
                "\",\"sessions\":[{\"id\":\"id\\\"1\",\"name\":\"ünï\\\\code\",\"folder\":\"ünï\\\\code\","
                "\"machine\":\"h\\n\\u0001\",\"active\":false,\"thinking\":false,"
                "\"lastActivityAt\":1700000000000,\"flavor\":null,\"permissionMode\":\"default\",") +
            models + QStringLiteral(",\"effort\":null,\"key\":null}],\"contentKey\":\"") +
            encodeBase64(encryption->getContentSecretKey().view()) +
            QStringLiteral("\",\"machines\":{},\"defaults\":{\"permissionMode\":\"default\",") + models +
            QStringLiteral("}}");
        // Compared as text because a parsed object would hide differences in key order, spacing
        // and escaping.
        QCOMPARE(snapshot->toJson(), expected);
        QCOMPARE(snapshot->contentKey.size(), 44);
        // Guards the test itself: the expected string, put together by hand, has to be valid JSON.
        QVERIFY(!QJsonDocument::fromJson(expected.toUtf8()).isNull());
    }

    void sessionDataKeysComeFromTheEncryptionRoot() {
        StoreState state;
        // Update times 2 and 1 put "with" before "without", so the indexes used below are fixed.
        state.sessions.insert("with", makeSession("with", true, 2, {{"path", "/a"}}));
        state.sessions.insert("without", makeSession("without", true, 1, {{"path", "/b"}}));
        const auto encryption = makeEncryption();
        const QByteArray key(32, '\x42');
        // A session can be registered without a key, and its entry then has none either.
        encryption->initializeSessions({{"with", SecureBytes(key)}, {"without", std::nullopt}});
        const auto snapshot = buildSiriState({"u", "t", encryption.get(), &state});
        QVERIFY(snapshot);
        QCOMPARE(snapshot->sessions.size(), 2);
        QCOMPARE(snapshot->sessions[0].key, std::optional<QString>(encodeBase64(key)));
        QCOMPARE(snapshot->sessions[1].key, std::nullopt);
    }

    void nothingToWriteWithoutTokenOrEncryption() {
        StoreState state;
        const auto encryption = makeEncryption();
        QVERIFY(!buildSiriState({"u", std::nullopt, encryption.get(), &state}));
        QVERIFY(!buildSiriState({"u", "t", nullptr, &state}));
        // The same sources with nothing left out do give a snapshot, so the two refusals above
        // come from the one part that is absent.
        QVERIFY(buildSiriState({"u", "t", encryption.get(), &state}));
    }
};

// No window system is needed: the tests run on a core application.
QTEST_GUILESS_MAIN(TestSiriSnapshot)
#include "test_siri_snapshot.moc"
