#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tandry::siri {

// One request as the server calls build it, so that what is sent can be checked without a network.
struct TDHttpRequest {
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::seconds timeout{0}; // the longest wait without progress
    // The longest the whole call may take, however steadily the answer trickles in; 0: no limit.
    std::chrono::milliseconds totalLimit{0};
    // The largest answer body taken.
    std::size_t maxAnswerBytes = defaultMaxAnswerBytes;
    std::optional<std::string> body;

    static constexpr std::size_t defaultMaxAnswerBytes = 16 * 1024 * 1024;
};

struct TDHttpResponse {
    long status = 0; // 0: the answer was not an HTTP response
    std::string body;
};

// A request that never reached an answer (no network, time-out, refused).
class TDTransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server address with exactly one trailing "/" removed, followed by the path, when that forms a valid
// URL.
std::optional<std::string> requestAddress(std::string_view serverUrl, std::string_view path);

// The text as one URL path segment: everything but the characters a segment may hold is percent-encoded.
std::string pathSegment(std::string_view text);

// Sends the request with libcurl. Throws TDTransportError when no answer arrives. An answer that passes the
// total limit or the size cap is dropped and reads as "not an HTTP response" (status 0).
TDHttpResponse transfer(const TDHttpRequest& request);

} // namespace tandry::siri
