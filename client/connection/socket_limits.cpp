/*
 * Sets the receive limit of a QWebSocket and recognises, by the close code, a connection that
 * ended over it.
 */
#include "connection/socket_limits.h"

#include "connection/limits.h"

#include <QWebSocket>

namespace tandry {

void limitIncomingMessages(QWebSocket& socket, qint64 limit) {
    socket.setMaxAllowedIncomingMessageSize(quint64(limit));
    socket.setMaxAllowedIncomingFrameSize(quint64(limit));
}

bool closedForSize(const QWebSocket& socket) {
    return socket.closeCode() == QWebSocketProtocol::CloseCodeTooMuchData;
}

QString messageTooLargeText(qint64 limit) {
    // Whole-number division rounds down: a limit of one and a half MiB reads as 1 MB.
    return QStringLiteral("A message larger than %1 MB was refused").arg(limit / limits::kMiB);
}

} // namespace tandry
