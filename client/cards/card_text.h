#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tandry {

// Whole seconds from `fromMs` to `nowMs`: 0 without a start, never negative.
qint64 elapsedSeconds(double fromMs, double nowMs);
// "12.0s".
QString formatElapsed(qint64 seconds);

// JSON written with an indent of 2 spaces; a bare string is quoted like any JSON value.
QString indentedJson(const QJsonValue& value);
// A tool result as shown to people: a text as it is, anything else as indented JSON.
QString resultText(const QJsonValue& value);

// The line of an agent event card ("Switched to remote mode", ...). `endsAt` is in Unix seconds and shown as
// the local time with two-digit hour and minute.
QString agentEventText(const QJsonObject& event);

} // namespace tandry
