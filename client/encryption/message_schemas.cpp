/*
 * Declares the shapes that decrypted session records must have, as nested schemas. RawRecordSchema
 * is the outermost: it picks a branch by role, and the agent branch leads through
 * AgentContentSchema to the schemas for output lines, companion events and codex items. Each
 * schema is a function-local static, so it is built on first call and a schema that uses another
 * triggers that one's construction in time.
 */
#include "encryption/message_schemas.h"

namespace tandry {

using namespace schema;

const Schema& MessageMetaSchema() {
    // permissionMode and effort are closed lists, so a new mode has to be added here before
    // records carrying it can match.
    static const Schema schema = object({
        {"sentFrom", text().optional()},
        {"permissionMode",
         oneOf({"default", "acceptEdits", "bypassPermissions", "plan", "read-only", "safe-yolo", "yolo"})
             .optional()},
        {"model", text().nullish()},
        {"fallbackModel", text().nullish()},
        {"modelMode", text().optional()},
        {"effort", oneOf({"low", "medium", "high", "xhigh", "max"}).nullish()},
        {"customSystemPrompt", text().nullish()},
        {"appendSystemPrompt", text().nullish()},
        {"allowedTools", list(text()).nullish()},
        {"disallowedTools", list(text()).nullish()},
        {"displayText", text().optional()},
    });
    return schema;
}

const Schema& UsageSchema() {
    // For the two cache counts the fallback sits inside optional(): a missing count is left to
    // optional(), a value that is not a number to orElse(0).
    static const Schema schema = openObject({
        {"input_tokens", number().orElse(0)},
        {"cache_creation_input_tokens", number().orElse(0).optional()},
        {"cache_read_input_tokens", number().orElse(0).optional()},
        {"output_tokens", number().orElse(0)},
        {"service_tier", text().optional()},
    });
    return schema;
}

const Schema& ContentItemSchema() {
    // The lambda runs once, when the static is initialised, and lets the nested parts have local
    // names.
    static const Schema schema = [] {
        // Blocks allowed when a tool result's content is a list. This union is narrower than the
        // content items below and does not refer back to them, so the schema is not recursive.
        const Schema resultBlock =
            discriminatedUnion("type", {
                                           {"text", object({{"text", text()}})},
                                           {"image", object({{"source", openObject({
                                                                            {"type", text()},
                                                                            {"media_type", text().optional()},
                                                                            {"data", text().optional()},
                                                                            {"url", text().optional()},
                                                                        })}})},
                                       });
        // date and result are required. result is only approved or denied, while decision can also
        // tell a one-time approval from one for the session.
        const Schema permissions = object({
            {"date", number()},
            {"result", oneOf({"approved", "denied"})},
            {"mode", text().optional()},
            {"allowedTools", list(text()).optional()},
            {"decision", oneOf({"approved", "approved_for_session", "denied", "abort"}).optional()},
        });
        // A tool result's content may be a plain string or a list of blocks, so readers must
        // handle both. The two thinking kinds require nothing beyond type:
        // {"type":"redacted_thinking"} matches.
        return discriminatedUnion(
            "type",
            {
                {"text", object({{"text", text()}})},
                {"tool_use", object({{"id", text()}, {"name", text()}, {"input", any()}})},
                {"tool_result", object({
                                    {"tool_use_id", text()},
                                    {"content", unionOf({text(), list(resultBlock)})},
                                    {"is_error", boolean().optional()},
                                    {"permissions", permissions.optional()},
                                })},
                {"thinking", openObject({{"thinking", text().optional()}, {"signature", text().optional()}})},
                {"redacted_thinking", openObject({{"data", text().optional()}})},
            });
    }();
    return schema;
}

const Schema& AgentOutputLineSchema() {
    static const Schema schema = [] {
        // Fields shared by all five line types. They are all nullish, so {"type":"system"} is
        // already a complete line.
        const Fields common = {
            {"isSidechain", boolean().nullish()}, {"isCompactSummary", boolean().nullish()},
            {"isMeta", boolean().nullish()},      {"uuid", text().nullish()},
            {"parentUuid", text().nullish()},
        };
        // This call may build the ContentItemSchema static while this one is still being built.
        // The dependencies must stay free of cycles, because re-entering a static's initialiser is
        // undefined behaviour in C++.
        const Schema items = list(ContentItemSchema());
        const Fields assistant = {
            {"message", object({
                            {"role", literal("assistant")},
                            {"model", text()},
                            {"content", items},
                            {"usage", UsageSchema().optional()},
                        })},
            {"parent_tool_use_id", text().nullish()},
        };
        // Unlike an assistant message, whose content must be a list, a user message may hold plain
        // text. toolUseResult can have any shape, so code that reads it must check the type
        // itself.
        const Fields user = {
            {"message", object({{"role", literal("user")}, {"content", unionOf({text(), items})}})},
            {"parent_tool_use_id", text().nullish()},
            {"toolUseResult", any()},
        };
        // system and result lines use the shared fields alone; summary adds a required text, and
        // the last two add their message.
        return discriminatedUnion("type", {
                                              {"system", object(common)},
                                              {"result", object(common)},
                                              {"summary", object(Fields{{"summary", text()}} + common)},
                                              {"assistant", object(assistant + common)},
                                              {"user", object(user + common)},
                                          });
    }();
    return schema;
}

const Schema& CompanionEventSchema() {
    // The payload key depends on the type: mode, message or endsAt, and none for ready.
    // toJsonObject writes events back with these same keys, so a new event type needs a change in
    // both places.
    static const Schema schema =
        discriminatedUnion("type", {
                                       {"switch", object({{"mode", oneOf({"local", "remote"})}})},
                                       {"message", object({{"message", text()}})},
                                       {"limit-reached", object({{"endsAt", number()}})},
                                       {"ready", object({})},
                                   });
    return schema;
}

const Schema& CodexItemSchema() {
    // callId appears on both a tool call and its result, so the two can be paired. input and
    // output are not constrained.
    static const Schema schema = discriminatedUnion(
        "type",
        {
            {"reasoning", object({{"message", text()}})},
            {"message", object({{"message", text()}})},
            {"tool-call", object({{"callId", text()}, {"input", any()}, {"name", text()}, {"id", text()}})},
            {"tool-call-result", object({{"callId", text()}, {"output", any()}, {"id", text()}})},
        });
    return schema;
}

const Schema& AgentContentSchema() {
    // Two levels of type are in play: content.type "output" selects the line schema, and
    // content.data.type, such as "assistant", then selects within it. Only an event needs an id at
    // this level.
    static const Schema schema =
        discriminatedUnion("type", {
                                       {"output", object({{"data", AgentOutputLineSchema()}})},
                                       {"event", object({{"id", text()}, {"data", CompanionEventSchema()}})},
                                       {"codex", object({{"data", CodexItemSchema()}})},
                                   });
    return schema;
}

const Schema& RawRecordSchema() {
    static const Schema schema = [] {
        // User content is one text object, not a list; images and files sit beside it at the top
        // of the record. The smallest match is
        // {"role":"user","content":{"type":"text","text":"hi"}}.
        const Schema user = object({
            {"content", object({{"type", literal("text")}, {"text", text()}})},
            {"images", list(object({{"mimeType", text()}, {"data", text()}})).optional()},
            {"files", list(object({{"name", text()}, {"mimeType", text()}, {"data", text()}})).optional()},
            {"meta", MessageMetaSchema().optional()},
        });
        const Schema agent = object({
            {"content", AgentContentSchema()},
            {"meta", MessageMetaSchema().optional()},
        });
        return discriminatedUnion("role", {{"user", user}, {"agent", agent}});
    }();
    return schema;
}

} // namespace tandry
