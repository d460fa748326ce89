#include "agents/agent_chat_model.h"
#include "agents/agents_list_model.h"
#include "agents/gateway_config_model.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry::agents;

class TestChatTexts : public QObject {
    Q_OBJECT
private slots:
    void failureTexts_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("securePage");
        QTest::addColumn<QString>("text");
        const QString hint =
            "\n\nGo to Settings → Connected accounts → Tandry TUI (or OpenClaw), pick a machine, set "
            "Gateway URL, then Save.";
        QTest::newRow("server 503") << "Agent chat failed: 503"
                                    << "tui" << false << "Agent chat failed: 503" + hint;
        QTest::newRow("plain network failure") << "Network request failed"
                                               << "tui" << false << "Network request failed";
        QTest::newRow("no message") << ""
                                    << "tui" << false << "An unknown error occurred";
        QTest::newRow("openclaw from an https page") << "gateway not configured"
                                                     << "openclaw" << true
                                                     << "gateway not configured" + hint +
                                                            "\n\nThis page is served over https and cannot "
                                                            "reach a plain ws:// gateway. Open the app over "
                                                            "plain http instead.";
    }
    void failureTexts() {
        QFETCH(QString, error);
        QFETCH(QString, type);
        QFETCH(bool, securePage);
        QFETCH(QString, text);
        QCOMPARE(AgentChatModel::failureText(error, type, securePage), text);
    }

    void threadLines() {
        const QDateTime now(QDate(2026, 3, 4), QTime(15, 0));
        const QJsonObject today{
            {"updatedAt", double(QDateTime(QDate(2026, 3, 4), QTime(9, 5)).toMSecsSinceEpoch())},
            {"gatewayType", "openclaw"},
            {"messages", QJsonArray{QJsonObject{}, QJsonObject{}}}};
        QCOMPARE(AgentsListModel::subtitleFor(today, now), QString("09:05 · OpenClaw · 2 messages"));
        const QJsonObject older{
            {"updatedAt", double(QDateTime(QDate(2026, 1, 2), QTime(9, 5)).toMSecsSinceEpoch())},
            {"messages", QJsonArray{}}};
        const QString line = AgentsListModel::subtitleFor(older, now);
        QVERIFY2(!line.startsWith("09:05") && line.endsWith(" · 0 messages") && !line.contains("TUI"),
                 qPrintable(line));
    }

    void machineLabels() {
        QCOMPARE(GatewayConfigModel::machineLabel(
                     {{"id", "abcdefghij"}, {"metadata", QJsonObject{{"host", "box"}}}}),
                 QString("box"));
        QCOMPARE(GatewayConfigModel::machineLabel(
                     {{"id", "abcdefghij"}, {"metadata", QJsonObject{{"username", "me"}}}}),
                 QString("me"));
        QCOMPARE(GatewayConfigModel::machineLabel({{"id", "abcdefghij"}}), QString("abcdefgh"));
    }
};

QTEST_GUILESS_MAIN(TestChatTexts)
#include "test_chat_texts.moc"
