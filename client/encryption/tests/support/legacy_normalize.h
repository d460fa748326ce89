#pragma once

#include "encryption/normalized_message.h"

namespace tandry::testing {

// The QJsonValue path: RawRecordSchema().safeParse(record), then the message built from the cleaned tree.
std::optional<NormalizedMessage> legacyNormalizeRawMessage(const QString& id,
                                                           const std::optional<QString>& localId,
                                                           double createdAt, const QJsonValue& record);

} // namespace tandry::testing
