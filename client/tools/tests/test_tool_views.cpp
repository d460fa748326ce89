#include "tools/text_piece.h"
#include "tools/tool_call_json.h"
#include "tools/tool_full_view.h"
#include "tools/tool_view_content.h"
#include "tools/tool_view_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tandry;

namespace {

// The result key is added only when a result is given, so a test can tell an absent result from
// one that is JSON null.
QJsonObject toolMap(const QString& name, const QJsonValue& input, const QString& state = "completed",
                    const std::optional<QJsonValue>& result = std::nullopt) {
    QJsonObject map{{"name", name}, {"state", state}, {"input", input}, {"createdAt", 1000}};
    if (result)
        map.insert("result", *result);
    return map;
}

// Parses the same map the views receive, so the typed helpers are tested behind the real JSON
// reader.
ToolCall call(const QString& name, const QJsonValue& input, const QString& state = "completed",
              const std::optional<QJsonValue>& result = std::nullopt) {
    return toolCallFromJson(toolMap(name, input, state, result));
}

// The id is the name joined to the state, such as "Alphacompleted", so two children of one list
// must differ in at least one of them.
QJsonObject childCall(const QString& name, const QString& state, const QJsonObject& input = {}) {
    return QJsonObject{{"kind", "tool-call"}, {"id", name + state}, {"tool", toolMap(name, input, state)}};
}

// Ids count up from "1" in list order, so each item built here has one.
QJsonArray todos(std::initializer_list<std::pair<const char*, const char*>> items) {
    QJsonArray list;
    int id = 0;
    for (const auto& [content, status] : items)
        list.append(QJsonObject{{"content", content}, {"status", status}, {"id", QString::number(++id)}});
    return list;
}

} // namespace

class TestToolViews : public QObject {
    Q_OBJECT
private slots:
    // An empty string means that no component of that kind exists for the tool.
    void registriesMapExactNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("full");
        QTest::newRow("Edit") << "Edit"
                              << "EditView"
                              << "EditViewFull";
        QTest::newRow("MultiEdit") << "MultiEdit"
                                   << "MultiEditView"
                                   << "MultiEditViewFull";
        QTest::newRow("Write") << "Write"
                               << "WriteView"
                               << "";
        QTest::newRow("TodoWrite") << "TodoWrite"
                                   << "TodoView"
                                   << "";
        QTest::newRow("ExitPlanMode") << "ExitPlanMode"
                                      << "ExitPlanToolView"
                                      << "";
        QTest::newRow("exit_plan_mode") << "exit_plan_mode"
                                        << "ExitPlanToolView"
                                        << "";
        QTest::newRow("Task") << "Task"
                              << "TaskView"
                              << "";
        QTest::newRow("CodexDiff") << "CodexDiff"
                                   << "CodexDiffView"
                                   << "";
        // The two registries are independent: a tool may have a full view without a card, and the
        // reverse holds for Write.
        QTest::newRow("Bash: full view only") << "Bash"
                                              << ""
                                              << "BashViewFull";
        QTest::newRow("CodexBash: none") << "CodexBash"
                                         << ""
                                         << "";
        QTest::newRow("CodexPatch: none") << "CodexPatch"
                                          << ""
                                          << "";
        QTest::newRow("Read: none") << "Read"
                                    << ""
                                    << "";
        // The lookup is by exact name, so "edit" does not find the entry for "Edit".
        QTest::newRow("case matters") << "edit"
                                      << ""
                                      << "";
        QTest::newRow("MCP tool") << "mcp__tandry__ask_user"
                                  << ""
                                  << "";
    }
    void registriesMapExactNames() {
        QFETCH(QString, name);
        QFETCH(QString, card);
        QFETCH(QString, full);
        QCOMPARE(getToolViewComponent(name), card);
        QCOMPARE(getToolFullViewComponent(name), full);
    }

    void editTrimsSharedIndentation_data() {
        QTest::addColumn<QJsonValue>("input");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        // The old lines are indented by 8, 12 and 8 spaces. The smallest indent, 8, is taken off
        // each, leaving 0, 4 and 0, so the nesting inside the snippet survives.
        QTest::newRow("eight shared spaces and blank edges go")
            << QJsonValue(QJsonObject{{"file_path", "/r/a.ts"},
                                      {"old_string", "\n        if (a) {\n            b();\n        }\n"},
                                      {"new_string", "        if (a) {\n            c();\n        }"}})
            << "if (a) {\n    b();\n}"
            << "if (a) {\n    c();\n}";
        QTest::newRow("missing strings are empty") << QJsonValue(QJsonObject{{"file_path", "/r/a.ts"}}) << ""
                                                   << "";
        // One bad field discards the whole input: new_string is a proper string here but is
        // dropped along with the numeric old_string.
        QTest::newRow("an input that does not validate counts as missing")
            << QJsonValue(QJsonObject{{"old_string", 42}, {"new_string", "kept?"}}) << ""
            << "";
        QTest::newRow("input not an object") << QJsonValue("text") << ""
                                             << "";
    }
    void editTrimsSharedIndentation() {
        QFETCH(QJsonValue, input);
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        const DiffTexts texts = editTexts(call("Edit", input));
        QCOMPARE(texts.oldText, oldText);
        QCOMPARE(texts.newText, newText);
        // The full view draws the same texts.
        const QJsonObject full = toolViewContent("EditViewFull", toolMap("Edit", input), {}, {});
        QCOMPARE(full.value("oldText").toString(), oldText);
        QCOMPARE(full.value("newText").toString(), newText);
    }

    // Headings count from 1 and include the total. Each edit is trimmed on its own, so "    a"
    // becomes "a", and a missing replace_all reads as false.
    void multiEditNumbersEachEdit() {
        const QJsonArray edits{QJsonObject{{"old_string", "    a"}, {"new_string", "    b"}},
                               QJsonObject{{"old_string", "x"}, {"new_string", "y"}, {"replace_all", true}},
                               QJsonObject{{"old_string", "p"}, {"new_string", "q"}}};
        const QList<EditPart> parts =
            multiEditParts(call("MultiEdit", QJsonObject{{"file_path", "/r/f"}, {"edits", edits}}));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0], (EditPart{"a", "b", false, "Edit 1 of 3"}));
        QCOMPARE(parts[1], (EditPart{"x", "y", true, "Edit 2 of 3"}));
        QCOMPARE(parts[2].heading, QString("Edit 3 of 3"));

        QVERIFY(multiEditParts(call("MultiEdit", QJsonObject{{"edits", QJsonArray{}}})).isEmpty());
        // One bad edit spoils the input: the view shows nothing rather than a wrong diff.
        QVERIFY(multiEditParts(call("MultiEdit", QJsonObject{{"edits", QJsonArray{1, 2}}})).isEmpty());
    }

    void writeShowsContentOrPlaceholder_data() {
        QTest::addColumn<QJsonValue>("input");
        QTest::addColumn<QString>("content");
        QTest::newRow("content") << QJsonValue(QJsonObject{{"file_path", "/f"}, {"content", "a\nb"}})
                                 << "a\nb";
        // Content that is present but empty is a real empty file, so it must not turn into the
        // placeholder used for missing content.
        QTest::newRow("empty content stays empty") << QJsonValue(QJsonObject{{"content", ""}}) << "";
        QTest::newRow("no content") << QJsonValue(QJsonObject{{"file_path", "/f"}}) << "<no contents>";
        QTest::newRow("content not a text") << QJsonValue(QJsonObject{{"content", 5}}) << "<no contents>";
    }
    void writeShowsContentOrPlaceholder() {
        QFETCH(QJsonValue, input);
        QFETCH(QString, content);
        const QJsonObject view = toolViewContent("WriteView", toolMap("Write", input), {}, {});
        // The old side stays empty in each row, so the view has only new text to show.
        QCOMPARE(view.value("oldText").toString(), QString());
        QCOMPARE(view.value("newText").toString(), content);
    }

    void todoListPrefersNewTodos() {
        const QJsonObject input{{"todos", todos({{"old item", "pending"}})}};
        const QJsonObject result{
            {"oldTodos", todos({})},
            {"newTodos",
             todos({{"Write tests", "completed"}, {"Fix bug", "in_progress"}, {"Ship", "pending"}})}};
        const QList<TodoLine> lines = todoLines(call("TodoWrite", input, "completed", result));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], (TodoLine{"Write tests", "completed", "☑ ", "#34C759", true}));
        QCOMPARE(lines[1], (TodoLine{"Fix bug", "in_progress", "☐ ", "#007AFF", false}));
        QCOMPARE(lines[2], (TodoLine{"Ship", "pending", "☐ ", "#666", false}));

        // Without a result, or with one that does not validate, the input's list is shown.
        QCOMPARE(todoLines(call("TodoWrite", input, "running")).first().content, QString("old item"));
        // This item has the status "odd" and no id. The list is refused as a whole and the input's
        // list is used, rather than showing part of it.
        const QJsonObject badResult{
            {"newTodos", QJsonArray{QJsonObject{{"content", "x"}, {"status", "odd"}}}}};
        QCOMPARE(todoLines(call("TodoWrite", input, "completed", badResult)).first().content,
                 QString("old item"));
        QVERIFY(todoLines(call("TodoWrite", QJsonObject{})).isEmpty());
    }

    // The plan is returned unchanged, line breaks included. Both spellings of the tool name are
    // read alike, and a plan that is not a string gives the same placeholder as a missing one.
    void planOrEmpty() {
        QCOMPARE(planText(call("ExitPlanMode", QJsonObject{{"plan", "# Plan\n1. a"}})),
                 QString("# Plan\n1. a"));
        QCOMPARE(planText(call("exit_plan_mode", QJsonObject{})), QString("<empty>"));
        QCOMPARE(planText(call("ExitPlanMode", QJsonObject{{"plan", 3}})), QString("<empty>"));
    }

    // Only tool calls count towards the limit of three rows and the number left over; text between
    // them is ignored.
    void taskShowsLastThreeSubCalls_data() {
        QTest::addColumn<QJsonArray>("children");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QString>("more");
        const QJsonObject text{{"kind", "agent-text"}, {"id", "t"}, {"text", "thinking"}};
        QTest::newRow("two finished sub-calls: both, no more line")
            << QJsonArray{text, childCall("Alpha", "completed"), childCall("Beta", "error")}
            << QStringList{"Alpha", "Beta"} << QStringList{"completed", "error"} << "";
        // Five tool calls less three rows leaves 2 hidden. The text child sits between Four and
        // Five, and counting it would give +3 or push Three out.
        QTest::newRow("five: the last three and +2 more tools")
            << QJsonArray{childCall("One", "completed"),
                          childCall("Two", "completed"),
                          childCall("Three", "completed"),
                          childCall("Four", "error"),
                          text,
                          childCall("Five", "running")}
            << QStringList{"Three", "Four", "Five"} << QStringList{"completed", "error", "running"}
            << "+2 more tools";
        // With exactly one hidden call the word is singular.
        QTest::newRow("four: +1 more tool")
            << QJsonArray{childCall("A", "completed"), childCall("B", "completed"),
                          childCall("C", "completed"), childCall("D", "completed")}
            << QStringList{"B", "C", "D"} << QStringList{"completed", "completed", "completed"}
            << "+1 more tool";
        // The skipped children are a call in another state, a call without its tool map and a bare
        // number. They do not count as hidden either, so the extra line stays empty.
        QTest::newRow("other states and malformed children are left out")
            << QJsonArray{childCall("Odd", "pending"), QJsonObject{{"kind", "tool-call"}}, QJsonValue(7),
                          childCall("Ok", "completed")}
            << QStringList{"Ok"} << QStringList{"completed"} << "";
        // The Bash title keeps only the first word of the command, "ls". The Read path loses the
        // session's path, /home/me/repo, and so depends on the metadata passed to taskSummary.
        QTest::newRow("known tools: description, else title with the session's paths")
            << QJsonArray{childCall("Bash", "completed", {{"command", "ls -la"}}),
                          childCall("Read", "running", {{"file_path", "/home/me/repo/src/a.cpp"}})}
            << QStringList{"Terminal(cmd: ls)", "src/a.cpp"} << QStringList{"completed", "running"} << "";
        QTest::newRow("nothing") << QJsonArray{} << QStringList{} << QStringList{} << "";
    }
    void taskShowsLastThreeSubCalls() {
        QFETCH(QJsonArray, children);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, states);
        QFETCH(QString, more);
        // The metadata is the same for all rows, but only the row with a file path under it shows
        // its effect.
        const TaskSummary summary = taskSummary(children, QJsonObject{{"path", "/home/me/repo"}});
        QStringList gotTitles, gotStates;
        for (const TaskRow& row : summary.rows) {
            gotTitles << row.title;
            gotStates << row.state;
        }
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotStates, states);
        QCOMPARE(summary.moreText, more);
    }

    void codexDiffViewReadsTheInput() {
        // A new file: the old side is /dev/null, so the old text is empty. The file name loses its
        // "b/" prefix, and the two added lines are joined without a final line break.
        const QString diff = "diff --git a/n.txt b/n.txt\nnew file mode 100644\n--- /dev/null\n+++ b/n.txt\n"
                             "@@ -0,0 +1,2 @@\n+hello\n+world\n";
        const QJsonObject view = toolViewContent(
            "CodexDiffView", toolMap("CodexDiff", QJsonObject{{"unified_diff", diff}}), {}, {});
        QCOMPARE(view.value("fileName").toString(), QString("n.txt"));
        QCOMPARE(view.value("oldText").toString(), QString());
        QCOMPARE(view.value("newText").toString(), QString("hello\nworld"));
        // Without a diff the view still comes back, with empty texts and no file name.
        const QJsonObject none =
            toolViewContent("CodexDiffView", toolMap("CodexDiff", QJsonObject{}), {}, {});
        QCOMPARE(none.value("newText").toString(), QString());
        QCOMPARE(none.value("fileName").toString(), QString());
    }

    void bashStreamsFromTheResult_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QJsonValue>("result");
        QTest::addColumn<QJsonValue>("out");
        QTest::addColumn<QJsonValue>("err");
        QTest::addColumn<QJsonValue>("error");
        // An explicit null, not a missing key. QJsonObject::value() gives Undefined for an absent
        // key, which does not equal Null, so the view must always write all three stream keys.
        const QJsonValue none(QJsonValue::Null);
        QTest::newRow("text result is the output")
            << "completed" << QJsonValue("total 0\n") << QJsonValue("total 0\n") << none << none;
        // Other fields of the result, such as interrupted, do not reach the output.
        QTest::newRow("stdout and stderr")
            << "completed"
            << QJsonValue(QJsonObject{{"stdout", "ok"}, {"stderr", "warn"}, {"interrupted", false}})
            << QJsonValue("ok") << QJsonValue("warn") << none;
        QTest::newRow("a list is printed as JSON")
            << "completed" << QJsonValue(QJsonArray{1, "a"}) << QJsonValue("[1,\"a\"]") << none << none;
        // A numeric stdout makes the object unfit to be read as streams, so it is printed in full
        // as compact JSON instead of being lost.
        QTest::newRow("streams of the wrong type are printed as JSON")
            << "completed" << QJsonValue(QJsonObject{{"stdout", 3}}) << QJsonValue("{\"stdout\":3}") << none
            << none;
        QTest::newRow("a number result") << "completed" << QJsonValue(12) << QJsonValue("12") << none << none;
        // In the error state a text result moves to the error slot and leaves stdout null.
        QTest::newRow("error text") << "error" << QJsonValue("Permission denied") << none << none
                                    << QJsonValue("Permission denied");
        QTest::newRow("a null result is no result")
            << "completed" << QJsonValue(QJsonValue::Null) << none << none << none;
        // Unlike a completed call, a failed one with an object result is not printed as JSON: all
        // three slots stay null.
        QTest::newRow("error object: nothing")
            << "error" << QJsonValue(QJsonObject{{"error", "x"}}) << none << none << none;
    }
    void bashStreamsFromTheResult() {
        QFETCH(QString, state);
        QFETCH(QJsonValue, result);
        QFETCH(QJsonValue, out);
        QFETCH(QJsonValue, err);
        QFETCH(QJsonValue, error);
        const QJsonObject view = toolViewContent(
            "BashViewFull", toolMap("Bash", QJsonObject{{"command", "ls"}}, state, result), {}, {});
        QCOMPARE(view.value("command").toString(), QString("ls"));
        QCOMPARE(view.value("stdout"), out);
        QCOMPARE(view.value("stderr"), err);
        QCOMPARE(view.value("error"), error);
    }

    // The cases turn on three different things: a stream not given, one given but empty, and one
    // given but blank.
    void commandBlockLines_data() {
        QTest::addColumn<QVariantList>("streams"); // stdout, stderr, error; an invalid QVariant: not given
        QTest::addColumn<QVariant>("output");
        QTest::addColumn<bool>("hideEmpty");
        QTest::addColumn<QStringList>("lines"); // stdout, stderr, error, empty-output, suffix
        const QVariant no;
        const QString empty = "[Command completed with no output]";
        QTest::newRow("empty output and empty errors")
            << QVariantList{"", "", no} << no << false << QStringList{"", "", "", empty, ""};
        // A QVariant holding a null QString is still valid, so stdout counts as given and the note
        // about missing output appears.
        QTest::newRow("given as nothing still counts as given")
            << QVariantList{QString(), no, no} << no << false << QStringList{"", "", "", empty, ""};
        // The flag suppresses only the note; nothing else would be shown here anyway.
        QTest::newRow("empty, hidden")
            << QVariantList{"", "", ""} << no << true << QStringList{"", "", "", "", ""};
        // Spaces and a line break are not worth a line, but they are output, so saying that there
        // was none would be untrue.
        QTest::newRow("blank output is not shown but is not empty either")
            << QVariantList{"  \n", no, no} << no << false << QStringList{"", "", "", "", ""};
        QTest::newRow("all three") << QVariantList{"out", "err", "boom"} << no << false
                                   << QStringList{"out", "err", "boom", "", ""};
        // The output is used when no stream is given, and it goes behind the command after a "---"
        // separator rather than into the stdout slot.
        QTest::newRow("only an output: appended to the command")
            << QVariantList{no, no, no} << QVariant("result") << false
            << QStringList{"", "", "", "", "\n---\nresult"};
        QTest::newRow("nothing at all")
            << QVariantList{no, no, no} << no << false << QStringList{"", "", "", "", ""};
    }
    void commandBlockLines() {
        QFETCH(QVariantList, streams);
        QFETCH(QVariant, output);
        QFETCH(bool, hideEmpty);
        QFETCH(QStringList, lines);
        // Validity, not emptiness, decides whether a stream was given. Testing isNull() here
        // instead would turn the null string row into a stream that was not given.
        const auto optional = [](const QVariant& v) {
            return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        const CommandLines got = commandLines(
            {optional(streams[0]), optional(streams[1]), optional(streams[2])}, optional(output), hideEmpty);
        QCOMPARE((QStringList{got.standardOutput, got.standardError, got.error, got.emptyOutput,
                              got.commandSuffix}),
                 lines);
    }

    // Sections come in a fixed order: description, input, result or error, then raw JSON. The
    // checks by index rely on it.
    void genericFullViewSections() {
        const QJsonObject completed{{"name", "mcp__x__y"},     {"state", "completed"},
                                    {"description", "Does y"}, {"input", QJsonObject{{"a", QJsonArray{1}}}},
                                    {"result", "done"},        {"createdAt", 5}};
        QList<FullViewSection> sections = fullViewSections(completed, {}, false);
        QCOMPARE(sections.size(), 3);
        QCOMPARE(sections[0].title, QString("Description"));
        QCOMPARE(sections[1].title, QString("Input Parameters"));
        QCOMPARE(sections[1].text, QString("{\n  \"a\": [\n    1\n  ]\n}"));
        QCOMPARE(sections[2].title, QString("Output"));
        QCOMPARE(sections[2].text, QString("done"));

        // With the description gone too, the input is the first section and the completion note
        // the second.
        QJsonObject noResult = completed;
        noResult.remove("result");
        noResult.remove("description");
        sections = fullViewSections(noResult, {}, false);
        QCOMPARE(sections.last().key, QString("completed"));
        QCOMPARE(sections.last().title, QString("Tool completed successfully"));
        QCOMPARE(sections.last().detail, QString("No output was produced"));

        // A null or empty result is no output either, not an empty box or the text "null".
        for (const QJsonValue& nothing : {QJsonValue(QJsonValue::Null), QJsonValue("")}) {
            QJsonObject empty = noResult;
            empty.insert("result", nothing);
            sections = fullViewSections(empty, {}, false);
            QCOMPARE(sections.size(), 2);
            QCOMPARE(sections.last().key, QString("completed"));
            // A failed call without a result must not claim success, so the completion note is
            // dropped and nothing takes its place.
            empty.insert("state", "error");
            QCOMPARE(fullViewSections(empty, {}, false).size(), 1); // the input alone
        }

        QJsonObject error = completed;
        error.insert("state", "error");
        error.insert("result", QJsonObject{{"error", "nope"}});
        // The last argument turns on the raw JSON section, which is appended after the others.
        // Objects in the error section are printed as indented JSON.
        sections = fullViewSections(error, {}, true);
        QCOMPARE(sections[2].key, QString("error"));
        QCOMPARE(sections[2].text, QString("{\n  \"error\": \"nope\"\n}"));
        QCOMPARE(sections[3].title, QString("Raw JSON (Dev Mode)"));
        const QJsonObject raw = QJsonDocument::fromJson(sections[3].text.toUtf8()).object();
        QCOMPARE(raw.value("name").toString(), QString("mcp__x__y"));
        // isNull() is false for a missing key, so this also proves that completedAt is written out
        // as an explicit null.
        QVERIFY(raw.contains("messages") && raw.value("completedAt").isNull());
    }

    void headerTitlesAndMarks() {
        const ToolHeaderText bash = toolHeaderText(call("Bash", QJsonObject{{"command", "make test"}}));
        QCOMPARE(bash.title, QString("Terminal"));
        QCOMPARE(bash.subtitle, QString("make test"));
        QCOMPARE(bash.icon, QString("tools/octicons-terminal"));
        // A tool without an entry of its own falls back to its raw name as the title, with no
        // subtitle.
        const ToolHeaderText unknown = toolHeaderText(call("my_tool", QJsonObject{}));
        QCOMPARE(unknown.title, QString("my_tool"));
        QCOMPARE(unknown.subtitle, QString());
        QCOMPARE(toolStatusMark("running"), QString("spinner"));
        QCOMPARE(toolStatusMark("completed"), QString("tick"));
        QCOMPARE(toolStatusMark("error"), QString("cross"));
        QCOMPARE(toolStatusMark("odd"), QString());
        // A call waiting for consent has not started: no spinner.
        QCOMPARE(toolStatusMark("running", "pending"), QString("waiting"));
        QCOMPARE(toolStatusMark("running", "approved"), QString("spinner"));
        // The state outranks the permission once the call has failed: a denied call shows the
        // cross, not the waiting mark.
        QCOMPARE(toolStatusMark("error", "denied"), QString("cross"));
    }

    // The rows assume the limits passed below: 3 lines and 12 characters. The hidden count is in
    // lines, even when characters were the limit that was hit.
    void longTextsAreShownInAPiece_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("hidden");
        QTest::newRow("short: all") << "a\nb\nc"
                                    << "a\nb\nc" << 0;
        QTest::newRow("at the line limit: all") << "1\n2\n3\n"
                                                << "1\n2\n3\n"
                                                << 0;
        QTest::newRow("over the line limit") << "1\n2\n3\n4\n5"
                                             << "1\n2\n3" << 2;
        QTest::newRow("over, with a final break") << "1\n2\n3\n4\n5\n"
                                                  << "1\n2\n3" << 2;
        // The text has 14 characters. Cutting at 12 would split "cccc", so the piece ends after
        // the last whole line, at 9 characters, and one line is hidden.
        QTest::newRow("over the character limit") << "aaaa\nbbbb\ncccc"
                                                  << "aaaa\nbbbb" << 1;
        // There is no line break to fall back to, so the line itself is cut at 12 characters. The
        // rest of it counts as one hidden line, which tells the view that something is missing.
        QTest::newRow("one giant line is cut") << QString(50, u'x') << QString(12, u'x') << 1;
        QTest::newRow("empty") << ""
                               << "" << 0;
    }
    void longTextsAreShownInAPiece() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, hidden);
        const TextPiece piece = firstPiece(text, 3, 12);
        QCOMPARE(piece.text, shown);
        QCOMPARE(piece.hiddenLines, hidden);
    }

    // One final break is removed, because drawing it would add an empty line at the bottom. This
    // holds for the shortened and the whole text alike.
    void shownTextsEndWithoutAnEmptyLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("shown");
        QTest::newRow("output ending its last line") << "total 0\n" << false << "total 0";
        QTest::newRow("asked for in whole") << "a\nb\n" << true << "a\nb";
        // Only one of the two breaks goes, since the other marks a blank line that is really part
        // of the output.
        QTest::newRow("one break only: a blank last line stays") << "a\n\n" << true << "a\n";
        QTest::newRow("no final break") << "a\nb" << false << "a\nb";
        QTest::newRow("just a line break") << "\n" << false << "";
    }
    void shownTextsEndWithoutAnEmptyLine() {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(QString, shown);
        QCOMPARE(shownPiece(text, whole).text, shown);
    }

    // Writing and reading back must agree on each field set here, including the nested permission.
    // Its slots without a value are there to check that absent does not come back as an empty
    // value.
    void toolMapRoundTrips() {
        ToolCall original;
        original.name = "Edit";
        original.state = "error";
        original.input = QJsonObject{{"old_string", "a"}};
        original.createdAt = 12;
        original.startedAt = 13;
        original.description = QString("d");
        original.result = QJsonValue("bad");
        original.permission = ToolPermission{"p1",         "denied",          QString("no"), std::nullopt,
                                             std::nullopt, QString("denied"), std::nullopt};
        QCOMPARE(toolCallFromJson(toJsonObject(original)), original);
    }
};

// This main creates no application object, so code tested here must not need an event loop.
QTEST_APPLESS_MAIN(TestToolViews)
#include "test_tool_views.moc"
