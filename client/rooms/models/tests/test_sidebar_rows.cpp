/*
 * Checks the rows of the rooms sidebar: their order, preview text, badges and labels, where a
 * dragged pinned row lands, and the machines offered for a new agent. The row tests fill a
 * RoomsFixture, step its clock by hand so that the order by time is certain, and call sidebarRows
 * again after each change, since it returns a plain list that does not follow the storage. The
 * remaining tests call functions that work on their arguments alone.
 */
#include "../../tests/support/rooms_fixture.h"
#include "rooms/models/machine_choices.h"
#include "rooms/models/sidebar_rows.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

namespace {

// The time goes into the id, which lets a test decide how old a message is.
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
        // Taking the two markers out leaves gaps and line breaks, which then shrink to single
        // blanks.
        QTest::newRow("markers removed, space collapsed")
            << QJsonObject{{"content", "Done [[REACT:👍]]\n\n  see [[OUT_IMG:https://x/a.png]] it"}}
            << "Done see it";
        // The text is empty once its marker is gone, so the preview falls back to the kind of
        // attachment, here read from imageUris.
        QTest::newRow("only an image") << QJsonObject{{"content", "[[OUT_IMG:https://x/a.png]]"},
                                                      {"imageUris", QJsonArray{"https://x/a.png"}}}
                                       << "📷 Photo";
        QTest::newRow("only a video")
            << QJsonObject{{"content", ""}, {"videoUris", QJsonArray{"https://x/v.mp4"}}} << "🎬 Video";
        QTest::newRow("only a file") << QJsonObject{{"content", " "},
                                                    {"fileAttachments",
                                                     QJsonArray{QJsonObject{{"url", "https://x/f"}}}}}
                                     << "📎 File";
        // With neither text nor attachments there is nothing to fall back on, and the preview
        // stays empty.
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
        // Nine is the last number shown as it is; from ten on the badge stops counting.
        QCOMPARE(unreadBadge(10), "9+");
    }

    void orderPinnedThenBusyThenUnreadThenNewest() {
        RoomsFixture f;
        const QJsonObject coder = f.rooms.createAgent({{"name", "Coder"}});
        const QString cid = coder.value("id").toString();
        QMap<QString, QJsonObject> ch;
        // The channels are created in an order that differs from the expected one, a second apart,
        // so creation order alone cannot pass the test.
        for (const char* name : {"quiet-old", "quiet-new", "unread", "busy", "pin-b", "pin-a"}) {
            f.now += 1000;
            ch.insert(name, f.rooms.createChannel(name, {cid}));
        }
        const auto thread = [&](const char* name) {
            return ch.value(name).value("threadId").toString();
        };
        f.now += 1000;
        f.rooms.appendMessagesToThread(thread("quiet-old"), "local", {reply(f.now, "old")});
        // Without this the reply would count as unread and lift the row out of the quiet group.
        f.rooms.markThreadRead(thread("quiet-old"));
        f.now += 1000;
        f.rooms.appendMessagesToThread(thread("unread"), "local", {reply(f.now, "news")});
        f.now += 1000;
        // This is the newest message of all, yet its row must end below the busy and the unread
        // one, because time decides only within a group.
        f.rooms.appendMessagesToThread(thread("quiet-new"), "local", {reply(f.now, "new")});
        f.rooms.markThreadRead(thread("quiet-new"));
        // Busy comes from an agent thinking in the thread; this channel has no messages at all.
        f.rooms.setAgentThinking(thread("busy"), cid, true);
        f.rooms.toggleChannelPinned(ch.value("pin-b").value("id").toString());
        f.rooms.toggleChannelPinned(ch.value("pin-a").value("id").toString());
        // The pins were set with pin-b first. The explicit order given here must win over that.
        f.rooms.reorderPinnedChannels(
            {ch.value("pin-a").value("id").toString(), ch.value("pin-b").value("id").toString()});

        // The second argument picks channels (true) or agents (false); the third is the open
        // thread's id, empty when none is open.
        const QList<SidebarRow> rows = sidebarRows(f.rooms, true, {});
        QCOMPARE(names(rows), (QStringList{"pin-a", "pin-b", "busy", "unread", "quiet-new", "quiet-old"}));
        QCOMPARE(rows.at(2).busy, true);
        QCOMPARE(rows.at(3).unread, 1);
        // A channel's preview names the author, since several agents may write there.
        QCOMPARE(rows.at(3).preview, "Coder: news");
        QCOMPARE(rows.at(2).detail, "1 agent");

        // The open row counts nothing unread.
        const QList<SidebarRow> open = sidebarRows(f.rooms, true, thread("unread"));
        // Being open, the thread loses its unread rank and is sorted by time among the quiet rows:
        // after quiet-new, whose reply is a second later, and before quiet-old. That makes index
        // 4.
        QCOMPARE(names(open).indexOf("unread"), 4);
        QVERIFY(open.at(4).active);
        QCOMPARE(open.at(4).unread, 0);
    }

    void agentRowsSayYouForTheUser() {
        RoomsFixture f;
        // The profile name is what makes "@Sam" below a mention of the user.
        f.rooms.saveSelfProfile("Sam", {});
        const QJsonObject pi =
            f.rooms.createAgent({{"name", "Pi"}, {"engine", "pi"}, {"machineLabel", "This machine"}});
        QList<SidebarRow> rows = sidebarRows(f.rooms, false, {});
        QCOMPARE(rows.at(0).preview, "");
        // The detail line joins the engine's label and the machine's label.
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
        // Of the three messages only the agent's reply counts: neither the user's own line nor the
        // system line is unread.
        QCOMPARE(rows.at(0).unread, 1);
        QVERIFY(rows.at(0).mention);
    }

    void kindLabels() {
        // The openclaw gateway decides the label even when an engine is set. For tui the engine
        // decides, and without one the label is Claude Code.
        QCOMPARE(agentKindLabel({{"gatewayType", "openclaw"}, {"engine", "pi"}}), "OpenClaw");
        QCOMPARE(agentKindLabel({{"gatewayType", "tui"}, {"engine", "pi"}}), "Pi");
        QCOMPARE(agentKindLabel({{"gatewayType", "tui"}}), "Claude Code");
    }

    // A dragged pinned row lands on round((its top + the drag) / 52), inside the list.
    void dragSlots_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("slot");
        QTest::newRow("held still") << 1 << 0.0 << 1;
        QTest::newRow("under half a row") << 1 << 25.0 << 1;
        // Row 1 has its top at 52. Moved by 26 it is at 78, and 78 / 52 = 1.5 rounds up to 2;
        // moved by 25 it is at 77, about 1.48, and stays at 1.
        QTest::newRow("half a row down") << 1 << 26.0 << 2;
        QTest::newRow("two rows up") << 2 << -104.0 << 0;
        QTest::newRow("past the top") << 1 << -400.0 << 0;
        // There are four rows, so the largest slot is 3; anything beyond either end is held to 0
        // or 3.
        QTest::newRow("past the end") << 0 << 900.0 << 3;
    }
    void dragSlots() {
        QFETCH(int, from);
        QFETCH(double, distance);
        QFETCH(int, slot);
        QCOMPARE(pinnedDragSlot(from, distance, 4), slot);
    }

    void movedRowsShiftByOne() {
        const QStringList ids{"a", "b", "c", "d"};
        // The target is the index the row has afterwards: "a" is taken out first, then put in at 2
        // of what remains, which gives b, c, a, d.
        QCOMPARE(movedTo(ids, 0, 2), (QStringList{"b", "c", "a", "d"}));
        QCOMPARE(movedTo(ids, 3, 1), (QStringList{"a", "d", "b", "c"}));
        QCOMPARE(movedTo(ids, 1, 1), ids);
        // Four ids end at index 3, so a start of 4 names none and the list comes back unchanged.
        QCOMPARE(movedTo(ids, 4, 0), ids); // not a row
    }

    // The new-agent editor's machines: this machine, then the account's, named and described by what their
    // metadata has; the preferred one is chosen only while it is among them.
    void machineChoicesAndTheDefault() {
        const std::vector<QJsonObject> machines{
            {{"id", "m-atlas-0001"},
             {"active", true},
             {"metadata",
              QJsonObject{{"displayName", "Atlas"}, {"host", "atlas.local"}, {"platform", "linux"}}}},
            {{"id", "m-build-0002"},
             {"active", false},
             {"metadata", QJsonObject{{"host", "build-box"}, {"platform", "darwin"}}}},
            {{"id", "m-bare-0003-long"}, {"active", true}, {"metadata", QJsonObject{{"platform", "win32"}}}},
            {{"active", true}}, // no id: not a machine to run on
        };
        const QList<MachineChoice> choices = machineChoices(machines);
        // The name comes from displayName, then host, then the first eight characters of the id,
        // as in "m-bare-0". The line describing the machine is the host, or the platform where
        // there is no host. The entry without an id is left out, so four choices remain with this
        // machine first.
        const QList<MachineChoice> expected{
            {"local", "localhost", "This machine (local)", "localhost", true},
            {"m-atlas-0001", "Atlas", "Atlas", "atlas.local", true},
            {"m-build-0002", "build-box", "build-box", "build-box", false},
            {"m-bare-0003-long", "m-bare-0", "m-bare-0", "win32", true},
        };
        // Compared first because a failure returns here, which keeps the loop from reading past a
        // shorter list.
        QCOMPARE(choices.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(choices.at(i) == expected.at(i), qPrintable(choices.at(i).id));
        // This machine is not active and is still accepted: a preferred machine only has to be in
        // the list.
        QCOMPARE(defaultMachineChoice(choices, "m-build-0002"), "m-build-0002");
        QCOMPARE(defaultMachineChoice(choices, ""), "local");
        // An id that is no longer listed falls back to this machine, just as an empty preference
        // does.
        QCOMPARE(defaultMachineChoice(choices, "m-gone"), "local");
    }
};

QTEST_GUILESS_MAIN(TestSidebarRows)
#include "test_sidebar_rows.moc"
