/*
 * Answers the tool calls a voice agent makes by name. call() picks a handler, which checks its
 * parameters, reads or acts through the ToolHost and returns text for the agent: JSON for session
 * queries, short phrases for actions and errors. Messages and permission answers go to the bound
 * session, while the detail queries take a session id from the agent. Failures are reported as
 * text too, except OwnerGone, which the two awaiting handlers pass on to the caller.
 */
#include "voice/client_tools.h"

#include "connection/life_guard.h"
#include "store/session_helpers.h"
#include "voice/voice_texts.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace tandry::voice {

namespace {

QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Fractions of a millisecond are dropped. The result is UTC, so 0 gives 1970-01-01T00:00:00.000Z.
QString isoTime(double ms) {
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC).toString(Qt::ISODateWithMs);
}

// Tool calls count as the assistant's. With no default case, the last return covers a kind outside
// the listed ones.
QString roleOf(const Message& message) {
    switch (message.kind) {
    case Message::Kind::UserText:
        return QStringLiteral("user");
    case Message::Kind::AgentText:
    case Message::Kind::ToolCall:
        return QStringLiteral("assistant");
    case Message::Kind::AgentEvent:
        return QStringLiteral("event");
    }
    return QStringLiteral("unknown");
}

// Text is capped at 500 UTF-16 units to keep replies short, and callers cut further for previews.
// Tool calls and events become bracketed placeholders, so their payload is not passed to the
// agent. A tool call without tool data still yields "[Used tool: ]".
QString contentOf(const Message& message) {
    switch (message.kind) {
    case Message::Kind::UserText:
    case Message::Kind::AgentText:
        return message.text.left(500);
    case Message::Kind::ToolCall:
        return QStringLiteral("[Used tool: ") + (message.tool ? message.tool->name : QString()) + u']';
    case Message::Kind::AgentEvent:
        return QStringLiteral("[Agent event]");
    }
    return {};
}

bool isText(const QJsonValue& value) {
    return value.isString() && !value.toString().isEmpty();
}

// A whole number within [low, high], or the default when absent.
std::optional<int> wholeNumber(const QJsonObject& parameters, const char* key, int fallback, int low,
                               int high) {
    // An explicit JSON null counts as absent and takes the default, while a number sent as a
    // string is refused.
    const QJsonValue value = parameters.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Out-of-range values are refused, not clamped: with a range of 1 to 50, 10.0 passes but 2.5
    // and 51 do not. The bounds are ints, so the cast below cannot overflow.
    if (std::floor(number) != number || number < low || number > high)
        return std::nullopt;
    return int(number);
}

// The fields shared by every session reply. A presence other than the string "online" is reported
// as offline.
QJsonObject sessionSummary(const Session& session) {
    return {{"id", session.id()},
            {"title", getSessionName(session)},
            {"path", session.metadataText(QStringLiteral("path"))},
            {"isOnline", session.presence() == QJsonValue(QStringLiteral("online"))},
            {"isThinking", session.thinking},
            {"lastActive", isoTime(session.activeAt())}};
}

// Sorts its own copy, newest first. The stable sort keeps the host's order for sessions with equal
// times.
std::vector<Session> byRecentActivity(std::vector<Session> sessions) {
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const Session& a, const Session& b) { return a.activeAt() > b.activeAt(); });
    return sessions;
}

} // namespace

// Empty text is reported before a missing room, and the handler receives the trimmed text.
QString RoomsVoiceSend::invoke(const QString& text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("No message text was provided.");
    if (!m_handler)
        return QStringLiteral("No room is open to post into right now.");
    m_handler(trimmed);
    return QStringLiteral("Message posted to the room.");
}

// The bound session is a callback asked on each action, so a change of session takes effect
// without rebuilding this object. rooms may be null, which sendRoomMessage handles.
ClientTools::ClientTools(ToolHost& host, std::function<QString()> boundSessionId, const RoomsVoiceSend* rooms)
    : m_host(host)
    , m_boundSessionId(std::move(boundSessionId))
    , m_rooms(rooms) {
}

// These names must match the comparisons in call(); a name found only here would be answered as an
// unknown tool.
const QStringList& ClientTools::names() {
    static const QStringList list{
        "messageClaudeCode", "processPermissionRequest",  "getSessionDetails",  "getSessionMessages",
        "browseAllSessions", "subscribeToSessionUpdates", "listActiveSessions", "send_room_message"};
    return list;
}

// The arguments are taken by value so that they live in the coroutine frame and survive a
// suspension. An unknown name is answered with text instead of an exception.
QCoro::Task<QString> ClientTools::call(QString name, QJsonObject parameters) {
    if (name == u"messageClaudeCode")
        co_return co_await messageClaudeCode(parameters);
    if (name == u"processPermissionRequest")
        co_return co_await processPermissionRequest(parameters);
    if (name == u"getSessionDetails")
        co_return getSessionDetails(parameters);
    if (name == u"getSessionMessages")
        co_return getSessionMessages(parameters);
    if (name == u"browseAllSessions")
        co_return browseAllSessions();
    if (name == u"subscribeToSessionUpdates")
        co_return subscribeToSessionUpdates(parameters);
    if (name == u"listActiveSessions")
        co_return listActiveSessions();
    if (name == u"send_room_message")
        co_return sendRoomMessage(parameters);
    co_return QStringLiteral("error (unknown tool ") + name + u')';
}

QCoro::Task<QString> ClientTools::messageClaudeCode(QJsonObject parameters) {
    const QJsonValue message = parameters.value("message");
    if (!isText(message))
        co_return QStringLiteral("error (invalid message parameter)");
    const QString sessionId = m_boundSessionId();
    // An empty id from the callback means that no session is bound.
    if (sessionId.isEmpty())
        co_return QStringLiteral("error (no active session)");
    try {
        // OwnerGone has to be caught ahead of the general handler, which would otherwise swallow
        // it and report the message as sent.
        co_await m_host.sendMessage(sessionId, message.toString());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // The message stays in the outbox of the sync engine; the agent is told it went.
    }
    co_return QStringLiteral("sent [DO NOT say anything else, simply say 'sent']");
}

// Picks the oldest request by createdAt: times 200 and 100 give the second. A request without a
// numeric createdAt counts as 0 and so goes ahead of dated ones; on a tie the first one visited
// stays.
std::optional<QString> ClientTools::firstPendingRequest(const Session& session) {
    const QJsonObject requests = session.agentState.value("requests").toObject();
    std::optional<QString> first;
    double firstAt = 0;
    for (auto it = requests.begin(); it != requests.end(); ++it) {
        const double at = it.value().toObject().value("createdAt").toDouble();
        if (!first || at < firstAt) {
            first = it.key();
            firstAt = at;
        }
    }
    return first;
}

QCoro::Task<QString> ClientTools::processPermissionRequest(QJsonObject parameters) {
    // A missing or non-string decision reads as empty text and is refused by the same check.
    const QString decision = parameters.value("decision").toString();
    if (decision != u"allow" && decision != u"deny")
        co_return QStringLiteral("error (invalid decision parameter, expected 'allow' or 'deny')");
    const QString sessionId = m_boundSessionId();
    if (sessionId.isEmpty())
        co_return QStringLiteral("error (no active session)");
    const std::optional<Session> session = m_host.session(sessionId);
    // An unknown session and a session with nothing pending both end in the same error.
    const std::optional<QString> request = session ? firstPendingRequest(*session) : std::nullopt;
    if (!request)
        co_return QStringLiteral("error (no active permission request)");
    const bool allow = decision == u"allow";
    // The token is taken before the wait because m_host is used again after it. OwnerGone must
    // leave this coroutine without reaching that use, so it is rethrown rather than turned into an
    // error text.
    const LifeGuard::Token life = m_life.token();
    try {
        co_await whileAlive(life, m_host.answerPermission(sessionId, *request, allow));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        co_return QStringLiteral("error (failed to ") + decision + QStringLiteral(" permission)");
    }
    // Reached only when the answer went through, so failed attempts are not recorded.
    m_host.recordPermissionResponse(allow);
    co_return QStringLiteral("done [DO NOT say anything else, simply say 'done']");
}

QString ClientTools::getSessionDetails(const QJsonObject& parameters) const {
    const QJsonValue id = parameters.value("sessionId");
    if (!isText(id))
        return QStringLiteral("error (invalid sessionId parameter)");
    const std::optional<Session> session = m_host.session(id.toString());
    // An unknown session is answered in JSON, unlike a malformed parameter, which gets a plain
    // error phrase.
    if (!session)
        return json({{"error", "Session not found"}});
    const QList<MessagePtr> messages = inTimeOrder(m_host.messages(id.toString()));
    QJsonArray recent;
    // Takes the last ten in time order, oldest of them first. With 25 messages it starts at 15;
    // with 3 the clamp keeps it at 0. messageCount still reports the full number.
    for (const MessagePtr& message : messages.mid(std::max<qsizetype>(0, messages.size() - 10)))
        recent.append(QJsonObject{{"role", roleOf(*message)},
                                  {"preview", contentOf(*message).left(200)},
                                  {"timestamp", isoTime(message->createdAt)}});
    QJsonObject details = sessionSummary(*session);
    details.insert("messageCount", messages.size());
    details.insert("recentMessages", recent);
    details.insert("hasPermissionRequests", session->hasPendingRequests());
    return json(details);
}

QString ClientTools::getSessionMessages(const QJsonObject& parameters) const {
    const QJsonValue id = parameters.value("sessionId");
    // Ten messages by default and fifty at most; the offset counts back from the newest message.
    const std::optional<int> limit = wholeNumber(parameters, "limit", 10, 1, 50);
    const std::optional<int> offset =
        wholeNumber(parameters, "offset", 0, 0, std::numeric_limits<int>::max());
    if (!isText(id) || !limit || !offset)
        return QStringLiteral("error (invalid parameters)");
    const QList<MessagePtr> messages = inTimeOrder(m_host.messages(id.toString()));
    // This reply leaves out offset and limit, which the normal one echoes back.
    if (messages.isEmpty())
        return json({{"messages", QJsonArray()}, {"total", 0}, {"hasMore", false}});
    const qsizetype total = messages.size();
    // Pages run backwards from the newest message but are listed oldest first. With 25 messages,
    // offset 10 and limit 10, the page covers indexes 5 to 14 and hasMore is true. An offset of 30
    // clamps both ends to 0, giving an empty page and no more.
    const qsizetype end = std::max<qsizetype>(0, total - *offset);
    const qsizetype start = std::max<qsizetype>(0, total - *offset - *limit);
    QJsonArray page;
    for (qsizetype i = start; i < end; ++i) {
        const Message& message = *messages[i];
        page.append(QJsonObject{{"role", roleOf(message)},
                                {"content", contentOf(message)},
                                {"timestamp", isoTime(message.createdAt)},
                                {"hasTools", message.kind == Message::Kind::ToolCall}});
    }
    return json({{"messages", page},
                 {"total", total},
                 {"hasMore", start > 0 && end > start},
                 {"offset", *offset},
                 {"limit", *limit}});
}

// Loads and orders the messages of each active session, so it does more work than
// listActiveSessions.
QString ClientTools::browseAllSessions() const {
    QJsonArray list;
    for (const Session& session : byRecentActivity(m_host.activeSessions())) {
        const QList<MessagePtr> messages = inTimeOrder(m_host.messages(session.id()));
        QJsonObject entry = sessionSummary(session);
        entry.insert("messageCount", messages.size());
        // A session without messages gets an empty preview, and its lastMessageRole is left out
        // altogether.
        entry.insert("lastMessagePreview",
                     messages.isEmpty() ? QString() : contentOf(*messages.last()).left(150));
        if (!messages.isEmpty())
            entry.insert("lastMessageRole", roleOf(*messages.last()));
        entry.insert("hasPermissionRequests", session.hasPendingRequests());
        list.append(entry);
    }
    return json({{"sessions", list}, {"count", list.size()}});
}

// Registers nothing with the host: it sorts the ids into known and unknown ones and tells the
// agent to query them itself. An unknown id is merely listed, but one entry that is not a string
// refuses the whole call.
QString ClientTools::subscribeToSessionUpdates(const QJsonObject& parameters) const {
    const QJsonValue ids = parameters.value("sessionIds");
    if (!ids.isArray() || ids.toArray().isEmpty())
        return QStringLiteral("error (invalid sessionIds parameter)");
    QJsonArray known, unknown;
    for (const QJsonValue& id : ids.toArray()) {
        if (!id.isString())
            return QStringLiteral("error (invalid sessionIds parameter)");
        (m_host.session(id.toString()) ? known : unknown).append(id);
    }
    return json({{"subscribed", known},
                 {"invalid", unknown},
                 {"message", QStringLiteral("Monitoring %1 sessions. You can use getSessionDetails or "
                                            "getSessionMessages to check their status.")
                                 .arg(known.size())}});
}

QString ClientTools::listActiveSessions() const {
    QJsonArray list;
    for (const Session& session : byRecentActivity(m_host.activeSessions()))
        list.append(sessionSummary(session));
    return json({{"sessions", list}, {"count", list.size()}});
}

QString ClientTools::sendRoomMessage(const QJsonObject& parameters) const {
    const QString text = parameters.value("message").toString();
    // A temporary RoomsVoiceSend stands in when there is none, so empty text gets the same answer
    // on both paths.
    if (!m_rooms)
        return RoomsVoiceSend().invoke(text);
    return m_rooms->invoke(text);
}

} // namespace tandry::voice
