#include "agents/agent_chat_model.h"
#include "agents/agents_list_model.h"
#include "agents/gateway_config_model.h"
#include "agents/pkce.h"
#include "text/translation_table.h"
#include "text/translations.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QTest>

using namespace tandry;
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
                                    << "tui" << false << "Unknown error";
        QTest::newRow("openclaw from an https page") << "gateway not configured"
                                                     << "openclaw" << true
                                                     << "gateway not configured" + hint +
                                                            "\n\nA page served over HTTPS cannot reach a "
                                                            "plain ws:// gateway. Open the app over plain "
                                                            "HTTP instead, or give the gateway a wss:// "
                                                            "address.";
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

    // The chat's and the list's texts are in the interface language.
    void textsAreTranslated() {
        initTranslations(QString("ru"), {});
        const auto english = qScopeGuard([] { initTranslations(QString("en"), {}); });
        const auto russian = TranslationTable::load(u"ru");
        QVERIFY(russian);
        QCOMPARE(AgentChatModel::failureText("503", "tui", false),
                 "503\n\n" + russian->translate(QStringLiteral("agents.gatewayNotConfiguredHint")));
        QCOMPARE(AgentChatModel::failureText("", "tui", false),
                 russian->translate(QStringLiteral("errors.unknownError")));
        const QDateTime now(QDate(2026, 3, 4), QTime(15, 0));
        const QJsonObject thread{{"updatedAt", double(now.toMSecsSinceEpoch())},
                                 {"gatewayType", "tui"},
                                 {"messages", QJsonArray{QJsonObject{}}}};
        QCOMPARE(AgentsListModel::subtitleFor(thread, now),
                 "15:00 · " + russian->translate(QStringLiteral("agents.tuiTitle")) + " · 1 " +
                     russian->translate(QStringLiteral("agents.messagesCount")));
        QVERIFY(russian->translate(QStringLiteral("agents.messagesCount")) != "messages");
        QCOMPARE(callbackOutcomeText(CallbackOutcome::StateMismatch),
                 russian->translate(QStringLiteral("errors.oauthStateMismatch")));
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
