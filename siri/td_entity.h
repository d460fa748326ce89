#pragma once

#include "siri/td_state.h"

#include <string>
#include <vector>

namespace tandry::siri {

// The session as Siri and Shortcuts see it: the `session` parameter of the actions.
struct TDSessionEntity {
    static constexpr const char* typeName = "Claude Session";

    std::string id;
    std::string name;
    std::string folder;
    std::string machine;
    bool active = false;

    TDSessionEntity() = default;
    explicit TDSessionEntity(const TDSessionInfo& info);

    std::string title() const { return name; }
    // The folder and "on <machine>", the non-empty ones joined with one blank.
    std::string subtitle() const;
    // The type's numeric format: "3 Claude sessions".
    static std::string countText(long long count);

    bool operator==(const TDSessionEntity&) const = default;
};

struct TDSessionQuery {
    static constexpr std::size_t limit = 40;

    explicit TDSessionQuery(TDContainerLookup container = appGroupContainer)
        : container_(std::move(container)) {}

    std::vector<TDSessionEntity> entities(const std::vector<std::string>& ids) const;
    std::vector<TDSessionEntity> entitiesMatching(const std::string& spoken) const;
    std::vector<TDSessionEntity> suggestedEntities() const;
    std::vector<TDSessionEntity> allEntities() const { return suggestedEntities(); }

    // Running sessions first, then the most recent; at most 40.
    static std::vector<TDSessionEntity> ranked(const std::vector<TDSessionInfo>& sessions);
    // The spoken text's search tokens: lower-cased letter and digit runs of 2 or more characters, no stop
    // words.
    static std::vector<std::string> tokens(const std::string& spoken);
    // The sessions in which every token occurs in the lower-cased, composed "name folder machine" text.
    static std::vector<TDSessionInfo> matching(const std::vector<TDSessionInfo>& sessions,
                                               const std::vector<std::string>& tokens);

private:
    TDContainerLookup container_;
};

struct TDAppShortcut {
    std::string intent;
    std::vector<std::string> phrases;
    std::string shortTitle;
    std::string symbol;
};

struct TandryShortcuts {
    // The four App Shortcuts, the application's name filled in; the session stands as "${session}".
    static std::vector<TDAppShortcut> appShortcuts(const std::string& appName);
    static std::string appName(); // the build's application name
};

} // namespace tandry::siri
