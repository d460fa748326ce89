/*
 * Checks how a TDState snapshot is decoded from JSON, brought up to date from a list of live rows,
 * and located through the home folder. The Decode tests edit a valid document and expect either a
 * full state or TDDecodingError. The Merge tests decode a snapshot first and then pass rows to
 * merged, which returns a new state with sessions pruned, refreshed or added. The Home tests check
 * the folder rules, and the last of them changes HOME and the working directory for the whole
 * process, so it must put both back.
 */
#include "siri/td_error.h"
#include "siri/td_home.h"
#include "siri/td_state.h"
#include "support/siri_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace tandry::siri;
using namespace siri_test;

namespace {

// Built without content keys, so merging into this snapshot can prune and refresh sessions but not
// add any.
json baseSnapshot() {
    return snapshotJson("http://127.0.0.1:9",
                        json::array({sessionJson("s1", "alpha"), sessionJson("s2", "beta")}));
}

// Keeps the order of the sessions and any duplicates, so comparing the result checks order as well
// as membership.
std::vector<std::string> ids(const TDState& state) {
    std::vector<std::string> out;
    for (const auto& s : state.sessions)
        out.push_back(s.id);
    return out;
}

// A row with nothing but an id unless extra adds more. Since extra is applied last it can also
// replace the id, which is how a row with the number 5 as its id is made below.
json row(const std::string& id, json extra = json::object()) {
    json r = {{"id", id}};
    r.update(extra);
    return r;
}

} // namespace

TEST(Decode, AcceptsTheDocumentAndIgnoresUnknownKeys) {
    json doc = baseSnapshot();
    doc["extra"] = "ignored";
    doc["sessions"][0]["extra"] = {1, 2};
    doc["sessions"][0]["model"] = "opus";
    // An explicit null in an optional field reads the same as a missing key.
    doc["sessions"][1]["key"] = nullptr;
    // A whole number written as a float is accepted as an integer; 1.5 is refused in the next
    // test.
    doc["v"] = 1.0;
    const TDState state = TDState::decode(doc.dump());
    EXPECT_EQ(state.v, 1);
    EXPECT_EQ(state.token, testToken);
    EXPECT_EQ(state.systemPrompt, testPrompt);
    ASSERT_EQ(ids(state), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(state.sessions[0].model, "opus");
    EXPECT_FALSE(state.sessions[0].fallbackModel);
    EXPECT_FALSE(state.sessions[0].effort);
    EXPECT_FALSE(state.sessions[1].key);
    EXPECT_FALSE(state.contentKey);
    EXPECT_EQ(state.machines->at("m1"), "Studio");
    EXPECT_EQ(state.defaults->permissionMode, "acceptEdits");

    // These three parts may be absent altogether, unlike token, whose absence fails the document.
    json bare = baseSnapshot();
    for (const char* key : {"contentKey", "machines", "defaults"})
        bare.erase(key);
    const TDState minimal = TDState::decode(bare.dump());
    EXPECT_FALSE(minimal.machines);
    EXPECT_FALSE(minimal.defaults);
}

// Values are not converted: 1 is no boolean, "5" is no number and true is no number either. An
// optional field may be missing or null, but a value of the wrong type in it still fails. The
// fault may sit in the second session or in one machine name, and no partial state comes back.
TEST(Decode, OneBadValueFailsTheWholeDocument) {
    using Edit = std::function<void(json&)>;
    const std::pair<const char*, Edit> cases[] = {
        {"session without permissionMode",
         [](json& d) {
             d["sessions"][1].erase("permissionMode");
         }},
        {"active given as 1",
         [](json& d) {
             d["sessions"][0]["active"] = 1;
         }},
        {"thinking given as \"true\"",
         [](json& d) {
             d["sessions"][0]["thinking"] = "true";
         }},
        {"name null",
         [](json& d) {
             d["sessions"][0]["name"] = nullptr;
         }},
        {"lastActivityAt as text",
         [](json& d) {
             d["sessions"][0]["lastActivityAt"] = "5";
         }},
        {"lastActivityAt as boolean",
         [](json& d) {
             d["sessions"][0]["lastActivityAt"] = true;
         }},
        {"optional model as number",
         [](json& d) {
             d["sessions"][0]["model"] = 5;
         }},
        {"optional key as object",
         [](json& d) {
             d["sessions"][0]["key"] = json::object();
         }},
        {"session not an object",
         [](json& d) {
             d["sessions"][1] = "s2";
         }},
        {"v fractional",
         [](json& d) {
             d["v"] = 1.5;
         }},
        {"v boolean",
         [](json& d) {
             d["v"] = true;
         }},
        {"token missing",
         [](json& d) {
             d.erase("token");
         }},
        {"sessions not a list",
         [](json& d) {
             d["sessions"] = json::object();
         }},
        {"contentKey as number",
         [](json& d) {
             d["contentKey"] = 3;
         }},
        {"machine name not text",
         [](json& d) {
             d["machines"]["m2"] = 7;
         }},
        {"defaults without permissionMode",
         [](json& d) {
             d["defaults"].erase("permissionMode");
         }},
        {"defaults model as boolean",
         [](json& d) {
             d["defaults"]["model"] = false;
         }},
    };
    for (const auto& [what, edit] : cases) {
        // A fresh snapshot for each edit, so that a case holds exactly one fault and cannot pass
        // because of an earlier one.
        json doc = baseSnapshot();
        edit(doc);
        EXPECT_THROW(TDState::decode(doc.dump()), TDDecodingError) << what;
    }
    // Text that is not JSON, a top level that is not an object and empty input raise the same
    // exception as a bad field, so a caller has one type to catch.
    EXPECT_THROW(TDState::decode("{not json"), TDDecodingError);
    EXPECT_THROW(TDState::decode("[]"), TDDecodingError);
    EXPECT_THROW(TDState::decode(""), TDDecodingError);
}

// The duplicate is appended after the original, so finding "alpha" shows that the earlier entry
// wins. Case matters, and an empty id finds nothing.
TEST(Session, LooksUpTheFirstExactId) {
    json doc = baseSnapshot();
    doc["sessions"].push_back(sessionJson("s1", "second s1"));
    const TDState state = TDState::decode(doc.dump());
    ASSERT_TRUE(state.session("s1"));
    EXPECT_EQ(state.session("s1")->name, "alpha");
    EXPECT_FALSE(state.session("S1"));
    EXPECT_FALSE(state.session(""));
}

// A session missing from the rows is removed only while the list has fewer than 150 of them. With
// 150 rows s2 survives although no row names it; with 149 it goes. An empty list is still a list
// and removes everything, whereas nullopt means there is no list and leaves the snapshot alone.
TEST(Merge, PrunesOnlyBelow150Rows) {
    json doc = baseSnapshot();
    const TDState state = TDState::decode(doc.dump());
    // Row one is s1 and the rest are fillers numbered by the current size, other-1 up to other-149
    // for a count of 150. None of them names s2.
    auto rowsOf = [](std::size_t count) {
        std::vector<json> rows;
        rows.push_back(row("s1"));
        while (rows.size() < count)
            rows.push_back(row("other-" + std::to_string(rows.size())));
        return rows;
    };
    // An object without an id and one whose id is a number. They count as rows, so pruning takes
    // place, but they protect no session: s2 is removed despite the row made for it.
    const std::vector<json> withoutIds = {json::object(), row("s2", {{"id", 5}})};
    struct Case {
        const char* what;
        std::optional<std::vector<json>> rows;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"150 rows remove nothing", rowsOf(150), {"s1", "s2"}},
        {"149 rows remove the unlisted", rowsOf(149), {"s1"}},
        {"an empty list removes everything", std::vector<json>{}, {}},
        {"no list leaves the snapshot", std::nullopt, {"s1", "s2"}},
        {"rows without a text id list nothing", withoutIds, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(state.merged(c.rows)), c.kept) << c.what;
}

TEST(Merge, RefreshesRunningAndBusyFromTheFirstRow) {
    json doc = baseSnapshot();
    // Starting from active false and thinking true makes a change to either flag visible.
    doc["sessions"][0]["active"] = false;
    doc["sessions"][0]["thinking"] = true;
    const TDState state = TDState::decode(doc.dump());
    struct Case {
        const char* what;
        json first;
        bool active;
        bool thinking;
    };
    // A boolean active is the condition for touching either flag. Without it, or with the number 1
    // in its place, a valid thinking value is ignored too. With it, a missing thinking leaves the
    // old value.
    const Case cases[] = {
        {"active true, no thinking: thinking kept", row("s1", {{"active", true}}), true, true},
        {"no active, thinking false: nothing changes", row("s1", {{"thinking", false}}), false, true},
        {"active as number: nothing changes", row("s1", {{"active", 1}, {"thinking", false}}), false, true},
        {"both booleans", row("s1", {{"active", true}, {"thinking", false}}), true, false},
    };
    for (const auto& c : cases) {
        // The second row with the same id never counts.
        const TDState merged = state.merged(std::vector<json>{
            c.first, row("s1", {{"active", false}, {"thinking", false}}), row("s2", {{"active", true}})});
        EXPECT_EQ(merged.sessions[0].active, c.active) << c.what;
        EXPECT_EQ(merged.sessions[0].thinking, c.thinking) << c.what;
        EXPECT_EQ(merged.sessions[0].name, "alpha") << c.what;
    }
}

// A row becomes a new session only if it is active, its id is not yet present, its metadata can be
// opened with the snapshot's key and that metadata is an object. Added sessions follow the
// existing ones in row order.
TEST(Merge, AddsUnknownRunningSessionsOpenedWithTheContentKey) {
    const ContentKeys keys = ContentKeys::generate();
    json doc = snapshotJson("http://127.0.0.1:9", json::array({sessionJson("s1", "alpha")}), &keys);
    doc["machines"] = {{"m1", "Studio"}};
    const TDState state = TDState::decode(doc.dump());

    // Receives the key that belongs to row a, so the test can check that the merged session
    // carries the same one.
    std::string keyA;
    // The trailing slash of the path must not produce an empty folder name: "/home/me/web/" gives
    // "web". The machine id is known to the snapshot, so "Studio" is expected rather than the host
    // "laptop".
    json rowA = liveRow("a", true, keys,
                        {{"path", "/home/me/web/"},
                         {"summary", {{"text", "Fix login"}}},
                         {"machineId", "m1"},
                         {"host", "laptop"},
                         {"flavor", "codex"}},
                        &keyA);
    rowA["thinking"] = true;
    rowA["updatedAt"] = 1234.5;
    // Both first choices fail here: the summary is empty, so the name comes from the folder, and
    // the machine id is not in the snapshot, so the host is used.
    const json rowB =
        liveRow("b", true, keys,
                {{"path", "/srv/api"}, {"summary", {{"text", ""}}}, {"machineId", "gone"}, {"host", "box"}});
    const json rowC = liveRow("c", true, keys, {{"path", "/"}});
    // Metadata that opens but is empty still gives a session, with empty folder, name and machine,
    // and with 0 as its last activity because updatedAt is gone.
    json rowD = liveRow("d", true, keys, json::object());
    rowD.erase("updatedAt");
    // From here on, rows that must not be added: one not active, one sealed for other keys, one
    // whose metadata is a list, one without metadata and a second row for a.
    const json asleep = liveRow("sleeping", false, keys, {{"path", "/x"}});
    const json foreign = liveRow("foreign", true, ContentKeys::generate(), {{"path", "/x"}});
    json listed = liveRow("listed-array", true, keys, json::array({1}));
    json noMetadata = liveRow("no-metadata", true, keys, {{"path", "/x"}});
    noMetadata.erase("metadata");
    const json duplicateA = liveRow("a", true, keys, {{"path", "/dup"}});

    // The row for s1 is needed to keep it: ten rows are below the pruning limit, so without it s1
    // would be removed.
    const TDState merged =
        state.merged(std::vector<json>{row("s1", {{"active", true}}), rowA, asleep, foreign, listed,
                                       noMetadata, rowB, duplicateA, rowC, rowD});
    ASSERT_EQ(ids(merged), (std::vector<std::string>{"s1", "a", "b", "c", "d"}));

    const TDSessionInfo& a = merged.sessions[1];
    EXPECT_EQ(a.name, "Fix login");
    EXPECT_EQ(a.folder, "web");
    EXPECT_EQ(a.machine, "Studio");
    EXPECT_TRUE(a.active);
    EXPECT_TRUE(a.thinking);
    EXPECT_EQ(a.lastActivityAt, 1234.5);
    EXPECT_EQ(a.flavor, "codex");
    // The row says nothing about permissions or models; these values come from the snapshot's
    // defaults, which set no effort.
    EXPECT_EQ(a.permissionMode, "acceptEdits");
    EXPECT_EQ(a.model, "opus");
    EXPECT_EQ(a.fallbackModel, "sonnet");
    EXPECT_FALSE(a.effort);
    EXPECT_EQ(a.key, keyA);

    EXPECT_EQ(merged.sessions[2].name, "api"); // empty summary: the folder
    EXPECT_EQ(merged.sessions[2].machine, "box");
    EXPECT_FALSE(merged.sessions[2].thinking);
    EXPECT_EQ(merged.sessions[3].folder, "/");
    EXPECT_EQ(merged.sessions[3].name, "/");
    EXPECT_EQ(merged.sessions[4].folder, "");
    EXPECT_EQ(merged.sessions[4].name, "");
    EXPECT_EQ(merged.sessions[4].machine, "");
    EXPECT_EQ(merged.sessions[4].lastActivityAt, 0);
    EXPECT_FALSE(merged.sessions[4].flavor);
}

TEST(Merge, AddsAtMostThirtyAndNeedsAUsableContentKey) {
    const ContentKeys keys = ContentKeys::generate();
    std::vector<json> rows;
    // One row more than the limit, new-0 to new-30, so the last one added must be new-29.
    for (int i = 0; i < 31; ++i)
        rows.push_back(liveRow("new-" + std::to_string(i), true, keys, {{"path", "/p" + std::to_string(i)}}));

    json doc = snapshotJson("http://127.0.0.1:9", json::array(), &keys);
    // Without defaults an added session falls back to the permission mode "default" and has no
    // model.
    doc.erase("defaults");
    const TDState added = TDState::decode(doc.dump()).merged(rows);
    ASSERT_EQ(added.sessions.size(), 30u);
    EXPECT_EQ(added.sessions.back().id, "new-29");
    EXPECT_EQ(added.sessions.back().permissionMode, "default");
    EXPECT_FALSE(added.sessions.back().model);

    // Decoding accepts all three, since null or any text is valid there, but none of them opens a
    // row. The second is the right key with a newline appended, so the key text is not trimmed
    // before use.
    for (const json& contentKey : {json(nullptr), json(keys.secretBase64() + "\n"), json("not-base64")}) {
        json withoutKey = snapshotJson("http://127.0.0.1:9", json::array({sessionJson("gone", "g")}), &keys);
        withoutKey["contentKey"] = contentKey;
        // The 31 rows do not list "gone" and are fewer than 150, so it is pruned even though the
        // key is unusable: removing sessions does not depend on the content key.
        const TDState merged = TDState::decode(withoutKey.dump()).merged(rows);
        EXPECT_TRUE(merged.sessions.empty()) << contentKey; // pruned, nothing added
    }
}

// A null pointer stands for an unset HOME. Bytes that are not valid UTF-8 are refused even after a
// leading "/", while a valid non-ASCII name such as "Zoë" passes unchanged.
TEST(Home, OnlyAnAbsoluteUnicodeHomeCounts) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases{
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"home/me", std::nullopt},
        {"/home/\xff\xfe", std::nullopt},
        {"/home/\xc0\xaf", std::nullopt}, // an overlong "/"
        {"/home/me", "/home/me"},
        {"/home/Zoë", "/home/Zoë"},
    };
    for (const auto& [home, expected] : cases)
        EXPECT_EQ(homeFolderFrom(home), expected) << (home ? home : "(unset)");
}

// The desktop program refuses the same homes (its own tests hold the same table): a relative HOME must not
// find a container below whatever folder the runner was started in.
TEST(Home, ARelativeHomeFindsNoContainer) {
    TempHome home;
    const auto previous = std::filesystem::current_path();
    // With the temporary home as working directory, "." would lead to a real container. Anywhere
    // else the lookup could come back empty merely because nothing is there.
    std::filesystem::current_path(home.home());
    const char* saved = std::getenv("HOME");
    // Copied before HOME is changed, because setenv may invalidate the text getenv points to.
    const std::string savedHome = saved ? saved : "";
    ::setenv("HOME", ".", 1);
    const auto relative = appGroupContainer();
    ::setenv("HOME", home.home().c_str(), 1);
    // The same folder given as an absolute path must be found, which shows that the relative
    // lookup failed because of its form and not for lack of a container.
    const auto absolute = appGroupContainer();
    // A variable that was unset is removed again, since an empty HOME is not the same as none.
    saved ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
    std::filesystem::current_path(previous);
    EXPECT_FALSE(relative);
    EXPECT_EQ(absolute, home.container());
}
