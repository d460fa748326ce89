/*
 * Turns a tool's raw name into a readable title, with the server's name first and the tool's after
 * it.
 */
#include "cards/mcp_title.h"

#include <QStringList>

namespace tandry {

namespace {

QString words(const QString& text) {
    QStringList pieces = text.split(QLatin1Char('_'));
    for (QString& piece : pieces) {
        if (!piece.isEmpty())
            piece = piece.left(1).toUpper() + piece.mid(1).toLower();
    }
    return pieces.join(QLatin1Char(' '));
}

} // namespace

QString formatMCPTitle(const QString& toolName) {
    QString rest = toolName;
    if (rest.startsWith(QLatin1String("mcp__")))
        rest = rest.mid(5);
    const QStringList parts = rest.split(QStringLiteral("__"));
    // Further double underscores belong to the tool: "mcp__a__b__c" splits into a, b and c, and
    // b_c becomes "B C", giving "MCP: A B C".
    if (parts.size() >= 2)
        return QStringLiteral("MCP: ") + words(parts.first()) + QLatin1Char(' ') +
               words(parts.mid(1).join(QLatin1Char('_')));
    return QStringLiteral("MCP: ") + words(rest);
}

} // namespace tandry
