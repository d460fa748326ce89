/*
 * Holds the built-in agent colours and persona texts, and derives thread titles from message text.
 */
#include "rooms/rooms_defaults.h"

namespace tandry::rooms {

const QStringList& agentPalette() {
    // Built once on first use; callers get a reference to this shared list.
    static const QStringList palette{"#c8bfff", "#a6da95", "#8aadf4", "#8bd5ca",
                                     "#f5a97f", "#eed49f", "#b7bdf8", "#ed8796"};
    return palette;
}

QString defaultPersona(const QString& name) {
    // The match is exact and case-sensitive, so a renamed agent gets the empty text.
    if (name == u"Claude")
        return QStringLiteral(
            "You are Claude, a warm, helpful general assistant in a team chat. Be friendly and concise.");
    if (name == u"Coder")
        return QStringLiteral(
            "You are Coder, a terse senior software engineer in a team chat. Favor concrete, "
            "code-focused answers and keep it short.");
    if (name == u"Reviewer")
        return QStringLiteral(
            "You are Reviewer, a sharp, meticulous code reviewer in a team chat. Flag risks, edge "
            "cases, and concrete improvements. Be direct.");
    if (name == u"Pi")
        return QStringLiteral(
            "You are Pi, a curious, upbeat generalist agent in a team chat. Be conversational and "
            "helpful.");
    return {};
}

QString threadTitleFrom(const QString& content) {
    // Trimming the whole text first skips leading blank lines; the second trim removes what is
    // left at the end of the line, such as a carriage return.
    const QString line = content.trimmed().section(u'\n', 0, 0).trimmed();
    // A line of 50 characters stays whole, while one of 51 becomes 47 and the ellipsis, 48 in all.
    if (line.size() > 50)
        return line.left(47) + QStringLiteral("…");
    return line;
}

} // namespace tandry::rooms
