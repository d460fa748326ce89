#pragma once

#include <QString>

namespace tandry {

// The views made for particular tools, looked up by exact tool name: the card's view and the message
// screen's full view, each the name of a view component, or empty when the tool has none (its card or
// screen then shows the generic input and output).
QString getToolViewComponent(const QString& toolName);
QString getToolFullViewComponent(const QString& toolName);

} // namespace tandry
