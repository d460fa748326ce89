#pragma once

#include "siri/td_entity.h"
#include "siri/td_state.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>

namespace tandry::siri {

// What an action hands back: the dialog Siri speaks, the value a shortcut receives (null, a text or a list of
// texts) and a link to open.
struct TDIntentResult {
    std::optional<std::string> dialog;
    nlohmann::json value; // null when the action returns no value
    std::optional<std::string> openURL;
};

// One declared parameter of an action: its name, title and the description Siri fills it from.
struct TDParameter {
    const char* name;
    const char* title;
    const char* description;
};

// Where the actions find their state.
struct TDEnvironment {
    TDContainerLookup container = appGroupContainer;
};

struct ListLiveSessionsIntent {
    static constexpr const char* title = "Live Sessions";
    static TDIntentResult perform(const TDEnvironment& environment);
    // "a", "a, and b", "a, b, and c".
    static std::string list(const std::vector<std::string>& labels);
};

struct CheckOnClaudeIntent {
    static constexpr const char* title = "Check on Claude";
    static constexpr TDParameter parameters[] = {
        {"session", "Session", "The Tandry session to check, matched by its name, folder or machine."}};
    static std::string parameterSummary(const std::string& session) {
        return "Check on Claude in " + session;
    }
    static TDIntentResult perform(const TDEnvironment& environment, const TDSessionEntity& session);

    struct Reply {
        std::optional<std::string> text;
        bool pending = false;
    };
    static constexpr std::size_t walkedRecords = 60;
    // The newest agent text among the newest 60 records, and whether a user message came after it.
    static Reply latestReply(const TDState& state, const std::string& sessionId, const std::string& key);
    static std::optional<std::string> agentText(const nlohmann::json& record);

    static std::string withoutMarkup(const std::string& text);
    static std::string speakableCodeBlocks(const std::string& text);
    static std::string speakablePaths(const std::string& text);
    static std::string forSpeech(const std::string& text, std::size_t limit);
};

struct ReadClaudeReplyIntent {
    static constexpr const char* title = "Read Claude's Reply";
    static constexpr TDParameter parameters[] = {
        {"session", "Session",
         "The Tandry session whose latest reply to read, matched by its name, folder or machine."}};
    static std::string parameterSummary(const std::string& session) {
        return "Read Claude's reply in " + session;
    }
    static TDIntentResult perform(const TDEnvironment& environment, const TDSessionEntity& session);
};

struct SendToClaudeIntent {
    static constexpr const char* title = "Tell Claude";
    static constexpr TDParameter parameters[] = {
        {"session", "Session", "The Tandry session to send to, matched by its name, folder or machine."},
        {"message", "Message",
         "The request for Claude as a clear first-person message: everything the person said (names, paths, "
         "numbers word for word), cleaned of filler, nothing invented."}};
    static std::string parameterSummary(const std::string& session, const std::string& message) {
        return "Tell Claude in " + session + ": " + message;
    }
    static TDIntentResult perform(const TDEnvironment& environment, const TDSessionEntity& session,
                                  const std::string& message);
    // The user record that is sealed and posted.
    static nlohmann::json userRecord(const std::string& message, const TDSessionInfo& session,
                                     const TDState& state);
};

struct OpenSessionIntent {
    static constexpr const char* title = "Open Session";
    static constexpr TDParameter parameters[] = {{"session", "Session", "The Tandry session to open."}};
    static TDIntentResult perform(const TDSessionEntity& session);
};

struct StartSessionIntent {
    static constexpr const char* title = "Start Claude Session";
    static TDIntentResult perform();
};

} // namespace tandry::siri
