// Finding the agent's latest reply in a session's message list.
#include "siri/td_api.h"
#include "siri/td_crypto.h"
#include "siri/td_intents.h"
#include "siri/td_text.h"

namespace tandry::siri {
namespace {

using nlohmann::json;

// Gives null for a missing key, for a member that is not an object, and also when the outer value
// is no object itself, so callers can go down level by level with one test each.
const json* objectMember(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? &*it : nullptr;
}

bool textEquals(const json& object, const char* key, const char* expected) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() && it->get_ref<const std::string&>() == expected;
}

// Joins the text parts of an assistant message. Parts "a", a tool call and "b" give "a\nb".
std::optional<std::string> outputText(const json& data) {
    if (!textEquals(data, "type", "assistant"))
        return std::nullopt;
    // Only a true boolean marks a side chain; a missing flag or one of another type lets the
    // record through.
    if (const auto side = data.find("isSidechain");
        side != data.end() && side->is_boolean() && side->get<bool>())
        return std::nullopt;
    const json* message = objectMember(data, "message");
    if (!message)
        return std::nullopt;
    const auto parts = message->find("content");
    if (parts == message->end() || !parts->is_array())
        return std::nullopt;
    // One part that is not an object rejects the whole message, whereas an object of another type
    // is merely left out of the text below.
    for (const auto& part : *parts)
        if (!part.is_object())
            return std::nullopt;
    std::string joined;
    bool first = true;
    for (const auto& part : *parts) {
        const auto text = part.find("text");
        if (!textEquals(part, "type", "text") || text == part.end() || !text->is_string())
            continue;
        if (!first)
            joined += "\n";
        joined += text->get<std::string>();
        first = false;
    }
    // A message of nothing but blanks counts as no text, so latestReply() goes on to an older
    // record.
    const std::string trimmed = text::toUtf8(text::trimBlanksAndNewlines(text::fromUtf8(joined)));
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

} // namespace

// Handles two record shapes: "output" goes through outputText(), while "codex" carries its message
// as one text, returned untrimmed if it is not empty. Other types give none.
std::optional<std::string> CheckOnClaudeIntent::agentText(const json& record) {
    if (!record.is_object() || !textEquals(record, "role", "agent"))
        return std::nullopt;
    const json* content = objectMember(record, "content");
    if (!content)
        return std::nullopt;
    const json* data = objectMember(*content, "data");
    if (!data)
        return std::nullopt;
    if (textEquals(*content, "type", "output"))
        return outputText(*data);
    if (textEquals(*content, "type", "codex")) {
        const auto message = data->find("message");
        if (textEquals(*data, "type", "message") && message != data->end() && message->is_string() &&
            !message->get_ref<const std::string&>().empty())
            return message->get<std::string>();
    }
    return std::nullopt;
}

CheckOnClaudeIntent::Reply
CheckOnClaudeIntent::latestReply(const TDState& state, const std::string& sessionId, const std::string& key) {
    const auto records = TDAPI::latestMessages(state, sessionId);
    Reply reply;
    // Records that are skipped below still use up this allowance, so the walk may end without a
    // reply although an older one exists.
    const std::size_t walked = std::min(records.size(), walkedRecords);
    for (std::size_t i = 0; i < walked; ++i) {
        const json* content = objectMember(records[i], "content");
        if (!content || !textEquals(*content, "t", "encrypted"))
            continue;
        const auto sealed = content->find("c");
        if (sealed == content->end() || !sealed->is_string())
            continue;
        // A record that does not open with this key is passed over, so it cannot hide the readable
        // ones behind it.
        const auto opened = TDCrypto::decrypt(sealed->get_ref<const std::string&>(), key);
        if (!opened || !opened->is_object())
            continue;
        // The walk goes from newest to oldest, so a user message met before any agent text came
        // after that text. User, then agent "Done" gives "Done" with pending true; agent "Done"
        // first returns at once with pending false.
        if (textEquals(*opened, "role", "user")) {
            reply.pending = true;
            continue;
        }
        // An agent record without usable text neither ends the walk nor clears pending. If no text
        // turns up at all, pending still tells whether a user message was seen.
        if (auto found = agentText(*opened)) {
            reply.text = std::move(found);
            return reply;
        }
    }
    return reply;
}

} // namespace tandry::siri
