/*
 * Feeds encrypted updates to a sync engine and checks, as an ordered list of strings, which voice
 * callbacks fire. Each data row names a bound session, a step and the expected lines; the step
 * goes through the update helpers, or straight to the engine when a screen opens. The callbacks
 * set in the per-row setup turn their arguments into text in one shared list, which the test
 * compares whole at the end. The setup must give the engine the session's key before a helper can
 * encrypt a record for it.
 */
#include "encryption/encryption.h"
#include "encryption/session_encryption.h"
#include "store/storage.h"
#include "support/engine_rig.h"
#include "support/virtual_scheduler.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using tandry::testing::EngineRig;
using tandry::testing::VirtualScheduler;

namespace {

// The uuid comes from the text ("Done." gives "u-Done."), so two replies in one test need
// different texts to have different uuids.
QJsonObject agentText(const QString& text) {
    return QJsonObject{
        {"role", "agent"},
        {"content",
         QJsonObject{
             {"type", "output"},
             {"data",
              QJsonObject{{"type", "assistant"},
                          {"uuid", "u-" + text},
                          {"parentUuid", QJsonValue::Null},
                          {"message", QJsonObject{{"role", "assistant"},
                                                  {"model", "m"},
                                                  {"content", QJsonArray{QJsonObject{{"type", "text"},
                                                                                     {"text", text}}}}}}}}}}};
}

QJsonObject readyEvent() {
    return QJsonObject{
        {"role", "agent"},
        {"content", QJsonObject{{"type", "event"}, {"id", "e1"}, {"data", QJsonObject{{"type", "ready"}}}}}};
}

// The arguments are the same for each tool; `at` becomes createdAt, which is what makes one
// request older than another.
QJsonObject request(const QString& tool, double at) {
    return QJsonObject{{"tool", tool}, {"arguments", QJsonObject{{"command", "ls"}}}, {"createdAt", at}};
}

} // namespace

// What the engine tells a voice conversation about the sessions it applies: messages and focus as context,
// permission requests and finished turns as turns the agent answers, and the store's texts for the session
// the conversation is bound to.
class SyncVoiceEventsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QNetworkAccessManager network;
    VirtualScheduler clock;
    // Declared after the folder, network and clock it is given, so it is also destroyed before
    // them.
    std::unique_ptr<EngineRig> rig;
    QStringList heard;
    // Read by the runsFor callback at the moment it is called, so a test may set it after init().
    // Empty means no session is bound.
    QString boundTo;
    int seq = 0;

    // Numbers the update and blocks until the engine has worked through it, so what the step
    // caused is in `heard` on return. The first call sends up1 with seq 1 and createdAt 1001.
    void update(const QJsonObject& body) {
        ++seq;
        rig->sync->handleUpdate(QJsonObject{
            {"id", QString("up%1").arg(seq)}, {"seq", seq}, {"createdAt", 1000 + seq}, {"body", body}});
        QCoro::waitFor(rig->sync->awaitUpdates());
    }
    // Uses seq + 1 because update() increments seq only afterwards: with seq at 0 the message is
    // m1 with seq 1, carried by update up1.
    void newMessage(const QJsonObject& record) {
        const auto encryptor = rig->sync->encryption()->getSessionEncryption("s1");
        const QJsonObject message{
            {"id", QString("m%1").arg(seq + 1)},
            {"seq", seq + 1},
            {"localId", QJsonValue::Null},
            {"content", QJsonObject{{"t", "encrypted"}, {"c", encryptor->encryptRawRecord(record)}}},
            {"createdAt", 500 + seq}};
        update(QJsonObject{{"t", "new-message"}, {"sid", "s1"}, {"message", message}});
    }
    // The version is seq + 1, so it grows with each update sent and the first one carries version
    // 1.
    void agentState(const QJsonObject& state) {
        const auto encryptor = rig->sync->encryption()->getSessionEncryption("s1");
        update(QJsonObject{
            {"t", "update-session"},
            {"id", "s1"},
            {"agentState", QJsonObject{{"version", seq + 1}, {"value", encryptor->encryptRaw(state)}}}});
    }

private slots:
    // Runs before each data row, so counters, clock and `heard` start afresh; only the folder and
    // network object carry over.
    void init() {
        clock = VirtualScheduler{};
        heard.clear();
        boundTo.clear();
        seq = 0;
        EngineRig::Options options;
        options.folder = dir.path();
        options.network = &network;
        options.clock = &clock;
        options.keychain = "TandryVoiceEvents";
        rig = std::make_unique<EngineRig>(options);
        rig->start();
        rig->sync->encryption()->initializeSessions({{"s1", SecureBytes(QByteArray(32, 'k'))}});
        Session session;
        session.record = {
            {"id", "s1"}, {"active", true}, {"activeAt", 1}, {"createdAt", 1}, {"updatedAt", 1}};
        session.metadata = QJsonObject{{"path", "/repo"}};
        rig->storage->applySessions({session});
        rig->storage->applyMessages("s1", {}); // the session's messages are held

        VoiceEvents events;
        // Compact JSON keeps the arguments on one line, as in {"command":"ls"}; arguments that are
        // not an object would print as {}.
        events.permissionRequested = [this](const QString& id, const QString& requestId, const QString& tool,
                                            const QJsonValue& arguments) {
            heard << "permission " + id + " " + requestId + " " + tool + " " +
                         QJsonDocument(arguments.toObject()).toJson(QJsonDocument::Compact);
        };
        // One call gives one line however many messages it brings, so a change in batching shows
        // up in the comparison.
        events.messages = [this](const QString& id, const QList<MessagePtr>& messages) {
            QStringList texts;
            for (const MessagePtr& message : messages)
                texts << messageKindName(message->kind) + ":" + message->text;
            heard << "messages " + id + " " + texts.join(',');
        };
        events.ready = [this](const QString& id) {
            heard << "ready " + id;
        };
        events.focused = [this](const QString& id, const QJsonObject& metadata) {
            heard << "focus " + id + " " + metadata.value("path").toString();
        };
        events.runsFor = [this](const QString& id) {
            return id == boundTo;
        };
        events.sendText = [this](const QString& text) {
            heard << "text " + text;
        };
        events.sendContext = [this](const QString& text) {
            heard << "context " + text;
        };
        // Set last, so nothing the setup applies can land in `heard`.
        rig->sync->setVoiceEvents(events);
    }

    // Destroys the engine before the next init(); assigning a new rig there would build it on the
    // same folder while the old one still lived.
    void cleanup() { rig.reset(); }

    void events_data() {
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("an agent reply: its messages, then the session in view")
            << ""
            << "reply" << QStringList{"messages s1 agent-text:Done.", "focus s1 /repo"};
        QTest::newRow("bound to the session: the store's context line too")
            << "s1"
            << "reply"
            << QStringList{"context Assistant: Done.", "messages s1 agent-text:Done.", "focus s1 /repo"};
        QTest::newRow("a finished turn") << ""
                                         << "ready" << QStringList{"ready s1", "focus s1 /repo"};
        // r-new has createdAt 20 and r-old 10, so the Bash request is the one announced, and the
        // Edit one gets no line.
        QTest::newRow("two pending requests: the older one is announced")
            << ""
            << "two requests" << QStringList{"permission s1 r-old Bash {\"command\":\"ls\"}"};
        // Edit comes first here although it is newer: the sentences follow the key order of the
        // requests object, where r-new sorts before r-old.
        QTest::newRow("bound: the store's own sentence for each new request comes first")
            << "s1"
            << "two requests"
            << QStringList{"text Claude is requesting permission to use the Edit tool",
                           "text Claude is requesting permission to use the Bash tool",
                           "permission s1 r-old Bash {\"command\":\"ls\"}"};
        QTest::newRow("an agent state without requests") << ""
                                                         << "no requests" << QStringList{};
        QTest::newRow("a session update without agent state") << ""
                                                              << "thinking" << QStringList{};
        QTest::newRow("a session screen opens") << ""
                                                << "visible s1" << QStringList{"focus s1 /repo"};
        // init() stores only s1, so s9 has no metadata to report.
        QTest::newRow("a session not in the store is not focused") << ""
                                                                   << "visible s9" << QStringList{};
    }
    // The binding is set before the step runs because runsFor is asked during it. Step names must
    // match a branch exactly, since an unmatched one runs nothing; "visible s9" passes on the part
    // after the space, s9.
    void events() {
        QFETCH(QString, bound);
        QFETCH(QString, step);
        QFETCH(QStringList, expected);
        boundTo = bound;
        if (step == "reply")
            newMessage(agentText("Done."));
        else if (step == "ready")
            newMessage(readyEvent());
        else if (step == "two requests")
            agentState(QJsonObject{
                {"requests", QJsonObject{{"r-new", request("Edit", 20)}, {"r-old", request("Bash", 10)}}}});
        else if (step == "no requests")
            agentState(QJsonObject{{"requests", QJsonObject{}}});
        else if (step == "thinking")
            update(QJsonObject{{"t", "update-session"}, {"id", "s1"}, {"thinking", true}});
        else if (step.startsWith("visible "))
            rig->sync->onSessionVisible(step.section(' ', 1));
        // Compares order and count as well as content, so an extra or repeated callback fails the
        // row. The visible steps are not waited for, so their focus line has to arrive within the
        // call.
        QCOMPARE(heard, expected);
    }
};

QTEST_GUILESS_MAIN(SyncVoiceEventsTest)
#include "test_sync_voice_events.moc"
