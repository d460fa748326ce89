// Reads opened session records straight into messages: one simdjson parse per record, the record schemas'
// checks run on the parsed document, and the typed message built from it. The rules mirror RawRecordSchema()
// and its parts (message_schemas.cpp) field by field; a record that breaks any of them gives no message, like
// a failed schema parse. Of duplicate keys the last counts, as with QJsonDocument.
#include "encryption/encoding.h"
#include "encryption/json.h"
#include "encryption/json_dom.h"
#include "encryption/json_text.h"
#include "encryption/normalized_message.h"

#include <simdjson.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace tandry {

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;
using Value = std::optional<element>; // absent when the key is not there

// ---- reading values ----

Value field(object o, std::string_view key) {
    // The scan runs to the end instead of stopping at the first match, which is what lets the last
    // duplicate win: {"a":1,"a":2} gives 2. A missing key leaves the result absent, which is not
    // the same as a key holding null.
    Value found;
    for (const auto& member : o) {
        if (member.key == key)
            found = member.value;
    }
    return found;
}

// Anything but an object has no fields, so callers may ask a list item or a tool input for a key
// without testing its type first; the absent result then fails a check such as textField().
Value field(element e, std::string_view key) {
    return e.type() == element_type::OBJECT ? field(e.get_object().value_unsafe(), key) : Value();
}

bool isString(const Value& v) {
    return v && v->type() == element_type::STRING;
}
bool isNull(const Value& v) {
    return v && v->type() == element_type::NULL_VALUE;
}
bool isObject(const Value& v) {
    return v && v->type() == element_type::OBJECT;
}
bool isArray(const Value& v) {
    return v && v->type() == element_type::ARRAY;
}
bool isNumber(const Value& v) {
    if (!v)
        return false;
    const element_type type = v->type();
    return type == element_type::INT64 || type == element_type::UINT64 || type == element_type::DOUBLE;
}
bool isTrue(const Value& v) {
    return v && v->type() == element_type::BOOL && v->get_bool().value_unsafe();
}

// Empty both for an empty string and for a value that is no string, so a check that must tell
// these apart calls isString() as well.
std::string_view view(const Value& v) {
    return isString(v) ? v->get_string().value_unsafe() : std::string_view();
}

QString text(const Value& v) {
    const std::string_view s = view(v);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::optional<QString> optionalText(const Value& v) {
    return isString(v) ? std::optional(text(v)) : std::nullopt;
}

// Integers are converted to double here, so a timestamp passes whether it was written 5 or 5.0.
// Zero stands for a missing or non-numeric value; validation comes first where that matters.
double number(const Value& v) {
    return isNumber(v) ? v->get_double().value_unsafe() : 0;
}

// The value must be present and already known to be an object: neither the optional nor simdjson's
// error code is checked. The same holds for asArray() with lists.
object asObject(const Value& v) {
    return v->get_object().value_unsafe();
}
array asArray(const Value& v) {
    return v->get_array().value_unsafe();
}

// The compact JSON text of a value, or of a member as `"key":value` with its key escaped where it needs it.
template <typename Part> QByteArray compact(Part part) {
    simdjson::internal::string_builder<> builder;
    builder.append(part);
    const std::string_view out = builder.str();
    return QByteArray(out.data(), qsizetype(out.size()));
}

// Strings take their own path because fromCompactText() must not be given one. An absent value
// becomes undefined, while a JSON null is kept as the text null, so the two stay distinct for
// whoever shows the value.
RawJson raw(const Value& v) {
    if (!v)
        return RawJson();
    if (isString(v)) {
        const std::string_view s = view(v);
        return RawJson::fromUtf8String(QByteArray(s.data(), qsizetype(s.size())));
    }
    return RawJson::fromCompactText(compact(*v));
}

// ---- the schema rules ----

bool textField(const Value& v) {
    return isString(v);
}
// Optional means the key may be missing but not null; the nullish checks below accept null too.
// Swapping one for the other changes which records are rejected.
bool optionalTextField(const Value& v) {
    return !v || isString(v);
}
bool nullishTextField(const Value& v) {
    return !v || isNull(v) || isString(v);
}
bool nullishBoolField(const Value& v) {
    return !v || isNull(v) || v->type() == element_type::BOOL;
}
template <typename Choices> bool oneOf(const Value& v, const Choices& choices) {
    if (!isString(v))
        return false;
    for (std::string_view choice : choices) {
        if (view(v) == choice)
            return true;
    }
    return false;
}
// A braced list cannot be deduced by the template above, hence this overload. The explicit
// template argument in the call matters: without it, overload resolution would pick this function
// again and recurse without end.
bool oneOf(const Value& v, std::initializer_list<std::string_view> choices) {
    return oneOf<std::initializer_list<std::string_view>>(v, choices);
}
bool textList(const Value& v) {
    if (!isArray(v))
        return false;
    for (element item : asArray(v)) {
        if (item.type() != element_type::STRING)
            return false;
    }
    return true;
}
// An empty list passes, since no item fails the check; what an empty list then shows is decided by
// the code that builds the message.
template <typename Check> bool listOf(const Value& v, Check check) {
    if (!isArray(v))
        return false;
    for (element item : asArray(v)) {
        if (!check(item))
            return false;
    }
    return true;
}

constexpr std::string_view kPermissionModes[] = {
    "default", "acceptEdits", "bypassPermissions", "plan", "read-only", "safe-yolo", "yolo"};
constexpr std::string_view kEfforts[] = {"low", "medium", "high", "xhigh", "max"};
constexpr std::string_view kDecisions[] = {"approved", "approved_for_session", "denied", "abort"};

// Appends `"key":value` to a JSON object being written; `key` is one of ours, with nothing to escape.
void member(QByteArray& out, std::string_view key, const QByteArray& value) {
    // The object being written starts as a lone "{", so a size of 1 means no member yet and no
    // comma: "{" grows to {"a":1 and then to {"a":1,"b":2. The caller adds the closing brace.
    out.append(out.size() > 1 ? ",\"" : "\"").append(key.data(), qsizetype(key.size())).append("\":");
    out.append(value);
}

// MessageMetaSchema(): a closed object; the cleaned copy keeps the named keys that are present.
std::optional<RawJson> meta(const Value& v) {
    if (!isObject(v))
        return std::nullopt;
    const object o = asObject(v);
    const Value permissionMode = field(o, "permissionMode");
    const Value effort = field(o, "effort");
    // Both values are checked here, so the keep() calls below pass true for them. A null effort is
    // accepted, a null permissionMode is not.
    if (!(!permissionMode || oneOf(permissionMode, kPermissionModes)) ||
        !(!effort || isNull(effort) || oneOf(effort, kEfforts)))
        return std::nullopt;
    QByteArray out("{");
    // Returns whether the key was acceptable, not whether it was written: an absent key writes
    // nothing and still counts as good. A null that passed its check is copied as null.
    const auto keep = [&](std::string_view key, const Value& value, bool valid) {
        if (!valid)
            return false;
        if (value)
            member(out, key, compact(*value));
        return true;
    };
    const auto keepText = [&](std::string_view key) {
        const Value value = field(o, key);
        return keep(key, value, optionalTextField(value));
    };
    const auto keepNullishText = [&](std::string_view key) {
        const Value value = field(o, key);
        return keep(key, value, nullishTextField(value));
    };
    const auto keepNullishTextList = [&](std::string_view key) {
        const Value value = field(o, key);
        return keep(key, value, !value || isNull(value) || textList(value));
    };
    // The order of this chain is the key order of the cleaned text, whatever order the record
    // used. The first invalid key stops the chain, and the partly written text is thrown away with
    // it.
    const bool valid = keepText("sentFrom") && keep("permissionMode", permissionMode, true) &&
                       keepNullishText("model") && keepNullishText("fallbackModel") &&
                       keepText("modelMode") && keep("effort", effort, true) &&
                       keepNullishText("customSystemPrompt") && keepNullishText("appendSystemPrompt") &&
                       keepNullishTextList("allowedTools") && keepNullishTextList("disallowedTools") &&
                       keepText("displayText");
    if (!valid)
        return std::nullopt;
    out.append('}');
    return RawJson::fromCompactText(std::move(out));
}

// UsageSchema(): an open object; token counts that are not numbers become 0.
std::optional<RawJson> usage(const Value& v) {
    if (!isObject(v))
        return std::nullopt;
    const object o = asObject(v);
    const Value tier = field(o, "service_tier");
    if (!optionalTextField(tier))
        return std::nullopt;
    static constexpr std::string_view counts[] = {"input_tokens", "output_tokens",
                                                  "cache_creation_input_tokens", "cache_read_input_tokens"};
    QByteArray out("{");
    // Copies the keys that have no rule of their own, in the order they came. The counts and the
    // tier are left out here because they are written once below, after their values have been
    // checked or replaced.
    for (const auto& m : o) {
        if (m.key != "service_tier" &&
            std::find(std::begin(counts), std::end(counts), m.key) == std::end(counts))
            out.append(out.size() > 1 ? "," : "").append(compact(m)); // any key, so escaped
    }
    for (std::string_view key : counts) {
        const Value count = field(o, key);
        // Input and output counts are written even when absent, the two cache counts only when the
        // key is there. So {"x":1,"output_tokens":"7"} becomes
        // {"x":1,"input_tokens":0,"output_tokens":0}.
        const bool always = key == counts[0] || key == counts[1];
        if (count || always)
            member(out, key, isNumber(count) ? compact(*count) : QByteArray("0"));
    }
    if (tier)
        member(out, "service_tier", compact(*tier));
    out.append('}');
    return RawJson::fromCompactText(std::move(out));
}

// Has to pass before permissions() runs, as that function reports no errors: a bad date would
// quietly become 0 and a bad result an empty text. The three optional keys may be missing but not
// null.
bool permissionsValid(const Value& v) {
    if (!isObject(v))
        return false;
    const object o = asObject(v);
    const Value mode = field(o, "mode");
    const Value allowed = field(o, "allowedTools");
    const Value decision = field(o, "decision");
    return isNumber(field(o, "date")) && oneOf(field(o, "result"), {"approved", "denied"}) &&
           optionalTextField(mode) && (!allowed || textList(allowed)) &&
           (!decision || oneOf(decision, kDecisions));
}

// Expects an object that permissionsValid() accepted. An empty allowedTools list stays a set but
// empty list, distinct from a missing one.
ToolResultPermissions permissions(object o) {
    ToolResultPermissions p;
    p.date = number(field(o, "date"));
    p.result = text(field(o, "result"));
    p.mode = optionalText(field(o, "mode"));
    if (const Value allowed = field(o, "allowedTools"); isArray(allowed)) {
        QStringList tools;
        for (element tool : asArray(allowed))
            tools.append(text(tool));
        p.allowedTools = tools;
    }
    p.decision = optionalText(field(o, "decision"));
    return p;
}

// A block of any other type is invalid, and through listOf() that rejects the whole record rather
// than just this block.
bool resultBlockValid(element block) {
    const Value type = field(block, "type");
    if (view(type) == "text" && isString(type))
        return textField(field(block, "text"));
    if (view(type) == "image" && isString(type)) {
        const Value source = field(block, "source");
        if (!isObject(source))
            return false;
        const object s = asObject(source);
        // Only the source's type is required. Whether data or url is given is not checked, so an
        // image block may carry both or neither.
        return textField(field(s, "type")) && optionalTextField(field(s, "media_type")) &&
               optionalTextField(field(s, "data")) && optionalTextField(field(s, "url"));
    }
    return false;
}

// ContentItemSchema().
bool contentItemValid(element item) {
    if (item.type() != element_type::OBJECT)
        return false;
    const object o = item.get_object().value_unsafe();
    const Value typeValue = field(o, "type");
    if (!isString(typeValue))
        return false;
    const std::string_view type = view(typeValue);
    if (type == "text")
        return textField(field(o, "text"));
    // The input is not checked: a tool may take any JSON value or none, and assistant() keeps what
    // is there through raw().
    if (type == "tool_use")
        return textField(field(o, "id")) && textField(field(o, "name"));
    if (type == "tool_result") {
        const Value content = field(o, "content");
        const Value isError = field(o, "is_error");
        const Value perms = field(o, "permissions");
        // Content must be a text or a list of result blocks; toolResultContent() relies on this
        // when it treats whatever is not a string as a list.
        return textField(field(o, "tool_use_id")) &&
               (isString(content) || listOf(content, resultBlockValid)) &&
               (!isError || isError->type() == element_type::BOOL) && (!perms || permissionsValid(perms));
    }
    // Thinking items are validated although assistant() shows none of them, because one malformed
    // item makes the whole line invalid, like any other item.
    if (type == "thinking")
        return optionalTextField(field(o, "thinking")) && optionalTextField(field(o, "signature"));
    if (type == "redacted_thinking")
        return optionalTextField(field(o, "data"));
    return false;
}

// Tells whether a tool-use result has nothing to show. Absent, null, "", [] and {} are empty;
// numbers and booleans are not, so 0 and false count as real results.
bool isEmptyValue(const Value& v) {
    if (!v)
        return true;
    switch (v->type()) {
    case element_type::NULL_VALUE:
        return true;
    case element_type::STRING:
        return view(v).empty();
    case element_type::ARRAY:
        return asArray(v).size() == 0;
    case element_type::OBJECT:
        return asObject(v).size() == 0;
    default:
        return false;
    }
}

// The cleaned copy of a valid list of result blocks: closed objects keep only their named keys.
QByteArray cleanedBlocks(array blocks) {
    QByteArray out("[");
    for (element block : blocks) {
        if (out.size() > 1)
            out.append(',');
        QByteArray item("{");
        // A text block keeps just its type and text: {"type":"text","text":"a","x":1} becomes
        // {"type":"text","text":"a"}. Dereferencing the field is allowed because
        // resultBlockValid() required it.
        if (view(field(block, "type")) == "text") {
            member(item, "type", "\"text\"");
            member(item, "text", compact(*field(block, "text")));
        } else {
            member(item, "type", "\"image\"");
            // The source is copied whole, with any further keys it holds; only the block around it
            // is reduced.
            member(item, "source", compact(*field(block, "source")));
        }
        out.append(item).append('}');
    }
    return out.append(']');
}

// What a tool result shows: the line's own tool-use result when there is one, else the item's content,
// reduced to its first text unless it carries an image.
RawJson toolResultContent(const Value& content, const Value& toolUseResult) {
    if (!isEmptyValue(toolUseResult))
        return raw(toolUseResult);
    if (isString(content))
        return raw(content);
    const array blocks = asArray(content);
    // One image anywhere keeps the full list, texts included, so that the picture and its captions
    // stay together and in order.
    for (element block : blocks) {
        if (view(field(block, "type")) == "image")
            return RawJson::fromCompactText(cleanedBlocks(blocks));
    }
    // Without an image only the first text survives: blocks with the texts "a" and "b" give "a".
    // The size test guards the unchecked access to block 0.
    if (blocks.size() > 0) {
        const element first = blocks.at(0).value_unsafe();
        if (view(field(first, "type")) == "text")
            return raw(field(first, "text"));
    }
    // An empty list of blocks ends up here as an empty string value, not as undefined, so the
    // result still has content of a known kind.
    return RawJson::fromUtf8String(QByteArray());
}

// ---- records ----

// One alternative of a union told apart by "type": the object and its type text.
struct Variant {
    object fields;
    Value type;
};

// Nullopt covers a missing value, a non-object and a type that is not a string alike; callers
// treat all three as an invalid record. Whether the type is a known one is left to them.
std::optional<Variant> variantOf(const Value& v) {
    if (!isObject(v))
        return std::nullopt;
    const object o = asObject(v);
    Value type = field(o, "type");
    if (!isString(type))
        return std::nullopt;
    return Variant{o, std::move(type)};
}

// Walks one parsed record from its role down to its content and fills in the message it was given,
// which already holds the id, local id and creation time. Each step returns nullopt as soon as a
// rule breaks or nothing is to be shown. On success the message is moved out, so a reader serves a
// single record() call.
class Reader {
public:
    explicit Reader(NormalizedMessage message)
        : message_(std::move(message)) {}

    std::optional<NormalizedMessage> record(element root) {
        if (root.type() != element_type::OBJECT)
            return std::nullopt;
        const object o = root.get_object().value_unsafe();
        const Value role = field(o, "role");
        if (!isString(role))
            return std::nullopt;
        const Value metaValue = field(o, "meta");
        std::optional<RawJson> cleanedMeta;
        // A missing meta is fine, but one that is present and invalid, null included, rejects the
        // record. The assignment inside the condition keeps the cleaned copy for the branch that
        // follows.
        if (metaValue && !(cleanedMeta = meta(metaValue)))
            return std::nullopt;
        if (view(role) == "user")
            return user(o, std::move(cleanedMeta));
        if (view(role) == "agent")
            return agent(o, std::move(cleanedMeta));
        return std::nullopt;
    }

private:
    NormalizedMessage message_;

    std::optional<NormalizedMessage> user(object o, std::optional<RawJson> cleanedMeta) {
        const Value content = field(o, "content");
        if (!isObject(content))
            return std::nullopt;
        // The content is an object with type "text", not a bare string; any other type is
        // rejected. Images and files sit beside the content on the record itself.
        const Value type = field(asObject(content), "type");
        const Value body = field(asObject(content), "text");
        if (!(isString(type) && view(type) == "text") || !isString(body))
            return std::nullopt;
        UserContent user;
        user.text = text(body);
        // Absent images leave the field unset, while an empty list sets it to an empty list. All
        // items are checked before any is converted, since text() would turn a missing part into
        // an empty string.
        if (const Value images = field(o, "images")) {
            if (!listOf(images, [](element image) {
                    return textField(field(image, "mimeType")) && textField(field(image, "data"));
                }))
                return std::nullopt;
            QList<ImageAttachment> list;
            for (element image : asArray(images))
                list.append({text(field(image, "mimeType")), text(field(image, "data"))});
            user.images = list;
        }
        if (const Value files = field(o, "files")) {
            if (!listOf(files, [](element file) {
                    return textField(field(file, "name")) && textField(field(file, "mimeType")) &&
                           textField(field(file, "data"));
                }))
                return std::nullopt;
            QList<FileAttachment> list;
            for (element file : asArray(files))
                list.append(
                    {text(field(file, "name")), text(field(file, "mimeType")), text(field(file, "data"))});
            user.files = list;
        }
        message_.meta = std::move(cleanedMeta);
        message_.content = std::move(user);
        return std::move(message_);
    }

    std::optional<NormalizedMessage> agent(object o, std::optional<RawJson> cleanedMeta) {
        const Value content = field(o, "content");
        if (!isObject(content))
            return std::nullopt;
        const object c = asObject(content);
        const Value type = field(c, "type");
        const Value data = field(c, "data");
        if (!isString(type))
            return std::nullopt;
        // Events return before the meta is stored, so an event message has none even when the
        // record carried a valid one. The event's id must be a text but is not kept; the message
        // goes by the server id.
        if (view(type) == "event") {
            if (!textField(field(c, "id")))
                return std::nullopt;
            return event(data);
        }
        // Stored before the kind of line is known. That does no harm on failure, because a nullopt
        // return drops the whole message, and userLine() clears it again for plain text.
        message_.meta = std::move(cleanedMeta);
        if (view(type) == "codex")
            return codex(data);
        if (view(type) == "output")
            return outputLine(data);
        return std::nullopt;
    }

    // CompanionEventSchema().
    std::optional<NormalizedMessage> event(const Value& data) {
        const std::optional<Variant> variant = variantOf(data);
        if (!variant)
            return std::nullopt;
        const auto [o, type] = *variant;
        CompanionEvent event;
        event.type = text(type);
        // This view points into the parsed document rather than into a copy, so the document has
        // to outlive the reading.
        const std::string_view kind = view(type);
        if (kind == "switch") {
            const Value mode = field(o, "mode");
            if (!oneOf(mode, {"local", "remote"}))
                return std::nullopt;
            event.mode = text(mode);
        } else if (kind == "message") {
            const Value message = field(o, "message");
            if (!isString(message))
                return std::nullopt;
            event.message = text(message);
        } else if (kind == "limit-reached") {
            const Value endsAt = field(o, "endsAt");
            if (!isNumber(endsAt))
                return std::nullopt;
            // Each kind fills only its own field of the event; the others keep their defaults, so
            // a reader must look at the type before using mode, message or endsAt.
            event.endsAt = number(endsAt);
        } else if (kind != "ready") {
            return std::nullopt;
        }
        message_.content = std::move(event);
        return std::move(message_);
    }

    // CodexItemSchema().
    std::optional<NormalizedMessage> codex(const Value& data) {
        const std::optional<Variant> variant = variantOf(data);
        if (!variant)
            return std::nullopt;
        const auto [o, type] = *variant;
        const std::string_view kind = view(type);
        AgentContent content;
        if (kind == "reasoning" || kind == "message") {
            const Value message = field(o, "message");
            if (!isString(message))
                return std::nullopt;
            // These items have no id of their own that is read, so the server message id serves as
            // the uuid. Reasoning and plain messages become the same kind of text item.
            content.items.emplace_back(NormalizedText{text(message), message_.id, std::nullopt});
        } else if (kind == "tool-call" || kind == "tool-call-result") {
            const Value callId = field(o, "callId");
            const Value id = field(o, "id");
            if (!isString(callId) || !isString(id))
                return std::nullopt;
            if (kind == "tool-call") {
                const Value name = field(o, "name");
                if (!isString(name))
                    return std::nullopt;
                QString toolName = text(name);
                // Only an empty name is replaced; a missing one or one that is not a text has
                // already rejected the record.
                if (toolName.isEmpty())
                    toolName = QStringLiteral("unknown");
                content.items.emplace_back(NormalizedToolCall{text(callId), toolName, raw(field(o, "input")),
                                                              std::nullopt, text(id), std::nullopt});
            } else {
                // The output may be any value or absent, in which case the content is undefined.
                // No error flag or permissions are read for this kind, hence false and nullopt.
                content.items.emplace_back(NormalizedToolResult{text(callId), raw(field(o, "output")), false,
                                                                text(id), std::nullopt, std::nullopt});
            }
        } else {
            return std::nullopt;
        }
        message_.content = std::move(content);
        return std::move(message_);
    }

    // AgentOutputLineSchema(), then what the user sees of the line.
    std::optional<NormalizedMessage> outputLine(const Value& data) {
        const std::optional<Variant> variant = variantOf(data);
        if (!variant)
            return std::nullopt;
        const auto [line, type] = *variant;
        const Value isSidechain = field(line, "isSidechain");
        const Value isCompactSummary = field(line, "isCompactSummary");
        const Value isMeta = field(line, "isMeta");
        const Value uuid = field(line, "uuid");
        const Value parent = field(line, "parentUuid");
        // These keys are shared by all kinds of line, and null counts as missing for each of them,
        // unlike the optional fields of content items.
        if (!nullishBoolField(isSidechain) || !nullishBoolField(isCompactSummary) ||
            !nullishBoolField(isMeta) || !nullishTextField(uuid) || !nullishTextField(parent))
            return std::nullopt;
        const std::string_view kind = view(type);
        if (kind == "system" || kind == "result")
            return std::nullopt; // valid, but never shown
        if (kind == "summary")
            return std::nullopt; // valid when its summary is text; never shown either way
        if (kind != "assistant" && kind != "user")
            return std::nullopt;
        if (!nullishTextField(field(line, "parent_tool_use_id")))
            return std::nullopt;
        const Value body = field(line, "message");
        if (!isObject(body))
            return std::nullopt;
        const object m = asObject(body);
        const Value role = field(m, "role");
        const Value content = field(m, "content");
        // The message's role must repeat the line's type: a "user" line around an "assistant"
        // message is rejected.
        if (!isString(role) || view(role) != kind)
            return std::nullopt;
        // A null or missing flag counts as false, so a line is hidden only by an explicit true.
        const bool hidden = isTrue(isMeta) || isTrue(isCompactSummary);
        const std::optional<QString> uuidText = optionalText(uuid);
        const std::optional<QString> parentText = optionalText(parent);
        if (kind == "assistant") {
            const Value usageValue = field(m, "usage");
            std::optional<RawJson> cleanedUsage;
            // A missing usage is accepted, but one that is present has to be valid, null being
            // invalid. The cleaned copy is made within the check and handed on below.
            if (!isString(field(m, "model")) || !listOf(content, contentItemValid) ||
                (usageValue && !(cleanedUsage = usage(usageValue))))
                return std::nullopt;
            // The line is valid at this point but has no place in the conversation: it is marked
            // as hidden, or it has no uuid that its items could carry.
            if (hidden || !uuidText)
                return std::nullopt;
            return assistant(asArray(content), *uuidText, parentText, std::move(cleanedUsage),
                             isTrue(isSidechain));
        }
        // Unlike an assistant line, a user line may hold its content as a bare string, which
        // userLine() treats as typed text or as a sub-agent's prompt.
        if (!isString(content) && !listOf(content, contentItemValid))
            return std::nullopt;
        if (hidden || !uuidText)
            return std::nullopt;
        // The tool-use result belongs to the line, not to an item, and is passed on unchecked
        // since any JSON value is accepted for it.
        return userLine(content, field(line, "toolUseResult"), *uuidText, parentText, isTrue(isSidechain));
    }

    std::optional<NormalizedMessage> assistant(array items, const QString& uuid,
                                               const std::optional<QString>& parent,
                                               std::optional<RawJson> usage, bool isSidechain) {
        AgentContent content;
        // One line can give several items, in their order, all with the line's uuid and parent. So
        // a uuid alone does not identify an item; a text and a tool call may share it.
        for (element item : items) {
            const std::string_view type = view(field(item, "type"));
            if (type == "text") {
                content.items.emplace_back(NormalizedText{text(field(item, "text")), uuid, parent});
            } else if (type == "tool_use") {
                const Value input = field(item, "input");
                // The description is lifted out of the input for display and also stays inside it.
                // An input that is no object, or a description that is no text, simply gives none.
                content.items.emplace_back(NormalizedToolCall{
                    text(field(item, "id")), text(field(item, "name")), raw(input),
                    input ? optionalText(field(*input, "description")) : std::nullopt, uuid, parent});
            }
        }
        // A line with nothing but thinking ends here and shows no message, and its usage goes with
        // it.
        if (content.items.empty())
            return std::nullopt;
        content.usage = std::move(usage);
        message_.isSidechain = isSidechain;
        message_.content = std::move(content);
        return std::move(message_);
    }

    std::optional<NormalizedMessage> userLine(const Value& body, const Value& toolUseResult,
                                              const QString& uuid, const std::optional<QString>& parent,
                                              bool isSidechain) {
        if (isString(body)) {
            // agent() has already stored the record's meta; a message made from plain text in an
            // output line does not carry it. Tool results, further down, keep theirs.
            message_.meta.reset();
            if (isSidechain) {
                message_.isSidechain = true;
                // In a sub-agent thread the text is the prompt that opened it, so it becomes an
                // agent item instead of something the user wrote. The item has no parent field, so
                // the parent uuid is not carried over.
                message_.content = AgentContent{{NormalizedSidechain{uuid, text(body)}}, std::nullopt};
            } else {
                message_.content = UserContent{text(body), std::nullopt, std::nullopt};
            }
            return std::move(message_);
        }
        AgentContent content;
        for (element item : asArray(body)) {
            // Only tool results are taken from a list; texts and other valid items are passed
            // over. If none is left the message is still returned, with an empty item list, where
            // assistant() would give nullopt.
            if (view(field(item, "type")) != "tool_result")
                continue;
            const Value perms = field(item, "permissions");
            // When the line has a non-empty tool-use result, every tool result in it shows that
            // same value, each under its own call id.
            content.items.emplace_back(NormalizedToolResult{
                text(field(item, "tool_use_id")), toolResultContent(field(item, "content"), toolUseResult),
                isTrue(field(item, "is_error")), uuid, parent,
                perms ? std::optional(permissions(asObject(perms))) : std::nullopt});
        }
        message_.isSidechain = isSidechain;
        message_.content = std::move(content);
        return std::move(message_);
    }
};

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape starting at `at`, or -1.
int escapedUnit(const QByteArray& text, qsizetype at) {
    // The length test comes first, so a position at or past the end is allowed;
    // replaceLoneSurrogates() depends on that when it looks six characters ahead for a second
    // half.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    int unit = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Qt's writer keeps half of a surrogate pair as a "\uD8xx" escape, which no UTF-8 text can hold; it becomes
// U+FFFD, as it does wherever such text is shown.
QByteArray replaceLoneSurrogates(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out.append(text[i]);
            continue;
        }
        const int unit = escapedUnit(text, i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const int low = escapedUnit(text, i + 6);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.append(text.mid(i, 12));
                i += 11;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            out.append("\\ufffd");
            i += 5;
            continue;
        }
        out.append(text[i]).append(text[i + 1]); // any other escape, kept whole
        ++i;
    }
    return out;
}

// Qt's writer spells a double below 1e21 in full, so an integer read past 64 bits comes back as a run of
// digits simdjson cannot hold; such a run gets ".0" and reads as the double it already is.
QByteArray markWideIntegers(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Digits inside strings are left alone. The character after a backslash is copied along
        // with it, so an escaped quote does not end the string early.
        if (inString) {
            out.append(c);
            if (c == '\\' && i + 1 < text.size())
                out.append(text[++i]);
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        // Outside strings, a digit or a minus sign can only begin a number in valid JSON, so
        // everything else is copied through, the opening quote included.
        if (c != '-' && (c < '0' || c > '9')) {
            out.append(c);
            continue;
        }
        qsizetype end = i + 1;
        // The cast to uchar is needed because isdigit() is undefined for negative values, which
        // bytes above 127 have where char is signed.
        while (end < text.size() && (std::isdigit(uchar(text[end])) ||
                                     std::string_view(".eE+-").find(text[end]) != std::string_view::npos))
            ++end;
        const std::string_view number(text.constData() + i, size_t(end - i));
        out.append(number.data(), qsizetype(number.size()));
        if (number.find_first_of(".eE") == std::string_view::npos) {
            std::uint64_t magnitude = 0;
            // The sign is cut off because from_chars() accepts none for an unsigned type; the
            // range of negative numbers is tested separately below.
            const std::string_view digits = number.substr(number.front() == '-' ? 1 : 0);
            const auto [rest, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
            // 18446744073709551615 still fits, while 18446744073709551616 is out of range and gets
            // ".0". A negative number may reach 2^63 in magnitude, so -9223372036854775808 fits
            // and -9223372036854775809 does not.
            const bool fits =
                error == std::errc() && (number.front() != '-' || magnitude <= std::uint64_t(1) << 63);
            if (!fits)
                out.append(".0");
        }
        // Steps back by one since the loop increments again; otherwise the comma or bracket after
        // the number would be lost.
        i = end - 1;
    }
    return out;
}

// Parses `bytes` as decrypted record text. The common case is one simdjson parse of the bytes as they are.
// Otherwise the text is read the way a script engine reads decrypted text (invalid UTF-8 replaced, Unicode
// white space trimmed); and what simdjson still rejects but a general JSON reader takes (integers past 64
// bits, half surrogate pairs), or takes otherwise (numbers below the smallest normal double), goes once
// through Qt's reader and back to text. Rare, and never on the common path.
//
// Each parse is bounded so that simdjson takes no deeper nesting than the reader it stands in for: bytes it
// takes as they are are read by QJsonDocument directly (1024 levels), a repaired text by the general reader
// (jsondom::deepestNesting). What Qt's reader gave back holds at most 1024 levels and must be taken whole.
bool parse(QByteArrayView bytes, element& root) {
    if (bytes.isEmpty())
        return false;
    // A successful parse is still turned down when the record holds a tiny number, since Qt's
    // reader may give that number another value.
    if (jsondom::parseBounded<jsondom::deepestNesting + 1>(bytes, root) && !jsondom::hasTinyNumber(root))
        return true;
    const QByteArray repaired = encodeUTF8(trimScriptWhiteSpace(decodeUTF8(bytes)));
    if (repaired.isEmpty())
        return false;
    if (jsondom::parseBounded<jsondom::deepestNesting>(repaired, root) && !jsondom::hasTinyNumber(root))
        return true;
    // Starts again from the original bytes, not from the repaired text, so this reader applies its
    // own decoding.
    const std::optional<QJsonValue> general = parseJsonPlaintext(bytes);
    if (!general)
        return false;
    const QByteArray rewritten = markWideIntegers(replaceLoneSurrogates(toJson(*general)));
    // Tiny numbers are not looked for again: the text now holds what Qt's reader made of them, and
    // another test could turn the record away for good.
    return jsondom::parseBounded<jsondom::deepestNesting + 2>(rewritten, root);
}

} // namespace

RecordReading readRecordText(const QString& id, const std::optional<QString>& localId, double createdAt,
                             QByteArrayView plaintext) {
    element root;
    if (!parse(plaintext, root))
        return {};
    // Null parses well but is reported as unreadable. Any other value, such as a bare "x", counts
    // as readable and just gives no message, because record() accepts objects only.
    if (root.type() == element_type::NULL_VALUE)
        return {};
    NormalizedMessage message;
    message.id = id;
    message.localId = localId;
    message.createdAt = createdAt;
    // Readable is set whatever the reader returns, so a record that breaks a schema rule is not
    // mistaken for one that failed to open.
    return {true, Reader(std::move(message)).record(root)};
}

} // namespace tandry
