/*
 * Checks how parseMentions finds agents addressed with an at sign in a text, and how blankCode
 * hides code spans from that search. One list of agents, built once before the tests, serves the
 * table of texts. Its names overlap on purpose of the rows: some share a beginning, one holds
 * pattern characters and one is blank.
 */
#include "rooms/mentions.h"

#include <QTest>

using namespace tandry::rooms;

class TestMentions : public QObject {
    Q_OBJECT
    QList<QJsonObject> agents_;

private slots:
    void initTestCase() {
        // "Claude" stands before "Claude Code", so the row expecting the longer name first cannot
        // pass merely by following list order.
        for (const char* name : {"Claude", "Coder", "Claude Code", "Reviewer", "C++ (dev)", "  "})
            agents_.append(QJsonObject{{"id", QString("id-") + name}, {"name", name}});
    }

    void targets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("in order of mention")
            << "@Coder @Reviewer look at this" << QStringList{"Coder", "Reviewer"};
        QTest::newRow("order follows the text")
            << "@Reviewer then @Coder" << QStringList{"Reviewer", "Coder"};
        // Both names match at the same at sign and both agents become targets; length decides only
        // their order.
        QTest::newRow("longer name first at one place")
            << "@Claude Code help" << QStringList{"Claude Code", "Claude"};
        QTest::newRow("ignores case") << "hey @cODER" << QStringList{"Coder"};
        QTest::newRow("each agent once") << "@Coder and again @coder" << QStringList{"Coder"};
        // Reviewer is absent from the result because a bracket precedes its at sign. A mention has
        // to start the text or follow white space, while a comma or exclamation mark may come
        // after it.
        QTest::newRow("punctuation after is fine")
            << "@Coder, @Claude! (@Reviewer)" << QStringList{"Coder", "Claude"};
        QTest::newRow("followed by a dot") << "@Claude." << QStringList{};
        QTest::newRow("followed by a dash") << "@Claude-bot" << QStringList{};
        QTest::newRow("followed by a letter") << "@Claudette @Coder_x" << QStringList{};
        QTest::newRow("inside a word") << "mail me@Claude" << QStringList{};
        QTest::newRow("after a line break") << "ok\n@Reviewer" << QStringList{"Reviewer"};
        QTest::newRow("inline code") << "`@Claude` but @Coder" << QStringList{"Coder"};
        QTest::newRow("fenced code") << "```\n@Claude\n``` @Reviewer" << QStringList{"Reviewer"};
        QTest::newRow("tilde fence") << "~~~ @Claude ~~~\n@Coder" << QStringList{"Coder"};
        QTest::newRow("a backtick span does not cross lines") << "`open\n@Coder`" << QStringList{"Coder"};
        // The plus signs and brackets would change the meaning of a regular expression if the name
        // were inserted unescaped.
        QTest::newRow("special characters matched literally")
            << "@C++ (dev) please" << QStringList{"C++ (dev)"};
        // The text has enough blanks after the at sign for the two-blank name to match if it were
        // not skipped.
        QTest::newRow("blank names never match") << "@   hello" << QStringList{};
        QTest::newRow("no at sign") << "Claude Coder" << QStringList{};
    }
    void targets() {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        const Mentions mentions = parseMentions(text, agents_);
        QStringList found;
        for (const QJsonObject& agent : mentions.targets)
            found << agent.value("name").toString();
        QCOMPARE(found, names);
        QCOMPARE(mentions.hasMention, !names.isEmpty());
    }

    void codeIsBlankedInPlace() {
        const QString text = "a `b` ```c\nd``` e";
        // Code is replaced by blanks of equal length, line break included, so positions in the
        // result still fit the original text: "a", 15 blanks and "e" make the same 17 characters.
        const QString blanked = blankCode(text);
        QCOMPARE(blanked.size(), text.size());
        QCOMPARE(blanked, "a" + QString(15, u' ') + "e");
        QVERIFY(blankCode("``` unclosed @x")
                    .endsWith(" unclosed @x")); // an unclosed fence hides nothing after it
    }

    void noAgentsNoTargets() { QVERIFY(!parseMentions("@Claude", {}).hasMention); }
};

QTEST_GUILESS_MAIN(TestMentions)
#include "test_mentions.moc"
