#include "../../tests/support/rooms_fixture.h"
#include "rooms/models/sidebar_rows.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

namespace {

QJsonObject reply(qint64 ms, const QString& content, const QString& author = "Coder") {
    return {{"id", QString("a-%1-x-abcd").arg(ms)},
            {"role", "assistant"},
            {"content", content},
            {"authorName", author}};
}

QStringList names(const QList<SidebarRow>& rows) {
    QStringList out;
    for (const SidebarRow& row : rows)
        out << row.name;
    return out;
}

} // namespace

class TestSidebarRows : public QObject {
    Q_OBJECT

private slots:
    void previews_data() {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QString>("preview");
        QTest::newRow("markers removed, space collapsed")
            << QJsonObject{{"content", "Done [[REACT:👍]]\n\n  see [[OUT_IMG:https://x/a.png]] it"}}
            << "Done see it";
        QTest::newRow("only an image") << QJsonObject{{"content", "[[OUT_IMG:https://x/a.png]]"},
                                                      {"imageUris", QJsonArray{"https://x/a.png"}}}
                                       << "📷 Photo";
        QTest::newRow("only a video")
            << QJsonObject{{"content", ""}, {"videoUris", QJsonArray{"https://x/v.mp4"}}} << "🎬 Video";
        QTest::newRow("only a file") << QJsonObject{{"content", " "},
                                                    {"fileAttachments",
                                                     QJsonArray{QJsonObject{{"url", "https://x/f"}}}}}
                                     << "📎 File";
        QTest::newRow("nothing") << QJsonObject{{"content", "[[MEMORY:x]]"}} << "";
    }
    void previews() {
        QFETCH(QJsonObject, message);
        QFETCH(QString, preview);
        QCOMPARE(messagePreview(message), preview);
    }

    void badges() {
        QCOMPARE(unreadBadge(1), "1");
        QCOMPARE(unreadBadge(9), "9");
        QCOMPARE(unreadBadge(10), "9+");
    }

    void orderPinnedThenBusyThenUnreadThenNewest() {
        RoomsFixture f;
        const QJsonObject coder = f.rooms.createAgent({{"name", "Coder"}});
        const QString cid = coder.value("id").toString();
        QMap<QString, QJsonObject> ch;
        for (const char* name : {"quiet-old", "quiet-new", "unread", "busy", "pin-b", "pin-a"}) {
            f.now += 1000;
            ch.insert(name, f.rooms.createChannel(name, {cid}));
        }
        const auto thread = [&](const char* name) {
            return ch.value(name).value("threadId").toString();
        };
        f.now += 1000;
        f.rooms.appendMessagesToThread(thread("quiet-old"), "local", {reply(f.now, "old")});
        f.rooms.markThreadRead(thread("quiet-old"));
        f.now += 1000;
        f.rooms.appendMessagesToThread(thread("unread"), "local", {reply(f.now, "news")});
        f.now += 1000;
        f.rooms.appendMessagesToThread(thread("quiet-new"), "local", {reply(f.now, "new")});
        f.rooms.markThreadRead(thread("quiet-new"));
        f.rooms.setAgentThinking(thread("busy"), cid, true);
        f.rooms.toggleChannelPinned(ch.value("pin-b").value("id").toString());
        f.rooms.toggleChannelPinned(ch.value("pin-a").value("id").toString());
        f.rooms.reorderPinnedChannels(
            {ch.value("pin-a").value("id").toString(), ch.value("pin-b").value("id").toString()});

        const QList<SidebarRow> rows = sidebarRows(f.rooms, true, {});
        QCOMPARE(names(rows), (QStringList{"pin-a", "pin-b", "busy", "unread", "quiet-new", "quiet-old"}));
        QCOMPARE(rows.at(2).busy, true);
        QCOMPARE(rows.at(3).unread, 1);
        QCOMPARE(rows.at(3).preview, "Coder: news");
        QCOMPARE(rows.at(2).detail, "1 agent");

        // The open row counts nothing unread.
        const QList<SidebarRow> open = sidebarRows(f.rooms, true, thread("unread"));
        QCOMPARE(names(open).indexOf("unread"), 4);
        QVERIFY(open.at(4).active);
        QCOMPARE(open.at(4).unread, 0);
    }

    void agentRowsSayYouForTheUser() {
        RoomsFixture f;
        f.rooms.saveSelfProfile("Sam", {});
        const QJsonObject pi =
            f.rooms.createAgent({{"name", "Pi"}, {"engine", "pi"}, {"machineLabel", "This machine"}});
        QList<SidebarRow> rows = sidebarRows(f.rooms, false, {});
        QCOMPARE(rows.at(0).preview, "");
        QCOMPARE(rows.at(0).detail, "Pi · This machine");
        f.rooms.appendMessagesToThread(
            pi.value("threadId").toString(), "local",
            {QJsonObject{{"id", "u-1700000000001-abcd"}, {"role", "user"}, {"content", "hi"}}});
        rows = sidebarRows(f.rooms, false, {});
        QCOMPARE(rows.at(0).preview, "You: hi");
        QJsonObject mention = reply(1700000000002, "hey @Sam");
        f.rooms.appendMessagesToThread(pi.value("threadId").toString(), "local", {mention});
        QJsonObject system = reply(1700000000003, "Pi is offline");
        system.insert("system", true);
        f.rooms.appendMessagesToThread(pi.value("threadId").toString(), "local", {system});
        rows = sidebarRows(f.rooms, false, {});
        QCOMPARE(rows.at(0).preview, "hey @Sam"); // the system line is not a preview
        QCOMPARE(rows.at(0).unread, 1);
        QVERIFY(rows.at(0).mention);
    }

    void kindLabels() {
        QCOMPARE(agentKindLabel({{"gatewayType", "openclaw"}, {"engine", "pi"}}), "OpenClaw");
        QCOMPARE(agentKindLabel({{"gatewayType", "tui"}, {"engine", "pi"}}), "Pi");
        QCOMPARE(agentKindLabel({{"gatewayType", "tui"}}), "Claude Code");
    }
};

QTEST_GUILESS_MAIN(TestSidebarRows)
#include "test_sidebar_rows.moc"
