#include "encryption/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tandry {

std::optional<QJsonValue> parseJson(const QByteArray& utf8) {
    // Wrapping in an array lets the parser accept scalars; a text holding two values fails as a bad array.
    QByteArray wrapped;
    wrapped.reserve(utf8.size() + 2);
    wrapped.append('[').append(utf8).append(']');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray array = doc.array();
    if (array.size() != 1)
        return std::nullopt;
    return array.first();
}

QByteArray toJson(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace tandry
