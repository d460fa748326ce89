#include "encryption/session_documents.h"

#include "encryption/json_dom.h"
#include "encryption/json_text.h"
#include "encryption/record_schemas.h"

#include <QJsonDocument>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How: simdjson parses the text and the schema's rules run on its document; what passes is written out as
// compact JSON text holding only the kept fields, and Qt's reader turns that text into the QJsonObject the
// store keeps. Qt's reader fills an object's storage in one go, where building the same object by inserting
// value after value costs about four times as much, which was most of what the schema's cleaned copy cost.
namespace tandry {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;
using Value = std::optional<element>; // absent when the key is not there

// The fields a closed object names, each the last member of its key; the others are never looked at.
template <size_t N> std::array<Value, N> fieldsOf(object o, const std::array<std::string_view, N>& names) {
    std::array<Value, N> found;
    for (const auto member : o) {
        const auto at = std::find(names.begin(), names.end(), member.key);
        if (at != names.end())
            found[size_t(at - names.begin())] = member.value;
    }
    return found;
}

// By value: a loop over value_unsafe() of a temporary result would outlive that result.
object objectOf(element e) {
    return e.get_object().value_unsafe();
}
simdjson::dom::array arrayOf(element e) {
    return e.get_array().value_unsafe();
}

bool isText(element e) {
    return e.type() == element_type::STRING;
}
bool isNumber(element e) {
    const element_type type = e.type();
    return type == element_type::INT64 || type == element_type::UINT64 || type == element_type::DOUBLE;
}
bool isBoolean(element e) {
    return e.type() == element_type::BOOL;
}
bool isTextList(element e) {
    if (e.type() != element_type::ARRAY)
        return false;
    for (const element item : arrayOf(e)) {
        if (!isText(item))
            return false;
    }
    return true;
}
template <size_t N> auto isOneOf(const std::array<std::string_view, N>& choices) {
    return [&choices](element e) {
        return isText(e) &&
               std::find(choices.begin(), choices.end(), e.get_string().value_unsafe()) != choices.end();
    };
}

// ---- writing the cleaned text ----

using jsondom::appendCompact;
using jsondom::appendQuoted;

enum class Presence { Required, Optional, Nullish };

// A cleaned object being written to `out`; `ok` turns false at the first field that breaks its rule, and
// what was written is then of no use.
class Cleaned {
public:
    explicit Cleaned(std::string& out)
        : out_(out) {
        out_.push_back('{');
    }

    // The field, kept as it is when `check` passes; absent and null as `presence` allows.
    template <typename Check>
    void keep(std::string_view key, const Value& v, Presence presence, Check check) {
        keepCleaned(key, v, presence, [&](element e, std::string& out) {
            if (!check(e))
                return false;
            appendCompact(out, e);
            return true;
        });
    }

    // A field any JSON value passes: absent stays absent.
    void keepAny(std::string_view key, const Value& v) {
        if (ok_ && v) {
            name(key);
            appendCompact(out_, *v);
        }
    }

    // A field that `write` checks and writes, cleaned (false for a value that fails).
    template <typename Write>
    void keepCleaned(std::string_view key, const Value& v, Presence presence, Write write) {
        if (!ok_)
            return;
        if (!v) {
            ok_ = presence != Presence::Required;
            return;
        }
        name(key);
        if (presence == Presence::Nullish && v->is_null())
            out_.append("null");
        else
            ok_ = write(*v, out_);
    }

    bool finish() {
        out_.push_back('}');
        return ok_;
    }

private:
    std::string& out_;
    bool ok_ = true;
    bool first_ = true;

    void name(std::string_view key) { // one of ours: nothing to escape
        if (!first_)
            out_.push_back(',');
        first_ = false;
        out_.push_back('"');
        out_.append(key);
        out_.append("\":");
    }
};

bool summary(element e, std::string& out) {
    if (e.type() != element_type::OBJECT)
        return false;
    static constexpr std::array<std::string_view, 2> names{"text", "updatedAt"};
    const auto [text, updatedAt] = fieldsOf(objectOf(e), names);
    Cleaned cleaned(out);
    cleaned.keep(names[0], text, Presence::Required, isText);
    cleaned.keep(names[1], updatedAt, Presence::Required, isNumber);
    return cleaned.finish();
}

// MetadataSchema(), field by field.
enum class Kind { Text, Number, TextList, Summary };
struct Rule {
    Kind kind;
    Presence presence;
};
constexpr std::array<std::string_view, 16> kMetadataNames{
    "path",    "host",          "version",   "name",
    "os",      "summary",       "machineId", "claudeSessionId",
    "tools",   "slashCommands", "homeDir",   "sunvelHomeDir",
    "hostPid", "flavor",        "gitBranch", "gitRemote"};
constexpr std::array<Rule, 16> kMetadataRules{{
    {Kind::Text, Presence::Required},
    {Kind::Text, Presence::Required},
    {Kind::Text, Presence::Optional},
    {Kind::Text, Presence::Optional},
    {Kind::Text, Presence::Optional},
    {Kind::Summary, Presence::Optional},
    {Kind::Text, Presence::Optional},
    {Kind::Text, Presence::Optional},
    {Kind::TextList, Presence::Optional},
    {Kind::TextList, Presence::Optional},
    {Kind::Text, Presence::Optional},
    {Kind::Text, Presence::Optional},
    {Kind::Number, Presence::Optional},
    {Kind::Text, Presence::Nullish},
    {Kind::Text, Presence::Nullish},
    {Kind::Text, Presence::Nullish},
}};

bool metadata(element root, std::string& out) {
    if (root.type() != element_type::OBJECT)
        return false;
    const std::array<Value, 16> values = fieldsOf(objectOf(root), kMetadataNames);
    Cleaned cleaned(out);
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string_view key = kMetadataNames[i];
        const Rule rule = kMetadataRules[i];
        switch (rule.kind) {
        case Kind::Text:
            cleaned.keep(key, values[i], rule.presence, isText);
            break;
        case Kind::Number:
            cleaned.keep(key, values[i], rule.presence, isNumber);
            break;
        case Kind::TextList:
            cleaned.keep(key, values[i], rule.presence, isTextList);
            break;
        case Kind::Summary:
            cleaned.keepCleaned(key, values[i], rule.presence, summary);
            break;
        }
    }
    return cleaned.finish();
}

constexpr std::array<std::string_view, 3> kStatuses{"canceled", "denied", "approved"};
constexpr std::array<std::string_view, 4> kDecisions{"approved", "approved_for_session", "denied", "abort"};

// A pending request of the agent state, or with `completed` a finished one.
bool request(element e, bool completed, std::string& out) {
    if (e.type() != element_type::OBJECT)
        return false;
    static constexpr std::array<std::string_view, 9> names{"tool",        "arguments",    "createdAt",
                                                           "completedAt", "status",       "reason",
                                                           "mode",        "allowedTools", "decision"};
    const std::array<Value, 9> v = fieldsOf(objectOf(e), names);
    Cleaned cleaned(out);
    cleaned.keep(names[0], v[0], Presence::Required, isText);
    cleaned.keepAny(names[1], v[1]);
    cleaned.keep(names[2], v[2], Presence::Nullish, isNumber);
    if (completed) {
        cleaned.keep(names[3], v[3], Presence::Nullish, isNumber);
        cleaned.keep(names[4], v[4], Presence::Required, isOneOf(kStatuses));
        cleaned.keep(names[5], v[5], Presence::Nullish, isText);
        cleaned.keep(names[6], v[6], Presence::Nullish, isText);
        cleaned.keep(names[7], v[7], Presence::Nullish, isTextList);
        cleaned.keep(names[8], v[8], Presence::Nullish, isOneOf(kDecisions));
    }
    return cleaned.finish();
}

// A map of requests by id. Only the last member of an id counts, so only it is checked and written.
bool requests(element e, bool completed, std::string& out) {
    if (e.type() != element_type::OBJECT)
        return false;
    std::vector<std::pair<std::string_view, element>> members;
    for (const auto member : objectOf(e))
        members.emplace_back(member.key, member.value);
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out.push_back('{');
    bool first = true;
    for (size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first)
            continue; // a later member of the same id replaces this one
        if (!first)
            out.push_back(',');
        first = false;
        appendQuoted(out, members[i].first);
        out.push_back(':');
        if (!request(members[i].second, completed, out))
            return false;
    }
    out.push_back('}');
    return true;
}

// AgentStateSchema().
bool agentState(element root, std::string& out) {
    if (root.type() != element_type::OBJECT)
        return false;
    static constexpr std::array<std::string_view, 3> names{"controlledByUser", "requests",
                                                           "completedRequests"};
    const auto [controlledByUser, pending, completed] = fieldsOf(objectOf(root), names);
    Cleaned cleaned(out);
    cleaned.keep(names[0], controlledByUser, Presence::Nullish, isBoolean);
    cleaned.keepCleaned(names[1], pending, Presence::Nullish,
                        [](element e, std::string& text) { return requests(e, false, text); });
    cleaned.keepCleaned(names[2], completed, Presence::Nullish,
                        [](element e, std::string& text) { return requests(e, true, text); });
    return cleaned.finish();
}

std::optional<QJsonObject> readWithSchema(QByteArrayView plaintext, const schema::Schema& schema) {
    const std::optional<QJsonValue> value = parseJsonPlaintext(plaintext);
    if (!value)
        return std::nullopt;
    const std::optional<QJsonValue> checked = schema.safeParse(*value).value;
    return checked ? std::optional(checked->toObject()) : std::nullopt;
}

// Reads the text with simdjson where that gives what Qt's reader gives; otherwise Qt's reader and the schema
// decide, as they did before.
template <typename Write>
std::optional<QJsonObject> readDocument(QByteArrayView plaintext, const schema::Schema& schema, Write write) {
    element root;
    if (plaintext.isEmpty() || !jsondom::parseBounded<jsondom::deepestNesting>(plaintext, root) ||
        jsondom::hasTinyNumber(root))
        return readWithSchema(plaintext, schema);
    thread_local std::string cleaned;
    cleaned.clear();
    if (!write(root, cleaned))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(cleaned.data(), qsizetype(cleaned.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        Q_ASSERT_X(false, "readDocument", "the cleaned text does not read back");
        return readWithSchema(plaintext, schema);
    }
    return document.object();
}

} // namespace

std::optional<QJsonObject> readSessionMetadata(QByteArrayView plaintext) {
    return readDocument(plaintext, MetadataSchema(), metadata);
}

std::optional<QJsonObject> readAgentState(QByteArrayView plaintext) {
    return readDocument(plaintext, AgentStateSchema(), agentState);
}

} // namespace tandry
