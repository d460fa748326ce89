#pragma once

#include "encryption/schema.h"

// Decrypted session message records: what the user, the agent and the companion write. Built once, shared.
namespace tandry {

// The meta that travels with a record: who sent it and the modes it was sent with. Every field optional.
const schema::Schema& MessageMetaSchema();

// A whole decrypted record: a user record or an agent record, chosen by `role`.
const schema::Schema& RawRecordSchema();

// Parts of an agent record, usable on their own.
const schema::Schema& AgentContentSchema();    // "output", "event" or "codex", by `type`
const schema::Schema& AgentOutputLineSchema(); // one line of the coding agent's own stream
const schema::Schema& ContentItemSchema();     // text, tool use, tool result, thinking, redacted thinking
const schema::Schema& UsageSchema();           // open; token counts that are not numbers become 0
const schema::Schema& CompanionEventSchema();
const schema::Schema& CodexItemSchema();

} // namespace tandry
