// Any bytes as opened session metadata and agent state: never a crash, and the simdjson reading gives what
// parsing the text with Qt's reader and checking it with the schema gives (nothing where that gives nothing).
#include "encryption/session_documents.h"
#include "encryption/json_text.h"
#include "encryption/record_schemas.h"

#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

namespace {

std::optional<QJsonObject> readWithSchema(const tandry::schema::Schema& schema, QByteArrayView text) {
    const std::optional<QJsonValue> value = tandry::parseJsonPlaintext(text);
    if (!value)
        return std::nullopt;
    const std::optional<QJsonValue> checked = schema.safeParse(*value).value;
    return checked ? std::optional(checked->toObject()) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (tandry::readSessionMetadata(text) != readWithSchema(tandry::MetadataSchema(), text))
        std::abort();
    if (tandry::readAgentState(text) != readWithSchema(tandry::AgentStateSchema(), text))
        std::abort();
    return 0;
}
