#include "cards/card_models.h"
#include "cards/card_text.h"
#include "cards/mcp_title.h"
#include "cards/tool_card.h"
#include "cards/tool_json.h"
#include "cards/tool_use_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;

namespace {

ToolCall call(const char* json) {
    return toolCallFromMap(QJsonDocument::fromJson(QByteArray(json)).object());
}

} // namespace

class ToolCardTest : public QObject {
    Q_OBJECT

private slots:
    void mcpTitles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("server and tool") << "mcp__tandry__ask_user"
                                         << "MCP: Tandry Ask User";
        QTest::newRow("several parts joined") << "mcp__git_hub__create__pull_request"
                                              << "MCP: Git Hub Create Pull Request";
        QTest::newRow("one part") << "mcp__SEARCH_docs"
                                  << "MCP: Search Docs";
        QTest::newRow("no prefix") << "memory__store"
                                   << "MCP: Memory Store";
    }
    void mcpTitles() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(formatMCPTitle(name), title);
    }

    void toolUseErrors() {
        const QString text = "before <tool_use_error>\n  File not found \n</tool_use_error> mid "
                             "<tool_use_error> </tool_use_error><tool_use_error>second</tool_use_error>";
        const ToolUseError first = parseToolUseError(text);
        QVERIFY(first.isToolUseError);
        QCOMPARE(first.errorMessage, QString("File not found"));
        QCOMPARE(parseAllToolUseErrors(text), QStringList({"File not found", "second"}));
        QVERIFY(hasToolUseError(text));
        QVERIFY(!hasToolUseError("plain failure"));
        QVERIFY(
            !parseToolUseErrorValue(QJsonValue(QJsonObject{{"error", "<tool_use_error>x</tool_use_error>"}}))
                 .isToolUseError);
        QVERIFY(!parseToolUseError("<tool_use_error>unclosed").isToolUseError);
    }

    void elapsedAndJson() {
        QCOMPARE(formatElapsed(elapsedSeconds(1000, 13999)), QString("12.0s"));
        QCOMPARE(elapsedSeconds(0, 5000), 0);
        QCOMPARE(elapsedSeconds(9000, 5000), 0);
        QCOMPARE(indentedJson(QJsonObject{{"a", QJsonArray{1, "x"}}}),
                 QString("{\n  \"a\": [\n    1,\n    \"x\"\n  ]\n}"));
        QCOMPARE(indentedJson(QJsonValue("two\n    lines")), QString("\"two\\n    lines\""));
        QCOMPARE(resultText(QJsonValue("as it is")), QString("as it is"));
    }

    void agentEvents_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QString>("text");
        QTest::newRow("switch") << QJsonObject{{"type", "switch"}, {"mode", "remote"}}
                                << "Switched to remote mode";
        QTest::newRow("message") << QJsonObject{{"type", "message"}, {"message", "Compacted"}} << "Compacted";
        QTest::newRow("limit without time") << QJsonObject{{"type", "limit-reached"}, {"endsAt", "soon"}}
                                            << "Usage limit reached until unknown time";
        QTest::newRow("limit far beyond any clock")
            << QJsonObject{{"type", "limit-reached"}, {"endsAt", 1e300}}
            << "Usage limit reached until unknown time";
        QTest::newRow("other") << QJsonObject{{"type", "ready"}} << "Unknown event";
    }
    void agentEvents() {
        QFETCH(QJsonObject, event);
        QFETCH(QString, text);
        QCOMPARE(agentEventText(event), text);
    }

    void limitTimeIsLocalHoursAndMinutes() {
        const QDateTime at = QDateTime::currentDateTime().addSecs(3600);
        const QString text =
            agentEventText(QJsonObject{{"type", "limit-reached"}, {"endsAt", double(at.toSecsSinceEpoch())}});
        QCOMPARE(text, "Usage limit reached until " + at.toString("HH:mm"));
    }

    // Header, mark and body of a card, one row per rule.
    void cards_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("minimal");
        QTest::addColumn<bool>("errorOnly");
        QTest::addColumn<bool>("showOutput");
        QTest::addColumn<bool>("errorAfterView");
        QTest::addColumn<QString>("icon");

        QTest::newRow("unknown tool completed: input and output")
            << R"({"name":"Frobnicate","state":"completed","input":{"x":1},"result":{"ok":true}})"
            << "Frobnicate"
            << "none" << false << false << true << false << "ionicons/construct-outline";
        QTest::newRow("denied although failed: grey mark, no error box")
            << R"({"name":"Frobnicate","state":"error","input":{},"result":"no","permission":{"id":"p","status":"denied"}})"
            << "Frobnicate"
            << "removed" << false << false << false << false << "ionicons/construct-outline";
        QTest::newRow("tool-use error: minimal, grey")
            << R"({"name":"Frobnicate","state":"error","input":{"x":1},"result":"<tool_use_error>nope</tool_use_error>"})"
            << "Frobnicate"
            << "removed" << true << false << false << false << "ionicons/construct-outline";
        QTest::newRow("plain error: alert and only the error box")
            << R"({"name":"Frobnicate","state":"error","input":{"x":1},"result":"boom"})"
            << "Frobnicate"
            << "alert" << false << true << false << true << "ionicons/construct-outline";
        QTest::newRow("running: spinner")
            << R"({"name":"Frobnicate","state":"running","input":{},"createdAt":5})"
            << "Frobnicate"
            << "spinner" << false << false << false << false << "ionicons/construct-outline";
        QTest::newRow("noStatus running: no spinner")
            << R"({"name":"TodoWrite","state":"running","input":{"todos":[{"content":"a","status":"pending","priority":"high","id":"1"}]}})"
            << "Todo List"
            << "none" << false << false << false << false << "ionicons/bulb-outline";
        QTest::newRow("result images: no output section")
            << R"({"name":"Frobnicate","state":"completed","result":[{"type":"image","source":{"data":"iVBO"}}]})"
            << "Frobnicate"
            << "none" << false << false << false << false << "ionicons/construct-outline";
        QTest::newRow("question tool: MCP title, its icon, minimal")
            << R"({"name":"mcp__tandry__ask_user","state":"running","input":{"questions":[]}})"
            << "MCP: Tandry Ask User"
            << "spinner" << true << false << false << false << "ionicons/help-circle-outline";
        QTest::newRow("unknown MCP tool: puzzle piece")
            << R"({"name":"mcp__github__list_issues","state":"completed","result":"[]"})"
            << "MCP: Github List Issues"
            << "none" << true << false << false << false << "ionicons/extension-puzzle-outline";
        QTest::newRow("Codex command that reads: eye")
            << R"({"name":"CodexBash","state":"completed","input":{"command":["cat","a"],"parsed_cmd":[{"type":"read","name":"a"}]}})"
            << "a"
            << "none" << true << false << false << false << "octicons/eye";
        QTest::newRow("Codex command that writes: file diff")
            << R"({"name":"CodexBash","state":"completed","input":{"command":["x"],"parsed_cmd":[{"type":"write","name":"a"}]}})"
            << "Terminal"
            << "none" << true << false << false << false << "octicons/file-diff";
        QTest::newRow("Codex command of another type: terminal")
            << R"({"name":"CodexBash","state":"completed","input":{"command":["x"],"parsed_cmd":[{"type":"unknown"}]}})"
            << "Terminal"
            << "none" << true << false << false << false << "octicons/terminal";
        QTest::newRow("Bash error: error box hidden after its view")
            << R"({"name":"Bash","state":"error","input":{"command":"ls"},"result":"exit 1"})"
            << "Terminal"
            << "alert" << true << true << false << false << "octicons/terminal";
    }
    void cards() {
        QFETCH(QString, tool);
        QFETCH(QString, title);
        QFETCH(QString, mark);
        QFETCH(bool, minimal);
        QFETCH(bool, errorOnly);
        QFETCH(bool, showOutput);
        QFETCH(bool, errorAfterView);
        QFETCH(QString, icon);
        const ToolCardState card = toolCardState(call(tool.toUtf8().constData()), std::nullopt, {});
        QCOMPARE(card.title, title);
        QCOMPARE(markName(card.mark), mark);
        QCOMPARE(card.minimal, minimal);
        QCOMPARE(card.genericErrorOnly, errorOnly);
        QCOMPARE(card.showOutput, showOutput);
        QCOMPARE(card.errorAfterView, errorAfterView);
        QCOMPARE(card.icon, icon);
    }

    void genericBodyTexts() {
        const ToolCardState card = toolCardState(
            call(
                R"({"name":"Frobnicate","state":"completed","input":{"path":"a","n":[1]},"result":{"lines":2}})"),
            std::nullopt, {});
        QCOMPARE(card.inputText, QString("{\n  \"n\": [\n    1\n  ],\n  \"path\": \"a\"\n}"));
        QCOMPARE(card.outputText, QString("{\n  \"lines\": 2\n}"));
        const ToolCardState text =
            toolCardState(call(R"({"name":"Frobnicate","state":"completed","result":"line one\nline two"})"),
                          std::nullopt, {});
        QCOMPARE(text.inputText, QString());
        QCOMPARE(text.outputText, QString("line one\nline two"));
        QVERIFY(text.showElapsed == false);

        const ToolCardState images = toolCardState(
            call(
                R"({"name":"X","state":"completed","result":[{"type":"image","source":{"media_type":"image/jpeg","data":"AA"}},)"
                R"({"type":"image","source":{}},{"type":"text","text":"t"},{"type":"image","source":{"data":"BB"}}]})"),
            std::nullopt, {});
        QCOMPARE(images.resultImages, (QList<ResultImage>{{"image/jpeg", "AA"}, {"image/png", "BB"}}));
    }

    void taskIsMinimalWithoutSubCalls() {
        const ToolCall task =
            call(R"({"name":"Task","state":"running","input":{"description":"Look around","prompt":"p"}})");
        QVERIFY(toolCardState(task, std::nullopt, {}).minimal);
        const QList<MessagePtr> children =
            messagesFromMaps(QJsonDocument::fromJson(R"([{"kind":"agent-text","text":"hi"},
                {"kind":"tool-call","tool":{"name":"Read","state":"completed","input":{}}}])")
                                 .array());
        const ToolCardState card = toolCardState(task, std::nullopt, children);
        QVERIFY(!card.minimal);
        QCOMPARE(card.title, QString("Look around"));
    }

    void headers() {
        const ToolHeaderState bash =
            toolHeaderState(call(R"({"name":"Bash","state":"running","input":{"command":"ls -la"}})"));
        QCOMPARE(bash.title, QString("Terminal"));
        QCOMPARE(bash.subtitle, QString("ls -la"));
        QCOMPARE(bash.icon, QString("octicons/terminal"));
        // The bar shows the descriptor's own title, not the MCP form.
        QCOMPARE(toolHeaderState(call(R"({"name":"mcp__tandry__ask_user","state":"running"})")).title,
                 QString("Question for you"));
        const ToolHeaderState unknown = toolHeaderState(call(R"({"name":"Frobnicate","state":"completed"})"));
        QCOMPARE(unknown.title, QString("Frobnicate"));
        QCOMPARE(unknown.subtitle, QString());
        QCOMPARE(unknown.icon, QString("ionicons/construct-outline"));
    }

    // A row's data given again (the list re-reads a row) changes nothing; a real change is seen.
    void sameInputKeepsTheCard() {
        ToolCardModel model;
        const QVariantMap tool =
            QJsonDocument::fromJson(R"({"name":"Bash","state":"running","input":{"command":"ls"}})")
                .object()
                .toVariantMap();
        model.setTool(tool);
        model.setChildren({});
        model.setMetadata(QJsonValue());
        QCOMPARE(model.card().value("title").toString(), QString("Terminal"));
        QSignalSpy changed(&model, &ToolCardModel::cardChanged);
        model.setTool(tool);
        model.setChildren({});
        model.setMetadata(QJsonValue());
        QCOMPARE(changed.count(), 0);
        QVariantMap done = tool;
        done["state"] = "completed";
        model.setTool(done);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.card().value("showElapsed").toBool(), false);
        QCOMPARE(model.header().value("subtitle").toString(), QString("ls"));
    }

    void badMapsDoNotCrash() {
        const ToolCardState card =
            toolCardState(toolCallFromMap(QJsonObject{{"name", 5}, {"input", "x"}}), std::nullopt,
                          messagesFromMaps(QJsonArray{1, "x", QJsonObject{}}));
        QCOMPARE(card.title, QString());
        QCOMPARE(markName(card.mark), QString("none"));
    }
};

QTEST_GUILESS_MAIN(ToolCardTest)
#include "test_tool_card.moc"
