#include "rooms/audit_log.h"
#include "rooms/message_actions.h"
#include "support/rooms_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

class TestMessageActions : public QObject {
    Q_OBJECT
private slots:
    void answeringAnAskIsRecordedAndSentOnce_data() {
        QTest::addColumn<bool>("inChannel");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("detail");
        QTest::newRow("channel") << true << "Coder"
                                 << "@Coder Approve"
                                 << "Coder asked: Deploy to prod now? It is Friday and the build is…";
        QTest::newRow("direct thread") << false << "Coder"
                                       << "Approve"
                                       << "Coder asked: Deploy to prod now? It is Friday and the build is…";
        QTest::newRow("no author") << true << ""
                                   << "Approve"
                                   << "agent asked: Deploy to prod now? It is Friday and the build is…";
    }
    void answeringAnAskIsRecordedAndSentOnce() {
        QFETCH(bool, inChannel);
        QFETCH(QString, author);
        QFETCH(QString, sent);
        QFETCH(QString, detail);
        RoomsFixture f;
        f.rooms.saveSelfProfile("Ada", "");
        QJsonObject ask{
            {"id", "a-1"},
            {"role", "assistant"},
            {"content", ""},
            {"ask", QJsonObject{{"question", "Deploy to prod now?\nIt is Friday and the build is fresh"},
                                {"options", QJsonArray{"Approve", "Deny"}}}}};
        if (!author.isEmpty())
            ask.insert("authorName", author);
        f.rooms.appendMessagesToThread("t", "local", {ask});
        QStringList messages;
        auto send = [&](const QString& text) {
            messages << text;
        };
        answerAsk(f.rooms, "t", "a-1", "Approve", inChannel, send);
        answerAsk(f.rooms, "t", "a-1", "Deny", inChannel, send); // already answered
        QCOMPARE(messages, QStringList{sent});
        QCOMPARE(f.rooms.thread("t")
                     ->value("messages")
                     .toArray()[0]
                     .toObject()
                     .value("ask")
                     .toObject()
                     .value("answered")
                     .toString(),
                 "Approve");
        const QList<QJsonObject> audit = loadAudit(f.rooms);
        QCOMPARE(audit.size(), 1);
        QCOMPARE(audit[0].value("action").toString(), "answered \"Approve\"");
        QCOMPARE(audit[0].value("detail").toString(), detail);
    }

    void deletingIsRecorded() {
        RoomsFixture f;
        f.rooms.appendMessagesToThread(
            "t", "local",
            {QJsonObject{{"id", "u-1"},
                         {"role", "user"},
                         {"content", "secret\nplan that is long enough to be cut here"}},
             QJsonObject{{"id", "a-1"}, {"role", "assistant"}, {"authorName", "Pi"}, {"content", "ok"}},
             QJsonObject{{"id", "s-1"}, {"role", "assistant"}, {"content", "line"}, {"system", true}}});
        deleteMessageRecorded(f.rooms, "t", "u-1");
        deleteMessageRecorded(f.rooms, "t", "a-1");
        deleteMessageRecorded(f.rooms, "t", "s-1");
        deleteMessageRecorded(f.rooms, "t", "missing");
        QVERIFY(f.rooms.thread("t")->value("messages").toArray().isEmpty());
        const QList<QJsonObject> audit = loadAudit(f.rooms);
        QCOMPARE(audit.size(), 3);
        QCOMPARE(audit[0].value("detail").toString(), "You: secret plan that is long enough to be c…");
        QCOMPARE(audit[1].value("detail").toString(), "Pi: ok");
        QCOMPARE(audit[2].value("detail").toString(), "agent: line");
        QVERIFY(verifyChain(audit).ok);
    }
};

QTEST_GUILESS_MAIN(TestMessageActions)
#include "test_message_actions.moc"
