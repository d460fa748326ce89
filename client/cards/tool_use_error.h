#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace tandry {

// A tool's error text may wrap the message meant for people in <tool_use_error>...</tool_use_error>.
struct ToolUseError {
    bool isToolUseError = false;
    QString errorMessage; // the first wrapped message, trimmed
};

ToolUseError parseToolUseError(const QString& text);
// Only a string can be a tool-use error.
ToolUseError parseToolUseErrorValue(const QJsonValue& value);
QStringList parseAllToolUseErrors(const QString& text); // every non-empty wrapped message, trimmed
bool hasToolUseError(const QString& text);

} // namespace tandry
