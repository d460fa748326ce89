/*
 * Turns the session records of the live state into the entities shown to Siri, and holds the
 * phrases of the app shortcuts. A spoken search is cut into tokens, the sessions are filtered by
 * them and the rest are ranked; suggestions go straight to the ranking, and a lookup by id uses
 * neither step. Matching relies on the spoken text and the session text going through the same
 * folding. Each query loads the state afresh.
 */
#include "siri/td_entity.h"

#include "siri/td_text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

namespace tandry::siri {
namespace {

// Accepts numbers beyond the decimal digits too, such as Roman numeral characters and fractions.
bool isLetterOrDigit(UChar32 c) {
    const auto type = u_charType(c);
    return u_isalpha(c) || type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
           type == U_OTHER_NUMBER;
}

// The comparison is exact, so the token must already be folded to lower case.
bool isStopWord(const std::string& token) {
    static constexpr std::array<const char*, 6> stopWords{"the", "session", "in", "on", "my", "claude"};
    return std::any_of(stopWords.begin(), stopWords.end(), [&](const char* word) { return token == word; });
}

} // namespace

TDSessionEntity::TDSessionEntity(const TDSessionInfo& info)
    : id(info.id)
    , name(info.name)
    , folder(info.folder)
    , machine(info.machine)
    , active(info.active) {
}

std::string TDSessionEntity::subtitle() const {
    std::string out = folder;
    // Folder "api" and machine "mac" give "api on mac"; without the folder the result is "on mac",
    // with no leading blank.
    if (!machine.empty())
        out += (out.empty() ? "" : " ") + std::string("on ") + machine;
    return out;
}

std::string TDSessionEntity::countText(long long count) {
    return std::to_string(count) + " Claude sessions";
}

std::vector<TDSessionEntity> TDSessionQuery::ranked(const std::vector<TDSessionInfo>& sessions) {
    auto sorted = sessions;
    // Being stable, the sort keeps the incoming order of sessions that agree in both running state
    // and time.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TDSessionInfo& a, const TDSessionInfo& b) {
        if (a.active != b.active)
            return a.active;
        return a.lastActivityAt > b.lastActivityAt;
    });
    std::vector<TDSessionEntity> out;
    // The limit is applied after sorting, so what it drops is the lowest ranked.
    for (std::size_t i = 0; i < sorted.size() && i < limit; ++i)
        out.emplace_back(sorted[i]);
    return out;
}

// "What's the API-2 doing" gives "what", "api" and "doing": "s" and "2" are too short, and "the"
// is a stop word.
std::vector<std::string> TDSessionQuery::tokens(const std::string& spoken) {
    std::vector<std::string> out;
    icu::UnicodeString piece;
    std::size_t length = 0;
    // Runs at every separator, so several in a row call it with an empty piece, which the length
    // test discards. The length counts whole characters, not UTF-8 bytes: a lone "é" is too short
    // although it takes two bytes.
    auto finish = [&] {
        const std::string token = text::toUtf8(piece);
        if (length >= 2 && !isStopWord(token))
            out.push_back(token);
        piece.remove();
        length = 0;
    };
    for (const auto& character : text::graphemes(text::folded(text::fromUtf8(spoken)))) {
        // The first code point decides for the whole character, so a combining accent stays with
        // its letter.
        if (isLetterOrDigit(character.char32At(0))) {
            piece += character;
            ++length;
        } else {
            finish();
        }
    }
    // The last token has no separator after it and would be lost without this call.
    finish();
    return out;
}

std::vector<TDSessionInfo> TDSessionQuery::matching(const std::vector<TDSessionInfo>& sessions,
                                                    const std::vector<std::string>& tokens) {
    std::vector<TDSessionInfo> out;
    for (const auto& s : sessions) {
        // Tokens contain no blanks, so the blanks between the fields keep a token from matching
        // across two of them. Within a field any part counts: "app" finds "myapp".
        const std::string haystack =
            text::toUtf8(text::folded(text::fromUtf8(s.name + " " + s.folder + " " + s.machine)));
        if (std::all_of(tokens.begin(), tokens.end(),
                        [&](const std::string& token) { return haystack.find(token) != std::string::npos; }))
            out.push_back(s);
    }
    return out;
}

std::vector<TDSessionEntity> TDSessionQuery::entities(const std::vector<std::string>& ids) const {
    const TDState state = TDState::loadLive(container_);
    std::vector<TDSessionEntity> out;
    // Keeps the order of the ids and skips unknown ones, so the result can be shorter than the
    // request. The entity copies its fields, since the pointer leads into the local state.
    for (const auto& id : ids)
        if (const TDSessionInfo* s = state.session(id))
            out.emplace_back(*s);
    return out;
}

std::vector<TDSessionEntity> TDSessionQuery::entitiesMatching(const std::string& spoken) const {
    const auto wanted = tokens(spoken);
    const TDState state = TDState::loadLive(container_);
    // Speech made up of stop words, such as "my session", leaves no token and offers all sessions,
    // up to the limit.
    if (wanted.empty())
        return ranked(state.sessions);
    return ranked(matching(state.sessions, wanted));
}

std::vector<TDSessionEntity> TDSessionQuery::suggestedEntities() const {
    return ranked(TDState::loadLive(container_).sessions);
}

std::string TandryShortcuts::appName() {
    return TANDRY_APP_NAME;
}

std::vector<TDAppShortcut> TandryShortcuts::appShortcuts(const std::string& app) {
    // Ordinary text to C++: the placeholder goes into the phrases as written.
    const std::string session = "${session}";
    return {
        {"SendToClaudeIntent",
         {"Tell Claude in " + app, "Message Claude in " + app, "Send a message to Claude in " + app,
          "Tell Claude in " + app + " " + session},
         "Tell Claude",
         "bubble.left.and.text.bubble.right"},
        {"CheckOnClaudeIntent",
         {"Check on Claude in " + app, "What is Claude doing in " + app, "What did Claude say in " + app,
          "Check " + session + " in " + app},
         "Check on Claude",
         "waveform"},
        {"ReadClaudeReplyIntent",
         {"Read Claude's reply in " + app, "Read me Claude's reply in " + app, "Read the draft in " + app,
          "Read Claude's reply in " + session + " in " + app},
         "Read Claude's Reply",
         "text.bubble"},
        {"ListLiveSessionsIntent",
         {"What sessions are live in " + app, "How many sessions are running in " + app,
          "List my sessions in " + app, "Which sessions are working in " + app, "Is Claude done in " + app},
         "Live Sessions",
         "list.bullet"},
    };
}

} // namespace tandry::siri
