#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tandry::agents {

// How a direct exchange with a gateway ended.
struct DirectOutcome {
    enum class Kind {
        Reply,        // the gateway answered (the reply may be null)
        NotDelivered, // nothing of the message can have reached the agent: the server may be asked instead
        Failed,       // the message may have reached the agent: the error ends the send, nothing is repeated
    };
    Kind kind = Kind::NotDelivered;
    std::optional<QString> reply; // with Failed: what streamed before the failure, when anything did
    QString error;
};

// One chat message over an OpenClaw gateway's WebSocket protocol, without the socket: the driver feeds it the
// connection's events and sends the frames it returns. The exchange ends at the first result or failure.
class OpenClawProtocol {
public:
    static constexpr int kConnectDelayMs = 300; // the connect request when no challenge came by then
    static constexpr int kTimeoutMs = 720000;   // no result by then: "OpenClaw gateway timeout"

    struct Step {
        QStringList send; // JSON text frames, in order
        std::optional<DirectOutcome> end;
    };

    // `newId` makes frame ids (the time in ms, "-" and 9 random base-36 letters by default).
    OpenClawProtocol(QString message, QString token, std::function<QString()> newId = {});

    Step connectDelayElapsed(); // the connect request unless a hello arrived
    Step frame(const QString& text);
    DirectOutcome closed();      // the gateway closed the connection before a result
    DirectOutcome socketError(); // "WebSocket error"
    DirectOutcome timedOut();    // "OpenClaw gateway timeout"
    // Any other failure of the connection: not delivered before chat.send, else failed with what streamed.
    DirectOutcome failure(const QString& error) const;

    bool chatSent() const { return m_chatSent; }
    QString streamed() const { return m_streamed; }
    // The connect request's frame (tests read its params).
    QJsonObject connectRequest();

    static QString newFrameId();

private:
    Step handle(const QJsonObject& frame);
    DirectOutcome reply(std::optional<QString> text) const;

    QString m_message;
    QString m_token;
    std::function<QString()> m_newId;
    bool m_hello = false;
    bool m_chatSent = false;
    QString m_streamed;
};

} // namespace tandry::agents
