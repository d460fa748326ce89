#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tandry {

// A JSON value that the client only shows or passes on: a tool's input and result, a record's token usage and
// meta. It is kept as its compact UTF-8 JSON text, shared between copies, and parsed into a QJsonValue only
// where something reads it (a screen showing one tool card, the reducer looking at one TodoWrite call).
// Why text: a QJsonValue tree per record costs tens of microseconds and several times the text's size, and
// most of these values are never read; the text is what arrived, it is cheap to keep and to copy, and it
// turns back into exactly the value it came from.
//
// The default value is "undefined" (no value at all, as for an absent key). The conversions from and to
// QJsonValue are implicit so that code and tables written against QJsonValue read the same.
class RawJson {
public:
    RawJson() = default;
    RawJson(const QJsonValue& value);
    RawJson(const QJsonObject& value);
    RawJson(const QJsonArray& value);
    RawJson(const QString& value);
    RawJson(const char* value);
    RawJson(QJsonValue::Type type); // QJsonValue::Undefined or Null

    // Adopts `text` as it is: the caller guarantees one compact JSON value (no surrounding white space) that
    // is not a string.
    static RawJson fromCompactText(QByteArray text);
    // A string value, from its UTF-8 content (not JSON-escaped).
    static RawJson fromUtf8String(QByteArray utf8);

    // The compact JSON text (a string value is escaped on each call); empty for undefined.
    QByteArray json() const;

    bool isUndefined() const { return !isString_ && bytes_.isEmpty(); }
    bool isNull() const { return !isString_ && bytes_ == "null"; }
    bool isObject() const { return !isString_ && bytes_.startsWith('{'); }
    bool isArray() const { return !isString_ && bytes_.startsWith('['); }
    bool isString() const { return isString_; }

    QJsonValue toValue() const; // parses the text
    operator QJsonValue() const { return toValue(); }
    QJsonObject toObject() const { return isObject() ? toValue().toObject() : QJsonObject(); }
    QJsonArray toArray() const { return isArray() ? toValue().toArray() : QJsonArray(); }
    QString toString() const { return isString_ ? QString::fromUtf8(bytes_) : QString(); }
    QJsonValue value(QLatin1StringView key) const { return toObject().value(key); }
    // Whether the text holds `key` as a JSON string anywhere: false means value(key) is surely undefined.
    bool mayHaveKey(QLatin1StringView key) const;

    // Equal values, whatever the key order or number spelling of the two texts.
    friend bool operator==(const RawJson& a, const RawJson& b);
    friend bool operator==(const RawJson& a, const QJsonValue& b) { return a.toValue() == b; }

private:
    QByteArray bytes_;      // compact JSON text; for a string value, its UTF-8 content
    bool isString_ = false; // strings are kept unescaped: they are most of what tools return
};

} // namespace tandry
