/*
 * Builds HTTP requests from a snapshot's address and token, sends them through transfer and
 * reduces the answers to lists of JSON objects. Each of the three calls takes the same path: its
 * request builder, transfer, then a look at the status, and the two that read go on to parse the
 * body and check its shape. They differ in how they fail: the session list turns every
 * std::exception into an empty result, while the message calls let errors reach the caller.
 */
#include "siri/td_api.h"

#include "siri/td_bytes.h"
#include "siri/td_error.h"

namespace tandry::siri {
namespace {

using nlohmann::json;

// An empty result means that requestAddress formed no URL. liveSessions passes that on as nothing,
// the two message calls as TDError::notSetUp.
std::optional<TDHttpRequest> makeRequest(const TDState& state, const std::string& method,
                                         const std::string& path, std::chrono::seconds timeout,
                                         std::chrono::seconds totalLimit) {
    auto url = requestAddress(state.serverUrl, path);
    if (!url)
        return std::nullopt;
    TDHttpRequest request;
    request.method = method;
    request.url = std::move(*url);
    request.headers = {{"Authorization", "Bearer " + state.token}, {"User-Agent", TDAPI::userAgent}};
    request.timeout = timeout;
    request.totalLimit = totalLimit;
    return request;
}

std::string messagesPath(const std::string& sessionId) {
    return "/v1/sessions/" + pathSegment(sessionId) + "/messages";
}

// Moves the elements out rather than copying them: a copy recurses through every level of a value, and an
// answer may nest a value deeper than the stack allows.
std::vector<json> takeElements(json& list) {
    std::vector<json> out;
    out.reserve(list.size());
    // The list keeps its length, but its elements are null afterwards, so the caller must not read
    // it again.
    for (auto& element : list)
        out.push_back(std::move(element));
    return out;
}

// One element of another type rejects the whole list: [{}, 3] gives false. An empty list passes.
bool isListOfObjects(const json& value) {
    if (!value.is_array())
        return false;
    for (const auto& element : value)
        if (!element.is_object())
            return false;
    return true;
}

} // namespace

std::optional<TDHttpRequest> TDAPI::liveSessionsRequest(const TDState& state) {
    return makeRequest(state, "GET", "/v1/sessions", listTimeout, listTotalLimit);
}

std::optional<TDHttpRequest> TDAPI::latestMessagesRequest(const TDState& state,
                                                          const std::string& sessionId) {
    return makeRequest(state, "GET", messagesPath(sessionId), sessionTimeout, sessionTotalLimit);
}

std::optional<TDHttpRequest> TDAPI::sendMessageRequest(const TDState& state, const std::string& sessionId,
                                                       const std::string& encrypted) {
    auto request = makeRequest(state, "POST", messagesPath(sessionId), sessionTimeout, sessionTotalLimit);
    if (!request)
        return std::nullopt;
    request->headers.emplace_back("Content-Type", "application/json");
    // The local id is drawn when the request is built, so building twice for one text gives two
    // ids.
    request->body = json{{"message", encrypted}, {"localId", randomUuid()}}.dump();
    return request;
}

void TDAPI::check(const TDHttpResponse& response) {
    if (response.status == 0)
        throw TDError::server(0);
    // Must come before the range test, which would otherwise report a 404 as server(404).
    if (response.status == 404)
        throw TDError::sessionGone();
    if (response.status < 200 || response.status > 299)
        throw TDError::server(static_cast<int>(response.status));
}

std::optional<std::vector<json>> TDAPI::liveSessions(const TDState& state) {
    try {
        const auto request = liveSessionsRequest(state);
        if (!request)
            return std::nullopt;
        const TDHttpResponse response = transfer(*request);
        // Narrower than check: a 204 would pass there but gives nothing here.
        if (response.status != 200)
            return std::nullopt;
        // With exceptions off, a body that does not parse becomes a discarded value, which the
        // object test below turns away.
        json body = json::parse(response.body, nullptr, /*allow_exceptions=*/false);
        if (!body.is_object())
            return std::nullopt;
        const auto sessions = body.find("sessions");
        if (sessions == body.end() || !isListOfObjects(*sessions))
            return std::nullopt;
        return takeElements(*sessions);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<json> TDAPI::latestMessages(const TDState& state, const std::string& sessionId) {
    const auto request = latestMessagesRequest(state, sessionId);
    if (!request)
        throw TDError::notSetUp();
    const TDHttpResponse response = transfer(*request);
    // Comes before the parse so that an error page in HTML is reported by its status and not as a
    // JSON error.
    check(response);
    json body = json::parse(response.body); // a body that does not parse fails with the parser's error
    // A body that parses but has the wrong shape is not an error here: {"messages": 5} gives the
    // same empty list as a session without messages.
    if (!body.is_object())
        return {};
    const auto messages = body.find("messages");
    if (messages == body.end() || !isListOfObjects(*messages))
        return {};
    return takeElements(*messages);
}

void TDAPI::sendMessage(const TDState& state, const std::string& sessionId, const std::string& encrypted) {
    const auto request = sendMessageRequest(state, sessionId, encrypted);
    if (!request)
        throw TDError::notSetUp();
    // Success rests on the status alone; the body of the answer is not read.
    check(transfer(*request));
}

} // namespace tandry::siri
