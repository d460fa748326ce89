/*
 * Runs the model behind a single message's screen against a real store kept in a temporary
 * directory. Sessions and messages are pushed into the store, and the model, given a storage
 * object, a session id and a message id, has to pick them up by itself. The tests pin down the
 * difference between not loaded yet, found, and gone, since only the last may send the user back.
 */
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "tools/tool_message_model.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;

namespace {

// Members are built top to bottom and destroyed in reverse, so the store goes before the
// persistence, key-value store and directory beneath it.
struct Fixture {
    QTemporaryDir dir;
    KeyValueStore kv{dir.path(), "default"};
    Persistence persistence{kv};
    // Declared before storage because hooks() captures it by reference: it is initialised first
    // and outlives the store.
    int nextId = 0;
    Storage storage{persistence, hooks(nextId)};

    static Storage::Hooks hooks(int& nextId) {
        Storage::Hooks h;
        h.now = [] {
            return qint64(1'000'000);
        };
        h.standalone = true;
        // Counting ids make the first stored message "local-1", the id the tests look up instead
        // of the "m1" they pass in.
        h.makeLocalId = [&nextId] {
            return QStringLiteral("local-%1").arg(++nextId);
        };
        return h;
    }

    void addSession() {
        Session s;
        s.record = {{"id", "s"}, {"createdAt", 1}, {"updatedAt", 1}, {"active", true}, {"activeAt", 1}};
        s.metadata = QJsonObject{{"path", "/home/me/repo"}};
        storage.applySessions({s});
    }

    NormalizedMessage agent(const QString& id, double at, std::vector<NormalizedAgentItem> items) {
        NormalizedMessage m;
        m.id = id;
        m.createdAt = at;
        m.content = AgentContent{std::move(items), std::nullopt};
        return m;
    }
};

} // namespace

class TestToolMessageModel : public QObject {
    Q_OBJECT
private slots:
    void followsTheMessageUntilItGoes() {
        Fixture f;
        f.addSession();
        ToolMessageModel model;
        QSignalSpy gone(&model, &ToolMessageModel::disappeared);
        model.setStorageObject(&f.storage);
        model.setSessionId("s");
        model.setMessageId("local-1");
        QVERIFY(!model.loaded());
        QVERIFY(!model.gone()); // not loaded yet: wait, do not go back

        // The call t1 has no result yet, so the mark is a spinner.
        f.storage.applyMessages(
            "s",
            {f.agent("m1", 10,
                     {NormalizedToolCall{"t1", "Bash", QJsonObject{{"command", "make"}}, {}, "u1", {}}})});
        QVERIFY(model.loaded());
        QVERIFY(model.found());
        QCOMPARE(model.kind(), QString("tool-call"));
        QCOMPARE(model.title(), QString("Terminal"));
        QCOMPARE(model.subtitle(), QString("make"));
        QCOMPARE(model.statusMark(), QString("spinner"));
        QCOMPARE(model.tool().value("name").toString(), QString("Bash"));
        QCOMPARE(model.metadata().toMap().value("path").toString(), QString("/home/me/repo"));

        // The result comes in a different message, m2, and is tied to the call by the shared id
        // t1. The model still follows local-1, yet its mark has to change.
        f.storage.applyMessages(
            "s", {f.agent("m2", 20, {NormalizedToolResult{"t1", "built", false, "u2", {}, {}}})});
        QCOMPARE(model.statusMark(), QString("tick"));
        QCOMPARE(gone.count(), 0);

        // Other messages arriving leave this one's maps alone.
        QSignalSpy changed(&model, &ToolMessageModel::changed);
        f.storage.applyMessages("s", {f.agent("m3", 30, {NormalizedText{"more words", "u3", {}}})});
        QCOMPARE(changed.count(), 0);

        f.storage.deleteSession("s");
        QVERIFY(model.gone());
        QCOMPARE(gone.count(), 1);
    }

    // The ids are set before any message is loaded, so the signal has to come from the load
    // itself, exactly once.
    void aLoadedSessionWithoutTheMessageGoesBack() {
        Fixture f;
        f.addSession();
        ToolMessageModel model;
        QSignalSpy gone(&model, &ToolMessageModel::disappeared);
        model.setStorageObject(&f.storage);
        model.setSessionId("s");
        model.setMessageId("no-such-message");
        f.storage.applyMessages("s", {f.agent("m1", 10, {NormalizedText{"hello", "u1", {}}})});
        QVERIFY(model.loaded());
        QVERIFY(!model.found());
        QCOMPARE(gone.count(), 1);
    }

    // Here the messages are stored before the model is attached, so it has to read what is already
    // there rather than wait for a change. Markdown marks stay in the text.
    void textMessagesGivePlainText() {
        Fixture f;
        f.addSession();
        f.storage.applyMessages("s", {f.agent("m1", 10, {NormalizedText{"**plain** words", "u1", {}}})});
        ToolMessageModel model;
        model.setStorageObject(&f.storage);
        model.setSessionId("s");
        model.setMessageId("local-1");
        QVERIFY(model.found());
        QCOMPARE(model.kind(), QString("agent-text"));
        QCOMPARE(model.text(), QString("**plain** words"));
        QCOMPARE(model.title(), QString());
    }

    void noStorageIsHarmless() {
        ToolMessageModel model;
        model.setSessionId("s");
        model.setMessageId("x");
        // The model owns this object as its parent and deletes it.
        model.setStorageObject(new QObject(&model)); // not a store
        QVERIFY(!model.loaded());
        QVERIFY(!model.gone());
    }
};

QTEST_GUILESS_MAIN(TestToolMessageModel)
#include "test_tool_message_model.moc"
