#pragma once

#include <QString>
#include <QtGlobal>

class QWebSocket;

namespace tandry {

// Caps what one message of a WebSocket peer may hold: a message (or one frame of it) past `limit` closes the
// connection with the "too much data" close code, instead of growing in memory without bound.
void limitIncomingMessages(QWebSocket& socket, qint64 limit);
// Whether the socket was closed for a message past its limit.
bool closedForSize(const QWebSocket& socket);
// The words for that: "A message larger than 64 MB was refused".
QString messageTooLargeText(qint64 limit);

} // namespace tandry
