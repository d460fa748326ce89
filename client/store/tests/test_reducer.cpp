#include "store/reducer.h"
#include "support/records.h"

#include "encryption/json.h"

#include <QJsonArray>
#include <QTest>

#include <algorithm>

using namespace tandry;
using namespace tandry::testing;

namespace {

using Records = std::vector<NormalizedMessage>;

// Reduces an item to one line that a data row can spell out. Ids, times and a tool's input are
// left out, so a test that cares about those compares them separately or through json().
QString summary(const Message& m) {
    switch (m.kind) {
    case Message::Kind::UserText:
        return "user: " + m.text;
    case Message::Kind::AgentText:
        return "agent: " + m.text;
    case Message::Kind::AgentEvent:
        // Fixed notation with no decimals is needed for the time: the default format would turn
        // 1700000000 into 1.7e+09.
        return "event " + m.event->type + " " +
               (m.event->type == "limit-reached" ? QString::number(m.event->endsAt, 'f', 0)
                : m.event->type == "switch"      ? m.event->mode
                                                 : m.event->message);
    case Message::Kind::ToolCall: {
        QString s = "tool " + m.tool->name + " " + m.tool->state;
        if (m.tool->permission)
            s += " perm=" + m.tool->permission->status;
        // Only an undefined result counts as absent. A string result goes through toJson() and so
        // appears in quotes, as in result="ok".
        if (!m.tool->result.isUndefined())
            s += " result=" + QString::fromUtf8(toJson(m.tool->result));
        if (!m.children.isEmpty()) {
            QStringList children;
            // Children are printed in the order the item holds them, without sorting, so the
            // expected text also checks the reducer's placement of a sidechain.
            for (const MessagePtr& child : m.children)
                children << summary(*child);
            s += " [" + children.join("; ") + "]";
        }
        return s;
    }
    }
    return {};
}

// Drops the "id" key at every depth, in nested children as well as at the top, so that lists from
// separate sessions can be compared by content alone. Only copies are changed; the items stay as
// they are.
QJsonValue withoutIds(QJsonValue value) {
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& e : value.toArray())
            array.append(withoutIds(e));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    object.remove("id");
    for (auto it = object.begin(); it != object.end(); ++it)
        it.value() = withoutIds(it.value());
    return object;
}

// The session's list as the store keeps it: every changed item merged by local id, newest first, ties in
// first-seen order.
struct Session {
    ReducerState state = createReducer();
    QHash<QString, MessagePtr> byId;
    QHash<QString, int> seq;
    bool sawReady = false;

    // A fixed clock makes the date of an item without a time of its own predictable: such an item
    // gets 1000000.
    Session() {
        state.now = [] {
            return qint64(1'000'000);
        };
    }

    // The reducer updates state in place and answers with the items that changed, so batches must
    // be fed in order to the same Session. The ready flag is reported per call and is gathered
    // here, because a later batch without the event would otherwise clear it.
    void feed(const Records& records, const std::optional<QJsonObject>& agentState) {
        const ReducerResult result = reducer(state, records, agentState);
        sawReady = sawReady || result.hasReadyEvent;
        for (const MessagePtr& m : result.messages) {
            // The rank is given once, at first sight: 0 for the first id, 1 for the next. An item
            // that comes back changed replaces its old value but keeps its rank.
            if (!seq.contains(m->id))
                seq.insert(m->id, seq.size());
            byId.insert(m->id, m);
        }
    }

    // The hash yields items in no useful order, so the sort has to decide every pair. Times go
    // from high to low, and equal times are settled by the rank, which is unique. Two items at 5
    // with ranks 0 and 1 come out as rank 0, then rank 1.
    std::vector<MessagePtr> list() const {
        std::vector<MessagePtr> list(byId.begin(), byId.end());
        std::sort(list.begin(), list.end(), [this](const MessagePtr& a, const MessagePtr& b) {
            return a->createdAt != b->createdAt ? a->createdAt > b->createdAt : seq[a->id] < seq[b->id];
        });
        return list;
    }

    QStringList summaries() const {
        QStringList out;
        for (const MessagePtr& m : list())
            out << summary(*m);
        return out;
    }

    // Holds the whole content of each item, including the times and inputs that summaries() leaves
    // out, and so catches differences between splits that the one-line form would hide.
    QJsonArray json() const {
        QJsonArray out;
        for (const MessagePtr& m : list())
            out.append(withoutIds(toJsonObject(*m)));
        return out;
    }
};

QJsonObject usage(double input, double output, double cacheCreation = 0, double cacheRead = 0) {
    return {{"input_tokens", input},
            {"output_tokens", output},
            {"cache_creation_input_tokens", cacheCreation},
            {"cache_read_input_tokens", cacheRead}};
}

// One way of cutting a row's records into batches. The name appears in the failure text, which is
// the only sign of which split broke.
struct Split {
    const char* name;
    std::function<std::vector<Records>(const Records&)> batches;
    // A permission seen before its call makes a placeholder dated by the request rather than by the call, so
    // only the items themselves, not their place in time, are compared for that split.
    bool placeholdersFirst = false;
};

// "one batch" has to stay first: its result becomes the reference for the later splits, and a
// split marked placeholdersFirst would supply dates that the others don't share.
const std::vector<Split>& splits() {
    static const std::vector<Split> all = {
        {"one batch",
         [](const Records& r) {
             return std::vector<Records>{r};
         }},
        {"agent state first",
         [](const Records& r) {
             // The empty first batch still carries the agent state, so permissions are seen before
             // any record and their placeholders have to be matched to the calls afterwards.
             return std::vector<Records>{{}, r};
         },
         true},
        {"one by one",
         [](const Records& r) {
             std::vector<Records> out;
             for (const auto& m : r)
                 out.push_back({m});
             return out;
         }},
        {"one by one, each twice (realtime, then fetch)",
         [](const Records& r) {
             // The repeat comes as a batch of its own, so a record is recognised by what the state
             // remembers and not only by a look within the batch.
             std::vector<Records> out;
             for (const auto& m : r) {
                 out.push_back({m});
                 out.push_back({m});
             }
             return out;
         }},
        {"halves, then everything again",
         [](const Records& r) {
             // Five records give batches of two, three and then all five. A single record gives
             // one, none and one, because the first batch takes at least one. A row therefore
             // needs at least one record, or mid would lie past the end.
             const auto mid = r.begin() + std::max<size_t>(1, r.size() / 2);
             return std::vector<Records>{Records(r.begin(), mid), Records(mid, r.end()), r};
         }},
    };
    return all;
}

} // namespace

// Qt Test stores table columns as QVariant, which needs these two types declared as metatypes
// before addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(std::optional<QJsonObject>)

class TestReducer : public QObject {
    Q_OBJECT
private slots:
    void reducesTheSameWhateverTheBatches_data() {
        QTest::addColumn<Records>("records");
        QTest::addColumn<std::optional<QJsonObject>>("agentState");
        QTest::addColumn<QStringList>("expected"); // newest first
        QTest::addColumn<QJsonValue>("todos");
        QTest::addColumn<QJsonValue>("usage"); // [input, output, cacheCreation, cacheRead, contextSize]
        QTest::addColumn<bool>("ready");
        const std::optional<QJsonObject> none;
        // Undefined marks a value the reducer never set. It differs from the empty array or the
        // zeros that remain after a reset.
        const QJsonValue unset = QJsonValue::Undefined;

        // The repeats are already within the row, so even the "one batch" split has to drop
        // duplicates inside a single call.
        QTest::newRow("user, agent and event delivered twice appear once")
            << Records{userRecord("m1", 10, "hi"),
                       agentRecord("m2", 20, {text("hello")}),
                       eventRecord("m3", 30, "switch", "local"),
                       userRecord("m1", 10, "hi"),
                       agentRecord("m2", 20, {text("hello")}),
                       eventRecord("m3", 30, "switch", "local")}
            << none << QStringList{"event switch local", "agent: hello", "user: hi"} << unset << unset
            << false;

        // The second record has another id but carries the local id L1, which ties it to the echo.
        // One item remains.
        QTest::newRow("local echo kept, server copy dropped")
            << Records{userRecord("L1", 10, "typed here", QString("L1")),
                       userRecord("srv-1", 11, "typed here", QString("L1"))}
            << none << QStringList{"user: typed here"} << unset << unset << false;

        // The request says "ls" and the call says "ls -la". Summaries don't show inputs, so here
        // the splits are held to each other by json(), while placeholderGainsItsCallDetails()
        // compares the input itself.
        QTest::newRow("permission before its call keeps the agent state's input")
            << Records{agentRecord("m1", 100,
                                   {call("t1", "Bash", QJsonObject{{"command", "ls -la"}}, "List")})}
            << std::optional(QJsonObject{
                   {"requests", QJsonObject{{"t1", QJsonObject{{"tool", "Bash"},
                                                               {"arguments", QJsonObject{{"command", "ls"}}},
                                                               {"createdAt", 50}}}}}})
            << QStringList{"tool Bash running perm=pending"} << unset << unset << false;

        // With the agent state first, the approval alone makes a completed item, the call sets it
        // running again, and the result completes it with the real text. In the other splits the
        // call arrives together with the approval, and the end is the same.
        QTest::newRow("approval for an unseen call, reopened and finished by its result")
            << Records{agentRecord("m1", 100, {call("t2", "Read", QJsonObject{{"file_path", "a"}})}),
                       agentRecord("m2", 110, {result("t2", "file body")})}
            << std::optional(
                   QJsonObject{{"completedRequests",
                                QJsonObject{{"t2", QJsonObject{{"tool", "Read"},
                                                               {"arguments", QJsonObject{{"file_path", "a"}}},
                                                               {"status", "approved"},
                                                               {"createdAt", 40},
                                                               {"completedAt", 45}}}}}})
            << QStringList{"tool Read completed perm=approved result=\"file body\""} << unset << unset
            << false;

        // No record brings a result for t3. The error state and the {"error":"not now"} object
        // both come from the denial and its reason.
        QTest::newRow("denial for a call in the same batch")
            << Records{agentRecord("m1", 120, {call("t3", "Edit", QJsonObject{{"file_path", "b"}})})}
            << std::optional(
                   QJsonObject{{"completedRequests",
                                QJsonObject{{"t3", QJsonObject{{"tool", "Edit"},
                                                               {"arguments", QJsonObject{{"file_path", "b"}}},
                                                               {"status", "denied"},
                                                               {"reason", "not now"},
                                                               {"createdAt", 60},
                                                               {"completedAt", 61}}}}}})
            << QStringList{"tool Edit error perm=denied result={\"error\":\"not now\"}"} << unset << unset
            << false;

        // t4 is completed by "first", so the later error can change neither its state nor its
        // result. t5 is still running when its error arrives, and therefore fails.
        QTest::newRow("result on a finished tool ignored; is_error fails a tool")
            << Records{agentRecord("m1", 130, {call("t4", "Glob")}),
                       agentRecord("m2", 131, {result("t4", "first")}),
                       agentRecord("m3", 132, {result("t4", "second", true)}),
                       agentRecord("m4", 140, {call("t5", "Bash")}),
                       agentRecord("m5", 141, {result("t5", "boom", true)})}
            << none << QStringList{"tool Bash error result=\"boom\"", "tool Glob completed result=\"first\""}
            << unset << unset << false;

        // There is no agent state in this row; the approval shown in the summary comes from the
        // permissions attached to the tool result.
        QTest::newRow("result reports the permission decision")
            << Records{agentRecord("m1", 130, {call("t4", "Write")}),
                       agentRecord("m2", 131,
                                   {result("t4", "done", false,
                                           ToolResultPermissions{5, "approved", QString("acceptEdits"),
                                                                 std::nullopt, QString("approved")})})}
            << none << QStringList{"tool Write completed perm=approved result=\"done\""} << unset << unset
            << false;

        const QJsonArray todos{QJsonObject{{"content", "x"}, {"status", "pending"}}};
        QTest::newRow("context reset empties todos and zeroes usage")
            << Records{agentRecord("m1", 150, {call("t6", "TodoWrite", QJsonObject{{"todos", todos}})}),
                       agentRecord("m2", 151, {text("working")}, usage(10, 5, 2, 3)),
                       eventRecord("m3", 160, "message", "Context was reset")}
            << none
            << QStringList{"event message Context was reset", "agent: working", "tool TodoWrite running"}
            << QJsonValue(QJsonArray{}) << QJsonValue(QJsonArray{0, 0, 0, 0, 0}) << false;

        QTest::newRow("compaction zeroes only usage")
            << Records{agentRecord("m1", 150, {call("t6", "TodoWrite", QJsonObject{{"todos", todos}})}),
                       agentRecord("m2", 151, {text("working")}, usage(10, 5)),
                       eventRecord("m3", 160, "message", "Compaction completed")}
            << none
            << QStringList{"event message Compaction completed", "agent: working", "tool TodoWrite running"}
            << QJsonValue(todos) << QJsonValue(QJsonArray{0, 0, 0, 0, 0}) << false;

        // The event shows only in the ready flag; the list holds nothing but the agent's text.
        QTest::newRow("ready makes no item")
            << Records{agentRecord("m1", 10, {text("done")}), eventRecord("m2", 11, "ready")} << none
            << QStringList{"agent: done"} << unset << unset << true;

        // U3 and U2 arrive before both the Task and the prompt U1 that starts their chain. The
        // prompt's text "Find it" equals the Task's prompt, which links the chain to that call.
        // The children then follow the parent links U1, U2, U3 and not the order of arrival, and
        // the result in U4 completes the Read call in place instead of adding a child.
        QTest::newRow("orphan chain placed in chain order when its parent arrives")
            << Records{sidechainRecord("s3", 173,
                                       {call("t8", "Read", QJsonObject{}, {}, "U3", QString("U2"))}),
                       sidechainRecord("s2", 172, {text("looking", "U2", QString("U1"))}),
                       agentRecord("task", 170, {call("t7", "Task", QJsonObject{{"prompt", "Find it"}})}),
                       sidechainRecord("s1", 171, {sidechainPrompt("Find it", "U1")}),
                       sidechainRecord("s4", 174, {result("t8", "found", false, {}, "U4", QString("U3"))})}
            << none
            << QStringList{"tool Task running [user: Find it; agent: looking; tool Read completed "
                           "result=\"found\"]"}
            << unset << unset << false;

        // The record dated 190 comes after the one dated 200, so its 99s are not taken, though its
        // text still is. The context size is 10 + 100 + 1000 = 1110; the 7 output tokens don't
        // count.
        QTest::newRow("older usage ignored; context size without output")
            << Records{agentRecord("m1", 200, {text("new")}, usage(10, 7, 100, 1000)),
                       agentRecord("m0", 190, {text("old")}, usage(99, 99))}
            << none << QStringList{"agent: new", "agent: old"} << unset
            << QJsonValue(QJsonArray{10, 7, 100, 1000, 1110}) << false;

        // In the second text the digits are followed by " soon", so it stays ordinary agent text.
        QTest::newRow("limit reached only for digits to the end")
            << Records{agentRecord("m1", 10, {text("Claude AI usage limit reached|1700000000")}),
                       agentRecord("m2", 20, {text("Claude AI usage limit reached|17 soon")})}
            << none
            << QStringList{"agent: Claude AI usage limit reached|17 soon", "event limit-reached 1700000000"}
            << unset << unset << false;

        // The call leaves no tool item behind; its title argument is worked into the text of a
        // message event.
        QTest::newRow("title change tool becomes an event")
            << Records{agentRecord("m1", 10,
                                   {call("t9", "mcp__tandry__change_title", QJsonObject{{"title", "Fix"}})})}
            << none << QStringList{"event message Title changed to \"Fix\""} << unset << unset << false;
    }

    void reducesTheSameWhateverTheBatches() {
        QFETCH(Records, records);
        QFETCH(std::optional<QJsonObject>, agentState);
        QFETCH(QStringList, expected);
        QFETCH(QJsonValue, todos);
        QFETCH(QJsonValue, usage);
        QFETCH(bool, ready);

        QJsonArray reference;
        for (const Split& split : splits()) {
            // Each split starts from a new Session, so nothing remembered from one way of batching
            // can help the next.
            Session session;
            for (const Records& batch : split.batches(records))
                session.feed(batch, agentState);
            // Compared with the hand-written list for every split. Only the stricter comparison of
            // full items below is waived for the split that makes placeholders first.
            QVERIFY2(session.summaries() == expected,
                     qPrintable(QString("%1: %2").arg(split.name, session.summaries().join(" | "))));
            // Filled by the first split that yields items. The check below then compares that
            // split with itself, which holds trivially, and gives the later ones something to
            // match.
            if (reference.isEmpty())
                reference = session.json();
            QVERIFY2(split.placeholdersFirst || session.json() == reference,
                     qPrintable(QString("%1: %2 vs %3")
                                    .arg(split.name, QString::fromUtf8(toJson(session.json())),
                                         QString::fromUtf8(toJson(reference)))));
            QCOMPARE(session.sawReady, ready);
            const auto& latestTodos = session.state.latestTodos;
            // An unset optional is mapped to Undefined so that it equals the unset used in the
            // data rows.
            QCOMPARE(latestTodos ? QJsonValue(latestTodos->todos) : QJsonValue(QJsonValue::Undefined), todos);
            const auto& u = session.state.latestUsage;
            QCOMPARE(u ? QJsonValue(QJsonArray{u->inputTokens, u->outputTokens, u->cacheCreation,
                                               u->cacheRead, u->contextSize})
                       : QJsonValue(QJsonValue::Undefined),
                     usage);
        }
    }

    void placeholderGainsItsCallDetails() {
        Session session;
        const QJsonObject state{
            {"requests", QJsonObject{{"t1", QJsonObject{{"tool", "Bash"},
                                                        {"arguments", QJsonObject{{"command", "ls"}}},
                                                        {"createdAt", 50}}}}}};
        session.feed({}, state);
        const MessagePtr placeholder = session.list().front();
        QCOMPARE(placeholder->createdAt, 50.0);
        // The request gives the item its date, 50, but the tool hasn't started: that time is known
        // only once the call arrives.
        QVERIFY(!placeholder->tool->startedAt);
        session.feed(
            {agentRecord("m1", 100, {call("t1", "Bash", QJsonObject{{"command", "other"}}, "List")})}, state);
        // The call joins the placeholder instead of adding a second item. It brings the start time
        // 100 and the description, while the input stays the "ls" of the request and not the
        // call's "other".
        QCOMPARE(session.byId.size(), 1);
        const MessagePtr tool = session.list().front();
        QCOMPARE(tool->id, placeholder->id);
        QCOMPARE(tool->tool->startedAt, std::optional<double>(100));
        QCOMPARE(tool->tool->description, std::optional<QString>("List"));
        QCOMPARE(tool->tool->input, QJsonValue(QJsonObject{{"command", "ls"}}));
    }

    void approvedPlaceholderReopensWhenItsCallArrives() {
        Session session;
        // This approval has no createdAt, unlike the one in the data row, so the reducer has to
        // take the date from its clock.
        const QJsonObject state{
            {"completedRequests", QJsonObject{{"t2", QJsonObject{{"tool", "Read"},
                                                                 {"arguments", QJsonObject{}},
                                                                 {"status", "approved"}}}}}};
        session.feed({}, state);
        QCOMPARE(session.summaries(), QStringList{"tool Read completed perm=approved result=\"Approved\""});
        QCOMPARE(session.list().front()->createdAt, 1'000'000.0); // no time given: now
        session.feed({agentRecord("m1", 2'000'000, {call("t2", "Read")})}, state);
        QCOMPARE(session.summaries(), QStringList{"tool Read running perm=approved"});
        // Agent state comes again with each batch, so an approval that has already been applied
        // must not complete the running call a second time.
        session.feed({}, state); // the same agent state again leaves the started call alone
        QCOMPARE(session.summaries(), QStringList{"tool Read running perm=approved"});
    }

    void answersOnlyWhatChanged() {
        ReducerState state = createReducer();
        // Makes two items besides the call, and none of the three is due to change unless named by
        // a later record. The result for t therefore has to answer with the Bash item alone.
        reducer(state, {userRecord("m1", 1, "a"), agentRecord("m2", 2, {text("b"), call("t", "Bash")})});
        const ReducerResult answer = reducer(state, {agentRecord("m3", 3, {result("t", "ok")})});
        QCOMPARE(answer.messages.size(), size_t(1));
        QCOMPARE(answer.messages.front()->tool->state, QString("completed"));
        // The record m3 is already known, so delivering it again changes nothing and the answer is
        // empty.
        QVERIFY(reducer(state, {agentRecord("m3", 3, {result("t", "ok")})}).messages.empty());
    }

    // The request for t8 makes an item in the main list, dated 5, before its call turns up within
    // the Task's sidechain. Both items remain: the one in the main list and the child under the
    // Task, and the child shows the same permission.
    void sidechainCallTakesTheMainPermission() {
        Session session;
        const QJsonObject state{{"requests", QJsonObject{{"t8", QJsonObject{{"tool", "Bash"},
                                                                            {"arguments", QJsonObject{}},
                                                                            {"createdAt", 5}}}}}};
        session.feed(
            {agentRecord("task", 10, {call("t7", "Task", QJsonObject{{"prompt", "P"}})}),
             sidechainRecord("s1", 11, {sidechainPrompt("P", "U1")}),
             sidechainRecord("s2", 12,
                             {call("t8", "Bash", QJsonObject{}, QString("run"), "U2", QString("U1"))})},
            state);
        QCOMPARE(session.summaries(),
                 (QStringList{"tool Task running [user: P; tool Bash running perm=pending]",
                              "tool Bash running perm=pending"}));
        // One result has to complete both items for t8, or the main list would go on showing a
        // running call.
        session.feed({sidechainRecord("s3", 13, {result("t8", "out", false, {}, "U3", QString("U2"))})},
                     state);
        QCOMPARE(session.summaries(),
                 (QStringList{"tool Task running [user: P; tool Bash completed perm=pending "
                              "result=\"out\"]",
                              "tool Bash completed perm=pending result=\"out\""}));
    }

    void reducesRecordsAsTheCompanionWritesThem() {
        // Both helpers dereference the parsed value without a check, so the JSON given in this
        // test must be well formed and must normalize to a record.
        const auto raw = [](const char* json) {
            return *parseJson(QByteArray(json));
        };
        const auto line = [](const char* id, double at, const QJsonValue& record) {
            return *normalizeRawMessage(id, std::nullopt, at, record);
        };
        Session session;
        // Takes the longer path from raw JSON through normalizeRawMessage() to the reducer. The
        // record s2 stands before s1 although its parent is c1, so the child has to wait for the
        // prompt. The prompt "Find the bug" matches the input of task1 and puts both beneath that
        // call, and the results arrive in records of type "user".
        session.feed(
            {*normalizeRawMessage("u1", QString("u1"), 1,
                                  raw(R"({"role":"user","content":{"type":"text","text":"fix it"}})")),
             line("a1", 2,
                  raw(R"({"role":"agent","content":{"type":"output","data":{"type":"assistant","uuid":"x1",
                 "message":{"role":"assistant","model":"m","content":[{"type":"text","text":"Looking"},
                 {"type":"tool_use","id":"task1","name":"Task","input":{"prompt":"Find the bug","description":"Explore"}}],
                 "usage":{"input_tokens":5,"output_tokens":2,"cache_read_input_tokens":100}}}}})")),
             line(
                 "s2", 4,
                 raw(R"({"role":"agent","content":{"type":"output","data":{"type":"assistant","isSidechain":true,
                 "uuid":"c2","parentUuid":"c1","message":{"role":"assistant","model":"m","content":[
                 {"type":"tool_use","id":"r1","name":"Read","input":{"file_path":"/repo/a.c"}}]}}}})")),
             line("s1", 3,
                  raw(R"({"role":"agent","content":{"type":"output","data":{"type":"user","isSidechain":true,
                 "uuid":"c1","message":{"role":"user","content":"Find the bug"}}}})")),
             line("s3", 5,
                  raw(R"({"role":"agent","content":{"type":"output","data":{"type":"user","isSidechain":true,
                 "uuid":"c3","parentUuid":"c2","message":{"role":"user","content":[
                 {"type":"tool_result","tool_use_id":"r1","content":"int main"}]}}}})")),
             line("a2", 6,
                  raw(R"({"role":"agent","content":{"type":"output","data":{"type":"user","uuid":"x2",
                 "message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"task1","content":"found"}]}}}})")),
             line(
                 "e1", 7,
                 raw(R"({"role":"agent","content":{"type":"event","id":"e","data":{"type":"switch","mode":"remote"}}})"))},
            std::nullopt);
        // The text and the Task call come from one record and share the time 2, so their
        // first-seen order puts the text above the call.
        QCOMPARE(session.summaries(),
                 (QStringList{"event switch remote", "agent: Looking",
                              "tool Task completed result=\"found\" [user: Find the bug; tool Read completed "
                              "result=\"int main\"]",
                              "user: fix it"}));
        // 5 input tokens and 100 read from the cache; the 2 output tokens are not part of it.
        QCOMPARE(session.state.latestUsage->contextSize, 105.0);
    }

    void parsesEvents() {
        // The limit text is the second block, so the search has to go on past a first block that
        // is no event.
        QCOMPARE(
            parseMessageAsEvent(agentRecord("a", 1, {text("hi"), text("Claude AI usage limit reached|5")}))
                ->endsAt,
            5.0);
        // Rejected in turn are a trailing newline, a missing number, a minus sign and a leading
        // space. The newline is the subtle one: a regular expression ending in $ would accept it.
        for (const char* other : {"Claude AI usage limit reached|5\n", "Claude AI usage limit reached|",
                                  "Claude AI usage limit reached|-5", " Claude AI usage limit reached|5"})
            QVERIFY2(!parseMessageAsEvent(agentRecord("a", 1, {text(other)})), other);
        // The same text that makes an event in a main agent record makes none in a sidechain or
        // when a user typed it.
        QVERIFY(!parseMessageAsEvent(sidechainRecord("a", 1, {text("Claude AI usage limit reached|5")})));
        QVERIFY(!parseMessageAsEvent(userRecord("a", 1, "Claude AI usage limit reached|5")));
        // A title that is a number is not taken as a title, so the call yields no event.
        QVERIFY(!parseMessageAsEvent(
            agentRecord("a", 1, {call("t", "mcp__tandry__change_title", QJsonObject{{"title", 3}})})));
    }
};

QTEST_GUILESS_MAIN(TestReducer)
#include "test_reducer.moc"
