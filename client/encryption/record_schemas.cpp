/*
 * Builds three closed object schemas from the schema combinators, each held in a function-local
 * static, so the first call constructs it and later calls return the same object. Because a parse
 * drops keys a closed object does not name, a new document key reaches callers only once it is
 * listed here.
 */
#include "encryption/record_schemas.h"

namespace tandry {

using namespace schema;

// Only `path` and `host` are required. `flavor` and the git fields also take null and keep it in
// the result, while null for a merely optional key fails the whole parse, for example with
// "machineId: Expected string, received null".
const Schema& MetadataSchema() {
    static const Schema schema = object({
        {"path", text()},
        {"host", text()},
        {"version", text().optional()},
        {"name", text().optional()},
        {"os", text().optional()},
        {"summary", object({{"text", text()}, {"updatedAt", number()}}).optional()},
        {"machineId", text().optional()},
        {"claudeSessionId", text().optional()},
        {"tools", list(text()).optional()},
        {"slashCommands", list(text()).optional()},
        {"homeDir", text().optional()},
        {"sunvelHomeDir", text().optional()},
        {"hostPid", number().optional()},
        {"flavor", text().nullish()},
        {"gitBranch", text().nullish()},
        {"gitRemote", text().nullish()},
    });
    return schema;
}

const Schema& AgentStateSchema() {
    static const Schema schema = [] {
        const Fields request = {
            {"tool", text()},
            {"arguments", any()},
            {"createdAt", number().nullish()},
        };
        const Schema pending = object(request);
        // object() took its own copy of `request` above, so the list can still be extended here.
        // `status` is required: an entry "a1" without it fails as "completedRequests.a1.status:
        // Required".
        const Schema completed =
            object(request +
                   Fields{
                       {"completedAt", number().nullish()},
                       {"status", oneOf({"canceled", "denied", "approved"})},
                       {"reason", text().nullish()},
                       {"mode", text().nullish()},
                       {"allowedTools", list(text()).nullish()},
                       {"decision", oneOf({"approved", "approved_for_session", "denied", "abort"}).nullish()},
                   });
        return object({
            {"controlledByUser", boolean().nullish()},
            {"requests", map(pending).nullish()},
            {"completedRequests", map(completed).nullish()},
        });
    }();
    return schema;
}

const Schema& MachineMetadataSchema() {
    static const Schema schema = [] {
        Fields fields;
        // These keys share one rule: absent or a string, with null rejected.
        for (const char* name :
             {"host", "platform", "homeDir", "tandryCliVersion", "tandryHomeDir", "tandryLibDir",
              "sunvelCliVersion", "sunvelHomeDir", "username", "arch", "displayName"})
            fields.push_back({name, text().optional()});
        fields.push_back({"daemonLastKnownStatus", oneOf({"running", "shutting-down"}).optional()});
        fields.push_back({"daemonLastKnownPid", number().optional()});
        fields.push_back({"shutdownRequestedAt", number().optional()});
        fields.push_back(
            {"shutdownSource", oneOf({"sunvel-app", "sunvel-cli", "os-signal", "unknown"}).optional()});
        return object(std::move(fields));
    }();
    return schema;
}

} // namespace tandry
