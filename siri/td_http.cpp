/*
 * Builds request addresses and performs one blocking HTTP exchange per call through libcurl.
 * transfer() sets up a fresh handle, lets curl push the body into an Answer through collect() and
 * test the deadline through watchClock(), then decides from the Answer's flags and curl's result
 * code whether to return a response, return an empty one with status 0, or throw. requestAddress()
 * and pathSegment() only produce text: a caller encodes a variable segment first and then passes
 * the finished path. The initialisation of curl is shared by all calls and happens once.
 */
#include "siri/td_http.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>

#include <memory>
#include <mutex>

namespace tandry::siri {
namespace {

// The once flag also makes concurrent first callers wait until the global set-up has finished, so
// no handle is created before it.
void ensureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isHttp(std::string_view url) {
    auto startsWith = [&](std::string_view scheme) {
        if (url.size() < scheme.size())
            return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// What one transfer gathers, and why it was cut short.
struct Answer {
    std::string body;
    std::size_t maxBytes = 0;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    bool tooLarge = false;
    bool tooLong = false;
};

// Curl calls this once per received chunk. Returning a count other than the one offered makes curl
// abort, and the flag tells transfer() why.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
    auto* answer = static_cast<Answer*>(target);
    const std::size_t bytes = size * count;
    // The body never grows past maxBytes, so this subtraction cannot wrap, whereas adding the
    // sizes could. With a cap of 10 and 8 bytes held, a chunk of 2 is taken and one of 3 stops the
    // transfer.
    if (bytes > answer->maxBytes - answer->body.size()) {
        answer->tooLarge = true;
        return 0; // stops the transfer
    }
    answer->body.append(data, bytes);
    return bytes;
}

// Curl calls this regularly, also while no data moves. Without a total limit the deadline is the
// largest time point, so the transfer is not stopped here.
int watchClock(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* answer = static_cast<Answer*>(target);
    if (std::chrono::steady_clock::now() < answer->deadline)
        return 0;
    answer->tooLong = true;
    return 1; // stops the transfer
}

} // namespace

std::optional<std::string> requestAddress(std::string_view serverUrl, std::string_view path) {
    ensureCurl();
    std::string address(serverUrl);
    if (!address.empty() && address.back() == '/')
        address.pop_back();
    address += path;
    // Parsing serves only as a validity check; the text is returned as joined, not as curl would
    // normalise it. Schemes curl does not support pass here, and transfer() answers those with
    // status 0.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url ||
        curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return address;
}

std::string pathSegment(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const bool onlyDots = !text.empty() && text.find_first_not_of('.') == std::string_view::npos;
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // isalnum depends on the locale and may accept bytes from 0x80 up, hence the extra range
        // test below. The two bytes of "é" become "%C3%A9"; ".." becomes "%2E%2E", but "a.b" stays
        // as it is.
        const bool allowed =
            std::isalnum(byte) || std::string_view("-._~!$&'()*+,;=:@").find(c) != std::string_view::npos;
        // "." and ".." would climb the path rather than name a session.
        if (allowed && !(onlyDots && c == '.') && byte < 0x80) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0f];
        }
    }
    return out;
}

TDHttpResponse transfer(const TDHttpRequest& request) {
    // Only HTTP answers count; another scheme is never fetched and reads as "not an HTTP response".
    if (!isHttp(request.url))
        return {};
    ensureCurl();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw TDTransportError("The request could not be prepared.");

    // A line break inside a value would start a further header line, and a NUL would cut the value
    // short at c_str(). The explicit length 3 keeps the NUL in the searched set.
    for (const auto& header : request.headers)
        if (header.second.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            throw TDTransportError("The request could not be prepared: a header holds a line break.");

    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers)
        list = curl_slist_append(list, (name + ": " + value).c_str());
    // Exactly our headers: no default Accept, no Expect.
    list = curl_slist_append(list, "Accept:");
    list = curl_slist_append(list, "Expect:");
    // Curl stores only the pointer to this list, so it has to live until the transfer has ended.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, &curl_slist_free_all);

    Answer answer;
    answer.maxBytes = request.maxAnswerBytes;
    if (request.totalLimit.count() > 0)
        answer.deadline = std::chrono::steady_clock::now() + request.totalLimit;
    const long seconds = static_cast<long>(request.timeout.count());
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // With a time-out of 0 curl falls back to its own default connect limit, and the idle check
    // below is off.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, seconds);
    // An idle limit, not a total one: give up once nothing has moved for the whole time-out.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &watchClock);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &answer);
    // Curl skips the progress callback unless this is 0, and watchClock() would then never run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    if (request.totalLimit.count() > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalLimit.count()));
    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // curl reads the body during the transfer: it points into the request, which outlives it.
        static const std::string empty;
        const std::string& sent = request.body ? *request.body : empty;
        // The explicit size lets the body hold NUL bytes. An absent body is sent as an empty one.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, sent.data());
    }

    // The flags come first because a stop by either callback also yields an error code, which
    // would otherwise throw. With a limit of 5000 ms, a curl time-out at 4950 ms counts as the
    // total limit and returns status 0, while an idle time-out at 2000 ms throws.
    const CURLcode result = curl_easy_perform(c);
    // An answer cut short by our own limits is no answer from the server.
    if (answer.tooLarge || answer.tooLong)
        return {};
    // curl's own clock may end the total limit a hair before ours does.
    if (result == CURLE_OPERATION_TIMEDOUT && request.totalLimit.count() > 0 &&
        std::chrono::steady_clock::now() + std::chrono::milliseconds(100) >= answer.deadline)
        return {};
    if (result != CURLE_OK)
        throw TDTransportError(std::string("The request failed: ") + curl_easy_strerror(result) + ".");
    TDHttpResponse response;
    // Any HTTP status, 404 or 500 included, is returned rather than thrown. After redirects it is
    // the status of the last response.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(answer.body);
    return response;
}

} // namespace tandry::siri
