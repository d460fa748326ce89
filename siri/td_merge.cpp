// Reading the snapshot and merging it with the server's live session list.
#include "siri/td_api.h"
#include "siri/td_box.h"
#include "siri/td_crypto.h"
#include "siri/td_error.h"
#include "siri/td_state.h"

#include <fstream>
#include <sstream>
#include <unordered_set>

namespace tandry::siri {
namespace {

using nlohmann::json;

// Looking up a key in a JSON value that is not an object finds nothing, so a malformed row reads
// as one without members. The pointer leads into the object and is valid only while that stays
// unchanged.
const json* member(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A value of the wrong type counts as missing and does not throw, so one odd field cannot end a
// merge.
std::optional<std::string> textOf(const json& object, const char* key) {
    const json* value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> boolOf(const json& object, const char* key) {
    const json* value = member(object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

// The last non-empty "/" component of the path, or the path itself when it has none.
std::string lastComponent(const std::string& path) {
    std::string last;
    std::size_t start = 0;
    // For "/srv/app/" the loop keeps "srv", then "app", and skips the empty pieces around the
    // slashes. When no slash is left, end becomes the size, and start then passes it and ends the
    // loop. "/" has no component and is returned whole.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            last = path.substr(start, end - start);
        start = end + 1;
    }
    return last.empty() ? path : last;
}

// A session the snapshot does not hold, built from its live row and opened metadata.
TDSessionInfo addedSession(const TDState& state, const json& row, const std::string& id, const json& metadata,
                           const std::string& key) {
    TDSessionInfo s;
    s.id = id;
    // A missing path gives an empty folder. The name starts out as the folder and gives way only
    // to a summary text that is not empty.
    s.folder = lastComponent(textOf(metadata, "path").value_or(""));
    s.name = s.folder;
    if (const json* summary = member(metadata, "summary"); summary && summary->is_object())
        if (auto text = textOf(*summary, "text"); text && !text->empty())
            s.name = *text;
    // The snapshot's name for the machine wins over the host in the metadata; with neither, the
    // machine stays empty.
    const auto machineId = textOf(metadata, "machineId");
    if (machineId && state.machines && state.machines->contains(*machineId))
        s.machine = state.machines->at(*machineId);
    else
        s.machine = textOf(metadata, "host").value_or("");
    s.active = true;
    s.thinking = boolOf(row, "thinking").value_or(false);
    if (const json* updated = member(row, "updatedAt"); updated && updated->is_number())
        s.lastActivityAt = updated->get<double>();
    s.flavor = textOf(metadata, "flavor");
    // Without defaults in the snapshot only the permission mode is set; the model and fallback
    // model keep their initial values.
    if (state.defaults) {
        s.permissionMode = state.defaults->permissionMode;
        s.model = state.defaults->model;
        s.fallbackModel = state.defaults->fallbackModel;
    } else {
        s.permissionMode = "default";
    }
    s.key = key;
    return s;
}

// No folder, no regular file and a failed read all give none, which loadMerged() reports as not
// set up. An existing but empty file gives an empty text instead and goes on to decode().
std::optional<std::string> readSnapshot(const TDContainerLookup& container) {
    const auto folder = container();
    if (!folder)
        return std::nullopt;
    const auto path = *folder / TDState::fileName;
    // The overload with an error code reports a failed lookup as false, where the other one would
    // throw.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    return bytes.str();
}

} // namespace

// Works on a copy in three passes: drop sessions that are no longer listed, refresh the remaining
// ones, then add new ones. The order matters, since the last pass takes the sessions left by the
// first as already known. Without live rows the snapshot is returned unchanged; an empty list is
// still merged.
TDState TDState::merged(const std::optional<std::vector<json>>& liveRows) const {
    TDState state = *this;
    if (!liveRows)
        return state;
    const auto& rows = *liveRows;

    // Sessions absent from the list are dropped only while it is shorter than pruneLimit. A list
    // of that length or more could have been cut off, so absence from it proves nothing.
    if (rows.size() < pruneLimit) {
        std::unordered_set<std::string> listed;
        for (const auto& row : rows)
            if (auto id = textOf(row, "id"))
                listed.insert(*id);
        std::erase_if(state.sessions, [&](const TDSessionInfo& s) { return !listed.contains(s.id); });
    }

    for (auto& session : state.sessions) {
        // The first row with the session's id decides. The thinking flag is taken only together
        // with a boolean active flag; without that, both keep their snapshot values.
        for (const auto& row : rows) {
            if (textOf(row, "id") != session.id)
                continue;
            if (const auto active = boolOf(row, "active")) {
                session.active = *active;
                if (const auto thinking = boolOf(row, "thinking"))
                    session.thinking = *thinking;
            }
            break;
        }
    }

    // Keys of new sessions can be opened only with this secret. If it is absent or does not
    // decode, the merge ends with the sessions already held.
    const auto contentSecret = contentKey ? decodeBase64(*contentKey) : std::nullopt;
    if (!contentSecret)
        return state;
    // Holds the ids already present and grows with each addition, so a row repeated in the list is
    // added once.
    std::unordered_set<std::string> known;
    for (const auto& s : state.sessions)
        known.insert(s.id);
    std::size_t added = 0;
    // Only sessions really added count towards addLimit; skipped rows do not use it up.
    for (const auto& row : rows) {
        if (added == addLimit)
            break;
        // Comparing the optional with true also skips rows whose flag is missing or not a boolean.
        if (boolOf(row, "active") != true)
            continue;
        const auto id = textOf(row, "id");
        if (!id || known.contains(*id))
            continue;
        const auto wrapped = textOf(row, "dataEncryptionKey");
        const auto sealedMetadata = textOf(row, "metadata");
        if (!wrapped || !sealedMetadata)
            continue;
        // The content secret opens the row's data key, and that key, as base64 text, opens the
        // metadata and is stored in the session. A row that fails at either step is skipped and
        // the others still go through.
        const auto dataKey = TDBox::openSessionKey(*wrapped, *contentSecret);
        if (!dataKey)
            continue;
        const std::string key = encodeBase64(*dataKey);
        const auto metadata = TDCrypto::decrypt(*sealedMetadata, key);
        if (!metadata || !metadata->is_object())
            continue;
        state.sessions.push_back(addedSession(state, row, *id, *metadata, key));
        known.insert(*id);
        ++added;
    }
    return state;
}

TDState TDState::loadMerged(const TDContainerLookup& container) {
    const auto document = readSnapshot(container);
    if (!document)
        throw TDError::notSetUp();
    const TDState state = decode(*document);
    // The decoded snapshot is passed to the live query, so it has to be read first.
    return state.merged(TDAPI::liveSessions(state));
}

} // namespace tandry::siri
