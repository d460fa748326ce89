#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tandry::siri {

struct TDSessionInfo {
    std::string id;
    std::string name;
    std::string folder;
    std::string machine;
    bool active = false;
    bool thinking = false;
    double lastActivityAt = 0;
    std::optional<std::string> flavor;
    std::string permissionMode;
    std::optional<std::string> model;
    std::optional<std::string> fallbackModel;
    std::optional<std::string> effort;
    std::optional<std::string> key;

    bool operator==(const TDSessionInfo&) const = default;
};

struct TDDefaults {
    std::string permissionMode;
    std::optional<std::string> model;
    std::optional<std::string> fallbackModel;

    bool operator==(const TDDefaults&) const = default;
};

// A snapshot document that does not decode. Deliberately not a TDError: it is reported in its own words.
class TDDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds the application group's container folder, or nothing when there is none.
using TDContainerLookup = std::function<std::optional<std::filesystem::path>()>;

// The container where the desktop program writes its snapshot: $HOME/Library/Group Containers/<app group>/.
std::optional<std::filesystem::path> appGroupContainer();

// One decoded Siri snapshot, merged with the server's live list by loadMerged.
struct TDState {
    static constexpr const char* fileName = "siri-state.json";
    // A live list this long may be cut short by the server, so it never prunes.
    static constexpr std::size_t pruneLimit = 150;
    static constexpr std::size_t addLimit = 30;

    long long v = 0;
    std::string serverUrl;
    std::string token;
    std::string systemPrompt;
    std::vector<TDSessionInfo> sessions;
    std::optional<std::string> contentKey;
    std::optional<std::map<std::string, std::string>> machines;
    std::optional<TDDefaults> defaults;

    // Strict decoding: a required key missing, null or of the wrong type, or an optional one of the wrong
    // type, fails the whole document with TDDecodingError.
    static TDState decode(const std::string& document);

    // Reads the snapshot from the container and merges it with the server's live list.
    static TDState loadMerged(const TDContainerLookup& container = appGroupContainer);
    // loadMerged narrowed to the running sessions.
    static TDState loadLive(const TDContainerLookup& container = appGroupContainer);

    // The pruning, refreshing and adding rules applied to a live list (nothing: the list was unavailable).
    TDState merged(const std::optional<std::vector<nlohmann::json>>& liveRows) const;

    // The first session whose id is exactly this one.
    const TDSessionInfo* session(const std::string& id) const;
};

} // namespace tandry::siri
