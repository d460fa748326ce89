#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The framing of the realtime channel: Engine.IO 4 packets carried in WebSocket text frames, and the
// Socket.IO 5 packets inside Engine.IO "message" packets. Binary packets are not used by this client and are
// rejected.
namespace tandry::frames {

enum class EnginePacketType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

struct EnginePacket {
    EnginePacketType type = EnginePacketType::Noop;
    QString data;
};

// The handshake that opens an Engine.IO session.
struct EngineOpen {
    QString sid;
    int pingInterval = 0;
    int pingTimeout = 0;
    qint64 maxPayload = 0;
};

enum class SocketPacketType { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4 };

struct SocketPacket {
    SocketPacketType type = SocketPacketType::Event;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> id;
    // Connect: the auth or handshake object (absent for none); Event and Ack: an array; ConnectError: an
    // object.
    QJsonValue data = QJsonValue::Undefined;
};

std::optional<EnginePacket> parseEnginePacket(const QString& frame);
QString encodeEnginePacket(EnginePacketType type, const QString& data = {});

std::optional<EngineOpen> parseEngineOpen(const QString& data);

std::optional<SocketPacket> parseSocketPacket(const QString& text);
QString encodeSocketPacket(const SocketPacket& packet);

// Builders for the packets the client sends, already wrapped in an Engine.IO message.
QString connectFrame(const QJsonObject& auth);
QString eventFrame(const QString& event, const QJsonValue& payload, std::optional<qint64> ackId);
QString ackFrame(qint64 ackId, const QJsonArray& args);

} // namespace tandry::frames
