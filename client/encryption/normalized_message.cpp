#include "encryption/normalized_message.h"

namespace tandry {

QString itemUuid(const NormalizedAgentItem& item) {
    return std::visit([](const auto& value) { return value.uuid; }, item);
}

std::optional<QString> itemParentUuid(const NormalizedAgentItem& item) {
    return std::visit(
        [](const auto& value) -> std::optional<QString> {
            if constexpr (requires { value.parentUUID; })
                return value.parentUUID;
            else
                return std::nullopt;
        },
        item);
}

// Filled in by the record normalizer; declared here so that consumers can build against the shape.
std::optional<NormalizedMessage> normalizeRawMessage(const QString&, const std::optional<QString>&, double,
                                                     const QJsonValue&) {
    return std::nullopt;
}

QJsonObject toJsonObject(const NormalizedMessage&) {
    return {};
}

} // namespace tandry
