/*
 * Checks the order in which rankMentions offers agents for a typed name. All rows share one agent
 * list, filled once before the tests, and differ in the typed text and in the ids of the room's
 * members.
 */
#include "rooms/models/mention_rank.h"

#include <QTest>

using namespace tandry::rooms;

class TestMentionRank : public QObject {
    Q_OBJECT
    QList<QJsonObject> agents_;

private slots:
    void initTestCase() {
        // The ids are the names in lower case, which is what the members column refers to. The
        // order here matters too: agents that rank equally keep it.
        for (const char* name : {"Reviewer", "Code-Bot", "Coder", "Claude Code", "Pi", "decoder"})
            agents_.append(QJsonObject{{"id", QString(name).toLower()}, {"name", name}});
    }

    void rank_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("nothing typed: all, members first")
            << "@" << QStringList{"pi"}
            << QStringList{"Pi", "Reviewer", "Code-Bot", "Coder", "Claude Code", "decoder"};
        // Code-Bot and Coder both start with "code" and keep their list order; then comes the
        // whole word in Claude Code, then decoder, which merely contains it.
        QTest::newRow("equal, starts with, word equals, word starts, contains")
            << "code" << QStringList{} << QStringList{"Code-Bot", "Coder", "Claude Code", "decoder"};
        QTest::newRow("ignores case and the at sign")
            << "@CODER" << QStringList{} << QStringList{"Coder", "decoder"};
        // decoder has the weakest match of the four, yet membership puts it first.
        QTest::newRow("members before closer matches")
            << "code" << QStringList{"decoder"} << QStringList{"decoder", "Code-Bot", "Coder", "Claude Code"};
        QTest::newRow("word split at dash") << "bot" << QStringList{} << QStringList{"Code-Bot"};
        QTest::newRow("no match") << "zz" << QStringList{"pi"} << QStringList{};
    }
    void rank() {
        QFETCH(QString, typed);
        QFETCH(QStringList, members);
        QFETCH(QStringList, names);
        QStringList got;
        for (const QJsonObject& agent : rankMentions(typed, agents_, members))
            got << agent.value("name").toString();
        QCOMPARE(got, names);
    }
};

QTEST_GUILESS_MAIN(TestMentionRank)
#include "test_mention_rank.moc"
