#pragma once

#include <QString>

namespace tandry {

// The title of a tool served by an MCP server: "mcp__tandry__ask_user" -> "MCP: Tandry Ask User".
QString formatMCPTitle(const QString& toolName);

} // namespace tandry
