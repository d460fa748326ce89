/*
 * Feeds JSON texts to the message meta and raw record schemas and compares what comes out. Each
 * row holds a name, an input and an expected text: either the JSON that parsing gives back or,
 * after a leading "!", the path of the offending member and the error message. The _data functions
 * fill the tables through addParseColumns and parseRow, and the test functions run verifyParseRow
 * once per row. The wording of messages is compared too, so rewording an error breaks rows here.
 */
#include "encryption/message_schemas.h"
#include "json_cases.h"

#include <QTest>

using namespace tandry::testing;

using tandry::testing::verifyParse;

class TestMessageSchemas : public QObject {
    Q_OBJECT
private slots:
    void meta_data() {
        addParseColumns();
        // No member of the meta object is required, and none is filled in with a default.
        parseRow("empty", "{}", "{}");
        // The member "later" is unknown to the schema and is dropped from the result, while the
        // nulls in fallbackModel, customSystemPrompt and disallowedTools are kept as nulls rather
        // than removed.
        parseRow(
            "full",
            R"({"sentFrom":"web","permissionMode":"safe-yolo","model":"opus","fallbackModel":null,"modelMode":"fast",
                "effort":"xhigh","customSystemPrompt":null,"appendSystemPrompt":"be brief","allowedTools":["Read"],
                "disallowedTools":null,"displayText":"Hello","later":1})",
            R"({"sentFrom":"web","permissionMode":"safe-yolo","model":"opus","fallbackModel":null,"modelMode":"fast",
                "effort":"xhigh","customSystemPrompt":null,"appendSystemPrompt":"be brief","allowedTools":["Read"],
                "disallowedTools":null,"displayText":"Hello"})");
        parseRow(
            "permission mode outside its list", R"({"permissionMode":"auto"})",
            "!permissionMode: Invalid enum value. Expected 'default' | 'acceptEdits' | 'bypassPermissions' | "
            "'plan' | "
            "'read-only' | 'safe-yolo' | 'yolo', received 'auto'");
        // A null fails on its type, so it gets the type message rather than the list of allowed
        // modes.
        parseRow("permission mode null", R"({"permissionMode":null})",
                 "!permissionMode: Expected string, received null");
        parseRow(
            "effort outside its list", R"({"effort":"extreme"})",
            "!effort: Invalid enum value. Expected 'low' | 'medium' | 'high' | 'xhigh' | 'max', received "
            "'extreme'");
        // sentFrom may be left out, as the empty row shows, but it may not be null, unlike
        // fallbackModel.
        parseRow("sentFrom null", R"({"sentFrom":null})", "!sentFrom: Expected string, received null");
        parseRow("display text as number", R"({"displayText":1})",
                 "!displayText: Expected string, received number");
        // Array positions in a path count from 0, so the null in second place is reported as
        // allowedTools.1.
        parseRow("allowed tools with null", R"({"allowedTools":["a",null]})",
                 "!allowedTools.1: Expected string, received null");
    }
    void meta() { verifyParseRow(tandry::MessageMetaSchema()); }

    // Failures deep inside a record name the path that broke it.
    void rawRecord_data() {
        addParseColumns();
        parseRow("user content not text", R"({"role":"user","content":{"type":"image","text":"x"}})",
                 R"(!content.type: Invalid literal value, expected "text")");
        // An absent member is reported as Required; one of the wrong type gets the expected and
        // received types instead, as in the next row.
        parseRow("user image without data",
                 R"({"role":"user","content":{"type":"text","text":"x"},"images":[{"mimeType":"a"}]})",
                 "!images.0.data: Required");
        parseRow(
            "user file name as number",
            R"({"role":"user","content":{"type":"text","text":"x"},"files":[{"name":1,"mimeType":"a","data":""}]})",
            "!files.0.name: Expected string, received number");
        parseRow("user meta null", R"({"role":"user","content":{"type":"text","text":"x"},"meta":null})",
                 "!meta: Expected object, received null");
        // role decides which shape applies, so without it the failure names the allowed roles and
        // says nothing about the empty content.
        parseRow("missing role", R"({"content":{}})",
                 "!role: Invalid discriminator value. Expected 'user' | 'agent'");
        parseRow("unknown agent content", R"({"role":"agent","content":{"type":"video"}})",
                 "!content.type: Invalid discriminator value. Expected 'output' | 'event' | 'codex'");
        // Three members pick the shape in turn: role, then content.type, then data.type. Here they
        // lead to an assistant message, whose own role must then agree.
        parseRow(
            "assistant with wrong message role",
            R"({"role":"agent","content":{"type":"output","data":{"type":"assistant","message":{"role":"user","model":"m","content":[]}}}})",
            R"(!content.data.message.role: Invalid literal value, expected "assistant")");
        parseRow(
            "assistant without model",
            R"({"role":"agent","content":{"type":"output","data":{"type":"assistant","message":{"role":"assistant","content":[]}}}})",
            "!content.data.message.model: Required");
        parseRow(
            "tool use without name",
            R"({"role":"agent","content":{"type":"output","data":{"type":"assistant","message":{"role":"assistant","model":"m",
                "content":[{"type":"tool_use","id":"t","input":{}}]}}}})",
            "!content.data.message.content.0.name: Required");
        // For a user message the failure stops at content, without the block's position or type,
        // whereas the tool_use row above gets content.0.name. The next two rows end the same way.
        parseRow("tool result block of unknown type",
                 R"({"role":"agent","content":{"type":"output","data":{"type":"user","message":{"role":"user",
                "content":[{"type":"tool_result","tool_use_id":"t","content":[{"type":"audio"}]}]}}}})",
                 "!content.data.message.content: Invalid input");
        parseRow("image source without type",
                 R"({"role":"agent","content":{"type":"output","data":{"type":"user","message":{"role":"user",
                "content":[{"type":"tool_result","tool_use_id":"t","content":[{"type":"image","source":{"data":"x"}}]}]}}}})",
                 "!content.data.message.content: Invalid input");
        parseRow(
            "user line content as number",
            R"({"role":"agent","content":{"type":"output","data":{"type":"user","message":{"role":"user","content":5}}}})",
            "!content.data.message.content: Invalid input");
        // This system line carries no message, yet its isSidechain is still checked for type.
        parseRow(
            "common field of wrong type",
            R"({"role":"agent","content":{"type":"output","data":{"type":"system","isSidechain":"yes"}}})",
            "!content.data.isSidechain: Expected boolean, received string");
        parseRow("summary without text",
                 R"({"role":"agent","content":{"type":"output","data":{"type":"summary"}}})",
                 "!content.data.summary: Required");
        parseRow(
            "switch to an unknown mode",
            R"({"role":"agent","content":{"type":"event","id":"e","data":{"type":"switch","mode":"away"}}})",
            "!content.data.mode: Invalid enum value. Expected 'local' | 'remote', received 'away'");
        // output is a bare number here and draws no complaint; the missing callId is what gets
        // reported.
        parseRow(
            "codex result without call id",
            R"({"role":"agent","content":{"type":"codex","data":{"type":"tool-call-result","output":1,"id":"i"}}})",
            "!content.data.callId: Required");
        // Unlike "later" in the meta table, the members extra and other survive parsing, so the
        // input and the expected text are the same.
        parseRow(
            "thinking keeps its extra members",
            R"({"role":"agent","content":{"type":"output","data":{"type":"assistant","uuid":"u","message":{"role":"assistant",
                "model":"m","content":[{"type":"thinking","thinking":"t","extra":1},{"type":"redacted_thinking","other":2}]}}}})",
            R"({"role":"agent","content":{"type":"output","data":{"type":"assistant","uuid":"u","message":{"role":"assistant",
                "model":"m","content":[{"type":"thinking","thinking":"t","extra":1},{"type":"redacted_thinking","other":2}]}}}})");
        // The checks reach into usage: its two token counts pass, and the number in service_tier
        // is refused.
        parseRow(
            "usage service tier as number",
            R"({"role":"agent","content":{"type":"output","data":{"type":"assistant","message":{"role":"assistant","model":"m",
                "content":[],"usage":{"input_tokens":1,"output_tokens":1,"service_tier":1}}}}})",
            "!content.data.message.usage.service_tier: Expected string, received number");
    }
    void rawRecord() { verifyParseRow(tandry::RawRecordSchema()); }
};

QTEST_GUILESS_MAIN(TestMessageSchemas)
#include "test_message_schemas.moc"
