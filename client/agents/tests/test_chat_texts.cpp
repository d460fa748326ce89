/*
 * Checks the texts that users read about agents: the alert of a failed send, the subtitle of a
 * thread in the list, the label of a machine and the outcome of a sign-in callback. The interface
 * language is state shared by the whole process, so a test picks it with initTranslations() before
 * it asks for a text, and cleanup() puts English back for the next one. Expected texts are partly
 * literals and partly looked up in the translation tables.
 */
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
    // Runs after each test function and after each data row. Without it threadLines() could meet
    // the Russian left by an earlier test and fail on " messages".
    void cleanup() { initTranslations(QStringLiteral("en"), {}); }

    // The alert of a failed send, in the language of the interface: the error (the tables' "Unknown error"
    // when it has none), then the gateway hint when the error names a missing gateway, and for OpenClaw from
    // a page served over https the hint about plain ws:// gateways.
    void failureTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("securePage");
        QTest::addColumn<QStringList>("parts"); // the error, or keys of the tables prefixed with "t:"
        // The five cases are added once per language, which gives ten rows, such as "ru: no
        // message".
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("ru")}) {
            // Starts a row with its language column already filled, so the cases below stream
            // their values from "error" onwards.
            const auto row = [&language](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(language + ": " + name)) << language;
            };
            row("server 503") << "Agent chat failed: 503"
                              << "tui" << false
                              << QStringList{"Agent chat failed: 503", "t:agents.gatewayNotConfiguredHint"};
            // The error names no gateway problem, so it stands alone without a hint.
            row("plain network failure") << "Network request failed"
                                         << "tui" << false << QStringList{"Network request failed"};
            row("no message") << ""
                              << "tui" << false << QStringList{"t:errors.unknownError"};
            row("openclaw from an https page")
                << "gateway not configured"
                << "openclaw" << true
                << QStringList{"gateway not configured", "t:agents.gatewayNotConfiguredHint",
                               "t:agents.openclaw503HttpsHint"};
            // Differs from the case above in securePage: the gateway hint stays and the https hint
            // goes.
            row("openclaw from the program")
                << "Agent not running"
                << "openclaw" << false
                << QStringList{"Agent not running", "t:agents.gatewayNotConfiguredHint"};
        }
    }
    void failureTexts() {
        QFETCH(QString, language);
        QFETCH(QString, error);
        QFETCH(QString, type);
        QFETCH(bool, securePage);
        QFETCH(QStringList, parts);
        // The language has to be set before the keys are looked up below; the returned value shows
        // that it was really taken.
        QCOMPARE(initTranslations(language, {}), language);
        QStringList expected;
        // mid(2) cuts the "t:" off, so "t:errors.unknownError" is looked up as
        // "errors.unknownError", while other parts are taken literally. The parts are then joined
        // with a blank line between them, as in the alert.
        for (const QString& part : parts)
            expected << (part.startsWith("t:") ? tandry::t(part.mid(2)) : part);
        QCOMPARE(AgentChatModel::failureText(error, type, securePage), expected.join("\n\n"));
    }

    // In English the texts read as the interface gives them; in another language they are that language's.
    void failureTextsAreTheTablesTexts() {
        QCOMPARE(AgentChatModel::failureText("", "tui"), QString("Unknown error"));
        const QString english = AgentChatModel::failureText("Agent chat failed: 503", "tui");
        // The wording is written out here instead of being read from the tables, so a change of
        // the English hint has to be repeated in this test.
        QVERIFY(english.endsWith(
            "Go to Settings → Connected accounts → Tandry TUI (or OpenClaw), pick a machine, "
            "set Gateway URL, then Save."));
        initTranslations(QStringLiteral("ru"), {});
        QVERIFY(AgentChatModel::failureText("", "tui") != QString("Unknown error"));
        QVERIFY(AgentChatModel::failureText("Agent chat failed: 503", "tui") != english);
    }

    void threadLines() {
        // Both times are built as local time, so the expected "09:05" does not depend on the time
        // zone of the computer.
        const QDateTime now(QDate(2026, 3, 4), QTime(15, 0));
        const QJsonObject today{
            {"updatedAt", double(QDateTime(QDate(2026, 3, 4), QTime(9, 5)).toMSecsSinceEpoch())},
            {"gatewayType", "openclaw"},
            {"messages", QJsonArray{QJsonObject{}, QJsonObject{}}}};
        QCOMPARE(AgentsListModel::subtitleFor(today, now), QString("09:05 · OpenClaw · 2 messages"));
        // From another day and without a gatewayType: the line must not begin with the time of day
        // and must not claim the TUI label, and an empty list still counts as 0 messages.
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
        // A failing check returns from the function early; the guard restores English on that path
        // too.
        const auto english = qScopeGuard([] { initTranslations(QString("en"), {}); });
        // Loaded separately from the installed translations, so the expected texts do not come
        // through the same lookup as the tested ones.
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
        // Makes sure the comparison above was made with a translated word and not with the English
        // one.
        QVERIFY(russian->translate(QStringLiteral("agents.messagesCount")) != "messages");
        QCOMPARE(callbackOutcomeText(CallbackOutcome::StateMismatch),
                 russian->translate(QStringLiteral("errors.oauthStateMismatch")));
    }

    // The label is the host or the user name from the metadata; with neither, it is the first 8
    // characters of the id, so "abcdefghij" becomes "abcdefgh".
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
