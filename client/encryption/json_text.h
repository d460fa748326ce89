#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <optional>

namespace tandry {

// The UTF-8 bytes of the compact JSON text of value: what every envelope seals.
QByteArray jsonPlaintext(const QJsonValue& value);

// Reads an opened plaintext back: UTF-8 decoded with replacement, surrounding white space removed, then
// parsed. nullopt when the text is empty after trimming or is not one JSON value.
std::optional<QJsonValue> parseJsonPlaintext(QByteArrayView bytes);

// Removes the white space and line terminators that a script engine's trim() removes, U+FEFF included.
QString trimScriptWhiteSpace(const QString& text);

} // namespace tandry
