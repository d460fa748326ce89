/*
 * Builds a snapshot from a small hand-made store state, writes it as JSON and reads that text back
 * with siri::TDState::decode. One session has nearly everything set and the other almost nothing,
 * so both present and null values make the trip. The decoded fields are first compared with the
 * snapshot they came from, then some of them with literal values.
 */
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "siri/td_state.h"
#include "siribridge/siri_snapshot.h"
#include "store/storage.h"
#include "sync/outgoing_message.h"

#include <QTest>

using namespace tandry;

namespace {

// Carries absence over as absence, so a null that came back as an empty string would fail the
// comparison.
std::optional<std::string> text(const std::optional<QString>& value) {
    return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
}

// The id, the active flag and the update time live in the raw record, while metadata is a separate
// member that the snapshot needs to list the session.
Session makeSession(const QString& id, bool active, double updatedAt, const QJsonObject& metadata) {
    Session session;
    session.record = QJsonObject{{"id", id}, {"active", active}, {"updatedAt", updatedAt}};
    session.metadata = metadata;
    return session;
}

} // namespace

// What this program writes is what the Siri extension's own decoder reads, field for field.
class TestSiriRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void everyFieldSurvivesTheExtensionsDecoder() {
        StoreState state;
        // The first machine is named by a display name with quotes and a non-ASCII letter, the
        // second by its host, which contains a tab. Together they cover both name sources and
        // three kinds of character.
        state.machines = {
            {"m1", QJsonObject{{"id", "m1"},
                               {"metadata",
                                QJsonObject{{"displayName", "Büro \"Mac\""}, {"host", "office.local"}}}}},
            {"m2", QJsonObject{{"id", "m2"}, {"metadata", QJsonObject{{"host", "tab\there"}}}}}};

        // The summary mixes a backslash, Japanese text and a line break, so it needs escaping and
        // multi-byte UTF-8 in one string.
        Session full = makeSession("a1", true, 1700000000000.0,
                                   {{"path", "/home/u/projects/app"},
                                    {"machineId", "m1"},
                                    {"host", "office.local"},
                                    {"flavor", "claude"},
                                    {"summary", QJsonObject{{"text", "Sprint \\ 日本語 \n line"}}}});
        full.thinking = true;
        // Later than the update time by 5555 ms, so the check on lastActivityAt below shows which
        // of the two was used.
        full.lastMessageAt = 1700000005555.0;
        full.permissionMode = "acceptEdits";
        full.modelMode = "opus";
        full.effortMode = "max";
        state.sessions.insert(full.id(), full);

        // No summary, no machine id and a path without segments: the name and the machine have to
        // come from their fallbacks.
        Session bare = makeSession("b2", false, 1600000000000.0, {{"path", "/"}, {"host", "ghost"}});
        bare.effortMode = "default";
        state.sessions.insert(bare.id(), bare);

        const auto encryption = Encryption::create(QByteArray(32, '\x11'));
        // Only "a1" gets a data key here, which is why the second session is expected to have
        // none.
        encryption->initializeSessions({{"a1", SecureBytes(QByteArray(32, '\x22'))}});
        const auto snapshot =
            buildSiriState({"https://api.tandry.test", "bearer.token", encryption.get(), &state});
        QVERIFY(snapshot);

        // The decoder takes UTF-8 bytes in a std::string, so the text is converted before it is
        // handed over.
        const siri::TDState decoded = siri::TDState::decode(snapshot->toJson().toUtf8().toStdString());
        QCOMPARE(decoded.v, 1LL);
        QCOMPARE(decoded.serverUrl, std::string("https://api.tandry.test"));
        QCOMPARE(decoded.token, std::string("bearer.token"));
        QCOMPARE(decoded.systemPrompt, systemPrompt().toStdString());
        QCOMPARE(decoded.contentKey, std::optional<std::string>(snapshot->contentKey.toStdString()));
        // 32 key bytes make 11 base64 groups of 4 characters, the last one padded: 44 characters.
        QCOMPARE(decoded.contentKey->size(), size_t(44));

        std::map<std::string, std::string> machines;
        // The decoder returns machines as a map, so the ordered list is turned into one. This
        // compares ids and names but not their order.
        for (const auto& [id, name] : snapshot->machines)
            machines[id.toStdString()] = name.toStdString();
        QCOMPARE(machines.size(), size_t(2));
        QCOMPARE(decoded.machines, std::optional(machines));

        QVERIFY(decoded.defaults);
        QCOMPARE(decoded.defaults->permissionMode, std::string("default"));
        QCOMPARE(decoded.defaults->model, text(snapshot->defaults.model));
        QCOMPARE(decoded.defaults->fallbackModel, text(snapshot->defaults.fallbackModel));

        QCOMPARE(decoded.sessions.size(), size_t(snapshot->sessions.size()));
        QCOMPARE(decoded.sessions.size(), size_t(2));
        for (size_t i = 0; i < decoded.sessions.size(); ++i) {
            // The same index serves both sides, so the order of the sessions is checked as well.
            const SiriSessionEntry& written = snapshot->sessions[int(i)];
            siri::TDSessionInfo expected;
            expected.id = written.id.toStdString();
            expected.name = written.name.toStdString();
            expected.folder = written.folder.toStdString();
            expected.machine = written.machine.toStdString();
            expected.active = written.active;
            expected.thinking = written.thinking;
            // The decoder holds the time as a double, which represents a millisecond count of this
            // size exactly.
            expected.lastActivityAt = double(written.lastActivityAt);
            expected.flavor = text(written.flavor);
            expected.permissionMode = written.permissionMode.toStdString();
            expected.model = text(written.model);
            expected.fallbackModel = text(written.fallbackModel);
            expected.effort = text(written.effort);
            expected.key = text(written.key);
            // Compares the whole struct and prints the session's id on failure, since the bare
            // comparison would not tell which entry differs.
            QVERIFY2(decoded.sessions[i] == expected, written.id.toUtf8());
        }

        // The values themselves, so that a field lost on both sides would still show.
        const siri::TDSessionInfo& first = decoded.sessions[0];
        QCOMPARE(first.name, std::string("Sprint \\ 日本語 \n line"));
        QCOMPARE(first.machine, std::string("Büro \"Mac\""));
        QCOMPARE(first.lastActivityAt, 1700000005555.0);
        QCOMPARE(first.effort, std::optional<std::string>("max"));
        QCOMPARE(first.key, std::optional<std::string>(encodeBase64(QByteArray(32, '\x22')).toStdString()));
        // The inactive session comes second, after the active one.
        const siri::TDSessionInfo& second = decoded.sessions[1];
        QCOMPARE(second.name, std::string("/"));
        QCOMPARE(second.machine, std::string("ghost"));
        QCOMPARE(second.flavor, std::nullopt);
        // The session was given the effort "default", which is written as null.
        QCOMPARE(second.effort, std::nullopt);
        QCOMPARE(second.key, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSiriRoundTrip)
#include "test_siri_round_trip.moc"
