#include "store/known_tools.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;

namespace {

ToolCall tool(const QString& name, const QJsonObject& input, std::optional<QString> description = {}) {
    ToolCall call;
    call.name = name;
    call.state = "running";
    call.input = input;
    call.description = description;
    return call;
}

QString orNull(const std::optional<QString>& text) {
    return text.value_or("<null>");
}

const ToolMetadata repo = QJsonObject{{"path", "/repo"}};

} // namespace

class TestKnownTools : public QObject {
    Q_OBJECT
private slots:
    void mutability() {
        QCOMPARE(knownTools().size(), 21);
        for (const char* name : {"Bash", "Task", "Edit", "MultiEdit", "Write", "NotebookEdit", "CodexBash",
                                 "mcp__github__create_pr"})
            QVERIFY2(isMutableTool(name), name);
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
        QTest::newRow("bash git") << "Bash" << QJsonObject{{"command", "git commit -m 'a long message here'"}}
                                  << "Terminal"
                                  << "Terminal(cmd: git)"
                                  << "git commit -m 'a long message here'"
                                  << "<null>";
        QTest::newRow("bash long other")
            << "Bash" << QJsonObject{{"command", "python3 scripts/build_all.py"}} << "Terminal"
            << "Terminal(cmd: python3 scripts/buil...)"
            << "python3 scripts/build_all.py"
            << "<null>";
        QTest::newRow("bash short other") << "Bash" << QJsonObject{{"command", "make"}} << "Terminal"
                                          << "Terminal(cmd: make)"
                                          << "make"
                                          << "<null>";
        QTest::newRow("multiedit one edit")
            << "MultiEdit"
            << QJsonObject{{"file_path", "/repo/src/a.ts"}, {"edits", QJsonArray{QJsonObject{}}}}
            << "src/a.ts"
            << "<null>"
            << "<null>"
            << "src/a.ts (1 edits)";
        QTest::newRow("multiedit two edits")
            << "MultiEdit" << QJsonObject{{"file_path", "/repo/a.ts"}, {"edits", QJsonArray{1, 2}}}
            << "a.ts (2 edits)"
            << "<null>"
            << "<null>"
            << "a.ts (2 edits)";
        QTest::newRow("multiedit no path") << "MultiEdit" << QJsonObject{} << "Edit File"
                                           << "<null>"
                                           << "<null>"
                                           << "<null>";
        QTest::newRow("webfetch bad url") << "WebFetch" << QJsonObject{{"url", "not a url"}} << "Fetch URL"
                                          << "Fetch URL"
                                          << "<null>"
                                          << "<null>";
        QTest::newRow("webfetch") << "WebFetch" << QJsonObject{{"url", "https://example.org/x?y"}}
                                  << "example.org"
                                  << "Fetch URL(url: example.org)"
                                  << "<null>"
                                  << "<null>";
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
        QTest::newRow("codex bash read")
            << "CodexBash"
            << QJsonObject{{"parsed_cmd",
                            QJsonArray{QJsonObject{
                                {"type", "read"}, {"name", "/repo/docs/a.md"}, {"cmd", "cat docs/a.md"}}}}}
            << "docs/a.md"
            << "Reading a.md"
            << "cat docs/a.md"
            << "<null>";
        QTest::newRow("grep") << "Grep" << QJsonObject{{"pattern", "averyveryverylongpattern"}}
                              << "grep(pattern: averyveryverylongpattern)"
                              << "Search(pattern: averyveryverylongpat...)"
                              << "<null>"
                              << "<null>";
        QTest::newRow("ls") << "LS" << QJsonObject{{"path", "/repo/src/lib"}} << "src/lib"
                            << "Search(path: lib)"
                            << "<null>"
                            << "<null>";
        QTest::newRow("read root") << "Read" << QJsonObject{{"file_path", "/REPO"}} << "<root>"
                                   << "<null>"
                                   << "<null>"
                                   << "<null>";
        QTest::newRow("notebook edit")
            << "NotebookEdit" << QJsonObject{{"notebook_path", "/repo/n.ipynb"}} << "n.ipynb"
            << "Edit Notebook(file: n.ipynb, mode: replace)"
            << "<null>"
            << "<null>";
        QTest::newRow("todo") << "TodoWrite" << QJsonObject{{"todos", QJsonArray{1, 2, 3}}} << "Todo List"
                              << "Todo List(count: 3)"
                              << "<null>"
                              << "<null>";
        QTest::newRow("codex patch many")
            << "CodexPatch"
            << QJsonObject{{"changes",
                            QJsonObject{{"/repo/a/x.ts", QJsonObject{}}, {"/repo/b.ts", QJsonObject{}}}}}
            << "Update file"
            << "Modifying 2 files"
            << "x.ts and 1 more"
            << "<null>";
        QTest::newRow("codex diff") << "CodexDiff"
                                    << QJsonObject{{"unified_diff", "--- a/src/x.ts\n+++ b/src/x.ts\n@@"}}
                                    << "Current file changes"
                                    << "Showing changes"
                                    << "x.ts"
                                    << "<null>";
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
        QCOMPARE(d.extractDescription ? orNull(d.extractDescription(call, repo)) : QString("<null>"),
                 description);
        QCOMPARE(d.extractSubtitle ? orNull(d.extractSubtitle(call, repo)) : QString("<null>"), subtitle);
        QCOMPARE(d.extractStatus ? orNull(d.extractStatus(call, repo)) : QString("<null>"), status);
    }

    void minimalRules() {
        const ToolDescriptor& task = knownTools()["Task"];
        auto text = std::make_shared<Message>();
        text->kind = Message::Kind::AgentText;
        auto call = std::make_shared<Message>();
        call->kind = Message::Kind::ToolCall;
        call->tool = tool("Read", {});
        QVERIFY(task.isMinimal(tool("Task", {}), {text}));
        QVERIFY(!task.isMinimal(tool("Task", {}), {text, call}));
        const ToolDescriptor& todo = knownTools()["TodoWrite"];
        QVERIFY(todo.isMinimal(tool("TodoWrite", {{"todos", QJsonArray{}}}), {}));
        QVERIFY(!todo.isMinimal(tool("TodoWrite", {{"todos", QJsonArray{1}}}), {}));
        QVERIFY(!knownTools()["CodexDiff"].isMinimal(tool("CodexDiff", {}), {}));
        QCOMPARE(knownTools()["Bash"].title(tool("Bash", {}, QString("Run tests")), std::nullopt),
                 QString("Run tests"));
    }

    void inputSchemas() {
        const auto& tools = knownTools();
        QVERIFY(tools["Bash"].input.safeParse(QJsonObject{{"command", "ls"}, {"timeout", 600000}}).ok());
        QVERIFY(!tools["Bash"].input.safeParse(QJsonObject{{"command", "ls"}, {"timeout", 600001}}).ok());
        QCOMPARE(tools["Bash"]
                     .input.safeParse(QJsonObject{{"command", "ls"}, {"extra", 1}})
                     .value->toObject()
                     .keys(),
                 QStringList{"command"});
        QVERIFY(!tools["Bash"].input.safeParse(QJsonObject{}).ok());
        QVERIFY(tools["Read"].input.safeParse(QJsonObject{{"extra", 1}}).ok());
        QCOMPARE(tools["Edit"]
                     .input.safeParse(QJsonObject{{"file_path", "a"}})
                     .value->toObject()
                     .value("replace_all"),
                 QJsonValue(false));
        QVERIFY(!tools["WebSearch"].input.safeParse(QJsonObject{{"query", "a"}}).ok());
        QVERIFY(!tools["TodoWrite"]
                     .input.safeParse(QJsonObject{{"todos", QJsonArray{QJsonObject{{"content", "x"}}}}})
                     .ok());
        QVERIFY(!tools["TodoWrite"]
                     .result
                     ->safeParse(QJsonObject{
                         {"newTodos", QJsonArray{QJsonObject{{"content", "x"}, {"status", "pending"}}}}})
                     .ok());
    }
};

QTEST_GUILESS_MAIN(TestKnownTools)
#include "test_known_tools.moc"
