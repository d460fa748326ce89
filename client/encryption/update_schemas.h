#pragma once

#include "encryption/schema.h"

// The realtime channel's records: durable "update" payloads with their twelve body kinds, and "ephemeral"
// presence and usage payloads. Built once, shared.
namespace tandry {

// A stored session message: {id, seq, localId?, content: {t: "encrypted", c}, createdAt}.
const schema::Schema& ApiMessageSchema();

// The bodies of an update, one per `t`.
const schema::Schema& ApiUpdateNewMessageSchema();    // "new-message"
const schema::Schema& ApiUpdateNewSessionSchema();    // "new-session"
const schema::Schema& ApiDeleteSessionSchema();       // "delete-session"
const schema::Schema& ApiUpdateSessionStateSchema();  // "update-session"; needs a non-empty id or sid
const schema::Schema& ApiUpdateAccountSchema();       // "update-account"
const schema::Schema& ApiUpdateMachineStateSchema();  // "update-machine"
const schema::Schema& ApiNewArtifactSchema();         // "new-artifact"
const schema::Schema& ApiUpdateArtifactSchema();      // "update-artifact"
const schema::Schema& ApiDeleteArtifactSchema();      // "delete-artifact"
const schema::Schema& ApiRelationshipUpdatedSchema(); // "relationship-updated"
const schema::Schema& ApiNewFeedPostSchema();         // "new-feed-post"
const schema::Schema& ApiKvBatchUpdateSchema();       // "kv-batch-update"

// Any of the twelve bodies, chosen by `t`; any other `t` fails.
const schema::Schema& ApiUpdateSchema();

// The payload of "update": {id, seq, body, createdAt}.
const schema::Schema& ApiUpdateContainerSchema();

const schema::Schema& ApiEphemeralActivityUpdateSchema();        // type "activity"
const schema::Schema& ApiEphemeralUsageUpdateSchema();           // type "usage"
const schema::Schema& ApiEphemeralMachineActivityUpdateSchema(); // type "machine-activity"

// The payload of "ephemeral": the three above, tried in that order.
const schema::Schema& ApiEphemeralUpdateSchema();

} // namespace tandry
