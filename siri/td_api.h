#pragma once

#include "siri/td_http.h"
#include "siri/td_state.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tandry::siri {

// The extension's three calls of the server's REST API, with the bearer token and address of the snapshot.
struct TDAPI {
    static constexpr const char* userAgent = "Tandry-Siri/1.0";
    static constexpr std::chrono::seconds listTimeout{4};
    static constexpr std::chrono::seconds sessionTimeout{20};
    // However steadily an answer trickles in, a call never takes longer than this.
    static constexpr std::chrono::seconds listTotalLimit{8};
    static constexpr std::chrono::seconds sessionTotalLimit{60};

    // The live session list, or nothing when it is unavailable for any reason. Never throws.
    static std::optional<std::vector<nlohmann::json>> liveSessions(const TDState& state);
    // A session's message records, newest first. Throws TDError, TDTransportError or a JSON parse error.
    static std::vector<nlohmann::json> latestMessages(const TDState& state, const std::string& sessionId);
    // Posts one sealed user message under a fresh local id. Throws TDError or TDTransportError.
    static void sendMessage(const TDState& state, const std::string& sessionId, const std::string& encrypted);
    // Throws the TDError for an answer outside 200-299 (404: the session is gone; 0: not an HTTP answer).
    static void check(const TDHttpResponse& response);

    // The requests themselves; nothing when the address does not form a valid URL.
    static std::optional<TDHttpRequest> liveSessionsRequest(const TDState& state);
    static std::optional<TDHttpRequest> latestMessagesRequest(const TDState& state,
                                                              const std::string& sessionId);
    static std::optional<TDHttpRequest> sendMessageRequest(const TDState& state, const std::string& sessionId,
                                                           const std::string& encrypted);
};

} // namespace tandry::siri
