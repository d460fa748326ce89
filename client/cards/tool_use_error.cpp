/*
 * Finds messages wrapped in tool_use_error tags with one shared pattern, for the first match, all
 * matches or a plain test.
 */
#include "cards/tool_use_error.h"

#include <QRegularExpression>

namespace tandry {

namespace {

const QRegularExpression& pattern() {
    // The lazy group ends at the nearest closing tag, so two wrapped messages are not captured as
    // one. The option lets a message span lines.
    static const QRegularExpression re(QStringLiteral("<tool_use_error>(.*?)</tool_use_error>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return re;
}

} // namespace

ToolUseError parseToolUseError(const QString& text) {
    const QRegularExpressionMatch match = pattern().match(text);
    if (!match.hasMatch())
        return {};
    // A wrapper holding only blanks still counts as an error, with an empty message;
    // parseAllToolUseErrors skips it.
    return {true, match.captured(1).trimmed()};
}

ToolUseError parseToolUseErrorValue(const QJsonValue& value) {
    if (!value.isString())
        return {};
    return parseToolUseError(value.toString());
}

QStringList parseAllToolUseErrors(const QString& text) {
    QStringList messages;
    auto it = pattern().globalMatch(text);
    while (it.hasNext()) {
        const QString message = it.next().captured(1).trimmed();
        if (!message.isEmpty())
            messages.append(message);
    }
    return messages;
}

bool hasToolUseError(const QString& text) {
    return pattern().match(text).hasMatch();
}

} // namespace tandry
