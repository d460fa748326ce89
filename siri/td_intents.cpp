/*
 * Carries out the Siri actions and gives back a dialog, a value for shortcuts or a link to open.
 * Checking, reading and telling begin with liveSessionWithKey(), which loads the state afresh and
 * looks the session up by the entity's id; they then fetch the latest reply, or seal a message and
 * send it. Listing loads the state itself, while opening and starting build a link without loading
 * anything. No results are kept between calls, and failures leave as exceptions for the caller to
 * report.
 */
#include "siri/td_intents.h"

#include "siri/td_api.h"
#include "siri/td_crypto.h"
#include "siri/td_error.h"
#include "siri/td_http.h"
#include "siri/td_text.h"

#include <algorithm>
#include <map>

namespace tandry::siri {
namespace {

using nlohmann::json;

// Names compared as a listener hears them: case and the way an accent is written do not count.
std::string lowered(const std::string& s) {
    return text::toUtf8(text::folded(text::fromUtf8(s)));
}

// A label as the dialog speaks it: no markup characters, no blanks or full stops at either end.
std::string cleanedLabel(const std::string& label) {
    const auto stripped = text::removingCharacters(text::fromUtf8(label), u"*_`#>");
    // Markup has to go before the trimming: in "**Fix build.**" the full stop reaches the end only
    // once the asterisks are gone, which leaves "Fix build".
    return text::toUtf8(text::trimWhere(stripped, [](UChar32 c) { return c == '.' || text::isBlank(c); }));
}

std::string countPart(std::size_t count) {
    return std::to_string(count) + " " + (count == 1 ? "is" : "are");
}

// Load, then Find: the live session with the entity's id, which must carry a data key.
std::pair<TDState, TDSessionInfo> liveSessionWithKey(const TDEnvironment& environment,
                                                     const TDSessionEntity& entity) {
    TDState state = TDState::loadLive(environment.container);
    const TDSessionInfo* session = state.session(entity.id);
    if (!session)
        throw TDError::sessionGone();
    // Callers dereference the key without a test of their own, so a session without one must not
    // get past this point.
    if (!session->key)
        throw TDError::legacySession();
    // Copied before state is moved into the result, so the returned session does not depend on
    // where the pointer leads.
    TDSessionInfo found = *session;
    return {std::move(state), std::move(found)};
}

// An absent setting is written as an explicit null, so its key still appears in the record.
json optionalValue(const std::optional<std::string>& value) {
    return value ? json(*value) : json(nullptr);
}

} // namespace

std::string ListLiveSessionsIntent::list(const std::vector<std::string>& labels) {
    if (labels.empty())
        return {};
    if (labels.size() == 1)
        return labels.front();
    std::string out;
    // Joins all but the last label; the last one is added after the loop, which is why two labels
    // also get a comma before "and".
    for (std::size_t i = 0; i + 1 < labels.size(); ++i)
        out += (i > 0 ? ", " : "") + labels[i];
    return out + ", and " + labels.back();
}

TDIntentResult ListLiveSessionsIntent::perform(const TDEnvironment& environment) {
    TDState state = TDState::loadLive(environment.container);
    auto sessions = state.sessions;
    // Newest activity first. The stable sort keeps sessions with equal times in the order the
    // state held them.
    std::stable_sort(sessions.begin(), sessions.end(), [](const TDSessionInfo& a, const TDSessionInfo& b) {
        return a.lastActivityAt > b.lastActivityAt;
    });

    // Counts names in folded form, so "API" and "api" both count 2 and are each told apart as "API
    // on" or "api on" their machine. A name that occurs once, or a session without a machine,
    // keeps the bare name.
    std::map<std::string, int> perName;
    for (const auto& s : sessions)
        ++perName[lowered(s.name)];
    auto label = [&](const TDSessionInfo& s) {
        if (perName[lowered(s.name)] > 1 && !s.machine.empty())
            return s.name + " on " + s.machine;
        return s.name;
    };

    if (sessions.empty())
        return {"No Tandry sessions are live right now.", json::array(), std::nullopt};

    // Both groups keep the newest-first order. The dialog gets cleaned labels, while the value
    // keeps the labels as they are, in one list across both groups.
    std::vector<std::string> working;
    std::vector<std::string> done;
    json value = json::array();
    for (const auto& s : sessions) {
        (s.thinking ? working : done).push_back(cleanedLabel(label(s)));
        value.push_back(label(s) + ": " + (s.thinking ? "working" : "done"));
    }

    // Two working and one done give "You have 3 live sessions. 2 are working: A, and B. 1 is done:
    // C." With none working, the done part begins "All done, waiting on you" and has no count.
    std::vector<std::string> parts;
    if (!working.empty())
        parts.push_back(countPart(working.size()) + " working: " + list(working) + ".");
    if (!done.empty()) {
        const std::string lead =
            working.empty() ? "All done, waiting on you" : countPart(done.size()) + " done";
        parts.push_back(lead + ": " + list(done) + ".");
    }
    const std::string count =
        sessions.size() == 1 ? "1 live session" : std::to_string(sessions.size()) + " live sessions";
    std::string dialog = "You have " + count + ".";
    for (const auto& part : parts)
        dialog += " " + part;
    return {dialog, value, std::nullopt};
}

TDIntentResult CheckOnClaudeIntent::perform(const TDEnvironment& environment, const TDSessionEntity& entity) {
    const auto [state, session] = liveSessionWithKey(environment, entity);
    const Reply reply = latestReply(state, session.id, *session.key);
    // Either sign is enough: a user message newer than the last agent text counts as work in
    // progress even when the thinking flag is off.
    const std::string status = session.thinking || reply.pending
                                   ? "Claude is still working on your latest message."
                                   : "Claude is done.";
    // The spoken text is built with a limit of 400, but the value is made from the whole reply
    // without a limit.
    if (reply.text)
        return {status + " Last reply in " + session.name + ": " + forSpeech(*reply.text, 400),
                withoutMarkup(*reply.text), std::nullopt};
    return {status + " I didn't find a reply yet in " + session.name + ".", status, std::nullopt};
}

TDIntentResult ReadClaudeReplyIntent::perform(const TDEnvironment& environment,
                                              const TDSessionEntity& entity) {
    const auto [state, session] = liveSessionWithKey(environment, entity);
    const auto reply = CheckOnClaudeIntent::latestReply(state, session.id, *session.key);
    if (reply.text)
        return {CheckOnClaudeIntent::forSpeech(*reply.text, 3000),
                CheckOnClaudeIntent::withoutMarkup(*reply.text), std::nullopt};
    // The value is an empty text here, not null, so a shortcut receives a text whether or not
    // there is a reply.
    return {"Claude hasn't replied yet in " + session.name + ".", "", std::nullopt};
}

json SendToClaudeIntent::userRecord(const std::string& message, const TDSessionInfo& session,
                                    const TDState& state) {
    // The JSON library reads a brace list as an object only if every entry is a pair that starts
    // with a string. An entry of another shape would turn the whole list into an array.
    return json{{"role", "user"},
                {"content", {{"type", "text"}, {"text", message}}},
                {"meta",
                 {{"sentFrom", "siri"},
                  {"permissionMode", session.permissionMode},
                  {"appendSystemPrompt", state.systemPrompt},
                  {"model", optionalValue(session.model)},
                  {"fallbackModel", optionalValue(session.fallbackModel)},
                  {"effort", optionalValue(session.effort)}}}};
}

TDIntentResult SendToClaudeIntent::perform(const TDEnvironment& environment, const TDSessionEntity& entity,
                                           const std::string& message) {
    const auto [state, session] = liveSessionWithKey(environment, entity);
    // The record is encrypted with the session's own key before it is handed on for sending. The
    // "Sent" dialog is reached only when neither step throws.
    const std::string sealed = TDCrypto::encrypt(userRecord(message, session, state), *session.key);
    TDAPI::sendMessage(state, session.id, sealed);
    return {"Sent to Claude in " + session.name + ".", nullptr, std::nullopt};
}

TDIntentResult OpenSessionIntent::perform(const TDSessionEntity& entity) {
    // Encoding keeps the id within one segment: "a/b" becomes "a%2Fb". Whether such a session
    // exists is not checked here.
    return {std::nullopt, nullptr, "tandry://session/" + pathSegment(entity.id)};
}

TDIntentResult StartSessionIntent::perform() {
    return {std::nullopt, nullptr, "tandry://new"};
}

} // namespace tandry::siri
