/*
 * Turns text frames into packets and back in two layers: a leading digit picks the Engine.IO type,
 * and what follows it in a Message is a Socket.IO packet with its own type digit. The parsers
 * answer nullopt for a frame they refuse, so a caller has to check before using the packet. The
 * builders at the end run both encoders, and their result is a complete frame. Nothing is
 * remembered between calls.
 */
#include "connection/frame_codec.h"

#include "encryption/json.h"

#include <QJsonArray>

namespace tandry::frames {
namespace {

// Ids beyond this are not ids any real peer sends; rejecting them keeps the parse free of overflow.
constexpr qint64 kMaxAckId = (qint64(1) << 53) - 1;

// Takes ASCII digits only; QChar::isDigit would also accept the digits of other scripts, which
// digitValue turns into numbers as well.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

std::optional<EnginePacket> parseEnginePacket(const QString& frame) {
    if (frame.isEmpty() || !isDigit(frame.front()))
        return std::nullopt;
    const int type = frame.front().digitValue();
    // Checked before the cast, so the enum holds only named values: 7, 8 and 9 are refused here.
    if (type > int(EnginePacketType::Noop))
        return std::nullopt;
    return EnginePacket{EnginePacketType(type), frame.mid(1)};
}

QString encodeEnginePacket(EnginePacketType type, const QString& data) {
    return QString::number(int(type)) + data;
}

std::optional<EngineOpen> parseEngineOpen(const QString& data) {
    const auto json = parseJson(data.toUtf8());
    if (!json || !json->isObject())
        return std::nullopt;
    const QJsonObject object = json->toObject();
    const QJsonValue sid = object.value(QLatin1String("sid"));
    const QJsonValue interval = object.value(QLatin1String("pingInterval"));
    const QJsonValue timeout = object.value(QLatin1String("pingTimeout"));
    if (!sid.isString() || !interval.isDouble() || !timeout.isDouble())
        return std::nullopt;
    const double intervalMs = interval.toDouble();
    const double timeoutMs = timeout.toDouble();
    // The upper bound also keeps both values within int for the casts below.
    if (!(intervalMs > 0 && intervalMs <= 86'400'000) || !(timeoutMs > 0 && timeoutMs <= 86'400'000))
        return std::nullopt;
    EngineOpen open;
    open.sid = sid.toString();
    open.pingInterval = int(intervalMs);
    open.pingTimeout = int(timeoutMs);
    // Optional, unlike the three fields above: a missing or non-numeric value reads as 0 and does
    // not refuse the handshake.
    open.maxPayload = qint64(object.value(QLatin1String("maxPayload")).toDouble(0));
    return open;
}

// Reads the parts in their fixed order, with pos moving past each one found. For
// 2/chat,12["msg",1] the type is Event, the namespace "/chat" ends at the comma, the id is 12, and
// the array from "[" on is the data.
std::optional<SocketPacket> parseSocketPacket(const QString& text) {
    if (text.isEmpty() || !isDigit(text.front()))
        return std::nullopt;
    const int type = text.front().digitValue();
    if (type > int(SocketPacketType::ConnectError))
        return std::nullopt; // binary event/ack (5, 6) and unknown types
    SocketPacket packet;
    packet.type = SocketPacketType(type);
    qsizetype pos = 1;

    if (pos < text.size() && text.at(pos) == QLatin1Char('/')) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), pos);
        // With no comma the namespace takes all the remaining text, so "0/chat" is a Connect to
        // "/chat" without id or data.
        if (comma < 0) {
            packet.nsp = text.mid(pos);
            pos = text.size();
        } else {
            packet.nsp = text.mid(pos, comma - pos);
            pos = comma + 1;
        }
    }

    if (pos < text.size() && isDigit(text.at(pos))) {
        qint64 id = 0;
        while (pos < text.size() && isDigit(text.at(pos))) {
            id = id * 10 + text.at(pos).digitValue();
            // Tested after every digit, so the value multiplied by ten in the next round is at
            // most kMaxAckId and cannot overflow qint64.
            if (id > kMaxAckId)
                return std::nullopt;
            ++pos;
        }
        packet.id = id;
    }

    // When no text is left, data stays Undefined, which the checks below treat as absent. A
    // literal null is a value and does not count as absent.
    if (pos < text.size()) {
        const auto json = parseJson(text.mid(pos).toUtf8());
        if (!json)
            return std::nullopt;
        packet.data = *json;
    }

    switch (packet.type) {
    case SocketPacketType::Connect:
        if (!packet.data.isUndefined() && !packet.data.isObject())
            return std::nullopt;
        break;
    case SocketPacketType::Disconnect:
        if (!packet.data.isUndefined())
            return std::nullopt;
        break;
    case SocketPacketType::Event:
        // An event needs its name as the first element.
        if (!packet.data.isArray() || packet.data.toArray().isEmpty() ||
            !packet.data.toArray().first().isString())
            return std::nullopt;
        break;
    case SocketPacketType::Ack:
        // Without its id an ack could not be matched to the event it answers.
        if (!packet.id || !packet.data.isArray())
            return std::nullopt;
        break;
    case SocketPacketType::ConnectError:
        if (!packet.data.isObject() && !packet.data.isString())
            return std::nullopt;
        break;
    }
    return packet;
}

QString encodeSocketPacket(const SocketPacket& packet) {
    QString out = QString::number(int(packet.type));
    // The default namespace is left out, as the parser assumes it. The comma after another one is
    // needed, or an id behind it would be read as part of the name.
    if (packet.nsp != QLatin1String("/"))
        out += packet.nsp + QLatin1Char(',');
    if (packet.id)
        out += QString::number(*packet.id);
    if (!packet.data.isUndefined())
        out += QString::fromUtf8(toJson(packet.data));
    return out;
}

QString connectFrame(const QJsonObject& auth) {
    return encodeEnginePacket(
        EnginePacketType::Message,
        encodeSocketPacket({SocketPacketType::Connect, QStringLiteral("/"), std::nullopt, auth}));
}

// An event "msg" with payload 5 and ack id 7 becomes 4 (Message), 2 (Event), 7, then the array of
// "msg" and 5. An undefined payload leaves the name alone in the array.
QString eventFrame(const QString& event, const QJsonValue& payload, std::optional<qint64> ackId) {
    QJsonArray args{event};
    if (!payload.isUndefined())
        args.append(payload);
    return encodeEnginePacket(
        EnginePacketType::Message,
        encodeSocketPacket({SocketPacketType::Event, QStringLiteral("/"), ackId, args}));
}

// The id goes in front of the arguments: 7 gives a frame that starts with 437.
QString ackFrame(qint64 ackId, const QJsonArray& args) {
    return encodeEnginePacket(EnginePacketType::Message,
                              encodeSocketPacket({SocketPacketType::Ack, QStringLiteral("/"), ackId, args}));
}

} // namespace tandry::frames
