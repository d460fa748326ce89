#include "siri/td_entity.h"
#include "support/siri_world.h"
#include "support/stand_in_server.h"

#include <gtest/gtest.h>

using namespace tandry::siri;
using namespace siri_test;

namespace {

// The defaults describe a running session with activity at time zero. The ranking test sets both
// values, while the subtitle and matching tests leave them alone.
TDSessionInfo info(const std::string& id, const std::string& name, const std::string& folder,
                   const std::string& machine, bool active = true, double at = 0) {
    TDSessionInfo s;
    s.id = id;
    s.name = name;
    s.folder = folder;
    s.machine = machine;
    s.active = active;
    s.lastActivityAt = at;
    s.permissionMode = "default";
    return s;
}

// Keeps the order of the entities, because callers check rank as well as membership.
std::vector<std::string> idsOf(const std::vector<TDSessionEntity>& entities) {
    std::vector<std::string> out;
    for (const auto& e : entities)
        out.push_back(e.id);
    return out;
}

} // namespace

TEST(Entity, SubtitleAndDisplay) {
    struct Case {
        std::string folder;
        std::string machine;
        std::string subtitle;
    };
    // "on" belongs to the machine: it joins the two parts, stays in front of a lone machine, and
    // vanishes with an empty one.
    const Case cases[] = {
        {"web", "Studio", "web on Studio"},
        {"web", "", "web"},
        {"", "Studio", "on Studio"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const TDSessionEntity e(info("id", "Name", c.folder, c.machine));
        EXPECT_EQ(e.subtitle(), c.subtitle);
        EXPECT_EQ(e.title(), "Name");
    }
    EXPECT_EQ(TDSessionEntity::countText(3), "3 Claude sessions");
}

TEST(Entity, RankedPutsRunningThenRecentFirstAndKeepsForty) {
    // Running comes before recency: "stopped" has the latest activity, 10, yet follows "run-1"
    // with 1. "run-5" and "run-5b" tie at 5 and must keep their input order, so the sort has to be
    // stable.
    std::vector<TDSessionInfo> sessions = {
        info("old-stopped", "a", "", "", false, 9), info("run-1", "b", "", "", true, 1),
        info("run-5", "c", "", "", true, 5),        info("run-5b", "d", "", "", true, 5),
        info("stopped", "e", "", "", false, 10),
    };
    EXPECT_EQ(idsOf(TDSessionQuery::ranked(sessions)),
              (std::vector<std::string>{"run-5", "run-5b", "run-1", "stopped", "old-stopped"}));

    std::vector<TDSessionInfo> many;
    // Activity grows with i, so the best session is added last. Sorting must come before the cut:
    // from s44 down, forty entries end at s5, whereas cutting first would lose s40 to s44.
    for (int i = 0; i < 45; ++i)
        many.push_back(info("s" + std::to_string(i), "n", "", "", true, i));
    const auto ranked = TDSessionQuery::ranked(many);
    ASSERT_EQ(ranked.size(), 40u);
    EXPECT_EQ(ranked.front().id, "s44");
    EXPECT_EQ(ranked.back().id, "s5");
}

TEST(Entity, SpokenTextTokens) {
    struct Case {
        std::string spoken;
        std::vector<std::string> tokens;
    };
    // Text is lowercased and split at punctuation, then stop words and single characters are
    // dropped. "v2.1" splits into "v2" and "1", and the "1" is too short to stay.
    const Case cases[] = {
        {"my Claude session", {}},
        {"the session in the web on my Mac", {"web", "mac"}},
        {"a b 7 x", {}},
        {"Web-App, STUDIO!", {"web", "app", "studio"}},
        {"api2 v2.1", {"api2", "v2"}},
        {"Caf\u00e9 \u00dcber", {"caf\u00e9", "\u00fcber"}},
        {"Cafe\u0301", {"caf\u00e9"}}, // decomposed speech gives the composed token
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDSessionQuery::tokens(c.spoken), c.tokens) << c.spoken;
}

TEST(Entity, MatchingNeedsEveryTokenInSomeField) {
    const std::vector<TDSessionInfo> sessions = {
        info("1", "Fix Login", "web", "Studio"),
        info("2", "Docs", "website", "Laptop"),
        info("3", "Refactor", "api", "Studio"),
        // A folder name as some file systems keep it: "e" and a combining acute accent.
        info("4", "Notes", "Re\u0301sume\u0301", "Mac"),
    };
    struct Case {
        std::string spoken;
        std::vector<std::string> ids;
    };
    // Each token may be found in a different field, but none may be missing. For "web laptop",
    // "web" fits sessions 1 and 2, and "laptop" only the machine of 2.
    const Case cases[] = {
        {"login on studio", {"1"}}, // words from the name and the machine
        {"web", {"1", "2"}},        // substring of "website" too
        {"web laptop", {"2"}},
        {"refactor laptop", {}}, // only one of two words
        {"STUDIO", {"1", "3"}},
        {"my claude session", {"1", "2", "3", "4"}}, // stop words only: everything
        {"r\u00e9sum\u00e9", {"4"}},                 // the same letters, composed
        {"notes resume", {}},                        // an accent is not dropped
    };
    for (const auto& c : cases) {
        const auto tokens = TDSessionQuery::tokens(c.spoken);
        // No tokens means that only stop words were spoken. The test chooses all sessions itself
        // in that case and doesn't ask matching about an empty list.
        const auto matched = tokens.empty() ? sessions : TDSessionQuery::matching(sessions, tokens);
        std::vector<std::string> ids;
        for (const auto& s : matched)
            ids.push_back(s.id);
        EXPECT_EQ(ids, c.ids) << c.spoken;
    }
}

TEST(Entity, QueriesReadTheLiveState) {
    StandInServer server;
    TempHome home;
    json sessions = json::array();
    json rows = json::array();
    for (int i = 0; i < 45; ++i) {
        const std::string id = "s" + std::to_string(i);
        sessions.push_back(sessionJson(id, "name " + std::to_string(i), true, false, i));
        // The snapshot and the server disagree on s44 alone. It has the latest activity, so it
        // would come first if the query trusted the snapshot.
        rows.push_back({{"id", id}, {"active", i != 44}});
    }
    // The snapshot holds the server's address, so the server has to exist before this is written.
    home.writeSnapshot(snapshotJson(server.url(), sessions));
    server.on("GET", "/v1/sessions", {200, json{{"sessions", rows}}.dump()});
    const TDSessionQuery query(home.lookup());

    const auto suggested = query.suggestedEntities();
    // 44 sessions are still running, and the ranking cuts them to 40.
    ASSERT_EQ(suggested.size(), 40u);
    EXPECT_EQ(suggested.front().id, "s43"); // s44 is no longer running
    EXPECT_EQ(query.allEntities(), suggested);
    // An unknown id and a stopped session are both left out without an error, so the result can be
    // shorter than the request.
    EXPECT_EQ(idsOf(query.entities({"s0", "unknown", "s44", "s1"})), (std::vector<std::string>{"s0", "s1"}));
    EXPECT_EQ(idsOf(query.entitiesMatching("name 43")), (std::vector<std::string>{"s43"}));
    // Stop words alone select everything, still cut to forty; real words without a match give an
    // empty list and don't fall back to everything.
    EXPECT_EQ(query.entitiesMatching("the session").size(), 40u);
    EXPECT_TRUE(query.entitiesMatching("nothing like it").empty());
}

TEST(Shortcuts, FourShortcutsWithTheirPhrases) {
    // The app name is an argument and becomes part of the phrases, while ${session} stays in them
    // as literal text to be filled in later.
    const auto shortcuts = TandryShortcuts::appShortcuts("Tandry");
    ASSERT_EQ(shortcuts.size(), 4u);
    EXPECT_EQ(shortcuts[0].intent, "SendToClaudeIntent");
    EXPECT_EQ(
        shortcuts[0].phrases,
        (std::vector<std::string>{"Tell Claude in Tandry", "Message Claude in Tandry",
                                  "Send a message to Claude in Tandry", "Tell Claude in Tandry ${session}"}));
    EXPECT_EQ(shortcuts[0].symbol, "bubble.left.and.text.bubble.right");
    EXPECT_EQ(shortcuts[1].phrases.back(), "Check ${session} in Tandry");
    EXPECT_EQ(shortcuts[1].shortTitle, "Check on Claude");
    EXPECT_EQ(shortcuts[2].phrases.back(), "Read Claude's reply in ${session} in Tandry");
    EXPECT_EQ(shortcuts[2].symbol, "text.bubble");
    EXPECT_EQ(shortcuts[3].intent, "ListLiveSessionsIntent");
    EXPECT_EQ(shortcuts[3].phrases.size(), 5u);
    EXPECT_EQ(shortcuts[3].phrases.back(), "Is Claude done in Tandry");
    EXPECT_EQ(shortcuts[3].symbol, "list.bullet");
}
