#include "encryption/raw_json.h"

#include "encryption/json.h"

#include <QJsonDocument>

namespace tandry {

RawJson::RawJson(const QJsonValue& value) {
    if (!value.isUndefined())
        text_ = toJson(value);
}

RawJson::RawJson(const QJsonObject& value)
    : text_(QJsonDocument(value).toJson(QJsonDocument::Compact)) {
}

RawJson::RawJson(const QJsonArray& value)
    : text_(QJsonDocument(value).toJson(QJsonDocument::Compact)) {
}

RawJson::RawJson(const QString& value)
    : RawJson(QJsonValue(value)) {
}

RawJson::RawJson(const char* value)
    : RawJson(QJsonValue(QString::fromUtf8(value))) {
}

RawJson::RawJson(QJsonValue::Type type)
    : RawJson(QJsonValue(type)) {
}

RawJson RawJson::fromCompactText(QByteArray text) {
    RawJson raw;
    raw.text_ = std::move(text);
    return raw;
}

QJsonValue RawJson::toValue() const {
    if (text_.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    if (isObject() || isArray()) {
        const QJsonDocument document = QJsonDocument::fromJson(text_);
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    return parseJson(text_).value_or(QJsonValue(QJsonValue::Undefined));
}

bool operator==(const RawJson& a, const RawJson& b) {
    return a.text_ == b.text_ || (!a.isUndefined() && !b.isUndefined() && a.toValue() == b.toValue());
}

} // namespace tandry
