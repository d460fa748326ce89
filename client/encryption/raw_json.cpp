/*
 * Holds a JSON value as bytes plus a string flag and converts it to and from Qt's types. Each
 * constructor or factory sets both fields together, since the same bytes mean different values
 * under the other flag: null as text is JSON null, but with the flag set it is a four-letter
 * string. Parsing waits until toValue() or an equality check needs it.
 */
#include "encryption/raw_json.h"

#include "encryption/json.h"

#include <QJsonDocument>

namespace tandry {

RawJson::RawJson(const QJsonValue& value) {
    if (value.isString()) {
        bytes_ = value.toString().toUtf8();
        isString_ = true;
    } else if (!value.isUndefined()) {
        bytes_ = toJson(value);
    }
}

RawJson::RawJson(const QJsonObject& value)
    : bytes_(QJsonDocument(value).toJson(QJsonDocument::Compact)) {
}

RawJson::RawJson(const QJsonArray& value)
    : bytes_(QJsonDocument(value).toJson(QJsonDocument::Compact)) {
}

RawJson::RawJson(const QString& value)
    : bytes_(value.toUtf8())
    , isString_(true) {
}

RawJson::RawJson(const char* value)
    : bytes_(value)
    , isString_(true) {
}

RawJson::RawJson(QJsonValue::Type type)
    : RawJson(QJsonValue(type)) {
}

RawJson RawJson::fromCompactText(QByteArray text) {
    RawJson raw;
    raw.bytes_ = std::move(text);
    return raw;
}

RawJson RawJson::fromUtf8String(QByteArray utf8) {
    RawJson raw;
    raw.bytes_ = std::move(utf8);
    raw.isString_ = true;
    return raw;
}

QByteArray RawJson::json() const {
    return isString_ ? toJson(QJsonValue(toString())) : bytes_;
}

QJsonValue RawJson::toValue() const {
    if (isString_)
        return QString::fromUtf8(bytes_);
    if (bytes_.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    if (isObject() || isArray()) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes_);
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    return parseJson(bytes_).value_or(QJsonValue(QJsonValue::Undefined));
}

bool RawJson::mayHaveKey(QLatin1StringView key) const {
    if (!isObject())
        return false;
    return bytes_.contains(QByteArray(key.data(), key.size()).prepend('"').append('"'));
}

bool operator==(const RawJson& a, const RawJson& b) {
    if (a.isString_ != b.isString_)
        return false;
    // Equal bytes settle most comparisons without parsing; {"a":1,"b":2} against {"b":2,"a":1}
    // needs both parsed.
    return a.bytes_ == b.bytes_ || (!a.isUndefined() && !b.isUndefined() && a.toValue() == b.toValue());
}

} // namespace tandry
