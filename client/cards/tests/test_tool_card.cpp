/*
 * Checks what a tool call's card and header bar show, working from JSON text as an agent would
 * send it. The JSON is turned into a call, the call with optional session metadata and child
 * messages gives a state, and the tests compare that state's title, mark, texts and flags. Smaller
 * helpers for titles, errors, times and events are tested by themselves first. Most rules are
 * table rows that pair a call with what is expected, so a new tool or rule usually needs a new row
 * rather than a new test. The model test at the end adds change signals to this.
 */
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

// Text that doesn't parse gives an empty object and not an error, so a typing mistake in a row
// shows up as an empty title in the comparison.
ToolCall call(const char* json) {
    return toolCallFromMap(QJsonDocument::fromJson(QByteArray(json)).object());
}

// What the card's header shows for a call given as JSON: title, status and subtitle (empty when none).
struct HeaderCase {
    // The name labels the row in the test output, and the tool is the whole call as JSON. Status
    // and subtitle default to empty, so a row without them still checks that the header shows
    // none.
    const char* name;
    const char* tool;
    const char* title;
    const char* status = "";
    const char* subtitle = "";
};

const HeaderCase kHeaderCases[] = {
    {"Task", R"({"name":"Task","input":{"description":"Find the parser"}})", "Find the parser"},
    {"Task without description", R"({"name":"Task","input":{}})", "Task"},
    {"Bash", R"({"name":"Bash","description":"Run the tests","input":{"command":"ctest -R parser"}})",
     "Run the tests", "", "ctest -R parser"},
    {"Bash without description", R"({"name":"Bash","input":{"command":"ls"}})", "Terminal", "", "ls"},
    {"Glob", R"({"name":"Glob","input":{"pattern":"*.cpp"}})", "*.cpp"},
    {"Glob without pattern", R"({"name":"Glob","input":{}})", "Search Files"},
    {"Grep", R"({"name":"Grep","input":{"pattern":"readToken","path":"/home/me/parser"}})",
     "grep(pattern: readToken)"},
    {"Grep without pattern", R"({"name":"Grep","input":{}})", "Search Content"},
    {"LS in a folder of the session", R"({"name":"LS","input":{"path":"/home/me/parser/src"}})", "src"},
    {"LS of the session's folder", R"({"name":"LS","input":{"path":"/home/me/parser"}})", "<root>"},
    // A path the agent gave relative to its folder is shown as it was given.
    {"LS of a relative path", R"({"name":"LS","input":{"path":"."}})", "."},
    {"LS elsewhere", R"({"name":"LS","input":{"path":"/etc"}})", "/etc"},
    {"LS without path", R"({"name":"LS","input":{}})", "List Files"},
    {"question", R"({"name":"mcp__tandry__ask_user","input":{"questions":[]}})", "MCP: Tandry Ask User"},
    {"ExitPlanMode", R"({"name":"ExitPlanMode","input":{"plan":"x"}})", "Plan proposal"},
    {"exit_plan_mode", R"({"name":"exit_plan_mode","input":{"plan":"x"}})", "Plan proposal"},
    {"Read", R"({"name":"Read","input":{"file_path":"/home/me/parser/src/lexer.cpp"}})", "src/lexer.cpp"},
    {"Read without path", R"({"name":"Read","input":{}})", "Read File"},
    {"Edit", R"({"name":"Edit","input":{"file_path":"/home/me/parser/a.cpp"}})", "a.cpp"},
    {"MultiEdit, one edit",
     R"({"name":"MultiEdit","input":{"file_path":"/home/me/parser/a.cpp","edits":[{}]}})", "a.cpp",
     "a.cpp (1 edits)"},
    {"MultiEdit, two edits",
     R"({"name":"MultiEdit","input":{"file_path":"/home/me/parser/a.cpp","edits":[{},{}]}})",
     "a.cpp (2 edits)", "a.cpp (2 edits)"},
    {"Write", R"({"name":"Write","input":{"file_path":"/tmp/notes.md"}})", "/tmp/notes.md"},
    {"WebFetch", R"({"name":"WebFetch","input":{"url":"https://example.org/a?b"}})", "example.org"},
    {"WebFetch without URL", R"({"name":"WebFetch","input":{}})", "Fetch URL"},
    {"NotebookRead", R"({"name":"NotebookRead","input":{"notebook_path":"/home/me/parser/n.ipynb"}})",
     "n.ipynb"},
    {"NotebookEdit", R"({"name":"NotebookEdit","input":{"notebook_path":"/home/me/parser/n.ipynb"}})",
     "n.ipynb"},
    {"TodoWrite", R"({"name":"TodoWrite","input":{"todos":[]}})", "Todo List"},
    {"WebSearch", R"({"name":"WebSearch","input":{"query":"qt quick listview"}})", "qt quick listview"},
    {"WebSearch without query", R"({"name":"WebSearch","input":{}})", "Web Search"},
    {"CodexBash reading one file",
     R"({"name":"CodexBash","input":{"parsed_cmd":[{"type":"read","name":"/home/me/parser/a.md","cmd":"cat a.md"}]}})",
     "a.md", "", "cat a.md"},
    {"CodexBash script", R"({"name":"CodexBash","input":{"command":["bash","-lc","make -j3"]}})", "Terminal",
     "", "make -j3"},
    {"CodexReasoning", R"({"name":"CodexReasoning","input":{"title":"Weighing the options"}})",
     "Weighing the options"},
    {"CodexPatch",
     R"({"name":"CodexPatch","input":{"changes":{"/home/me/parser/a.cpp":{},"/home/me/parser/src/b.cpp":{}}}})",
     "Update file", "", "a.cpp and 1 more"},
    {"CodexDiff", R"({"name":"CodexDiff","input":{"unified_diff":"--- a/src/x.ts\n+++ b/src/x.ts\n@@"}})",
     "Current file changes", "", "x.ts"},
    {"unknown tool", R"({"name":"Frobnicate","input":{}})", "Frobnicate"},
};

} // namespace

class ToolCardTest : public QObject {
    Q_OBJECT

private slots:
    void mcpTitles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // The "mcp" prefix is dropped, the rest is split at double underscores, and single
        // underscores become spaces.
        QTest::newRow("server and tool") << "mcp__tandry__ask_user"
                                         << "MCP: Tandry Ask User";
        QTest::newRow("several parts joined") << "mcp__git_hub__create__pull_request"
                                              << "MCP: Git Hub Create Pull Request";
        // Letters after the first are lowered, so "SEARCH" becomes "Search".
        QTest::newRow("one part") << "mcp__SEARCH_docs"
                                  << "MCP: Search Docs";
        // A name without the prefix is formatted the same way, and still gets "MCP:" in front.
        QTest::newRow("no prefix") << "memory__store"
                                   << "MCP: Memory Store";
    }
    void mcpTitles() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(formatMCPTitle(name), title);
    }

    void toolUseErrors() {
        // The text holds three elements: one with space and line breaks around its message, a
        // blank one and a plain one. Messages are trimmed, and the blank one is left out of the
        // full list, which therefore has two entries.
        const QString text = "before <tool_use_error>\n  File not found \n</tool_use_error> mid "
                             "<tool_use_error> </tool_use_error><tool_use_error>second</tool_use_error>";
        const ToolUseError first = parseToolUseError(text);
        QVERIFY(first.isToolUseError);
        QCOMPARE(first.errorMessage, QString("File not found"));
        QCOMPARE(parseAllToolUseErrors(text), QStringList({"File not found", "second"}));
        QVERIFY(hasToolUseError(text));
        QVERIFY(!hasToolUseError("plain failure"));
        // The tag sits inside an object's field here. A result that isn't itself a string is not
        // searched for it, so this one is no tool-use error.
        QVERIFY(
            !parseToolUseErrorValue(QJsonValue(QJsonObject{{"error", "<tool_use_error>x</tool_use_error>"}}))
                 .isToolUseError);
        // An opening tag without its end doesn't count, so output that was cut off is treated as
        // ordinary text.
        QVERIFY(!parseToolUseError("<tool_use_error>unclosed").isToolUseError);
    }

    void elapsedAndJson() {
        // The times are in milliseconds and the seconds are whole: 13999 - 1000 is 12999 ms, which
        // gives 12 and prints as "12.0s".
        QCOMPARE(formatElapsed(elapsedSeconds(1000, 13999)), QString("12.0s"));
        // A start of 0 means that no start is known, so the result is 0 and not the 5 seconds the
        // subtraction would give.
        QCOMPARE(elapsedSeconds(0, 5000), 0);
        // An end before the start, as two clocks that disagree can produce, gives 0 instead of a
        // negative time.
        QCOMPARE(elapsedSeconds(9000, 5000), 0);
        // Qt's own indented JSON uses four spaces and ends with a line break; the text expected
        // here has two spaces and no break at the end.
        QCOMPARE(indentedJson(QJsonObject{{"a", QJsonArray{1, "x"}}}),
                 QString("{\n  \"a\": [\n    1,\n    \"x\"\n  ]\n}"));
        // The four spaces belong to the string and must survive the change of indentation. The
        // line break is escaped, so the value stays on one line.
        QCOMPARE(indentedJson(QJsonValue("two\n    lines")), QString("\"two\\n    lines\""));
        // A string result is shown bare, without the quotes and escapes that indentedJson gives
        // it.
        QCOMPARE(resultText(QJsonValue("as it is")), QString("as it is"));
    }

    void agentEvents_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QString>("text");
        QTest::newRow("switch") << QJsonObject{{"type", "switch"}, {"mode", "remote"}}
                                << "Switched to remote mode";
        QTest::newRow("message") << QJsonObject{{"type", "message"}, {"message", "Compacted"}} << "Compacted";
        // An end time that isn't a number can't be shown as a clock time, so the text says so
        // instead of printing the raw value.
        QTest::newRow("limit without time") << QJsonObject{{"type", "limit-reached"}, {"endsAt", "soon"}}
                                            << "Usage limit reached until unknown time";
        // 1e300 is a valid JSON number but far beyond what a 64-bit count of seconds can hold, so
        // the range has to be checked before it is converted.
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
        // The end is given in seconds since the epoch and shown in local time. The expected text
        // is formatted from the same moment, so the test doesn't depend on the machine's time
        // zone.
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
        // The call failed, but the denied permission comes first: the mark is "removed" and not
        // "alert", and the result isn't shown as an error.
        QTest::newRow("denied although failed: grey mark, no error box")
            << R"({"name":"Frobnicate","state":"error","input":{},"result":"no","permission":{"id":"p","status":"denied"}})"
            << "Frobnicate"
            << "removed" << false << false << false << false << "ionicons/construct-outline";
        // The tag in the result sets this apart from the plain error in the next row: the same
        // tool and state give a minimal card with a grey mark and no error box.
        QTest::newRow("tool-use error: minimal, grey")
            << R"({"name":"Frobnicate","state":"error","input":{"x":1},"result":"<tool_use_error>nope</tool_use_error>"})"
            << "Frobnicate"
            << "removed" << true << false << false << false << "ionicons/construct-outline";
        // Here the input is present but the error replaces the generic body, so errorOnly is set
        // and showOutput is not.
        QTest::newRow("plain error: alert and only the error box")
            << R"({"name":"Frobnicate","state":"error","input":{"x":1},"result":"boom"})"
            << "Frobnicate"
            << "alert" << false << true << false << true << "ionicons/construct-outline";
        QTest::newRow("running: spinner")
            << R"({"name":"Frobnicate","state":"running","input":{},"createdAt":5})"
            << "Frobnicate"
            << "spinner" << false << false << false << false << "ionicons/construct-outline";
        // The state is the same as in the row above, but this tool shows no status, so the mark is
        // "none" while the call is still running.
        QTest::newRow("noStatus running: no spinner")
            << R"({"name":"TodoWrite","state":"running","input":{"todos":[{"content":"a","status":"pending","priority":"high","id":"1"}]}})"
            << "Todo List"
            << "none" << false << false << false << false << "ionicons/bulb-outline";
        // The call is completed and has a result, which would normally show the output section.
        // Since the result holds an image, the section is left out.
        QTest::newRow("result images: no output section")
            << R"({"name":"Frobnicate","state":"completed","result":[{"type":"image","source":{"data":"iVBO"}}]})"
            << "Frobnicate"
            << "none" << false << false << false << false << "ionicons/construct-outline";
        QTest::newRow("question tool: MCP title, its icon, minimal")
            << R"({"name":"mcp__tandry__ask_user","state":"running","input":{"questions":[]}})"
            << "MCP: Tandry Ask User"
            << "spinner" << true << false << false << false << "ionicons/help-circle-outline";
        // This tool isn't in the catalogue, but its prefix is enough for an MCP title, the puzzle
        // icon and a minimal card.
        QTest::newRow("unknown MCP tool: puzzle piece")
            << R"({"name":"mcp__github__list_issues","state":"completed","result":"[]"})"
            << "MCP: Github List Issues"
            << "none" << true << false << false << false << "ionicons/extension-puzzle-outline";
        // The parsed command's type picks the icon. A read also takes its title from the file's
        // name, while the write and unknown rows below keep "Terminal".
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
        // The flags separate two questions: the error still stands in for the generic body, but no
        // second error box follows the tool's own view. The unknown tool above sets both.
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
        // No session and no child messages are given, so the rows test what follows from the call
        // alone.
        const ToolCardState card = toolCardState(call(tool.toUtf8().constData()), std::nullopt, {});
        QCOMPARE(card.title, title);
        QCOMPARE(markName(card.mark), mark);
        QCOMPARE(card.minimal, minimal);
        QCOMPARE(card.genericErrorOnly, errorOnly);
        QCOMPARE(card.showOutput, showOutput);
        QCOMPARE(card.errorAfterView, errorAfterView);
        QCOMPARE(card.icon, icon);
    }

    // What the card's header says for every tool of the catalogue, with the session's folder at hand as the
    // list gives it: the title, the status after it and the subtitle below.
    void knownToolHeaders_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("subtitle");

        for (const HeaderCase& c : kHeaderCases)
            QTest::newRow(c.name) << QString(c.tool) << QString(c.title) << QString(c.status)
                                  << QString(c.subtitle);
    }
    void knownToolHeaders() {
        QFETCH(QString, tool);
        QFETCH(QString, title);
        QFETCH(QString, status);
        QFETCH(QString, subtitle);
        // The rows in kHeaderCases depend on this folder; changing the path here changes the
        // titles they have to expect.
        const ToolMetadata session = QJsonObject{{"path", "/home/me/parser"}, {"homeDir", "/home/me"}};
        const ToolCardState card = toolCardState(call(tool.toUtf8().constData()), session, {});
        QCOMPARE(card.title, title);
        QCOMPARE(card.status, status);
        QCOMPARE(card.subtitle, subtitle);
    }

    // A call that waits for the user's consent has not started: it shows that it waits, never a spinner or a
    // running clock; once answered it runs like any other.
    void waitingForConsent_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("showElapsed");
        QTest::newRow("pending")
            << R"({"name":"Edit","state":"running","createdAt":5,"permission":{"id":"p","status":"pending"}})"
            << "waiting" << false;
        QTest::newRow("pending, a tool without status")
            << R"({"name":"TodoWrite","state":"running","createdAt":5,"permission":{"id":"p","status":"pending"}})"
            << "waiting" << false;
        QTest::newRow("pending question")
            << R"({"name":"mcp__tandry__ask_user","state":"running","permission":{"id":"p","status":"pending"}})"
            << "waiting" << false;
        // Once approved, the same running call gets the spinner and the clock, so the permission's
        // status decides and not its mere presence.
        QTest::newRow("approved and running")
            << R"({"name":"Edit","state":"running","createdAt":5,"permission":{"id":"p","status":"approved"}})"
            << "spinner" << true;
        // The clock goes with the running state alone; a finished call shows neither mark nor
        // time, even though a permission is attached.
        QTest::newRow("approved and done")
            << R"({"name":"Edit","state":"completed","permission":{"id":"p","status":"approved"}})"
            << "none" << false;
        QTest::newRow("running without permission") << R"({"name":"Edit","state":"running","createdAt":5})"
                                                    << "spinner" << true;
    }
    void waitingForConsent() {
        QFETCH(QString, tool);
        QFETCH(QString, mark);
        QFETCH(bool, showElapsed);
        const ToolCardState card = toolCardState(call(tool.toUtf8().constData()), std::nullopt, {});
        QCOMPARE(markName(card.mark), mark);
        QCOMPARE(card.showElapsed, showElapsed);
    }

    void genericBodyTexts() {
        const ToolCardState card = toolCardState(
            call(
                R"({"name":"Frobnicate","state":"completed","input":{"path":"a","n":[1]},"result":{"lines":2}})"),
            std::nullopt, {});
        // QJsonObject keeps its keys sorted, so "n" comes before "path" whatever order the call
        // gave them in.
        QCOMPARE(card.inputText, QString("{\n  \"n\": [\n    1\n  ],\n  \"path\": \"a\"\n}"));
        QCOMPARE(card.outputText, QString("{\n  \"lines\": 2\n}"));
        const ToolCardState text =
            toolCardState(call(R"({"name":"Frobnicate","state":"completed","result":"line one\nline two"})"),
                          std::nullopt, {});
        // A call without input has an empty input text, not an empty pair of braces.
        QCOMPARE(text.inputText, QString());
        QCOMPARE(text.outputText, QString("line one\nline two"));
        QVERIFY(text.showElapsed == false);

        const ToolCardState images = toolCardState(
            call(
                R"({"name":"X","state":"completed","result":[{"type":"image","source":{"media_type":"image/jpeg","data":"AA"}},)"
                R"({"type":"image","source":{}},{"type":"text","text":"t"},{"type":"image","source":{"data":"BB"}}]})"),
            std::nullopt, {});
        // Of the four entries two remain, in their order: the image without data and the text
        // entry are skipped. The second image names no media type and is taken as image/png.
        QCOMPARE(images.resultImages, (QList<ResultImage>{{"image/jpeg", "AA"}, {"image/png", "BB"}}));
    }

    void taskIsMinimalWithoutSubCalls() {
        const ToolCall task =
            call(R"({"name":"Task","state":"running","input":{"description":"Look around","prompt":"p"}})");
        // The task is running and has input, yet the card is minimal as long as there are no child
        // messages to list.
        QVERIFY(toolCardState(task, std::nullopt, {}).minimal);
        const QList<MessagePtr> children =
            messagesFromMaps(QJsonDocument::fromJson(R"([{"kind":"agent-text","text":"hi"},
                {"kind":"tool-call","tool":{"name":"Read","state":"completed","input":{}}}])")
                                 .array());
        // The same task with children, one of them a tool call, gets a body. The title still comes
        // from the description.
        const ToolCardState card = toolCardState(task, std::nullopt, children);
        QVERIFY(!card.minimal);
        QCOMPARE(card.title, QString("Look around"));
    }

    void headers() {
        // The bar's state is worked out from the call alone. With no description the title falls
        // back to "Terminal", and the command goes below it.
        const ToolHeaderState bash =
            toolHeaderState(call(R"({"name":"Bash","state":"running","input":{"command":"ls -la"}})"));
        QCOMPARE(bash.title, QString("Terminal"));
        QCOMPARE(bash.subtitle, QString("ls -la"));
        QCOMPARE(bash.icon, QString("octicons/terminal"));
        // The bar shows the descriptor's own title, not the MCP form.
        QCOMPARE(toolHeaderState(call(R"({"name":"mcp__tandry__ask_user","state":"running"})")).title,
                 QString("Question for you"));
        // An unknown tool shows its own name, no subtitle and the general icon, the same icon its
        // card has.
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
        // All three inputs are set once before the spy is attached, so the signals of the first
        // fill aren't counted.
        model.setTool(tool);
        model.setChildren({});
        model.setMetadata(QJsonValue());
        QCOMPARE(model.card().value("title").toString(), QString("Terminal"));
        QSignalSpy changed(&model, &ToolCardModel::cardChanged);
        // These are equal values and not the same objects as far as a caller can tell, so the
        // model has to compare contents to stay silent.
        model.setTool(tool);
        model.setChildren({});
        model.setMetadata(QJsonValue());
        QCOMPARE(changed.count(), 0);
        // Changing a copy leaves "tool" as it was, and the state is the only difference between
        // the two maps, so the single signal can be put down to it.
        QVariantMap done = tool;
        done["state"] = "completed";
        model.setTool(done);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.card().value("showElapsed").toBool(), false);
        // The header is refreshed from the same call and keeps its subtitle after the state
        // changes.
        QCOMPARE(model.header().value("subtitle").toString(), QString("ls"));
    }

    void badMapsDoNotCrash() {
        // Each part has the wrong type: a number as the name, a string as the input, and children
        // that are a number, a string and an empty object. Wrong types are read as missing, so the
        // title is empty and no mark is shown.
        const ToolCardState card =
            toolCardState(toolCallFromMap(QJsonObject{{"name", 5}, {"input", "x"}}), std::nullopt,
                          messagesFromMaps(QJsonArray{1, "x", QJsonObject{}}));
        QCOMPARE(card.title, QString());
        QCOMPARE(markName(card.mark), QString("none"));
    }
};

QTEST_GUILESS_MAIN(ToolCardTest)
#include "test_tool_card.moc"
