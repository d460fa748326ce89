/*
 * Checks two decisions of the composer: which slash commands are offered and in what order, and
 * what pressing send clears and delivers. Command names reported by a session, or borrowed from
 * another one, go through commandList, which adds the built-in ones, and then through
 * searchCommands. planSend turns the text, images and files into a plan. For the table tests, Qt
 * Test runs the method once for each row that its _data twin adds.
 */
#include "composer/send_plan.h"
#include "composer/slash_commands.h"

#include <QTest>

using namespace tandry;
using namespace tandry::composer;

namespace {
QStringList names(const QList<SlashCommand>& commands) {
    QStringList out;
    for (const SlashCommand& command : commands)
        out.append(command.command);
    return out;
}
} // namespace

class TestCommandsAndSend : public QObject {
    Q_OBJECT

private slots:
    void listStartsWithBuiltInsAndDropsIgnored() {
        // "help", "review" and "model" are ignored, "clear" repeats a built-in and the second
        // "debug" repeats the first. What is left follows the four built-ins in the order it was
        // reported.
        const auto commands = commandList({"help", "review", "model", "clear", "debug", "my-skill", "debug"});
        QCOMPARE(names(commands), QStringList({"compact", "clear", "memory", "init", "debug", "my-skill"}));
        // A reported name that is known gets a description; an unknown one such as "my-skill" is
        // still listed, with an empty one.
        QCOMPARE(commands[4].description, QStringLiteral("Show debug information"));
        QVERIFY(commands[5].description.isEmpty());
        QCOMPARE(ignoredCommands().size(), 29);
    }

    void borrowing_data() {
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("own commands") << "reports" << QStringList{"own"};
        QTest::newRow("borrowed from the same machine") << "silent-a" << QStringList{"from-a"};
        QTest::newRow("other machine's session") << "silent-b" << QStringList{"from-b"};
        // Without a machine there is nothing to match on, so the first session in the store that
        // has commands is used.
        QTest::newRow("no machine: any session") << "no-machine" << QStringList{"own"};
        // A session with a known machine never falls back to another machine, even when that
        // leaves it with nothing.
        QTest::newRow("nobody on the machine reports") << "lonely" << QStringList{};
    }
    void borrowing() {
        QFETCH(QString, sessionId);
        QFETCH(QStringList, expected);
        // The order matters. For "silent-a" the search must pass over "empty-a", which is on the
        // same machine but has no commands, and stop at "source-a" before it reaches "late-a".
        const QList<SessionCommands> store{
            {"reports", "m0", {"own"}},     {"silent-a", "m1", {}},         {"empty-a", "m1", {}},
            {"source-a", "m1", {"from-a"}}, {"source-b", "m2", {"from-b"}}, {"silent-b", "m2", {}},
            {"no-machine", "", {}},         {"lonely", "m3", {}},           {"late-a", "m1", {"later"}},
        };
        QCOMPARE(reportedCommands(sessionId, store), expected);
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("blank gives the first five")
            << "" << 5 << QStringList{"compact", "clear", "memory", "init", "debug"};
        QTest::newRow("name match first") << "cle" << 5 << QStringList{"clear"};
        QTest::newRow("limit") << "" << 2 << QStringList{"compact", "clear"};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        const auto commands = commandList({"debug", "stop", "abort", "cancel"});
        // Only as many results as the row expects are compared, so a row fixes the head of the
        // list and further, weaker matches may follow it.
        QCOMPARE(names(searchCommands(commands, query, limit)).mid(0, expected.size()), expected);
    }

    void nameMatchesRankAboveDescriptionMatches() {
        // "stop" matches the command name of one and only the description of another.
        const QList<SlashCommand> commands{{"halt", "Stop everything"}, {"stop", "Stop current operation"}};
        const QStringList found = names(searchCommands(commands, "stop", 5));
        QVERIFY(!found.isEmpty());
        QCOMPARE(found.first(), QStringLiteral("stop"));
    }

    void sendPlan_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("images");
        QTest::addColumn<bool>("clears");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<QString>("sentText");
        QTest::addColumn<int>("sentImages");
        // Blank text without attachments leaves the composer as it is: nothing is cleared or sent.
        QTest::newRow("nothing at all") << "  \n " << 0 << false << false << "" << 0;
        QTest::newRow("trimmed text") << "  hello \n" << 0 << true << true << "hello" << 0;
        // The outer spaces, the hash and the spaces after it go; the double space inside the note
        // stays.
        QTest::newRow("memory form") << "  # remember  the tabs " << 0 << true << true
                                     << "/memory remember  the tabs" << 0;
        // Clearing and sending are separate answers: a hash without a note empties the composer
        // but has nothing to deliver.
        QTest::newRow("bare hash clears, sends nothing") << "#  " << 0 << true << false << "" << 0;
        // A memory command is text only, so both images are left out of the plan.
        QTest::newRow("memory drops images") << "#note" << 2 << true << true << "/memory note" << 0;
        QTest::newRow("bare hash with image") << "#" << 1 << true << false << "" << 0;
        QTest::newRow("images alone") << "" << 2 << true << true << "" << 2;
        QTest::newRow("text with image") << "look" << 1 << true << true << "look" << 1;
    }
    void sendPlan() {
        QFETCH(QString, text);
        QFETCH(int, images);
        QFETCH(bool, clears);
        QFETCH(bool, sends);
        QFETCH(QString, sentText);
        QFETCH(int, sentImages);
        // The images are identical placeholders, as only their number is compared.
        QList<OutgoingAttachment> attached;
        for (int i = 0; i < images; ++i)
            attached.append({{}, "image/jpeg", "AAAA"});
        const QList<OutgoingAttachment> files{};
        const SendPlan plan = planSend(text, attached, files);
        QCOMPARE(plan.clears, clears);
        QCOMPARE(plan.sends, sends);
        QCOMPARE(plan.text, sentText);
        QCOMPARE(plan.images.size(), sentImages);
    }

    void fileAloneIsSent() {
        // One file is enough to send, with the text left empty.
        const SendPlan plan = planSend("", {}, {{"a.pdf", "application/pdf", "AAAA"}});
        QVERIFY(plan.sends);
        QCOMPARE(plan.files.size(), 1);
        QVERIFY(plan.text.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCommandsAndSend)
#include "test_commands_and_send.moc"
