#pragma once

#include "encryption/schema.h"

// The decrypted documents that travel with sessions and machines. Each schema is built once and shared.
namespace tandry {

// Session metadata: where and how the agent runs.
const schema::Schema& MetadataSchema();

// Agent state: the agent's pending and finished permission requests, keyed by the asking tool call's id.
const schema::Schema& AgentStateSchema();

// Machine metadata: what the machine and its companion are. Every field is optional.
const schema::Schema& MachineMetadataSchema();

} // namespace tandry
