/*
 * Stands in for the program behind the voice tools: it answers lookups from maps the test fills
 * and appends each sent message, permission answer or recorded decision to a list the test then
 * compares.
 */
#pragma once

#include "voice/client_tools.h"

#include <QHash>
#include <stdexcept>

namespace tandry::voice::testing {

// Sessions and messages in memory; records what the tools did.
class FakeToolHost : public ToolHost {
public:
    QHash<QString, Session> sessions;
    QHash<QString, QList<MessagePtr>> messageLists;
    QStringList sent;    // "session: text"
    QStringList answers; // "session/request: allow|deny"
    QList<bool> recorded;
    bool failAnswers = false;

    std::optional<Session> session(const QString& id) const override {
        if (!sessions.contains(id))
            return std::nullopt;
        return sessions.value(id);
    }
    // QHash iteration follows no fixed order, so a caller that needs one has to sort the result.
    std::vector<Session> activeSessions() const override {
        std::vector<Session> list;
        for (const Session& s : sessions)
            if (s.active())
                list.push_back(s);
        return list;
    }
    QList<MessagePtr> messages(const QString& id) const override { return messageLists.value(id); }
    QCoro::Task<> sendMessage(QString sessionId, QString text) override {
        sent << sessionId + ": " + text;
        co_return;
    }
    QCoro::Task<> answerPermission(QString sessionId, QString requestId, bool allow) override {
        // Thrown before the append, so a failed answer leaves no trace in answers; inside a
        // coroutine the exception reaches the caller at co_await.
        if (failAnswers)
            throw std::runtime_error("RPC failed");
        answers << sessionId + "/" + requestId + ": " + (allow ? "allow" : "deny");
        co_return;
    }
    void recordPermissionResponse(bool allowed) override { recorded << allowed; }
};

} // namespace tandry::voice::testing
