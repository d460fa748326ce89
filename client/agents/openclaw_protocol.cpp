/*
 * Turns a gateway connection's events into the frames to send next and the outcome that ends the
 * exchange. A challenge event or the elapsed delay yields a connect request, the hello-ok answer
 * yields chat.send, and later events add text to one buffer until a final event or a result
 * arrives. That buffer and the flag set with chat.send decide how a failure is told: before
 * chat.send nothing was delivered, afterwards the error carries the text so far. Nothing here
 * opens a socket or runs a timer, so the caller passes in each frame, delay, close and timeout.
 */
#include "agents/openclaw_protocol.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace tandry::agents {
namespace {

QString text(const QJsonObject& frame) {
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

// The first listed name that holds a string wins, even an empty one; missing names and values of
// other types are passed over.
std::optional<QString> firstText(const QJsonObject& object, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QJsonValue value = object.value(QLatin1String(name));
        if (value.isString())
            return value.toString();
    }
    return std::nullopt;
}

// A chat message as text: a plain string, the text parts of a {content: [...]} message, its `text`, or its
// JSON.
QString messageText(const QJsonValue& message) {
    if (message.isString())
        return message.toString();
    if (message.isObject()) {
        const QJsonObject object = message.toObject();
        const QJsonValue content = object.value("content");
        if (content.isString())
            return content.toString();
        if (content.isArray()) {
            QString joined;
            // A part that is no object or has no text adds an empty string, so "a", such a part
            // and "b" give "ab".
            for (const QJsonValue& part : content.toArray())
                joined += part.toObject().value("text").toString();
            return joined;
        }
        if (object.value("text").isString())
            return object.value("text").toString();
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    if (message.isArray())
        return QString::fromUtf8(QJsonDocument(message.toArray()).toJson(QJsonDocument::Compact));
    // A JSON document holds an array or an object, so the bare value is wrapped in an array and
    // the brackets are cut off: 5 becomes "[5]" and then "5".
    if (message.isDouble() || message.isBool())
        return QJsonDocument(QJsonArray{message}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return {};
}

} // namespace

// The token is trimmed here, so one made of blanks counts as none. An empty newId function falls
// back to newFrameId.
OpenClawProtocol::OpenClawProtocol(QString message, QString token, std::function<QString()> newId)
    : m_message(std::move(message))
    , m_token(token.trimmed())
    , m_newId(newId ? std::move(newId) : &OpenClawProtocol::newFrameId) {
}

QString OpenClawProtocol::newFrameId() {
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString suffix;
    // bounded(36) gives 0 to 35, exactly the indexes of the 36 characters above. The suffix keeps
    // ids made within the same millisecond apart.
    for (int i = 0; i < 9; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    return QString::number(QDateTime::currentMSecsSinceEpoch()) + u'-' + suffix;
}

QJsonObject OpenClawProtocol::connectRequest() {
    // Only what a chat needs: reading the answer and sending the message, never the gateway's administration.
    QJsonObject params{
        {"minProtocol", 3},
        {"maxProtocol", 4},
        {"client",
         QJsonObject{{"id", "webchat"}, {"version", "1"}, {"platform", "web"}, {"mode", "webchat"}}},
        {"role", "operator"},
        {"scopes", QJsonArray{"operator.read", "operator.write"}},
        {"locale", "en-US"},
        {"userAgent", "tandry-app/1"},
    };
    // Without a token the auth member is left out altogether instead of being sent empty.
    if (!m_token.isEmpty())
        params.insert("auth", QJsonObject{{"token", m_token}});
    return {{"type", "req"}, {"id", m_newId()}, {"method", "connect"}, {"params", params}};
}

OpenClawProtocol::Step OpenClawProtocol::connectDelayElapsed() {
    if (m_hello)
        return {};
    return {{text(connectRequest())}, std::nullopt};
}

DirectOutcome OpenClawProtocol::reply(std::optional<QString> value) const {
    return {DirectOutcome::Kind::Reply, std::move(value), {}};
}

DirectOutcome OpenClawProtocol::failure(const QString& error) const {
    // Before chat.send the gateway holds nothing of the message: the server may still carry it.
    if (!m_chatSent)
        return {DirectOutcome::Kind::NotDelivered, std::nullopt, error};
    std::optional<QString> partial;
    if (!m_streamed.isEmpty())
        partial = m_streamed;
    return {DirectOutcome::Kind::Failed, partial, error};
}

DirectOutcome OpenClawProtocol::closed() {
    if (!m_chatSent)
        return failure(QStringLiteral("OpenClaw gateway closed the connection"));
    // What streamed is the answer so far; waiting for the time limit would only delay it.
    return reply(m_streamed.isEmpty() ? std::nullopt : std::optional<QString>(m_streamed));
}

DirectOutcome OpenClawProtocol::socketError() {
    return failure(QStringLiteral("WebSocket error"));
}

DirectOutcome OpenClawProtocol::timedOut() {
    return failure(QStringLiteral("OpenClaw gateway timeout"));
}

// Valid JSON that is not an object ends the exchange just like broken JSON. Whether that counts as
// not delivered or as failed depends on chat.send, as with every failure.
OpenClawProtocol::Step OpenClawProtocol::frame(const QString& frameText) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(frameText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {{}, failure(QStringLiteral("OpenClaw gateway sent an unreadable frame"))};
    return handle(document.object());
}

// Answers are judged by their payload, not matched to a request by id. An empty step means that
// the exchange goes on.
OpenClawProtocol::Step OpenClawProtocol::handle(const QJsonObject& frame) {
    const QString type = frame.value("type").toString();
    if (type == u"event") {
        const QString event = frame.value("event").toString();
        const QJsonObject payload = frame.value("payload").toObject();
        if (event == u"connect.challenge")
            return {{text(connectRequest())}, std::nullopt};
        if (event == u"chat") {
            const QString state = payload.value("state").toString();
            if (state == u"delta" && payload.contains("message"))
                m_streamed += messageText(payload.value("message"));
            else if (state == u"final") {
                // Streamed text wins over the final message, which is read only when no text came
                // before: deltas "Hel" and "lo" followed by a final "Hello" give "Hello" once.
                if (!m_streamed.isEmpty())
                    return {{}, reply(m_streamed)};
                const QString last = messageText(payload.value("message"));
                return {{}, reply(last.isEmpty() ? std::nullopt : std::optional<QString>(last))};
            }
            return {};
        }
        if (event == u"agent") {
            // Strings under these names go, in this order, into the same buffer that the chat
            // deltas fill.
            for (const char* name : {"content", "text", "delta"}) {
                const QJsonValue value = payload.value(QLatin1String(name));
                if (value.isString())
                    m_streamed += value.toString();
            }
        }
        return {};
    }
    if (type != u"res")
        return {};
    // A missing or non-boolean ok reads as false and so counts as an error. The text comes from
    // the error member, else from the payload's message, else from the fixed wording below.
    if (frame.value("ok").toBool() != true) {
        const QJsonValue errorValue = frame.value("error");
        QString message;
        if (errorValue.isString())
            message = errorValue.toString();
        else if (errorValue.isObject() || errorValue.isArray())
            message =
                errorValue.isObject()
                    ? QString::fromUtf8(QJsonDocument(errorValue.toObject()).toJson(QJsonDocument::Compact))
                    : QString::fromUtf8(QJsonDocument(errorValue.toArray()).toJson(QJsonDocument::Compact));
        else if (frame.value("payload").toObject().value("message").isString())
            message = frame.value("payload").toObject().value("message").toString();
        if (message.isEmpty())
            message = QStringLiteral("OpenClaw gateway error");
        return {{}, failure(message)};
    }
    const QJsonValue payloadValue = frame.value("payload");
    if (!payloadValue.isObject())
        return {};
    const QJsonObject payload = payloadValue.toObject();
    if (payload.value("type").toString() == u"hello-ok") {
        // The challenge and the elapsed delay can each produce a connect request, so two hello-ok
        // answers may come. Without this check the second would send the message again.
        if (m_hello)
            return {};
        m_hello = true;
        // Set as the frame is handed out, before the caller has sent it: a write that then fails
        // counts as possibly delivered, and the message is not repeated another way.
        m_chatSent = true;
        // newId is called twice here, first for the frame id and then for the idempotency key, so
        // the two differ.
        const QJsonObject send{
            {"type", "req"},
            {"id", m_newId()},
            {"method", "chat.send"},
            {"params",
             QJsonObject{{"sessionKey", "main"}, {"message", m_message}, {"idempotencyKey", m_newId()}}}};
        return {{text(send)}, std::nullopt};
    }
    // Text in the answer itself goes before anything streamed, and an empty string here is still a
    // reply, not null.
    if (const auto direct = firstText(payload, {"reply", "content", "text"}))
        return {{}, reply(*direct)};
    const QString status = payload.value("status").toString();
    // Another status, or none, leaves the exchange open for events still to come.
    if (status == u"ok" || status == u"error") {
        if (!m_streamed.isEmpty())
            return {{}, reply(m_streamed)};
        return {{}, reply(std::nullopt)};
    }
    return {};
}

} // namespace tandry::agents
