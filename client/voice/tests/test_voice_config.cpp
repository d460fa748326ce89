/*
 * Checks how voiceConfigFromEnvironment reads the two agent id variables, one for sessions and one
 * for Rooms. Each data row puts the same text in both, so both fields must come out alike. A
 * usable id is trimmed and kept; an unusable one gives an empty id and a warning that names its
 * variable.
 */
#include "voice/voice_config.h"

#include <QTest>

using namespace tandry::voice;

// The hosted agents' ids come from the environment; one that is not of the service's shape is not used.
class TestVoiceConfig : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each data row, so an id set by one row cannot leak into the "unset"
    // row or the next test.
    void cleanup() {
        qunsetenv("TANDRY_VOICE_AGENT_ID");
        qunsetenv("TANDRY_VOICE_ROOMS_AGENT_ID");
    }

    void agentIdsFromTheEnvironment_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("used");
        QTest::addColumn<bool>("noted");
        QTest::newRow("unset") << ""
                               << "" << false;
        QTest::newRow("the service's shape") << "agent_01jz8k3m4n5p6q7r8s9t0v1w2x3y"
                                             << "agent_01jz8k3m4n5p6q7r8s9t0v1w2x3y" << false;
        QTest::newRow("blanks around it") << "  agent_01jz8k3m4n5p6q7r8s9t0v1w2x3y\n"
                                          << "agent_01jz8k3m4n5p6q7r8s9t0v1w2x3y" << false;
        QTest::newRow("one letter short") << "agent_01jz8k3m4n5p6q7r8s9t0v1w2x3"
                                          << "" << true;
        QTest::newRow("upper case") << "agent_01JZ8K3M4N5P6Q7R8S9T0V1W2X3Y"
                                    << "" << true;
        // The text after the prefix is still 28 characters long (24 good ones plus "&x=1"), so
        // only a check of the characters can refuse it.
        QTest::newRow("a query smuggled in") << "agent_01jz8k3m4n5p6q7r8s9t0v1w&x=1"
                                             << "" << true;
        QTest::newRow("no prefix") << "_01jz8k3m4n5p6q7r8s9t0v1w2x3yabcde"
                                   << "" << true;
    }
    void agentIdsFromTheEnvironment() {
        QFETCH(QString, given);
        QFETCH(QString, used);
        QFETCH(bool, noted);
        // The "unset" row leaves the variables absent instead of setting them to empty text.
        if (!given.isEmpty()) {
            qputenv("TANDRY_VOICE_AGENT_ID", given.toUtf8());
            qputenv("TANDRY_VOICE_ROOMS_AGENT_ID", given.toUtf8());
        }
        if (noted) {
            // An expected message that does not arrive fails the test, so these lines demand one
            // warning per variable; they must come before the call that logs them.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^TANDRY_VOICE_AGENT_ID is not"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^TANDRY_VOICE_ROOMS_AGENT_ID is not"));
        }
        const VoiceConfig config = voiceConfigFromEnvironment();
        QCOMPARE(config.agents.sessionAgentId, used);
        QCOMPARE(config.agents.roomsAgentId, used);
    }
};

QTEST_GUILESS_MAIN(TestVoiceConfig)
#include "test_voice_config.moc"
