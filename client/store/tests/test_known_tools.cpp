/*
 * Pins down the catalogue of known tools: the texts shown for a tool call, which tools count as
 * mutable, when a call is drawn in minimal form, and what the input and result schemas accept.
 * Most tests build a ToolCall with tool(), look up its descriptor in knownTools() by name and run
 * one of the descriptor's rules on the call together with the repo metadata. The expected texts
 * depend on the current interface language: texts() compares with English literals, while
 * textsFollowTheInterfaceLanguage() switches to Russian for its own duration.
 */
#include "store/known_tools.h"
#include "support/interface_language.h"
#include "text/translations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tandry;

namespace {

// A call in the "running" state with no result. The description is the one on the call itself,
// separate from any "description" key inside the input.
ToolCall tool(const QString& name, const QJsonObject& input, std::optional<QString> description = {}) {
    ToolCall call;
    call.name = name;
    call.state = "running";
    call.input = input;
    call.description = description;
    return call;
}

// Turns a missing text into a visible marker, so the string columns of the table can expect "no
// text" and a failure prints it.
QString orNull(const std::optional<QString>& text) {
    return text.value_or("<null>");
}

// The project root for the calls: paths under /repo are expected to be shown relative to it.
const ToolMetadata repo = QJsonObject{{"path", "/repo"}};

} // namespace

class TestKnownTools : public QObject {
    Q_OBJECT
private slots:
    void mutability() {
        // The 21 different tool names used in textsFollowTheInterfaceLanguage() make up this whole
        // count, so a tool added to the catalogue needs a new number here and deserves a case
        // there.
        QCOMPARE(knownTools().size(), 21);
        // mcp__github__create_pr is not among the 21 catalogue entries, so this also fixes the
        // answer for an unknown tool: it counts as mutable.
        for (const char* name : {"Bash", "Task", "Edit", "MultiEdit", "Write", "NotebookEdit", "CodexBash",
                                 "mcp__github__create_pr"})
            QVERIFY2(isMutableTool(name), name);
        // CodexPatch belongs to this group even though Edit and CodexBash are in the other one.
        for (const char* name : {"Read", "Glob", "CodexPatch", "TodoWrite", "WebFetch"})
            QVERIFY2(!isMutableTool(name), name);
    }

    void texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("status");
        // For git the description keeps just the first word, however long the command is; the
        // subtitle carries the command in full.
        QTest::newRow("bash git") << "Bash" << QJsonObject{{"command", "git commit -m 'a long message here'"}}
                                  << "Terminal"
                                  << "Terminal(cmd: git)"
                                  << "git commit -m 'a long message here'"
                                  << "<null>";
        // Other commands are cut after 20 characters: "python3 scripts/buil" is exactly 20,
        // followed by three dots. The subtitle is not cut.
        QTest::newRow("bash long other")
            << "Bash" << QJsonObject{{"command", "python3 scripts/build_all.py"}} << "Terminal"
            << "Terminal(cmd: python3 scripts/buil...)"
            << "python3 scripts/build_all.py"
            << "<null>";
        // Four characters are under the limit of 20, so no dots are added.
        QTest::newRow("bash short other") << "Bash" << QJsonObject{{"command", "make"}} << "Terminal"
                                          << "Terminal(cmd: make)"
                                          << "make"
                                          << "<null>";
        // With one edit the title is the bare path, but the status still gives the count, in the
        // same wording as for several: "(1 edits)".
        QTest::newRow("multiedit one edit")
            << "MultiEdit"
            << QJsonObject{{"file_path", "/repo/src/a.ts"}, {"edits", QJsonArray{QJsonObject{}}}}
            << "src/a.ts"
            << "<null>"
            << "<null>"
            << "src/a.ts (1 edits)";
        // The edits are counted without a look inside, so plain numbers do as elements.
        QTest::newRow("multiedit two edits")
            << "MultiEdit" << QJsonObject{{"file_path", "/repo/a.ts"}, {"edits", QJsonArray{1, 2}}}
            << "a.ts (2 edits)"
            << "<null>"
            << "<null>"
            << "a.ts (2 edits)";
        // Without a path there is nothing to count edits for: the title falls back to the tool's
        // general name and the status is absent.
        QTest::newRow("multiedit no path") << "MultiEdit" << QJsonObject{} << "Edit File"
                                           << "<null>"
                                           << "<null>"
                                           << "<null>";
        // No host can be read from this text, so both title and description fall back to the
        // general name.
        QTest::newRow("webfetch bad url") << "WebFetch" << QJsonObject{{"url", "not a url"}} << "Fetch URL"
                                          << "Fetch URL"
                                          << "<null>"
                                          << "<null>";
        // The host alone is shown; the scheme, path and query are dropped.
        QTest::newRow("webfetch") << "WebFetch" << QJsonObject{{"url", "https://example.org/x?y"}}
                                  << "example.org"
                                  << "Fetch URL(url: example.org)"
                                  << "<null>"
                                  << "<null>";
        // For a shell called with -lc the subtitle is the script itself, without the "bash -lc" in
        // front. The next row has no such wrapper, so its words are joined with spaces.
        QTest::newRow("codex bash script")
            << "CodexBash" << QJsonObject{{"command", QJsonArray{"bash", "-lc", "ls -la && pwd"}}}
            << "Terminal"
            << "Terminal"
            << "ls -la && pwd"
            << "<null>";
        QTest::newRow("codex bash words")
            << "CodexBash" << QJsonObject{{"command", QJsonArray{"rg", "-n", "x"}}} << "Terminal"
            << "Terminal"
            << "rg -n x"
            << "<null>";
        // A parsed read command is described by its file: the title has the path relative to the
        // repo, the description just the file name, and the subtitle the parsed "cmd".
        QTest::newRow("codex bash read")
            << "CodexBash"
            << QJsonObject{{"parsed_cmd",
                            QJsonArray{QJsonObject{
                                {"type", "read"}, {"name", "/repo/docs/a.md"}, {"cmd", "cat docs/a.md"}}}}}
            << "docs/a.md"
            << "Reading a.md"
            << "cat docs/a.md"
            << "<null>";
        // The title shows all 24 characters of the pattern, while the description cuts it after
        // 20, as for Bash.
        QTest::newRow("grep") << "Grep" << QJsonObject{{"pattern", "averyveryverylongpattern"}}
                              << "grep(pattern: averyveryverylongpattern)"
                              << "Search(pattern: averyveryverylongpat...)"
                              << "<null>"
                              << "<null>";
        // The title keeps the path below the repo root, and the description its last segment.
        QTest::newRow("ls") << "LS" << QJsonObject{{"path", "/repo/src/lib"}} << "src/lib"
                            << "Search(path: lib)"
                            << "<null>"
                            << "<null>";
        // The path is the repo root itself, which leaves no relative part to show, hence "<root>".
        // The different case shows that the root is matched without regard to case.
        QTest::newRow("read root") << "Read" << QJsonObject{{"file_path", "/REPO"}} << "<root>"
                                   << "<null>"
                                   << "<null>"
                                   << "<null>";
        // The input has no edit_mode, and the description then says "replace".
        QTest::newRow("notebook edit")
            << "NotebookEdit" << QJsonObject{{"notebook_path", "/repo/n.ipynb"}} << "n.ipynb"
            << "Edit Notebook(file: n.ipynb, mode: replace)"
            << "<null>"
            << "<null>";
        QTest::newRow("todo") << "TodoWrite" << QJsonObject{{"todos", QJsonArray{1, 2, 3}}} << "Todo List"
                              << "Todo List(count: 3)"
                              << "<null>"
                              << "<null>";
        // QJsonObject keeps its keys sorted, so /repo/a/x.ts comes first whatever the order
        // written here. The subtitle names that file and counts the others: 2 - 1 = 1.
        QTest::newRow("codex patch many")
            << "CodexPatch"
            << QJsonObject{{"changes",
                            QJsonObject{{"/repo/a/x.ts", QJsonObject{}}, {"/repo/b.ts", QJsonObject{}}}}}
            << "Update file"
            << "Modifying 2 files"
            << "x.ts and 1 more"
            << "<null>";
        // The file name is read from the diff's header lines, without the a/ or b/ prefix and the
        // directories.
        QTest::newRow("codex diff") << "CodexDiff"
                                    << QJsonObject{{"unified_diff", "--- a/src/x.ts\n+++ b/src/x.ts\n@@"}}
                                    << "Current file changes"
                                    << "Showing changes"
                                    << "x.ts"
                                    << "<null>";
        // The title comes from the "description" key in the input, not from the call's own
        // description, which is unset here.
        QTest::newRow("task") << "Task" << QJsonObject{{"description", "Explore"}} << "Explore"
                              << "<null>"
                              << "<null>"
                              << "<null>";
    }
    void texts() {
        QFETCH(QString, name);
        QFETCH(QJsonObject, input);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, subtitle);
        QFETCH(QString, status);
        const ToolDescriptor& d = knownTools()[name];
        const ToolCall call = tool(name, input);
        QCOMPARE(d.title(call, repo), title);
        // A descriptor may leave out the description, subtitle or status rule, so each is tested
        // before the call. A rule that is not set and one that returns nothing both end up as
        // "<null>". The title has no such check, so each tool tested here must have one.
        QCOMPARE(d.extractDescription ? orNull(d.extractDescription(call, repo)) : QString("<null>"),
                 description);
        QCOMPARE(d.extractSubtitle ? orNull(d.extractSubtitle(call, repo)) : QString("<null>"), subtitle);
        QCOMPARE(d.extractStatus ? orNull(d.extractStatus(call, repo)) : QString("<null>"), status);
    }

    // Every translated title and description comes from the interface language's table, with the parameters
    // its text expects; the texts the catalogue shows in English stay English.
    void textsFollowTheInterfaceLanguage() {
        // Must be a named variable created before the cases: the t() calls in the table run while
        // it is built and have to see Russian. Its destructor puts English back even when a failed
        // check returns early.
        const testing::InterfaceLanguage russian("ru");
        QCOMPARE(getCurrentLanguage(), QString("ru"));
        struct Case {
            const char* tool;
            QJsonObject input;
            const char* part; // "title", "description", "subtitle" or "status"
            QString expected;
        };
        const QJsonObject twoEdits{{"file_path", "/repo/a.ts"}, {"edits", QJsonArray{1, 2}}};
        const QJsonObject twoChanges{
            {"changes", QJsonObject{{"/repo/a/x.ts", QJsonObject{}}, {"/repo/b.ts", QJsonObject{}}}}};
        // Differs from writeCommand below in the type alone, which selects the "reading" or the
        // "writing" text.
        const QJsonObject readCommand{
            {"parsed_cmd", QJsonArray{QJsonObject{{"type", "read"}, {"name", "/repo/docs/a.md"}}}}};
        const QJsonObject writeCommand{
            {"parsed_cmd", QJsonArray{QJsonObject{{"type", "write"}, {"name", "/repo/docs/a.md"}}}}};
        // An expected value made with t() checks which key and parameters a rule uses; a plain
        // literal marks a text that stays English, such as the titles of Grep and
        // mcp__tandry__ask_user. WebFetch has both: without a url its description stays "Fetch
        // URL", while with an unreadable url it is translated. The CodexPatch cases for two files
        // differ in their count: the description gives all 2, the subtitle the 1 besides x.ts.
        const std::vector<Case> cases = {
            {"Task", {}, "title", t("tools.names.task")},
            {"Bash", {}, "title", t("tools.names.terminal")},
            {"Bash", {}, "description", t("tools.names.terminal")},
            {"Bash", {{"command", "git push"}}, "description", t("tools.desc.terminalCmd", {{"cmd", "git"}})},
            {"Glob", {}, "title", t("tools.names.searchFiles")},
            {"Glob", {}, "description", t("tools.names.search")},
            {"Glob",
             {{"pattern", "*.ts"}},
             "description",
             t("tools.desc.searchPattern", {{"pattern", "*.ts"}})},
            {"LS", {}, "title", t("tools.names.listFiles")},
            {"LS", {}, "description", t("tools.names.search")},
            {"LS",
             {{"path", "/repo/src/lib"}},
             "description",
             t("tools.desc.searchPath", {{"basename", "lib"}})},
            {"ExitPlanMode", {}, "title", t("tools.names.planProposal")},
            {"exit_plan_mode", {}, "title", t("tools.names.planProposal")},
            {"Read", {}, "title", t("tools.names.readFile")},
            {"Edit", {}, "title", t("tools.names.editFile")},
            {"MultiEdit", {}, "title", t("tools.names.editFile")},
            {"MultiEdit", twoEdits, "title",
             t("tools.desc.multiEditEdits", {{"path", "a.ts"}, {"count", 2}})},
            {"MultiEdit", twoEdits, "status",
             t("tools.desc.multiEditEdits", {{"path", "a.ts"}, {"count", 2}})},
            {"Write", {}, "title", t("tools.names.writeFile")},
            {"WebFetch", {}, "title", t("tools.names.fetchUrl")},
            {"WebFetch", {}, "description", "Fetch URL"},
            {"WebFetch", {{"url", "not a url"}}, "title", t("tools.names.fetchUrl")},
            {"WebFetch", {{"url", "not a url"}}, "description", t("tools.names.fetchUrl")},
            {"WebFetch",
             {{"url", "https://example.org/x"}},
             "description",
             t("tools.desc.fetchUrlHost", {{"host", "example.org"}})},
            {"NotebookRead", {}, "title", t("tools.names.readNotebook")},
            {"NotebookEdit", {}, "title", t("tools.names.editNotebook")},
            {"NotebookEdit",
             {{"notebook_path", "/repo/n.ipynb"}, {"edit_mode", "insert"}},
             "description",
             t("tools.desc.editNotebookMode", {{"path", "n.ipynb"}, {"mode", "insert"}})},
            {"TodoWrite", {}, "title", t("tools.names.todoList")},
            {"TodoWrite",
             {{"todos", QJsonArray{1, 2, 3, 4, 5}}},
             "description",
             t("tools.desc.todoListCount", {{"count", 5}})},
            {"WebSearch", {}, "title", t("tools.names.webSearch")},
            {"WebSearch",
             {{"query", "qt models"}},
             "description",
             t("tools.desc.webSearchQuery", {{"query", "qt models"}})},
            {"CodexBash", {}, "title", t("tools.names.terminal")},
            {"CodexBash", {}, "description", t("tools.names.terminal")},
            {"CodexBash", readCommand, "description", t("tools.desc.readingFile", {{"file", "a.md"}})},
            {"CodexBash", writeCommand, "description", t("tools.desc.writingFile", {{"file", "a.md"}})},
            {"CodexReasoning", {}, "title", t("tools.names.reasoning")},
            {"CodexReasoning", {}, "description", t("tools.names.reasoning")},
            {"CodexPatch", {}, "title", t("tools.names.applyChanges")},
            {"CodexPatch", {}, "description", t("tools.names.applyChanges")},
            {"CodexPatch", twoChanges, "description", t("tools.desc.modifyingFiles", {{"count", 2}})},
            {"CodexPatch", twoChanges, "subtitle",
             t("tools.desc.modifyingMultipleFiles", {{"file", "x.ts"}, {"count", 1}})},
            {"CodexPatch",
             {{"changes", QJsonObject{{"/repo/b.ts", QJsonObject{}}}}},
             "description",
             t("tools.desc.modifyingFile", {{"file", "b.ts"}})},
            {"CodexDiff", {}, "title", t("tools.names.viewDiff")},
            {"CodexDiff", {}, "description", t("tools.desc.showingDiff")},
            {"Grep", {}, "title", "Search Content"},
            {"mcp__tandry__ask_user", {}, "title", "Question for you"},
        };
        for (const Case& c : cases) {
            const ToolDescriptor& d = knownTools()[c.tool];
            const ToolCall call = tool(c.tool, c.input);
            const QString part(c.part);
            // A "title" case also lands on extractStatus here, harmlessly, since the rule is not
            // called for it below.
            const ToolOptionalText& rule = part == "description" ? d.extractDescription
                                           : part == "subtitle"  ? d.extractSubtitle
                                                                 : d.extractStatus;
            // The rule is called without a check that it is set, unlike in texts(), so a case may
            // name a description, subtitle or status only for a tool that has one.
            const QString actual = part == "title" ? d.title(call, repo) : orNull(rule(call, repo));
            // Names the tool, part and input in failure messages, since the cases are not separate
            // data rows. Passing the three values to one arg() call fills them in a single pass,
            // so a "%1" inside an input would stay as it is.
            const QString where = QString("%1 %2 %3").arg(c.tool, part, QJsonDocument(c.input).toJson());
            // A text that still begins with "tools." is the key itself. Without this check a
            // misspelt key could match on both sides and pass.
            QVERIFY2(!c.expected.startsWith("tools."), qPrintable("no such text: " + where));
            QVERIFY2(actual == c.expected, qPrintable(where + ": " + actual + " != " + c.expected));
        }
    }

    void minimalRules() {
        const ToolDescriptor& task = knownTools()["Task"];
        auto text = std::make_shared<Message>();
        text->kind = Message::Kind::AgentText;
        auto call = std::make_shared<Message>();
        call->kind = Message::Kind::ToolCall;
        call->tool = tool("Read", {});
        // A Task is minimal while its children are just text; adding one tool call to them, as in
        // the next check, makes it a full one.
        QVERIFY(task.isMinimal(tool("Task", {}), {text}));
        QVERIFY(!task.isMinimal(tool("Task", {}), {text, call}));
        const ToolDescriptor& todo = knownTools()["TodoWrite"];
        QVERIFY(todo.isMinimal(tool("TodoWrite", {{"todos", QJsonArray{}}}), {}));
        QVERIFY(!todo.isMinimal(tool("TodoWrite", {{"todos", QJsonArray{1}}}), {}));
        // CodexDiff is not minimal even with empty input and no children.
        QVERIFY(!knownTools()["CodexDiff"].isMinimal(tool("CodexDiff", {}), {}));
        // A description on the call takes the place of the general "Terminal" title. The metadata
        // is nullopt here, so the title rule must also work without a repo path.
        QCOMPARE(knownTools()["Bash"].title(tool("Bash", {}, QString("Run tests")), std::nullopt),
                 QString("Run tests"));
    }

    void inputSchemas() {
        const auto& tools = knownTools();
        // The upper limit for the timeout is inclusive: 600000 is accepted and 600001 refused.
        QVERIFY(tools["Bash"].input.safeParse(QJsonObject{{"command", "ls"}, {"timeout", 600000}}).ok());
        QVERIFY(!tools["Bash"].input.safeParse(QJsonObject{{"command", "ls"}, {"timeout", 600001}}).ok());
        // Unknown keys do not make the input fail, but they are missing from the parsed value.
        QCOMPARE(tools["Bash"]
                     .input.safeParse(QJsonObject{{"command", "ls"}, {"extra", 1}})
                     .value->toObject()
                     .keys(),
                 QStringList{"command"});
        // The command is required for Bash, whereas Read in the next check accepts an input
        // without a file_path.
        QVERIFY(!tools["Bash"].input.safeParse(QJsonObject{}).ok());
        QVERIFY(tools["Read"].input.safeParse(QJsonObject{{"extra", 1}}).ok());
        // Parsing fills in defaults: replace_all is absent from the input and comes out as false,
        // so later code can read it without a check.
        QCOMPARE(tools["Edit"]
                     .input.safeParse(QJsonObject{{"file_path", "a"}})
                     .value->toObject()
                     .value("replace_all"),
                 QJsonValue(false));
        // The query is present but one letter long, and that is refused.
        QVERIFY(!tools["WebSearch"].input.safeParse(QJsonObject{{"query", "a"}}).ok());
        QVERIFY(!tools["TodoWrite"]
                     .input.safeParse(QJsonObject{{"todos", QJsonArray{QJsonObject{{"content", "x"}}}}})
                     .ok());
        // The result has a schema of its own, reached through a pointer. Content and status alone
        // do not satisfy it either.
        QVERIFY(!tools["TodoWrite"]
                     .result
                     ->safeParse(QJsonObject{
                         {"newTodos", QJsonArray{QJsonObject{{"content", "x"}, {"status", "pending"}}}}})
                     .ok());
    }
};

// The catalogue is tested without any window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestKnownTools)
#include "test_known_tools.moc"
