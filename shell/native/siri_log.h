#pragma once

#include <QString>

namespace tandry::shell {

// Appends "<epoch seconds> <message>\n" to $HOME/Library/Logs/Tandry/siri.log. Never fails and never reports:
// logging must not disturb its caller. Does nothing when HOME is unset.
void siri_log(const QString& message);

} // namespace tandry::shell
