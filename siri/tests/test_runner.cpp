// tandry-siri end to end: a real process with HOME in a temporary folder, against the recording stand-in.
#include "siri/td_crypto.h"
#include "support/siri_world.h"
#include "support/stand_in_server.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program, so it is made here.
extern char** environ;

using namespace siri_test;

namespace {

struct RunnerOutput {
    // Stays -1 when the process was ended by a signal and has no exit code of its own.
    int exitCode = -1;
    std::string out;
    // parse accepts one JSON document and nothing after it, so any stray text on standard output
    // makes this throw and fails the test.
    json printed() const { return json::parse(out); }
};

// Starts the program with a replaced HOME, collects its standard output through a pipe and returns
// it with the exit code. Standard error is not captured and goes where the test's own goes.
RunnerOutput runRunner(const std::filesystem::path& home, const std::vector<std::string>& arguments) {
    std::vector<std::string> environment;
    // The inherited HOME is left out before the new one is added. With two entries it would be
    // open which one the program sees, and it might read the real home folder. rfind with position
    // 0 tests only for a prefix.
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("HOME=", 0) != 0)
            environment.emplace_back(*entry);
    environment.push_back("HOME=" + home.string());
    std::vector<std::string> argv = {SIRI_RUNNER};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The pointers lead into the given strings, which must stay alive and unchanged until execve.
    // The null at the end is how execve finds the end of each list.
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> out;
        for (auto& s : strings)
            out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    };
    // Both lists are built before the fork. In a process with several threads, allocating memory
    // in the child could hang on a lock that another thread held at that moment.
    auto argvPointers = pointers(argv);
    auto environmentPointers = pointers(environment);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    // The child makes the pipe its standard output and closes the two spare descriptors. If execve
    // fails, _exit leaves with 127 without running the test process's exit handlers or flushing
    // its copied buffers.
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    RunnerOutput run;
    char buffer[4096];
    ssize_t n;
    // Reads to the end before waiting, because a child with more output than the pipe holds would
    // block while the parent waited for it. The loop ends only because the parent has closed its
    // own writing end; otherwise read would keep waiting.
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Gives each test its own server, home folder and two sessions, one done and one working. Tests
// start the program through run, which adds the token check.
class Runner : public testing::Test {
protected:
    StandInServer server;
    TempHome home;
    json web = sessionJson("s-web", "web", true, false, 2);
    // The slash in this id is deliberate: it has to come out as %2F in request paths and in the
    // links that open a session.
    json api = sessionJson("s/api", "api", true, true, 1);

    void SetUp() override {
        // Folder and machine must be set before the snapshot is written, as the program reads the
        // file and not these objects.
        web["folder"] = "web";
        web["machine"] = "Studio";
        home.writeSnapshot(snapshotJson(server.url(), json::array({web, api})));
        server.on(
            "GET", "/v1/sessions",
            {200, json{{"sessions", json::array({{{"id", "s-web"}, {"active", true}, {"thinking", false}},
                                                 {{"id", "s/api"}, {"active", true}, {"thinking", true}}})}}
                      .dump()});
        // The reply is sealed with the key that the snapshot lists for this session, which is how
        // the program can open it.
        server.on("GET", "/v1/sessions/s-web/messages",
                  {200, json{{"messages",
                              json::array({sealedMessage(agentOutputRecord("All **green**."), web["key"])})}}
                            .dump()});
        server.on("GET", "/v1/sessions/s%2Fapi/messages", {200, R"({"messages":[]})"});
        server.on("POST", "/v1/sessions/s-web/messages", {201, ""});
    }

    // Looks for the token in the output of every command that the tests run. EXPECT records a
    // failure but still returns the result, so the caller's own checks go on.
    RunnerOutput run(const std::vector<std::string>& arguments) {
        RunnerOutput result = runRunner(home.home(), arguments);
        EXPECT_EQ(result.out.find(testToken), std::string::npos) << "the token was printed";
        return result;
    }
};

// All three keys are present even when a part has no value. An expected nullptr therefore requires
// an explicit null in the output, not a missing key.
json result(json dialog, json value, json openURL) {
    return {{"dialog", dialog}, {"value", value}, {"openURL", openURL}};
}

} // namespace

TEST_F(Runner, EachOfTheSixCommandsPrintsItsResult) {
    struct Case {
        std::vector<std::string> arguments;
        json expected;
    };
    // The spoken dialog drops the Markdown asterisks, while the value keeps them. In "list" the
    // dialog names the working session first, but the value follows the ranking, with web
    // (activity 2) ahead of api (1).
    const Case cases[] = {
        {{"list"},
         result("You have 2 live sessions. 1 is working: api. 1 is done: web.", {"web: done", "api: working"},
                nullptr)},
        {{"check", "--session", "s-web"},
         result("Claude is done. Last reply in web: All green.", "All **green**.", nullptr)},
        {{"check", "--session", "s/api"},
         result("Claude is still working on your latest message. I didn't find a reply yet in api.",
                "Claude is still working on your latest message.", nullptr)},
        {{"read", "--session", "s-web"}, result("All green.", "All **green**.", nullptr)},
        {{"read", "--spoken", "the api session"}, result("Claude hasn't replied yet in api.", "", nullptr)},
        {{"tell", "--session", "s-web", "--message", "RunnerOutput the tests"},
         result("Sent to Claude in web.", nullptr, nullptr)},
        {{"open", "--session", "s/api"}, result(nullptr, nullptr, "tandry://session/s%2Fapi")},
        {{"open", "--spoken", "web on studio"}, result(nullptr, nullptr, "tandry://session/s-web")},
        {{"start"}, result(nullptr, nullptr, "tandry://new")},
    };
    for (const auto& c : cases) {
        const RunnerOutput r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 0) << c.arguments[0] << ": " << r.out;
        EXPECT_EQ(r.printed(), c.expected) << c.arguments[0];
    }

    // The server has seen every command of the table by now, so one post shows both that "tell"
    // sent once and that no other command sent to this session.
    const auto posts = server.requestsTo("POST", "/v1/sessions/s-web/messages");
    ASSERT_EQ(posts.size(), 1u);
    // The message travels sealed, so the test opens it with the session's key before looking at
    // its content.
    const auto record = tandry::siri::TDCrypto::decrypt(
        json::parse(posts[0].body)["message"].get<std::string>(), web["key"].get<std::string>());
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["content"], json({{"type", "text"}, {"text", "RunnerOutput the tests"}}));
    EXPECT_EQ((*record)["meta"]["sentFrom"], "siri");
}

TEST_F(Runner, SpokenNamesThatDoNotResolveAskAgain) {
    // The phrase holds only stop words, so both sessions remain and the program asks which one is
    // meant. Exit code 3 marks such a question, and the candidates come in ranked order.
    const RunnerOutput several = run({"check", "--spoken", "my claude session"});
    EXPECT_EQ(several.exitCode, 3);
    EXPECT_EQ(several.printed()["question"], "Which one?");
    ASSERT_EQ(several.printed()["candidates"].size(), 2u);
    EXPECT_EQ(several.printed()["candidates"][0]["id"], "s-web");

    // When nothing matches, the question is a different one and the candidates are an empty array,
    // not null.
    const RunnerOutput none = run({"tell", "--spoken", "nothing here", "--message", "hi"});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_EQ(none.printed(), json({{"question", "Which session?"}, {"candidates", json::array()}}));
    // An unresolved name must not send the message to some session as a guess.
    EXPECT_TRUE(server.requestsTo("POST", "/v1/sessions/s-web/messages").empty());
}

TEST_F(Runner, EntitiesAndShortcuts) {
    const RunnerOutput all = run({"entities"});
    EXPECT_EQ(all.exitCode, 0);
    // Compares the whole object, so an added or renamed field fails here too.
    EXPECT_EQ(all.printed()["entities"][0], json({{"id", "s-web"},
                                                  {"title", "web"},
                                                  {"subtitle", "web on Studio"},
                                                  {"name", "web"},
                                                  {"folder", "web"},
                                                  {"machine", "Studio"},
                                                  {"active", true}}));
    EXPECT_EQ(all.printed()["entities"].size(), 2u);
    const RunnerOutput matched = run({"entities", "--match", "API"});
    ASSERT_EQ(matched.printed()["entities"].size(), 1u);
    EXPECT_EQ(matched.printed()["entities"][0]["id"], "s/api");

    const RunnerOutput shortcuts = run({"shortcuts"});
    EXPECT_EQ(shortcuts.exitCode, 0);
    // This is const, and operator[] on a const json requires the key to exist. The null check on
    // parameterSummary below therefore relies on the key being printed with a null value.
    const json printed = shortcuts.printed();
    ASSERT_EQ(printed["shortcuts"].size(), 4u);
    EXPECT_EQ(printed["shortcuts"][0]["phrases"][0], "Tell Claude in Tandry");
    ASSERT_EQ(printed["actions"].size(), 6u);
    // Actions are picked by position, so changing their order breaks the checks below even if
    // their content stays the same.
    const json& tell = printed["actions"][3];
    EXPECT_EQ(tell["intent"], "SendToClaudeIntent");
    EXPECT_EQ(tell["title"], "Tell Claude");
    EXPECT_EQ(tell["parameterSummary"], "Tell Claude in ${session}: ${message}");
    ASSERT_EQ(tell["parameters"].size(), 2u);
    EXPECT_EQ(tell["parameters"][1]["title"], "Message");
    EXPECT_EQ(printed["actions"][0]["parameterSummary"], nullptr);
    EXPECT_EQ(printed["actions"][4]["parameters"][0]["description"], "The Tandry session to open.");
}

TEST_F(Runner, FailuresPrintTheirCaseOrThePlatformsWords) {
    // Registering a route again replaces the reply from SetUp. Exit code 1 goes with a named case
    // that has a sentence to speak, and 2 with errors reported as "platform".
    server.on("GET", "/v1/sessions/s-web/messages", {500, "{}"});
    const RunnerOutput serverError = run({"check", "--session", "s-web"});
    EXPECT_EQ(serverError.exitCode, 1);
    EXPECT_EQ(serverError.printed(),
              json({{"error", "server"}, {"spoken", "Tandry's server returned an error (500)."}}));

    // This id is neither in the snapshot nor in the server's list.
    const RunnerOutput gone = run({"read", "--session", "missing"});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.printed()["error"], "sessionGone");

    server.on("GET", "/v1/sessions/s-web/messages", {200, "not json"});
    const RunnerOutput badBody = run({"read", "--session", "s-web"});
    EXPECT_EQ(badBody.exitCode, 2);
    EXPECT_EQ(badBody.printed()["error"], "platform");

    // Leaving out --message is a usage error, and it shares exit code 2 and the "platform" case
    // with the unreadable body above.
    const RunnerOutput usage = run({"tell", "--session", "s-web"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.printed()["error"], "platform");

    // Overwrites the snapshot with valid JSON in which the session id is a number. The token is
    // placed in the file so that the check in run also covers the message for a broken snapshot.
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // program starts.
    std::ofstream(home.container() / "siri-state.json") << R"({"v":1,"serverUrl":"x","token":")" << testToken
                                                        << R"(","systemPrompt":"","sessions":[{"id":1}]})";
    const RunnerOutput broken = run({"list"});
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_EQ(broken.printed()["error"], "platform");
    EXPECT_FALSE(broken.printed()["message"].get<std::string>().empty());

    // Takes the snapshot away, so this has to stay behind the steps that read one.
    std::filesystem::remove_all(home.home() / "Library");
    const RunnerOutput notSetUp = run({"list"});
    EXPECT_EQ(notSetUp.exitCode, 1);
    EXPECT_EQ(notSetUp.printed(),
              json({{"error", "notSetUp"}, {"spoken", "Open Tandry once so Siri can see your sessions."}}));
    const RunnerOutput open = run({"open", "--session", "x"});
    EXPECT_EQ(open.exitCode, 0); // opening needs no snapshot
}
