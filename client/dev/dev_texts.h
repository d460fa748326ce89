#pragma once

#include <QString>
#include <optional>

namespace tandry {

class Log;

// How long ago a moment was: "Just now", "12s ago", "5m ago", "3h ago", "2d ago", else the locale's date.
QString relativeTime(qint64 moment, qint64 now);

// The line under "Socket.IO Status" for the channel's status and its last connection and disconnection.
QString socketSubtitle(const QString& status, std::optional<qint64> lastConnectedAt,
                       std::optional<qint64> lastDisconnectedAt, qint64 now);

// Which icon the "Socket.IO Status" row shows: "connected", "connecting", "error", "disconnected", else
// "unknown".
QString socketIconKind(const QString& status);

// The log viewer's first lines, written only into an empty log.
void seedLog(Log& log);

// A build constant as the screen shows it: the values of names that hold secrets are masked, and so are
// the secrets of the addresses in any other value (see maskedAddresses).
QString maskedConstant(const QString& name, const QString& value);

// The text with the secrets of every address in it masked: the user name and password before a host
// ("https://me:pw@host"), and the value of each query parameter whose name speaks of a secret ("?token=...").
QString maskedAddresses(const QString& text);

} // namespace tandry
