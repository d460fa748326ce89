/*
 * Checks how a decrypted record becomes the message the client shows, or no message at all. A
 * table of named rows pairs the JSON of a record with the JSON expected from it; small helpers
 * wrap agent output lines so that a row spells out just the part it tests. One test function runs
 * for each row, adds the identity fields it passed in itself and compares the serialized results.
 * A separate test reads the result through its typed accessors instead of through JSON.
 */
#include "encryption/normalized_message.h"
#include "json_cases.h"

#include <QTest>

using tandry::testing::json;

namespace {

// Wraps an agent output line into a whole agent record.
QByteArray outputLine(const char* line) {
    // The line is pasted in unchecked, so it must be a complete JSON value; the two closing braces
    // end the content and the record.
    return QByteArray(R"({"role":"agent","content":{"type":"output","data":)") + line + "}}";
}

// Leaves both the line and its "message" object open. Whatever follows must add the content and
// close both, which is why most rows built on it end in two braces after the list.
const char* const assistantHead =
    R"("type":"assistant","uuid":"u1","parentUuid":"p1","message":{"role":"assistant","model":"m",)";

} // namespace

class TestNormalize : public QObject {
    Q_OBJECT
private slots:
    // Many rows change one thing in an otherwise good record, so a null result points at that one
    // rule. Keep the rest of such a record valid when editing it, or the row passes for another
    // reason.
    void normalizes_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>(
            "expected"); // the message without its id, localId and createdAt, or null
        const auto row = [](const char* name, const QByteArray& record, const char* expected) {
            QTest::newRow(name) << record << QByteArray(expected);
        };
        const auto line = [](const char* body) {
            return outputLine(body);
        };
        // The joined bytes are a temporary that lives until the end of the full expression, long
        // enough for outputLine to copy them into its own result.
        const auto assistant = [](const char* rest) {
            return outputLine((QByteArray("{") + assistantHead + rest).constData());
        };

        row("null record", "null", "null");
        row("not an object", R"("hello")", "null");
        row("unknown role", R"({"role":"system"})", "null");
        // Members that are not known are dropped at both levels: x inside the meta and y beside it
        // are missing from the expected message.
        row("user record",
            R"({"role":"user","content":{"type":"text","text":"hi"},"meta":{"sentFrom":"web","permissionMode":"plan","x":1},"y":2})",
            R"({"isSidechain":false,"role":"user","content":{"type":"text","text":"hi"},"meta":{"sentFrom":"web","permissionMode":"plan"}})");
        row("user record with attachments",
            R"({"role":"user","content":{"type":"text","text":"see"},"images":[{"mimeType":"image/png","data":"AA=="}],
                "files":[{"name":"a.txt","mimeType":"text/plain","data":"YQ=="}]})",
            R"({"isSidechain":false,"role":"user","content":{"type":"text","text":"see"},
                "images":[{"mimeType":"image/png","data":"AA=="}],"files":[{"name":"a.txt","mimeType":"text/plain","data":"YQ=="}]})");
        // One meta value outside the accepted set rejects the whole record; it is not merely left
        // out.
        row("user record with a bad permission mode",
            R"({"role":"user","content":{"type":"text","text":"hi"},"meta":{"permissionMode":"wild"}})",
            "null");
        // Of three items two remain, because thinking is skipped. The uuid and parentUuid of the
        // line are copied onto each item, and the description is lifted out of the input while the
        // input stays whole.
        row("assistant text and tool use",
            assistant(R"("content":[{"type":"text","text":"Let me"},{"type":"thinking","thinking":"hm"},
                        {"type":"tool_use","id":"t1","name":"Bash","input":{"description":"Run tests","command":"make"}}]}})"),
            R"({"isSidechain":false,"role":"agent","content":[
                {"type":"text","text":"Let me","uuid":"u1","parentUUID":"p1"},
                {"type":"tool-call","id":"t1","name":"Bash","input":{"description":"Run tests","command":"make"},
                 "description":"Run tests","uuid":"u1","parentUUID":"p1"}]})");
        // The line has no parentUuid, which appears as null on the item, and its isSidechain flag
        // moves to the message.
        row("tool use with text input has no description",
            line(
                R"({"type":"assistant","uuid":"u1","isSidechain":true,"message":{"role":"assistant","model":"m",
                     "content":[{"type":"tool_use","id":"t1","name":"Bash","input":"ls"}]}})"),
            R"({"isSidechain":true,"role":"agent","content":[
                {"type":"tool-call","id":"t1","name":"Bash","input":"ls","description":null,"uuid":"u1","parentUUID":null}]})");
        // The number stays in the input; just the lifted description becomes null.
        row("tool use whose description is not text",
            assistant(R"("content":[{"type":"tool_use","id":"t1","name":"X","input":{"description":5}}]}})"),
            R"({"isSidechain":false,"role":"agent","content":[
                {"type":"tool-call","id":"t1","name":"X","input":{"description":5},"description":null,"uuid":"u1","parentUUID":"p1"}]})");
        // With its thinking skipped the message has nothing left, and an assistant line without
        // items gives no message.
        row("assistant with only thinking", assistant(R"("content":[{"type":"thinking","thinking":"hm"}]}})"),
            "null");
        row("assistant without uuid",
            line(
                R"({"type":"assistant","message":{"role":"assistant","model":"m","content":[{"type":"text","text":"x"}]}})"),
            "null");
        // An unknown item type differs from thinking: it rejects the line even though the text
        // beside it could be read.
        row("assistant with an unknown item type",
            assistant(R"("content":[{"type":"text","text":"x"},{"type":"video"}]}})"), "null");
        // A count that is not a number becomes 0, so the text "12" is not parsed and null counts
        // as 0. The missing output_tokens is filled in with 0 too, while members outside the
        // counts pass through unchanged.
        row("usage counts coerced, extra members kept",
            assistant(
                R"("content":[{"type":"text","text":"x"}],"usage":{"input_tokens":"12","cache_read_input_tokens":null,
                        "service_tier":"standard","extra":{"a":1}}}})"),
            R"({"isSidechain":false,"role":"agent","content":[{"type":"text","text":"x","uuid":"u1","parentUUID":"p1"}],
                "usage":{"input_tokens":0,"output_tokens":0,"cache_read_input_tokens":0,"service_tier":"standard","extra":{"a":1}}})");
        row("meta line",
            line(R"({"type":"user","uuid":"u","isMeta":true,"message":{"role":"user","content":"x"}})"),
            "null");
        // The first brace after the list closes the message, so the flag belongs to the line and
        // not to the message.
        row("compact summary",
            assistant(R"("content":[{"type":"text","text":"x"}]},"isCompactSummary":true})"), "null");
        // On a side chain a user line with plain text is a prompt, so it becomes an agent message
        // with a single sidechain item. Without the flag the same kind of line gives a user
        // message, as in the next row.
        row("sidechain prompt",
            line(
                R"({"type":"user","uuid":"u2","parentUuid":null,"isSidechain":true,"message":{"role":"user","content":"Do it"}})"),
            R"({"isSidechain":true,"role":"agent","content":[{"type":"sidechain","uuid":"u2","prompt":"Do it"}]})");
        row("user text line drops meta",
            R"({"role":"agent","meta":{"sentFrom":"cli"},"content":{"type":"output","data":{"type":"user","uuid":"u2",
                "message":{"role":"user","content":"typed in the terminal"}}}})",
            R"({"isSidechain":false,"role":"user","content":{"type":"text","text":"typed in the terminal"}})");
        row("user line without uuid", line(R"({"type":"user","message":{"role":"user","content":"x"}})"),
            "null");
        // Text items in a user list are skipped, yet the message is kept with an empty content,
        // unlike an assistant line that ends up empty.
        row("user list of text only",
            line(
                R"({"type":"user","uuid":"u3","message":{"role":"user","content":[{"type":"text","text":"x"}]}})"),
            R"({"isSidechain":false,"role":"agent","content":[]})");
        // Five results cover the forms of content. In a the list is text alone and only its first
        // text is kept; in b and e an image keeps the list whole; in c an empty list becomes empty
        // text; in d plain text passes through and the permissions lose their unknown member. A
        // missing is_error reads as false, and the meta of the record is kept here.
        row("tool results",
            R"({"role":"agent","meta":{"model":null},"content":{"type":"output","data":{"type":"user","uuid":"u4","parentUuid":"p4",
                "message":{"role":"user","content":[
                  {"type":"tool_result","tool_use_id":"a","content":[{"type":"text","text":"a"},{"type":"text","text":"b"}]},
                  {"type":"tool_result","tool_use_id":"b","content":[{"type":"text","text":"a"},{"type":"image","source":{"type":"base64","data":"AA==","k":1}}]},
                  {"type":"tool_result","tool_use_id":"c","content":[],"is_error":true},
                  {"type":"tool_result","tool_use_id":"d","content":"plain",
                   "permissions":{"date":5,"result":"approved","decision":"approved_for_session","allowedTools":["Bash"],"extra":1}},
                  {"type":"tool_result","tool_use_id":"e","content":[{"type":"image","source":{"type":"url","url":"u"}},{"type":"text","text":"later"}]}]}}}})",
            R"({"isSidechain":false,"role":"agent","meta":{"model":null},"content":[
                {"type":"tool-result","tool_use_id":"a","content":"a","is_error":false,"uuid":"u4","parentUUID":"p4"},
                {"type":"tool-result","tool_use_id":"b","content":[{"type":"text","text":"a"},{"type":"image","source":{"type":"base64","data":"AA==","k":1}}],
                 "is_error":false,"uuid":"u4","parentUUID":"p4"},
                {"type":"tool-result","tool_use_id":"c","content":"","is_error":true,"uuid":"u4","parentUUID":"p4"},
                {"type":"tool-result","tool_use_id":"d","content":"plain","is_error":false,"uuid":"u4","parentUUID":"p4",
                 "permissions":{"date":5,"result":"approved","decision":"approved_for_session","allowedTools":["Bash"]}},
                {"type":"tool-result","tool_use_id":"e","content":[{"type":"image","source":{"type":"url","url":"u"}},{"type":"text","text":"later"}],
                 "is_error":false,"uuid":"u4","parentUUID":"p4"}]})");
        // The toolUseResult of the line replaces the content of both results, including the empty
        // list that would otherwise become empty text.
        row("tool use result object goes to every result",
            line(
                R"({"type":"user","uuid":"u5","toolUseResult":{"stdout":"ok"},"message":{"role":"user","content":[
                     {"type":"tool_result","tool_use_id":"a","content":"x"},{"type":"tool_result","tool_use_id":"b","content":[]}]}})"),
            R"({"isSidechain":false,"role":"agent","content":[
                {"type":"tool-result","tool_use_id":"a","content":{"stdout":"ok"},"is_error":false,"uuid":"u5","parentUUID":null},
                {"type":"tool-result","tool_use_id":"b","content":{"stdout":"ok"},"is_error":false,"uuid":"u5","parentUUID":null}]})");
        // An empty text does not count as a result, so the item keeps its own content x.
        row("empty tool use result is ignored",
            line(R"({"type":"user","uuid":"u6","toolUseResult":"","message":{"role":"user","content":[
                     {"type":"tool_result","tool_use_id":"a","content":"x"}]}})"),
            R"({"isSidechain":false,"role":"agent","content":[
                {"type":"tool-result","tool_use_id":"a","content":"x","is_error":false,"uuid":"u6","parentUUID":null}]})");
        // A permission result outside the accepted words rejects the whole line, not just the
        // permissions.
        row("tool result with a bad permission result",
            line(R"({"type":"user","uuid":"u7","message":{"role":"user","content":[
                     {"type":"tool_result","tool_use_id":"a","content":"x","permissions":{"date":1,"result":"maybe"}}]}})"),
            "null");
        row("summary line", line(R"({"type":"summary","summary":"s","uuid":"u"})"), "null");
        row("system line", line(R"({"type":"system","uuid":"u"})"), "null");
        row("unknown line type", line(R"({"type":"progress","uuid":"u"})"), "null");
        // The role changes from agent to event, the content is the inner data, and neither the
        // meta nor the event id is carried over.
        row("ready event",
            R"({"role":"agent","meta":{"sentFrom":"x"},"content":{"type":"event","id":"e1","data":{"type":"ready"}}})",
            R"({"isSidechain":false,"role":"event","content":{"type":"ready"}})");
        row("switch event",
            R"({"role":"agent","content":{"type":"event","id":"e1","data":{"type":"switch","mode":"local"}}})",
            R"({"isSidechain":false,"role":"event","content":{"type":"switch","mode":"local"}})");
        row("limit event",
            R"({"role":"agent","content":{"type":"event","id":"e1","data":{"type":"limit-reached","endsAt":9}}})",
            R"({"isSidechain":false,"role":"event","content":{"type":"limit-reached","endsAt":9}})");
        // The id is required although it does not appear in the result.
        row("event without id", R"({"role":"agent","content":{"type":"event","data":{"type":"ready"}}})",
            "null");
        row("unknown event", R"({"role":"agent","content":{"type":"event","id":"e","data":{"type":"nap"}}})",
            "null");
        // This data has no id of its own, so the text item takes the id of the message, m1, as its
        // uuid. The meta is kept, as it is for tool results.
        row("codex message",
            R"({"role":"agent","meta":{"effort":"max"},"content":{"type":"codex","data":{"type":"message","message":"Done"}}})",
            R"({"isSidechain":false,"role":"agent","meta":{"effort":"max"},"content":[
                {"type":"text","text":"Done","uuid":"m1","parentUUID":null}]})");
        // Reasoning of this kind is kept as ordinary text, whereas thinking in an assistant line
        // is skipped.
        row("codex reasoning",
            R"({"role":"agent","content":{"type":"codex","data":{"type":"reasoning","message":"Hm"}}})",
            R"({"isSidechain":false,"role":"agent","content":[{"type":"text","text":"Hm","uuid":"m1","parentUUID":null}]})");
        // An empty name is replaced by "unknown". The callId becomes the id of the item and the id
        // of the data its uuid.
        row("codex tool call with an empty name",
            R"({"role":"agent","content":{"type":"codex","data":{"type":"tool-call","callId":"c1","input":{"cmd":"ls"},"name":"","id":"i1"}}})",
            R"({"isSidechain":false,"role":"agent","content":[
                {"type":"tool-call","id":"c1","name":"unknown","input":{"cmd":"ls"},"description":null,"uuid":"i1","parentUUID":null}]})");
        row("codex tool result",
            R"({"role":"agent","content":{"type":"codex","data":{"type":"tool-call-result","callId":"c1","output":[1],"id":"i2"}}})",
            R"({"isSidechain":false,"role":"agent","content":[
                {"type":"tool-result","tool_use_id":"c1","content":[1],"is_error":false,"uuid":"i2","parentUUID":null}]})");
        // The callId alone is not enough, since the uuid of the item comes from the id.
        row("codex tool call without id",
            R"({"role":"agent","content":{"type":"codex","data":{"type":"tool-call","callId":"c1","input":{},"name":"x"}}})",
            "null");
    }
    // Runs once per row. The id m1 passed here is also the one some expected messages show as an
    // item's uuid, so the two must change together.
    void normalizes() {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, expected);
        const auto message = tandry::normalizeRawMessage("m1", std::nullopt, 100, json(record));
        // A row that expects null wants no message at all; if one comes back, it is printed in the
        // failure.
        if (expected == "null") {
            QVERIFY2(!message, message ? tandry::toJson(tandry::toJsonObject(*message)).constData() : "");
            return;
        }
        QVERIFY(message.has_value());
        // Adds the three members that the rows leave out, with the values passed to
        // normalizeRawMessage above; the missing localId must appear as null.
        QJsonObject want = json(expected).toObject();
        want.insert("id", "m1");
        want.insert("localId", QJsonValue::Null);
        want.insert("createdAt", 100);
        // QJsonObject keeps its keys sorted, so the order of members and the line breaks in a row
        // make no difference to the comparison.
        QCOMPARE(tandry::toJson(tandry::toJsonObject(*message)), tandry::toJson(want));
    }

    // Reads the message through its accessors, which the table does not touch. The time has 13
    // digits so that a narrowing to 32 bits would show.
    void copiesIdentityAndOffersTypedAccess() {
        const auto message = tandry::normalizeRawMessage(
            "m2", QString("local-1"), 1700000000123.0,
            json(outputLine(R"({"type":"assistant","uuid":"u","message":{"role":"assistant","model":"m",
                "content":[{"type":"text","text":"a"},{"type":"tool_use","id":"t","name":"Read","input":{}}]}})")));
        QVERIFY(message);
        QCOMPARE(message->id, QString("m2"));
        QCOMPARE(message->localId, std::optional<QString>("local-1"));
        QCOMPARE(message->createdAt, 1700000000123.0);
        QCOMPARE(message->role(), tandry::NormalizedMessage::Role::Agent);
        const tandry::AgentContent* agent = message->agent();
        QVERIFY(agent);
        QCOMPARE(agent->items.size(), size_t(2));
        // std::get throws if the second item is not a tool call, so the order of the items is
        // checked as well.
        QCOMPARE(std::get<tandry::NormalizedToolCall>(agent->items[1]).name, QString("Read"));
        QCOMPARE(tandry::itemUuid(agent->items[1]), QString("u"));
        // The line has no parentUuid: the typed field is empty where the JSON form shows null.
        QCOMPARE(tandry::itemParentUuid(agent->items[1]), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestNormalize)
#include "test_normalize.moc"
