#pragma once

#include "connection/life_guard.h"
#include "store/message.h"
#include "store/session.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tandry::voice {

// What the voice agent's tools read and do, so that they run against the store and the sync engine or a fake.
class ToolHost {
public:
    virtual ~ToolHost() = default;
    virtual std::optional<Session> session(const QString& id) const = 0;
    virtual std::vector<Session> activeSessions() const = 0;
    virtual QList<MessagePtr> messages(const QString& sessionId) const = 0; // any order
    // Throw on failure.
    virtual QCoro::Task<> sendMessage(QString sessionId, QString text) = 0;
    virtual QCoro::Task<> answerPermission(QString sessionId, QString requestId, bool allow) = 0;
    virtual void recordPermissionResponse(bool allowed) { Q_UNUSED(allowed) }
};

// Posting into the open Rooms thread: one handler, registered by the Rooms screen while a thread is open.
class RoomsVoiceSend {
public:
    using Handler = std::function<void(const QString& text)>;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    bool hasHandler() const { return bool(m_handler); }
    // "No message text was provided.", "No room is open to post into right now." or "Message posted to the
    // room."
    QString invoke(const QString& text) const;

private:
    Handler m_handler;
};

// The tools the hosted voice agent calls on this client. Each answers a text; a parameter that fails its
// check answers the error text without acting.
class ClientTools {
public:
    ClientTools(ToolHost& host, std::function<QString()> boundSessionId,
                const RoomsVoiceSend* rooms = nullptr);

    static const QStringList& names();
    QCoro::Task<QString> call(QString name, QJsonObject parameters);

    QCoro::Task<QString> messageClaudeCode(QJsonObject parameters);
    QCoro::Task<QString> processPermissionRequest(QJsonObject parameters);
    QString getSessionDetails(const QJsonObject& parameters) const;
    QString getSessionMessages(const QJsonObject& parameters) const;
    QString browseAllSessions() const;
    QString subscribeToSessionUpdates(const QJsonObject& parameters) const;
    QString listActiveSessions() const;
    QString sendRoomMessage(const QJsonObject& parameters) const;

    // The pending request answered by a voice decision: the first by the time it was asked (then by id).
    static std::optional<QString> firstPendingRequest(const Session& session);

private:
    ToolHost& m_host;
    std::function<QString()> m_boundSessionId;
    const RoomsVoiceSend* m_rooms;
    // Last member: ends first, so a tool call still out finds this object gone before its members go.
    LifeGuard m_life;
};

} // namespace tandry::voice
