/*
 * Checks searching across room threads, cutting a snippet around a found word, and wording a
 * message's age. The first two tests store messages with hand-made ids in a RoomsFixture and
 * compare the order, number and fields of what searchRooms returns; the milliseconds inside each
 * id serve as the message's time. The snippet and age tests are tables over functions that take
 * all their input as arguments, the current time included, so they need no storage or clock.
 */
#include "../../tests/support/rooms_fixture.h"
#include "rooms/models/room_search.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

namespace {

QJsonObject message(const QString& id, const QString& content, const QString& role = "assistant",
                    const QString& author = "Coder") {
    QJsonObject m{{"id", id}, {"role", role}, {"content", content}};
    // A user's message carries no author name, so the search has to supply "You" by itself.
    if (role != u"user")
        m.insert("authorName", author);
    return m;
}

} // namespace

class TestRoomSearch : public QObject {
    Q_OBJECT

private slots:
    void findsAllWordsNewestFirstAcrossThreads() {
        RoomsFixture f;
        const QJsonObject coder = f.rooms.createAgent({{"name", "Coder"}, {"color", "#123456"}});
        const QJsonObject dev = f.rooms.createChannel("dev", {coder.value("id").toString()});
        // Of these three, the one at ...300 lacks "fail" and must not match. The agent's own
        // thread adds a hit at ...200, which has to land between ...400 and ...100 though it is
        // stored elsewhere.
        f.rooms.appendMessagesToThread(dev.value("threadId").toString(), "local",
                                       {message("u-1700000000100-aaaa", "Fail to deploy today", "user"),
                                        message("a-1700000000300-x-bbbb", "deploy worked"),
                                        message("s-1700000000400-cmd", "deploy fail", "assistant")});
        f.rooms.appendMessagesToThread(coder.value("threadId").toString(), "local",
                                       {message("a-1700000000200-x-cccc", "the DEPLOY did fail")});
        // Newer than all the others and holding both words, so it would come first if system lines
        // were searched.
        QJsonObject system = message("s-1700000000500-cmd", "deploy fail system");
        system.insert("system", true);
        f.rooms.appendMessagesToThread(dev.value("threadId").toString(), "local", {system});

        // Blanks around the query and letter case do not count, and the words may stand in any
        // order: "Fail to deploy today" matches too.
        const QList<SearchResult> results = searchRooms(f.rooms, "  deploy FAIL ");
        QCOMPARE(results.size(), 3); // the system line is skipped
        QCOMPARE(results.at(0).messageId, "s-1700000000400-cmd");
        QCOMPARE(results.at(1).messageId, "a-1700000000200-x-cccc");
        QCOMPARE(results.at(1).targetName, "Coder");
        QCOMPARE(results.at(1).authorColor, "#123456"); // the agent's colour when the message has none
        QCOMPARE(results.at(2).targetName, "#dev");
        QCOMPARE(results.at(2).author, "You");
        // The message has no time field; this number is the one inside its id,
        // u-1700000000100-aaaa.
        QCOMPARE(results.at(2).time, 1700000000100);

        // A single letter is too short to search for, though "d" occurs in every stored message.
        // The next line shows that blanks do not help it past the limit.
        QVERIFY(searchRooms(f.rooms, "d").isEmpty());
        QVERIFY(searchRooms(f.rooms, " d ").isEmpty());
        QVERIFY(searchRooms(f.rooms, "deploy nothing").isEmpty());

        // Archiving hides the agent's thread from the search, which takes its one hit away: 3
        // becomes 2.
        f.rooms.setThreadArchived(coder.value("threadId").toString(), true);
        QCOMPARE(searchRooms(f.rooms, "deploy fail").size(), 2);
    }

    void keepsTheNewestSixty() {
        RoomsFixture f;
        const QJsonObject pi = f.rooms.createAgent({{"name", "Pi"}});
        QList<QJsonObject> messages;
        // Times run from ...000 to ...069. Keeping the newest 60 drops ...000 to ...009, so the
        // last result is ...010.
        for (int i = 0; i < 70; ++i)
            messages.append(message(QString("a-%1-p-abcd").arg(1700000000000 + i), "hit"));
        f.rooms.appendMessagesToThread(pi.value("threadId").toString(), "local", messages);
        const QList<SearchResult> results = searchRooms(f.rooms, "hit");
        QCOMPARE(results.size(), 60);
        QCOMPARE(results.first().time, 1700000000069);
        QCOMPARE(results.last().time, 1700000000010);
    }

    void snippets_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("snippet");
        const QString a50(50, 'a'), b200(200, 'b');
        QTest::newRow("short, white space collapsed") << "  one \n\n two  "
                                                      << "one"
                                                      << "one two";
        QTest::newRow("exactly 160 whole") << QString(160, 'x') << "y" << QString(160, 'x');
        // The word starts at 51. The cut keeps 40 characters before it (39 a's and a blank) and
        // 110 after it (a blank and 109 b's), with a mark on each cut side.
        QTest::newRow("cut on both sides") << a50 + " hit " + b200 << "hit"
                                           << "…" + QString(39, 'a') + " hit " + QString(109, 'b') + "…";
        QTest::newRow("word near the start: no leading mark")
            << "hit " + b200 << "hit"
            << "hit " + QString(110, 'b').left(110 - 1) + "…";
        // With no word to centre on, the start is shown: 159 characters and the mark make 160.
        QTest::newRow("word not found") << b200 << "zzz" << QString(159, 'b') + "…";
        // An emoji where a cut falls is kept whole or left out whole, never halved.
        const QString smile = QStringLiteral("😀");
        // The emoji takes two UTF-16 units, at 158 and 159. A cut after 159 units would halve it,
        // so only the 158 b's stay.
        QTest::newRow("not found, emoji at the cut")
            << QString(158, 'b') + smile + b200 << "zzz" << QString(158, 'b') + "…";
        // The 110 units after the word end inside the emoji: one blank, 108 b's and its first
        // half. It is left out whole.
        QTest::newRow("emoji at the end's cut") << a50 + " hit " + QString(108, 'b') + smile + b200 << "hit"
                                                << "…" + QString(39, 'a') + " hit " + QString(108, 'b') + "…";
        // Going back 40 from the word at 51 gives 11, the emoji's second half, so the start moves
        // to 10 and the emoji is kept.
        QTest::newRow("emoji at the start's cut")
            << QString(10, 'a') + smile + QString(39, 'a') + "hit" + b200 << "hit"
            << "…" + smile + QString(39, 'a') + "hit" + QString(110, 'b') + "…";
    }
    void snippets() {
        QFETCH(QString, content);
        QFETCH(QString, word);
        QFETCH(QString, snippet);
        QCOMPARE(searchSnippet(content, word), snippet);
    }

    void ages_data() {
        QTest::addColumn<qint64>("ago");
        QTest::addColumn<QString>("age");
        QTest::newRow("under a minute") << qint64(59000) << "now";
        // Ages round down: one millisecond over five minutes is still 5m, and the 49 hours below
        // give 2d.
        QTest::newRow("minutes") << qint64(5 * 60000 + 1) << "5m";
        QTest::newRow("hours") << qint64(23 * 3600000) << "23h";
        QTest::newRow("days") << qint64(49 * 3600000) << "2d";
        // A time ahead of the clock gives a negative age, which reads as now.
        QTest::newRow("future") << qint64(-5000) << "now";
    }
    void ages() {
        QFETCH(qint64, ago);
        QFETCH(QString, age);
        QCOMPARE(searchAge(1700000000000 - ago, 1700000000000), age);
    }
};

QTEST_GUILESS_MAIN(TestRoomSearch)
#include "test_room_search.moc"
