/*
 * Checks the HTTP layer against a real loopback server: the requests it builds, the limits it puts
 * on an answer, and how statuses, odd shapes and transport failures turn into results or errors.
 * The list of live sessions is treated as optional, so in these tests its failures give an empty
 * result and leave the snapshot's flags alone. Fetching and sending messages report failure by
 * throwing instead. Tests either call through TDAPI, or take a built request, tighten its limits
 * and pass it to transfer().
 */
#include "siri/td_api.h"
#include "siri/td_crypto.h"
#include "siri/td_error.h"
#include "support/expect_error.h"
#include "support/siri_world.h"
#include "support/stand_in_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

using namespace tandry::siri;
using namespace siri_test;

namespace {

// Goes through the real decoder and puts the address in unchanged, so tests can also pass
// addresses that are not usable. The one session starts inactive, which makes an update from a
// live list visible.
TDState stateFor(const std::string& serverUrl) {
    return TDState::decode(snapshotJson(serverUrl, json::array({sessionJson("s1", "alpha", false)})).dump());
}

// Names are put in lower case and gathered in a set, so neither spelling nor order matters, and a
// repeated header counts once.
std::set<std::string> headerNames(const RecordedRequest& request) {
    std::set<std::string> names;
    for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.insert(lower);
    }
    return names;
}

} // namespace

TEST(Api, SendsExactlyTheHeadersOfEachCall) {
    StandInServer server;
    server.on("GET", "/v1/sessions", {200, R"({"sessions":[]})"});
    server.on("GET", "/v1/sessions/s1/messages", {200, R"({"messages":[]})"});
    server.on("POST", "/v1/sessions/s1/messages", {200, "{}"});
    const TDState state = stateFor(server.url());

    // Each call has its answer before the next begins, and the server records a request before
    // answering it. That fixes the indexes used below: list, messages, send.
    ASSERT_TRUE(TDAPI::liveSessions(state));
    TDAPI::latestMessages(state, "s1");
    TDAPI::sendMessage(state, "s1", "sealed");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + testToken);
        EXPECT_EQ(request.header("User-Agent"), "Tandry-Siri/1.0");
    }
    // Compares the whole set, so a header the HTTP library adds by itself, such as Accept, would
    // fail the test just as a missing one would.
    EXPECT_EQ(headerNames(requests[0]), (std::set<std::string>{"host", "authorization", "user-agent"}));
    EXPECT_EQ(headerNames(requests[1]), (std::set<std::string>{"host", "authorization", "user-agent"}));
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].header("Content-Type"), "application/json");
    EXPECT_EQ(headerNames(requests[2]), (std::set<std::string>{"host", "authorization", "user-agent",
                                                               "content-type", "content-length"}));
}

TEST(Api, StripsOneTrailingSlashAndEncodesTheIdAsOneSegment) {
    StandInServer server;
    struct Case {
        std::string suffix;
        std::string sessionId;
        std::string target;
    };
    // With "//" one slash is dropped and the other remains in front of "/v1", hence the double
    // slash in the target. The id ".." has its dots escaped because a bare one would be read as a
    // step up the path. The accented letter is escaped byte by byte, as its UTF-8 form C3 A9.
    const Case cases[] = {
        {"", "s1", "/v1/sessions/s1/messages"},
        {"/", "s1", "/v1/sessions/s1/messages"},
        {"//", "s1", "//v1/sessions/s1/messages"},
        {"", "a/b", "/v1/sessions/a%2Fb/messages"},
        {"", "with blank", "/v1/sessions/with%20blank/messages"},
        {"", "q?x#y%", "/v1/sessions/q%3Fx%23y%25/messages"},
        {"", "..", "/v1/sessions/%2E%2E/messages"},
        {"", "caf\u00e9", "/v1/sessions/caf%C3%A9/messages"},
    };
    for (const auto& c : cases) {
        // Set under the expected target, so a wrongly encoded path gets the 404 reply and makes
        // the call throw.
        server.on("GET", c.target, {200, R"({"messages":[]})"});
        const TDState state = stateFor(server.url() + c.suffix);
        EXPECT_NO_THROW(TDAPI::latestMessages(state, c.sessionId)) << c.sessionId;
        EXPECT_EQ(server.requests().back().target, c.target) << c.suffix << " " << c.sessionId;
    }
    server.on("GET", "/v1/sessions", {200, R"({"sessions":[]})"});
    EXPECT_TRUE(TDAPI::liveSessions(stateFor(server.url() + "/")));
    EXPECT_EQ(server.requests().back().target, "/v1/sessions");
}

// Looks at the built requests without sending them, so the address need not exist. This timeout is
// the limit on silence; the limit on the whole transfer is a separate field.
TEST(Api, UsesTheFourAndTwentySecondTimeOuts) {
    const TDState state = stateFor("https://api.example.test");
    EXPECT_EQ(TDAPI::liveSessionsRequest(state)->timeout, std::chrono::seconds(4));
    EXPECT_EQ(TDAPI::latestMessagesRequest(state, "s")->timeout, std::chrono::seconds(20));
    EXPECT_EQ(TDAPI::sendMessageRequest(state, "s", "x")->timeout, std::chrono::seconds(20));
}

// The one slow test: a server that never answers the list costs the 4-second limit and no more.
TEST(Api, LiveListGivesUpAfterFourSecondsOfSilence) {
    StandInServer server;
    server.on("GET", "/v1/sessions", {200, "", true});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TDAPI::liveSessions(stateFor(server.url())));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the call really waited and did not fail at once, with half a
    // second of slack. The upper one leaves room for a slow machine.
    EXPECT_GE(elapsed, std::chrono::milliseconds(3500));
    EXPECT_LT(elapsed, std::chrono::milliseconds(8000));
}

TEST(Api, EveryCallHasATotalLimitAndASizeCap) {
    const TDState state = stateFor("https://api.example.test");
    // Each total is longer than the silence limit of the same call: 8 seconds against 4 for the
    // list, 60 against 20 for the other two.
    const std::vector<std::pair<std::optional<TDHttpRequest>, std::chrono::seconds>> calls{
        {TDAPI::liveSessionsRequest(state), std::chrono::seconds(8)},
        {TDAPI::latestMessagesRequest(state, "s"), std::chrono::seconds(60)},
        {TDAPI::sendMessageRequest(state, "s", "x"), std::chrono::seconds(60)},
    };
    for (const auto& [request, limit] : calls) {
        ASSERT_TRUE(request);
        EXPECT_EQ(request->totalLimit, limit) << request->url;
        EXPECT_EQ(request->maxAnswerBytes, 16u * 1024 * 1024) << request->url;
    }
}

// A server that keeps sending, a byte at a time, never trips the idle time-out: the total limit ends it.
TEST(Api, AnAnswerThatTricklesPastTheTotalLimitIsAServerError) {
    StandInServer server;
    // 202 bytes at 50 ms each take about 10 seconds. The gaps stay far below the 20-second silence
    // limit, and leading blanks are valid JSON, so an uncut answer would be accepted.
    server.on("GET", "/v1/sessions/s1/messages",
              {200, std::string(200, ' ') + "{}", false, std::chrono::milliseconds(50)});
    auto request = TDAPI::latestMessagesRequest(stateFor(server.url()), "s1");
    ASSERT_TRUE(request);
    // Cut from 60 seconds to one to keep the test short. Finishing in under 5 seconds, half of
    // what the full drip takes, shows that the transfer was ended early.
    request->totalLimit = std::chrono::milliseconds(1000);
    const auto start = std::chrono::steady_clock::now();
    const TDHttpResponse response = transfer(*request);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
    // The server did send a 200 in its head, but an answer that was cut off reports status 0.
    // transfer() itself does not throw here; check() makes the error.
    EXPECT_EQ(response.status, 0);
    expectTDError([&] { TDAPI::check(response); }, TDError::server(0), "trickling answer");
}

TEST(Api, AnAnswerOverTheSizeCapIsAServerError) {
    StandInServer server;
    const std::string body = R"({"messages":[]})";
    server.on("GET", "/v1/sessions/s1/messages", {200, body});
    auto request = TDAPI::latestMessagesRequest(stateFor(server.url()), "s1");
    ASSERT_TRUE(request);
    // The body is 15 bytes long, so a cap of 15 lets it through and a cap of 14 does not.
    request->maxAnswerBytes = body.size();
    EXPECT_EQ(transfer(*request).status, 200); // exactly the cap is taken
    request->maxAnswerBytes = body.size() - 1;
    EXPECT_EQ(transfer(*request).status, 0);

    // The real cap, through the call itself.
    server.on("GET", "/v1/sessions/s2/messages",
              {200, R"({"messages":[],"x":")" + std::string(16 * 1024 * 1024, 'x') + R"("})"});
    // The filler alone is 16 MiB and the JSON around it adds 22 bytes, which puts the answer just
    // over the cap. Its message list is well formed, so the size is the only reason to refuse it.
    expectTDError([&] { TDAPI::latestMessages(stateFor(server.url()), "s2"); }, TDError::server(0),
                  "answer over 16 MiB");
}

TEST(Api, LiveListAnswersUpdateTheSnapshotOnlyWhenWellFormed) {
    StandInServer server;
    TempHome home;
    home.writeSnapshot(snapshotJson(server.url(), json::array({sessionJson("s1", "alpha", false)})));
    struct Case {
        const char* what;
        Reply reply;
        bool updated;
    };
    // The snapshot has both flags false and this row has both true, so the flags show whether the
    // answer was used.
    const std::string good = R"({"sessions":[{"id":"s1","active":true,"thinking":true}]})";
    // Only a 200 counts here, although the same rows come with the 201 and the 500. One element
    // that is not an object voids the whole list, so the good row for s1 beside "s2" is ignored
    // too.
    const Case cases[] = {
        {"200 with the right shape", {200, good}, true},
        {"201", {201, good}, false},
        {"500", {500, good}, false},
        {"not JSON", {200, "<html>"}, false},
        {"a non-object element", {200, R"({"sessions":[{"id":"s1","active":true},"s2"]})"}, false},
        {"no sessions", {200, R"({"rows":[]})"}, false},
        {"sessions not a list", {200, R"({"sessions":{}})"}, false},
        {"a list at the top", {200, R"([{"id":"s1","active":true}])"}, false},
    };
    for (const auto& c : cases) {
        server.on("GET", "/v1/sessions", c.reply);
        const TDState merged = TDState::loadMerged(home.lookup());
        // The merged state keeps sessions that are not running, so the count stays at one whether
        // or not the answer was used.
        ASSERT_EQ(merged.sessions.size(), 1u) << c.what;
        EXPECT_EQ(merged.sessions[0].active, c.updated) << c.what;
        EXPECT_EQ(merged.sessions[0].thinking, c.updated) << c.what;
    }
    // One request per case: a refused answer is not asked for again.
    EXPECT_EQ(server.requestsTo("GET", "/v1/sessions").size(), std::size(cases));
}

TEST(Api, UnreachableServerLeavesTheSnapshotAsWritten) {
    TempHome home;
    json sessions = json::array({sessionJson("s1", "alpha", true, true), sessionJson("s2", "beta", false)});
    // Port 1 on loopback: nothing listens there, and no stand-in ever gets it.
    const std::string address = "http://127.0.0.1:1";
    home.writeSnapshot(snapshotJson(address, sessions));
    // The refused connection does not surface as an error. Merging keeps both sessions with their
    // written flags, while loadLive below drops beta because the snapshot has it inactive.
    const TDState merged = TDState::loadMerged(home.lookup());
    ASSERT_EQ(merged.sessions.size(), 2u);
    EXPECT_TRUE(merged.sessions[0].thinking);
    const TDState live = TDState::loadLive(home.lookup());
    ASSERT_EQ(live.sessions.size(), 1u);
    EXPECT_EQ(live.sessions[0].id, "s1");
}

TEST(Api, MissingContainerOrSnapshotIsNotSetUp) {
    TempHome home;
    // Three different gaps give the same error: no container, a container without the file, and a
    // directory where the file should be, which exists but cannot be read as one.
    expectTDError([&] { TDState::loadMerged([] { return std::optional<std::filesystem::path>(); }); },
                  TDError::notSetUp(), "no container");
    expectTDError([&] { TDState::loadMerged(home.lookup()); }, TDError::notSetUp(), "no snapshot file");
    std::filesystem::create_directory(home.container() / "siri-state.json");
    expectTDError([&] { TDState::loadMerged(home.lookup()); }, TDError::notSetUp(), "a folder in its place");
}

TEST(Api, MessageListStatusesAndShapes) {
    StandInServer server;
    const TDState state = stateFor(server.url());
    const std::string target = "/v1/sessions/s1/messages";

    server.on("GET", target, {404, "{}"});
    expectTDError([&] { TDAPI::latestMessages(state, "s1"); }, TDError::sessionGone(), "404");
    server.on("GET", target, {500, "{}"});
    expectTDError([&] { TDAPI::latestMessages(state, "s1"); }, TDError::server(500), "500");
    // The 500 reply is still set, so this call fails like the one before; here the spoken wording
    // is compared, with the status in it.
    try {
        TDAPI::latestMessages(state, "s1");
    } catch (const TDError& error) {
        EXPECT_STREQ(error.what(), "Tandry's server returned an error (500).");
    }

    server.on("GET", target, {200, ""});
    // An empty body under a 200 is not turned into a TDError. The JSON library's own exception
    // reaches the caller.
    EXPECT_THROW(TDAPI::latestMessages(state, "s1"), nlohmann::json::parse_error);

    struct Case {
        const char* body;
        std::size_t count;
    };
    // Valid JSON of the wrong shape gives an empty list instead of an error. The third case yields
    // 0 and not 1, because a single element that is not an object discards the rest.
    const Case cases[] = {
        {R"({"messages":null})", 0},
        {R"({"messages":["text"]})", 0},
        {R"({"messages":[{"a":1},"text"]})", 0},
        {R"([{"a":1}])", 0},
        {R"({"messages":[{"a":1},{"b":2}]})", 2},
    };
    for (const auto& c : cases) {
        server.on("GET", target, {200, c.body});
        EXPECT_EQ(TDAPI::latestMessages(state, "s1").size(), c.count) << c.body;
    }
    // Unlike the list of live sessions, the message list is also taken from a 201.
    server.on("GET", target, {201, R"({"messages":[{"a":1}]})"});
    EXPECT_EQ(TDAPI::latestMessages(state, "s1").size(), 1u);
}

TEST(Api, SendStatusesAndFreshLocalIds) {
    StandInServer server;
    const TDState state = stateFor(server.url());
    const std::string target = "/v1/sessions/s1/messages";

    server.on("POST", target, {201, ""});
    // Text and session are the same in both sends, so a localId derived from the content would
    // repeat and the set below would hold one entry instead of two.
    TDAPI::sendMessage(state, "s1", "same");
    TDAPI::sendMessage(state, "s1", "same");
    const auto posts = server.requestsTo("POST", target);
    ASSERT_EQ(posts.size(), 2u);
    std::set<std::string> localIds;
    // Groups of 8, 4, 4, 4 and 12 hex digits, in lower case only.
    const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    for (const auto& post : posts) {
        const json body = json::parse(post.body);
        // Exactly two fields, message and localId; anything more in the body fails here.
        EXPECT_EQ(body.size(), 2u);
        EXPECT_EQ(body["message"], "same");
        EXPECT_TRUE(std::regex_match(body["localId"].get<std::string>(), uuid)) << body["localId"];
        localIds.insert(body["localId"].get<std::string>());
    }
    EXPECT_EQ(localIds.size(), 2u);

    server.on("POST", target, {404, ""});
    expectTDError([&] { TDAPI::sendMessage(state, "s1", "x"); }, TDError::sessionGone(), "404");
    server.on("POST", target, {500, ""});
    expectTDError([&] { TDAPI::sendMessage(state, "s1", "x"); }, TDError::server(500), "500");
    // A redirect that names no target cannot be followed, so its status is reported like any other
    // failure.
    server.on("POST", target, {302, ""});
    expectTDError([&] { TDAPI::sendMessage(state, "s1", "x"); }, TDError::server(302), "302 without a place");
}

TEST(Api, AddressesThatAreNoUrlOrNoHttp) {
    // Decoding accepts these addresses, and the trouble appears only when a request is to be made.
    // The list then gives an empty result, while the message calls say that Siri is not set up.
    for (const std::string address : {"", "not a url", "http://bad host"}) {
        const TDState state = stateFor(address);
        EXPECT_FALSE(TDAPI::liveSessions(state)) << address;
        expectTDError([&] { TDAPI::latestMessages(state, "s1"); }, TDError::notSetUp(), address.c_str());
        expectTDError([&] { TDAPI::sendMessage(state, "s1", "x"); }, TDError::notSetUp(), address.c_str());
    }
    // Another scheme is never fetched; its answer is not an HTTP one.
    const TDState file = stateFor("file:///etc");
    EXPECT_FALSE(TDAPI::liveSessions(file));
    expectTDError([&] { TDAPI::latestMessages(file, "s1"); }, TDError::server(0), "file scheme");
}

TEST(Api, TransportFailuresAreThePlatformsOwn) {
    const std::string address = "http://127.0.0.1:1"; // nothing listens there
    const TDState state = stateFor(address);
    // A refused connection keeps its own exception type. Callers that handle only TDError will not
    // catch it by that name, which sets it apart from a server that answered with an error status.
    EXPECT_THROW(TDAPI::latestMessages(state, "s1"), TDTransportError);
    EXPECT_THROW(TDAPI::sendMessage(state, "s1", "x"), TDTransportError);
}

TEST(Api, ATokenWithALineBreakNeverBecomesAHeader) {
    StandInServer server;
    // A good reply is waiting, so a request that did go out would succeed and the checks below
    // would fail.
    server.on("GET", "/v1/sessions", {200, R"({"sessions":[]})"});
    json snapshot = snapshotJson(server.url(), json::array());
    // Written into a header as it stands, this token would end the Authorization line and start a
    // second header. The call is refused before sending, which the empty request list at the end
    // confirms.
    snapshot["token"] = "abc\r\nX-Injected: 1";
    const TDState state = TDState::decode(snapshot.dump());
    EXPECT_FALSE(TDAPI::liveSessions(state));
    EXPECT_THROW(TDAPI::latestMessages(state, "s1"), TDTransportError);
    EXPECT_THROW(TDAPI::sendMessage(state, "s1", "x"), TDTransportError);
    EXPECT_TRUE(server.requests().empty());
}

// A hostile or broken server can nest a value arbitrarily deep inside an otherwise well-formed answer. The
// answer is read and handed on without copying that value, so the depth never costs stack.
TEST(Api, DeeplyNestedValuesInAnswersAreHandedOnWithoutCrashing) {
    StandInServer server;
    // Brackets that all close, 200,000 levels deep. At about 400 KB the answer is far below the 16
    // MiB cap, so depth is the only unusual thing about it.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    server.on("GET", "/v1/sessions",
              {200, R"({"sessions":[{"id":"s1","active":true,"thinking":true,"junk":)" + deep + "}]}"});
    server.on("GET", "/v1/sessions/s1/messages", {200, R"({"messages":[{"junk":)" + deep + "}]}"});
    const TDState state = stateFor(server.url());

    const auto rows = TDAPI::liveSessions(state);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0]["id"], "s1");
    // The merge takes the flags from the row and has no use for the deep value next to them. The
    // snapshot had thinking as false, so true shows that the row was used.
    const TDState merged = state.merged(rows);
    ASSERT_EQ(merged.sessions.size(), 1u);
    EXPECT_TRUE(merged.sessions[0].thinking);

    // The element is counted without being copied or printed, as either could recurse through the
    // nested value.
    EXPECT_EQ(TDAPI::latestMessages(state, "s1").size(), 1u);
}
