#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <optional>

namespace tandry {

// Parses one JSON value of any kind, a top-level string or number included (QJsonDocument alone only takes
// objects and arrays). Returns nullopt for anything that is not exactly one valid JSON text.
std::optional<QJsonValue> parseJson(const QByteArray& utf8);

// Compact JSON text (UTF-8) of one value of any kind. Undefined serialises as null.
QByteArray toJson(const QJsonValue& value);

} // namespace tandry
