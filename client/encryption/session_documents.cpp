#include "encryption/session_documents.h"

#include "encryption/json_dom.h"
#include "encryption/json_text.h"
#include "encryption/record_schemas.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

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

QLatin1StringView keyOf(std::string_view name) {
    return QLatin1StringView(name.data(), qsizetype(name.size()));
}

object objectOf(element e) {
    return e.get_object().value_unsafe();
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
    for (const element item : e.get_array().value_unsafe()) {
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

enum class Presence { Required, Optional, Nullish };

// A cleaned object under construction; `ok` turns false at the first field that breaks its rule.
struct Cleaned {
    QJsonObject out;
    bool ok = true;

    // The field, kept as it is when `check` passes; absent and null as `presence` allows.
    template <typename Check>
    void keep(QLatin1StringView key, const Value& v, Presence presence, Check check) {
        if (!ok)
            return;
        if (!v) {
            ok = presence != Presence::Required;
        } else if (presence == Presence::Nullish && v->is_null()) {
            out.insert(key, QJsonValue(QJsonValue::Null));
        } else if (check(*v)) {
            out.insert(key, jsondom::jsonValueOf(*v));
        } else {
            ok = false;
        }
    }

    // A field any JSON value passes: absent stays absent.
    void keepAny(QLatin1StringView key, const Value& v) {
        if (ok && v)
            out.insert(key, jsondom::jsonValueOf(*v));
    }

    // A field cleaned by `read` (which returns nullopt for a value that fails).
    template <typename Read>
    void keepCleaned(QLatin1StringView key, const Value& v, Presence presence, Read read) {
        if (!ok)
            return;
        if (!v) {
            ok = presence != Presence::Required;
        } else if (presence == Presence::Nullish && v->is_null()) {
            out.insert(key, QJsonValue(QJsonValue::Null));
        } else if (const std::optional<QJsonObject> cleaned = read(*v)) {
            out.insert(key, *cleaned);
        } else {
            ok = false;
        }
    }

    std::optional<QJsonObject> result() { return ok ? std::optional(std::move(out)) : std::nullopt; }
};

std::optional<QJsonObject> summary(element e) {
    if (e.type() != element_type::OBJECT)
        return std::nullopt;
    static constexpr std::array<std::string_view, 2> names{"text", "updatedAt"};
    const auto [text, updatedAt] = fieldsOf(objectOf(e), names);
    Cleaned cleaned;
    cleaned.keep(QLatin1StringView("text"), text, Presence::Required, isText);
    cleaned.keep(QLatin1StringView("updatedAt"), updatedAt, Presence::Required, isNumber);
    return cleaned.result();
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

std::optional<QJsonObject> metadata(element root) {
    if (root.type() != element_type::OBJECT)
        return std::nullopt;
    const std::array<Value, 16> values = fieldsOf(objectOf(root), kMetadataNames);
    Cleaned cleaned;
    for (size_t i = 0; i < values.size(); ++i) {
        const QLatin1StringView key = keyOf(kMetadataNames[i]);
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
    return cleaned.result();
}

constexpr std::array<std::string_view, 3> kStatuses{"canceled", "denied", "approved"};
constexpr std::array<std::string_view, 4> kDecisions{"approved", "approved_for_session", "denied", "abort"};

// A pending request of the agent state, or with `completed` a finished one.
std::optional<QJsonObject> request(element e, bool completed) {
    if (e.type() != element_type::OBJECT)
        return std::nullopt;
    static constexpr std::array<std::string_view, 9> names{"tool",        "arguments",    "createdAt",
                                                           "completedAt", "status",       "reason",
                                                           "mode",        "allowedTools", "decision"};
    const std::array<Value, 9> v = fieldsOf(objectOf(e), names);
    Cleaned cleaned;
    cleaned.keep(QLatin1StringView("tool"), v[0], Presence::Required, isText);
    cleaned.keepAny(QLatin1StringView("arguments"), v[1]);
    cleaned.keep(QLatin1StringView("createdAt"), v[2], Presence::Nullish, isNumber);
    if (completed) {
        cleaned.keep(QLatin1StringView("completedAt"), v[3], Presence::Nullish, isNumber);
        cleaned.keep(QLatin1StringView("status"), v[4], Presence::Required, isOneOf(kStatuses));
        cleaned.keep(QLatin1StringView("reason"), v[5], Presence::Nullish, isText);
        cleaned.keep(QLatin1StringView("mode"), v[6], Presence::Nullish, isText);
        cleaned.keep(QLatin1StringView("allowedTools"), v[7], Presence::Nullish, isTextList);
        cleaned.keep(QLatin1StringView("decision"), v[8], Presence::Nullish, isOneOf(kDecisions));
    }
    return cleaned.result();
}

// A map of requests by id. Only the last member of an id counts, so only it is checked.
std::optional<QJsonObject> requests(element e, bool completed) {
    if (e.type() != element_type::OBJECT)
        return std::nullopt;
    std::vector<std::pair<std::string_view, element>> members;
    for (const auto member : objectOf(e))
        members.emplace_back(member.key, member.value);
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonObject out;
    for (size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first)
            continue; // a later member of the same id replaces this one
        const std::optional<QJsonObject> cleaned = request(members[i].second, completed);
        if (!cleaned)
            return std::nullopt;
        out.insert(QString::fromUtf8(members[i].first.data(), qsizetype(members[i].first.size())), *cleaned);
    }
    return out;
}

// AgentStateSchema().
std::optional<QJsonObject> agentState(element root) {
    if (root.type() != element_type::OBJECT)
        return std::nullopt;
    static constexpr std::array<std::string_view, 3> names{"controlledByUser", "requests",
                                                           "completedRequests"};
    const auto [controlledByUser, pending, completed] = fieldsOf(objectOf(root), names);
    Cleaned cleaned;
    cleaned.keep(QLatin1StringView("controlledByUser"), controlledByUser, Presence::Nullish, isBoolean);
    cleaned.keepCleaned(QLatin1StringView("requests"), pending, Presence::Nullish,
                        [](element e) { return requests(e, false); });
    cleaned.keepCleaned(QLatin1StringView("completedRequests"), completed, Presence::Nullish,
                        [](element e) { return requests(e, true); });
    return cleaned.result();
}

simdjson::dom::parser& parser() {
    thread_local simdjson::dom::parser instance;
    thread_local const bool bounded [[maybe_unused]] =
        instance.allocate(4096, jsondom::deepestNesting) == simdjson::SUCCESS;
    return instance;
}

// Reads the text with simdjson where that gives what Qt's reader gives; otherwise Qt's reader and the schema
// decide, as they did before.
template <typename Read>
std::optional<QJsonObject> readDocument(QByteArrayView plaintext, const schema::Schema& schema, Read read) {
    simdjson::dom::parser& reader = parser();
    element root;
    if (!plaintext.isEmpty() && reader.max_depth() <= jsondom::deepestNesting &&
        reader.parse(plaintext.data(), size_t(plaintext.size())).get(root) == simdjson::SUCCESS &&
        !jsondom::hasTinyNumber(root))
        return read(root);
    const std::optional<QJsonValue> value = parseJsonPlaintext(plaintext);
    if (!value)
        return std::nullopt;
    const std::optional<QJsonValue> checked = schema.safeParse(*value).value;
    return checked ? std::optional(checked->toObject()) : std::nullopt;
}

} // namespace

std::optional<QJsonObject> readSessionMetadata(QByteArrayView plaintext) {
    return readDocument(plaintext, MetadataSchema(), metadata);
}

std::optional<QJsonObject> readAgentState(QByteArrayView plaintext) {
    return readDocument(plaintext, AgentStateSchema(), agentState);
}

} // namespace tandry
