#pragma once

#include <QByteArrayView>
#include <QJsonObject>

#include <optional>

// Opened session metadata and agent state, read with simdjson straight into the cleaned objects the store
// keeps: the same result as parsing the text with parseJsonPlaintext and checking it with MetadataSchema() or
// AgentStateSchema() (fields outside the schema dropped, a field of the wrong type fails the document, of
// duplicate keys the last counts), without the QJsonValue tree of the whole text and the schema's copy of it.
// A text simdjson refuses or might read otherwise goes that older way, so the result is always the same.
namespace tandry {

// nullopt when the text is not JSON or not valid session metadata.
std::optional<QJsonObject> readSessionMetadata(QByteArrayView plaintext);

// nullopt when the text is not JSON or not a valid agent state.
std::optional<QJsonObject> readAgentState(QByteArrayView plaintext);

} // namespace tandry
