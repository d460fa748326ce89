#pragma once

#include <QString>

namespace tandry {

// True for a tool that can change the user's files, and for any tool the client does not know.
bool isMutableTool(const QString& name);

} // namespace tandry
