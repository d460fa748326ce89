#include "siri/td_crypto.h"
#include "siri/td_error.h"
#include "siri/td_intents.h"
#include "support/expect_error.h"
#include "support/siri_world.h"
#include "support/stand_in_server.h"

#include <gtest/gtest.h>

using namespace tandry::siri;
using namespace siri_test;

namespace {

// Members are built in the order declared, and environment needs home's lookup, so home must stay
// above it. GoogleTest makes a new fixture for each test, which gives each its own server, port
// and folder.
class Actions : public testing::Test {
protected:
    StandInServer server;
    TempHome home;
    TDEnvironment environment{home.lookup()};

    // Writes the snapshot and has the server list its sessions with the same running and busy flags.
    void publish(const json& sessions) {
        home.writeSnapshot(snapshotJson(server.url(), sessions));
        // The rows carry no name or key, so whatever an intent says or decrypts with must come
        // from the snapshot.
        json rows = json::array();
        for (const auto& s : sessions)
            rows.push_back({{"id", s["id"]}, {"active", s["active"]}, {"thinking", s["thinking"]}});
        server.on("GET", "/v1/sessions", {200, json{{"sessions", rows}}.dump()});
    }

    // The id goes into the path as it stands, so this suits ids that need no percent escapes, such
    // as "s" or "idle". A second call for the same id replaces the list.
    void serveMessages(const std::string& id, const json& messages) {
        server.on("GET", "/v1/sessions/" + id + "/messages", {200, json{{"messages", messages}}.dump()});
    }

    // Sets the id alone. The session names expected in the dialogs therefore have to be looked up
    // from the loaded state.
    static TDSessionEntity entity(const std::string& id) {
        TDSessionEntity e;
        e.id = id;
        return e;
    }
};

// The session is always active; a test that needs a stopped one changes the flag afterwards. The
// last argument decides the speaking order, larger first.
json named(const std::string& id, const std::string& name, const std::string& machine, bool thinking,
           double at) {
    json s = sessionJson(id, name, true, thinking, at);
    s["machine"] = machine;
    return s;
}

// An assistant record shaped like agentOutputRecord but with no text block, so it holds nothing
// that could be spoken as a reply.
json toolOnlyRecord() {
    return {{"role", "agent"},
            {"content",
             {{"type", "output"},
              {"data",
               {{"type", "assistant"},
                {"message", {{"content", json::array({{{"type", "tool_use"}, {"name", "Bash"}}})}}}}}}}};
}

} // namespace

// Working sessions come before done ones, and within each group the latest activity comes first.
// In the first case the times are docs 1, web 3 and api 2, so web leads as working and api
// precedes docs among the done.
TEST_F(Actions, ListSpeaksWorkingAndDoneSessions) {
    struct Case {
        const char* what;
        json sessions;
        std::string dialog;
        json value;
    };
    // A machine is spoken only for names that clash. Web, web and WEB clash when case is ignored,
    // yet the third has an empty machine and stays bare, while api is unique and stays bare
    // despite being on Studio. The two spellings of Café, one precomposed and one with a combining
    // accent, clash as well. Markup characters leave the dialog but not the value, and a name that
    // already ends in a full stop gets no second one.
    const Case cases[] = {
        {"three sessions, one working",
         json::array({named("c", "docs", "", false, 1), named("a", "web", "", true, 3),
                      named("b", "api", "", false, 2)}),
         "You have 3 live sessions. 1 is working: web. 2 are done: api, and docs.",
         {"web: working", "api: done", "docs: done"}},
        {"only done sessions",
         json::array({named("b", "api", "", false, 2), named("c", "docs", "", false, 2)}),
         "You have 2 live sessions. All done, waiting on you: api, and docs.",
         {"api: done", "docs: done"}},
        {"one session",
         json::array({named("b", "api", "", false, 2)}),
         "You have 1 live session. All done, waiting on you: api.",
         {"api: done"}},
        {"two working, three done",
         json::array({named("1", "a", "", true, 5), named("2", "b", "", true, 4),
                      named("3", "c", "", false, 3), named("4", "d", "", false, 2),
                      named("5", "e", "", false, 1)}),
         "You have 5 live sessions. 2 are working: a, and b. 3 are done: c, d, and e.",
         {"a: working", "b: working", "c: done", "d: done", "e: done"}},
        {"names differing in case on two machines",
         json::array({named("1", "Web", "Studio", false, 3), named("2", "web", "Laptop", false, 2),
                      named("3", "WEB", "", false, 1), named("4", "api", "Studio", false, 0)}),
         "You have 4 live sessions. All done, waiting on you: Web on Studio, web on Laptop, WEB, and api.",
         {"Web on Studio: done", "web on Laptop: done", "WEB: done", "api: done"}},
        {"names that differ only in how an accent is written",
         json::array(
             {named("1", "Caf\u00e9", "Studio", false, 2), named("2", "Cafe\u0301", "Laptop", false, 1)}),
         "You have 2 live sessions. All done, waiting on you: Caf\u00e9 on Studio, and Cafe\u0301 on Laptop.",
         {"Caf\u00e9 on Studio: done", "Cafe\u0301 on Laptop: done"}},
        {"markup in names",
         json::array({named("1", "**Fix** `auth`_ #1 > ok.", "", false, 1)}),
         "You have 1 live session. All done, waiting on you: Fix auth 1  ok.",
         {"**Fix** `auth`_ #1 > ok.: done"}},
        {"no sessions", json::array(), "No Tandry sessions are live right now.", json::array()},
    };
    for (const auto& c : cases) {
        publish(c.sessions);
        const TDIntentResult result = ListLiveSessionsIntent::perform(environment);
        EXPECT_EQ(result.dialog, c.dialog) << c.what;
        EXPECT_EQ(result.value, c.value) << c.what;
        // Listing speaks and returns a value but gives no link to open.
        EXPECT_FALSE(result.openURL);
    }
}

TEST_F(Actions, ListLeavesOutSessionsThatAreNotRunning) {
    json sessions = json::array({named("a", "web", "", false, 1), named("b", "api", "", false, 2)});
    // Changed before publish(), so the snapshot and the server's row agree that api has stopped.
    // It must vanish from the count as well as from the names.
    sessions[1]["active"] = false;
    publish(sessions);
    EXPECT_EQ(ListLiveSessionsIntent::perform(environment).dialog,
              "You have 1 live session. All done, waiting on you: web.");
}

TEST_F(Actions, LatestReplyFindsTheNewestAgentTextAndPending) {
    json session = named("s", "web", "", false, 1);
    // sessionJson draws a random key, so it is read back here to seal messages that latestReply
    // can open.
    const std::string key = session["key"];
    publish(json::array({session}));
    // Loaded once for the whole table. latestReply asks the server for the messages on each call,
    // so changing the served list is enough to change the result.
    const TDState state = TDState::loadLive(home.lookup());
    const json answer = sealedMessage(agentOutputRecord("The answer"), key);
    const json user = sealedMessage(userTextRecord("and now?"), key);
    // Sealed with a key other than the session's. Were it counted, it would be a user message
    // newer than the answer and make the reply pending.
    const json unopenable = {
        {"content", {{"t", "encrypted"}, {"c", TDCrypto::encrypt(userTextRecord("x"), randomKeyBase64())}}}};
    // Carries the same ciphertext as the user message, which the session key does open, but is
    // tagged "plain". The tag alone must rule it out, or pending would become true.
    const json plain = {{"content", {{"t", "plain"}, {"c", user["content"]["c"]}}}};
    json sixtyTools = json::array();
    for (int i = 0; i < 60; ++i)
        sixtyTools.push_back(sealedMessage(toolOnlyRecord(), key));
    // The answer is the 61st entry, behind 60 tool calls, one step past what is searched. The
    // expected result is therefore no text, although an answer exists.
    sixtyTools.push_back(answer);
    json sideChain = agentOutputRecord("aside");
    // Without this flag "aside" would be the newest agent text and would be returned instead of
    // the answer.
    sideChain["content"]["data"]["isSidechain"] = true;

    struct Case {
        const char* what;
        json messages;
        std::optional<std::string> text;
        bool pending;
    };
    // The first two cases hold the same two records in opposite order. Pending is true when a user
    // message is met before the agent's text, and the older text is still returned with it.
    const Case cases[] = {
        {"user message newer than the answer", json::array({user, answer}), "The answer", true},
        {"answer newest", json::array({answer, user}), "The answer", false},
        {"records that do not open count for nothing",
         json::array({unopenable, plain, json::object(), answer}), "The answer", false},
        {"tool calls and side chains are walked past",
         json::array({sealedMessage(toolOnlyRecord(), key), sealedMessage(sideChain, key), answer}),
         "The answer", false},
        {"nothing beyond the 60th record", sixtyTools, std::nullopt, false},
        {"empty list", json::array(), std::nullopt, false},
    };
    for (const auto& c : cases) {
        serveMessages("s", c.messages);
        const auto reply = CheckOnClaudeIntent::latestReply(state, "s", key);
        EXPECT_EQ(reply.text, c.text) << c.what;
        EXPECT_EQ(reply.pending, c.pending) << c.what;
    }
}

TEST_F(Actions, CheckAndReadSpeakTheStatusAndReply) {
    json idle = named("idle", "web", "", false, 2);
    json busy = named("busy", "api", "", true, 1);
    const std::string idleKey = idle["key"];
    publish(json::array({idle, busy}));
    // Mixes two kinds of markup that are treated differently. Tags such as <b> are removed from
    // both the value and the dialog, while the asterisks stay in the value and leave only the
    // dialog.
    const std::string reply = "**Done.** See <b>the</b> notes";

    struct Case {
        const char* what;
        std::string id;
        json messages;
        std::string checkDialog;
        json checkValue;
        std::string readDialog;
        json readValue;
    };
    // Either of two signs makes Claude count as working: the session's busy flag, or an own
    // message newer than the last reply. The third case shows the second sign, as its session is
    // listed as idle. With no reply, check returns the status sentence as its value and read
    // returns an empty string.
    const Case cases[] = {
        {"idle, empty list", "idle", json::array(), "Claude is done. I didn't find a reply yet in web.",
         "Claude is done.", "Claude hasn't replied yet in web.", ""},
        {"idle with a reply", "idle", json::array({sealedMessage(agentOutputRecord(reply), idleKey)}),
         "Claude is done. Last reply in web: Done. See the notes.", "**Done.** See the notes",
         "Done. See the notes.", "**Done.** See the notes"},
        {"idle, own message newest", "idle",
         json::array({sealedMessage(userTextRecord("more"), idleKey),
                      sealedMessage(agentOutputRecord(reply), idleKey)}),
         "Claude is still working on your latest message. Last reply in web: Done. See the notes.",
         "**Done.** See the notes", "Done. See the notes.", "**Done.** See the notes"},
        {"busy, no reply", "busy", json::array(),
         "Claude is still working on your latest message. I didn't find a reply yet in api.",
         "Claude is still working on your latest message.", "Claude hasn't replied yet in api.", ""},
    };
    for (const auto& c : cases) {
        // Both intents below read this same list, so their dialogs can be compared for one state
        // of the session.
        serveMessages(c.id, c.messages);
        const auto check = CheckOnClaudeIntent::perform(environment, entity(c.id));
        EXPECT_EQ(check.dialog, c.checkDialog) << c.what;
        EXPECT_EQ(check.value, c.checkValue) << c.what;
        const auto read = ReadClaudeReplyIntent::perform(environment, entity(c.id));
        EXPECT_EQ(read.dialog, c.readDialog) << c.what;
        EXPECT_EQ(read.value, c.readValue) << c.what;
    }
}

TEST_F(Actions, ReadShortensLongRepliesButReturnsThemWhole) {
    json session = named("s", "web", "", false, 1);
    publish(json::array({session}));
    std::string longReply;
    // Adds five bytes at a time and stops at exactly 4000. The tagged ending makes 4010 bytes, or
    // 4003 once the tags are gone, well over both spoken limits.
    while (longReply.size() < 4000)
        longReply += "word ";
    longReply += "<i>end</i>";
    serveMessages("s", json::array({sealedMessage(agentOutputRecord(longReply), session["key"])}));
    const auto read = ReadClaudeReplyIntent::perform(environment, entity("s"));
    ASSERT_TRUE(read.dialog);
    // Sizes are in bytes, and the ellipsis takes three in UTF-8, so the whole dialog is 3003.
    // Check, below, allows the reply only 400 bytes plus the same three, after its opening words.
    EXPECT_EQ(read.dialog->size(), 3000 + std::string("\u2026").size());
    // The value is compared with the full text less its tags, which shows that shortening touches
    // the dialog alone.
    EXPECT_EQ(read.value, CheckOnClaudeIntent::withoutMarkup(longReply));
    const auto check = CheckOnClaudeIntent::perform(environment, entity("s"));
    EXPECT_EQ(check.dialog->size(), std::string("Claude is done. Last reply in web: ").size() + 400 + 3);
}

TEST_F(Actions, TellSendsTheSealedUserRecord) {
    json plainSession = named("plain", "web", "", false, 1);
    // The slash in this id must reach the server as %2F. An unescaped one would ask for a target
    // with no reply set and end in a 404.
    json tuned = named("a/b", "api", "", false, 2);
    tuned["permissionMode"] = "plan";
    tuned["model"] = "opus";
    tuned["fallbackModel"] = "sonnet";
    tuned["effort"] = "high";
    publish(json::array({plainSession, tuned}));
    // The two sends get different success answers, a 201 with an empty body and a 200 with JSON,
    // and both must count as sent.
    server.on("POST", "/v1/sessions/plain/messages", {201, ""});
    server.on("POST", "/v1/sessions/a%2Fb/messages", {200, "{}"});

    const auto sent =
        SendToClaudeIntent::perform(environment, entity("plain"), "Run the tests, then  \"push\".");
    EXPECT_EQ(sent.dialog, "Sent to Claude in web.");
    EXPECT_TRUE(sent.value.is_null());
    SendToClaudeIntent::perform(environment, entity("a/b"), "ship it");

    const auto posts = server.requestsTo("POST", "/v1/sessions/plain/messages");
    ASSERT_EQ(posts.size(), 1u);
    const json body = json::parse(posts[0].body);
    // Opening the message with the session's key shows that it was sealed with that key. The
    // snapshot's defaults name acceptEdits, opus and sonnet, yet this session's own "default" and
    // nulls are what must be sent, with the nulls written out. The prompt is spliced into raw
    // JSON, so testPrompt must hold no character that needs escaping.
    EXPECT_EQ(TDCrypto::decrypt(body["message"].get<std::string>(), plainSession["key"].get<std::string>()),
              json::parse(R"({"role":"user","content":{"type":"text","text":"Run the tests, then  \"push\"."},
                 "meta":{"sentFrom":"siri","permissionMode":"default","appendSystemPrompt":")" +
                          std::string(testPrompt) +
                          R"(","model":null,"fallbackModel":null,"effort":null}})"));

    const auto tunedPosts = server.requestsTo("POST", "/v1/sessions/a%2Fb/messages");
    ASSERT_EQ(tunedPosts.size(), 1u);
    const json tunedBody = json::parse(tunedPosts[0].body);
    const auto record =
        TDCrypto::decrypt(tunedBody["message"].get<std::string>(), tuned["key"].get<std::string>());
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["meta"],
              json::parse(R"({"sentFrom":"siri","permissionMode":"plan","appendSystemPrompt":")" +
                          std::string(testPrompt) +
                          R"(","model":"opus","fallbackModel":"sonnet","effort":"high"})"));
    // Each send carries its own localId.
    EXPECT_NE(body["localId"], tunedBody["localId"]);
}

TEST_F(Actions, SessionFailuresAreSpoken) {
    json live = named("live", "web", "", false, 1);
    json legacy = named("legacy", "old", "", false, 1);
    legacy["key"] = nullptr;
    json badKey = named("badkey", "bad", "", false, 1);
    // Unlike the null key of the legacy session this one is present, but it has 5 bytes where
    // randomKeyBase64 makes 32. It therefore fails when used for sealing, not when looked up.
    badKey["key"] = "c2hvcnQ=";
    json stopped = named("stopped", "gone", "", false, 1);
    stopped["active"] = false;
    publish(json::array({live, legacy, badKey, stopped}));
    server.on("GET", "/v1/sessions/badkey/messages", {200, R"({"messages":[]})"});

    struct Case {
        const char* what;
        std::string id;
        TDError error;
    };
    // No message replies are set for these ids. A request for the legacy session would come back
    // as 404 and be reported as sessionGone, so getting legacySession shows that the key is
    // checked before anything is fetched.
    const Case sessionCases[] = {
        {"unknown id", "nope", TDError::sessionGone()},
        {"id differing in case", "LIVE", TDError::sessionGone()},
        {"not running", "stopped", TDError::sessionGone()},
        {"no data key", "legacy", TDError::legacySession()},
    };
    for (const auto& c : sessionCases) {
        expectTDError([&] { CheckOnClaudeIntent::perform(environment, entity(c.id)); }, c.error, c.what);
        expectTDError([&] { ReadClaudeReplyIntent::perform(environment, entity(c.id)); }, c.error, c.what);
        expectTDError([&] { SendToClaudeIntent::perform(environment, entity(c.id), "hi"); }, c.error, c.what);
    }
    expectTDError([&] { SendToClaudeIntent::perform(environment, entity("badkey"), "hi"); },
                  TDError::crypto(), "key of 5 bytes");
    // Sealing comes before sending, so a key that cannot seal leaves no POST behind.
    EXPECT_TRUE(server.requestsTo("POST", "/v1/sessions/badkey/messages").empty());

    // A 404 for a session the list still shows as running is spoken as gone; a 500 keeps its
    // number in the error.
    for (const auto& [status, error] :
         {std::pair{404, TDError::sessionGone()}, std::pair{500, TDError::server(500)}}) {
        server.on("GET", "/v1/sessions/live/messages", {status, "{}"});
        server.on("POST", "/v1/sessions/live/messages", {status, "{}"});
        expectTDError([&] { CheckOnClaudeIntent::perform(environment, entity("live")); }, error, "check");
        expectTDError([&] { ReadClaudeReplyIntent::perform(environment, entity("live")); }, error, "read");
        expectTDError([&] { SendToClaudeIntent::perform(environment, entity("live"), "hi"); }, error, "tell");
    }
    // One tell for each of the two statuses makes two POSTs. A repeat after a failure could
    // deliver the same message twice.
    EXPECT_EQ(server.requestsTo("POST", "/v1/sessions/live/messages").size(), 2u); // never retried
}

TEST_F(Actions, OpenAndStartLoadNothing) {
    // No snapshot exists: the links are still given.
    EXPECT_EQ(OpenSessionIntent::perform(entity("a/b c")).openURL, "tandry://session/a%2Fb%20c");
    EXPECT_EQ(OpenSessionIntent::perform(entity("s1")).openURL, "tandry://session/s1");
    EXPECT_EQ(StartSessionIntent::perform().openURL, "tandry://new");
    EXPECT_FALSE(StartSessionIntent::perform().dialog);
    EXPECT_TRUE(server.requests().empty());
}
