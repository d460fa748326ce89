/*
 * Turns the JSON text of a snapshot into a TDState and answers lookups on it. Decoding checks one
 * field after another, and the first bad one throws a TDDecodingError naming its path, so a caller
 * gets a complete state or none. The live view is built on the merged state by dropping sessions
 * that are not active. The container lookup, which the loading functions use by default, reports a
 * missing folder as an empty result instead of an error.
 */
#include "siri/td_state.h"

#include "siri/td_error.h"
#include "siri/td_home.h"

#include <cmath>
#include <cstdlib>

namespace tandry::siri {
namespace {

using nlohmann::json;

// Being noreturn, this can end a function that returns a value, as decodeVersion does.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw TDDecodingError("The Siri snapshot could not be read: \"" + where + "\" " + what + ".");
}

// Returns a reference into the parsed document, valid only as long as that document lives. A null
// counts as missing. "where" is the path prefix for the message and carries its own closing dot,
// or is empty at the top level.
const json& required(const json& object, const std::string& key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        fail(where + key, "is missing");
    return *it;
}

std::string requiredText(const json& object, const std::string& key, const std::string& where) {
    const json& value = required(object, key, where);
    if (!value.is_string())
        fail(where + key, "is not a string");
    return value.get<std::string>();
}

bool requiredBool(const json& object, const std::string& key, const std::string& where) {
    const json& value = required(object, key, where);
    if (!value.is_boolean())
        fail(where + key, "is not a boolean");
    return value.get<bool>();
}

// Whole numbers are accepted too and converted to double.
double requiredNumber(const json& object, const std::string& key, const std::string& where) {
    const json& value = required(object, key, where);
    if (!value.is_number())
        fail(where + key, "is not a number");
    return value.get<double>();
}

// Absent and null both mean no value, but a value of another type still fails the document instead
// of being ignored.
std::optional<std::string> optionalText(const json& object, const std::string& key,
                                        const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        fail(where + key, "is not a string");
    return it->get<std::string>();
}

void requireObject(const json& value, const std::string& where) {
    if (!value.is_object())
        fail(where, "is not an object");
}

// The index in the path tells which entry failed: a third session without a machine is reported as
// "sessions[2].machine" is missing.
TDSessionInfo decodeSession(const json& object, const std::string& where) {
    requireObject(object, where);
    const std::string at = where + ".";
    TDSessionInfo s;
    s.id = requiredText(object, "id", at);
    s.name = requiredText(object, "name", at);
    s.folder = requiredText(object, "folder", at);
    s.machine = requiredText(object, "machine", at);
    s.active = requiredBool(object, "active", at);
    s.thinking = requiredBool(object, "thinking", at);
    s.lastActivityAt = requiredNumber(object, "lastActivityAt", at);
    s.flavor = optionalText(object, "flavor", at);
    s.permissionMode = requiredText(object, "permissionMode", at);
    s.model = optionalText(object, "model", at);
    s.fallbackModel = optionalText(object, "fallbackModel", at);
    s.effort = optionalText(object, "effort", at);
    s.key = optionalText(object, "key", at);
    return s;
}

TDDefaults decodeDefaults(const json& object) {
    requireObject(object, "defaults");
    TDDefaults d;
    d.permissionMode = requiredText(object, "permissionMode", "defaults.");
    d.model = optionalText(object, "model", "defaults.");
    d.fallbackModel = optionalText(object, "fallbackModel", "defaults.");
    return d;
}

// A version written as 1.0 is accepted as 1, while 1.5 or "1" is refused. Integers are read
// directly, because a detour through double would lose digits above 2^53.
long long decodeVersion(const json& document) {
    const json& value = required(document, "v", "");
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Casting a double outside the range of long long is undefined, so the bound stays just
        // under its maximum of about 9.22e18. The finite check keeps infinity out, which would
        // pass the truncation test.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.2e18)
            return static_cast<long long>(number);
    }
    fail("v", "is not an integer");
}

} // namespace

std::optional<std::filesystem::path> appGroupContainer() {
    const auto home = homeFolder();
    if (!home)
        return std::nullopt;
    const auto folder = std::filesystem::path(*home) / "Library" / "Group Containers" / TANDRY_APP_GROUP;
    // With an error code, a folder that cannot be examined counts as absent instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return std::nullopt;
    return folder;
}

// Keys that are not read here are ignored, so a document may carry additional ones.
TDState TDState::decode(const std::string& document) {
    // With exceptions off, a syntax error gives a discarded value, which becomes a TDDecodingError
    // like every other decoding failure here.
    const json parsed = json::parse(document, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        throw TDDecodingError("The Siri snapshot could not be read: it is not valid JSON.");
    requireObject(parsed, "the document");

    TDState state;
    state.v = decodeVersion(parsed);
    state.serverUrl = requiredText(parsed, "serverUrl", "");
    state.token = requiredText(parsed, "token", "");
    state.systemPrompt = requiredText(parsed, "systemPrompt", "");
    const json& sessions = required(parsed, "sessions", "");
    if (!sessions.is_array())
        fail("sessions", "is not a list");
    for (std::size_t i = 0; i < sessions.size(); ++i)
        state.sessions.push_back(decodeSession(sessions[i], "sessions[" + std::to_string(i) + "]"));
    state.contentKey = optionalText(parsed, "contentKey", "");

    // Absent or null leaves the map unset, while an empty object gives an empty map, so the two
    // cases stay distinguishable. The map is assigned only after every name has proved to be a
    // string.
    if (const auto it = parsed.find("machines"); it != parsed.end() && !it->is_null()) {
        requireObject(*it, "machines");
        std::map<std::string, std::string> machines;
        for (const auto& [id, name] : it->items()) {
            if (!name.is_string())
                fail("machines." + id, "is not a string");
            machines.emplace(id, name.get<std::string>());
        }
        state.machines = std::move(machines);
    }
    if (const auto it = parsed.find("defaults"); it != parsed.end() && !it->is_null())
        state.defaults = decodeDefaults(*it);
    return state;
}

// The pointer leads into the sessions vector. It becomes invalid when the state is destroyed or
// the vector is changed, and it is null when no id matches.
const TDSessionInfo* TDState::session(const std::string& id) const {
    for (const auto& s : sessions)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Filtering comes after merging, so the active flags tested are those of the merged state. The
// remaining sessions keep their order.
TDState TDState::loadLive(const TDContainerLookup& container) {
    TDState state = loadMerged(container);
    std::erase_if(state.sessions, [](const TDSessionInfo& s) { return !s.active; });
    return state;
}

} // namespace tandry::siri
