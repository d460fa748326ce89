/*
 * Turns sessions, messages and permission requests into the plain text given to voice agents.
 * formatMessage() renders one message, and formatNewMessages() and formatHistory() sort, filter
 * and join its results; formatSessionFull() wraps such a history in session details.
 * threadContext() takes a separate path through buildMessagePreview(), with its own limits on
 * count and length. The functions keep no state and work only on their arguments. An empty string
 * or nullopt for a single message means it is left out of the joined text.
 */
#include "voice/voice_texts.h"

#include "store/session_helpers.h"

#include <QDateTime>
#include <QJsonDocument>

#include <algorithm>

namespace tandry::voice {

namespace {

const QString kBreak2 = QStringLiteral("\n\n");

// Gives any JSON value as compact text. QJsonDocument accepts only an object or an array at the
// top level, so scalars need the detour below.
QString jsonText(const QJsonValue& value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A scalar: wrapped so that the document writer takes it, then unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // An undefined value turns into null inside an array, so it has to be told apart by looking at
    // the original value.
    if (value.isUndefined())
        return QStringLiteral("undefined");
    // Cuts off the two brackets: 5 is written as [5], three bytes, and mid(1, 1) leaves 5. A
    // string keeps its JSON quotes and escapes.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace

// Works on its own copy of the list, so the caller's order is untouched. The stable sort keeps
// messages with the same createdAt in their incoming order. The pointers must not be null.
QList<MessagePtr> inTimeOrder(QList<MessagePtr> messages) {
    std::stable_sort(messages.begin(), messages.end(),
                     [](const MessagePtr& a, const MessagePtr& b) { return a->createdAt < b->createdAt; });
    return messages;
}

QString agentNameOf(const Session& session) {
    return getAgentProviderName(session.metadataText(QStringLiteral("flavor")));
}

QString voiceSessionName(const std::optional<Session>& session) {
    if (session && session->metadata) {
        // Missing or wrongly typed steps in this chain yield empty values instead of failing, so a
        // session without a usable summary ends at the fallback.
        const QJsonValue summary = session->metadata->value("summary");
        const QString text = summary.toObject().value("text").toString();
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("your project");
}

// An empty result means the message has nothing worth telling, and the list functions skip it. For
// agent "Claude", a call of tool "Read" described as "open file" becomes "Claude is using Read -
// open file".
QString formatMessage(const Message& message, const QString& agent) {
    switch (message.kind) {
    case Message::Kind::AgentText:
        if (message.text.isEmpty())
            return {};
        return agent + QStringLiteral(": \n<text>") + message.text + QStringLiteral("</text>");
    case Message::Kind::UserText:
        if (message.text.isEmpty())
            return {};
        return QStringLiteral("User sent message: \n<text>") + message.text + QStringLiteral("</text>");
    case Message::Kind::ToolCall:
        // A tool call is mentioned only if it carries a description; the tool's name alone is not
        // enough. A described call without a name is told as "unknown".
        if (!message.tool || !message.tool->description || message.tool->description->isEmpty())
            return {};
        return agent + QStringLiteral(" is using ") +
               (message.tool->name.isEmpty() ? QStringLiteral("unknown") : message.tool->name) +
               QStringLiteral(" - ") + *message.tool->description;
    case Message::Kind::AgentEvent:
        return {};
    }
    // Reached only if kind holds a value outside the enumerators above.
    return {};
}

QString formatNewMessages(const QString& sessionId, const QList<MessagePtr>& messages, const QString& agent) {
    QStringList texts;
    for (const MessagePtr& message : inTimeOrder(messages)) {
        const QString text = formatMessage(*message, agent);
        if (!text.isEmpty())
            texts << text;
    }
    // Without any speakable message the header is withheld too, so the caller can test the result
    // for emptiness. formatHistory() differs here and returns its header regardless.
    if (texts.isEmpty())
        return {};
    return QStringLiteral("New messages in session: ") + sessionId + kBreak2 + texts.join(kBreak2);
}

QString formatHistory(const QString& sessionId, const QList<MessagePtr>& messages, const QString& agent,
                      int limit) {
    QList<MessagePtr> ordered = inTimeOrder(messages);
    // Keeps the newest entries: with 60 messages and a limit of 50, mid(10) drops the ten oldest.
    // A limit of zero or less keeps everything. The cut comes before formatting, so messages
    // without text still use up places and fewer than 50 may be printed.
    if (limit > 0 && ordered.size() > limit)
        ordered = ordered.mid(ordered.size() - limit);
    QStringList texts;
    for (const MessagePtr& message : ordered) {
        const QString text = formatMessage(*message, agent);
        if (!text.isEmpty())
            texts << text;
    }
    return QStringLiteral("History of messages in session: ") + sessionId +
           QStringLiteral(" (oldest first, newest last)") + kBreak2 + texts.join(kBreak2);
}

// The parts are joined with blank lines, and an empty part widens the gap after a heading or
// section. The history uses the default limit of kMaxHistoryMessages, however many messages are
// passed in.
QString formatSessionFull(const Session& session, const QList<MessagePtr>& messages) {
    const QString agent = agentNameOf(session);
    const QString summary =
        session.metadata ? session.metadata->value("summary").toObject().value("text").toString() : QString();
    QStringList parts;
    parts << QStringLiteral("# Session ID: ") + session.id();
    parts << QStringLiteral("# AI agent / coding harness running this session: ") + agent;
    parts << QStringLiteral("# Project path: ") + session.metadataText(QStringLiteral("path"));
    parts << QStringLiteral("# Session summary:\n") + summary;
    // The summary line above is written even when empty, but this separate section appears only if
    // there is text for it.
    if (!summary.isEmpty())
        parts << QStringLiteral("## Session Summary") << summary << QString();
    parts << QStringLiteral("## Our interaction history so far") << QString();
    parts << formatHistory(session.id(), messages, agent);
    return parts.join(kBreak2);
}

QString formatSessionFocus(const QString& sessionId, const QString& agent) {
    return QStringLiteral("Session became focused: ") + sessionId +
           QStringLiteral(". The AI agent / coding harness running this session is ") + agent + u'.';
}

QString formatReadyEvent(const QString& sessionId, const QString& agent) {
    return agent + QStringLiteral(" done working in session: ") + sessionId +
           QStringLiteral(
               ". The previous message(s) are the summary of the work done. Report this to the human "
               "immediately.");
}

// Puts each field in its own tag on its own line, with the arguments as compact JSON from
// jsonText(); absent arguments show up as "undefined".
QString formatPermissionRequest(const QString& sessionId, const QString& requestId, const QString& toolName,
                                const QJsonValue& toolArgs, const QString& agent) {
    return QStringList{agent + QStringLiteral(" is requesting permission to use ") + toolName +
                           QStringLiteral(" (session ") + sessionId + QStringLiteral("):"),
                       QStringLiteral("<request_id>") + requestId + QStringLiteral("</request_id>"),
                       QStringLiteral("<tool_name>") + toolName + QStringLiteral("</tool_name>"),
                       QStringLiteral("<tool_args>") + jsonText(toolArgs) + QStringLiteral("</tool_args>")}
        .join(u'\n');
}

// Unlike formatMessage(), this prefers a user message's displayText and reports tool calls that
// have no description. The text can be empty, which threadContext() filters out; nullopt is for
// events that have no preview.
std::optional<MessagePreview> buildMessagePreview(const Message& message, const QTimeZone& zone) {
    switch (message.kind) {
    case Message::Kind::UserText: {
        const QString text =
            message.displayText && !message.displayText->isEmpty() ? *message.displayText : message.text;
        return MessagePreview{QStringLiteral("user"), text};
    }
    case Message::Kind::AgentText:
        return MessagePreview{QStringLiteral("assistant"), message.text};
    case Message::Kind::ToolCall: {
        QString text =
            QStringLiteral("Used tool: ") +
            (message.tool && !message.tool->name.isEmpty() ? message.tool->name : QStringLiteral("tool"));
        if (message.tool && !message.tool->state.isEmpty())
            text += QStringLiteral(" (") + message.tool->state + u')';
        return MessagePreview{QStringLiteral("assistant"), text};
    }
    case Message::Kind::AgentEvent: {
        if (!message.event)
            return std::nullopt;
        const CompanionEvent& event = *message.event;
        if (event.type == u"switch")
            return MessagePreview{QStringLiteral("system"),
                                  QStringLiteral("Switched to ") + event.mode + QStringLiteral(" mode")};
        if (event.type == u"message")
            return MessagePreview{QStringLiteral("system"), event.message};
        if (event.type == u"limit-reached") {
            // endsAt is in seconds and Qt wants milliseconds, so 3600 becomes 3600000, shown as
            // "01:00" in UTC. The zone decides the displayed hour, and the date is not shown.
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(event.endsAt * 1000.0), zone);
            return MessagePreview{QStringLiteral("system"), QStringLiteral("Usage limit reached until ") +
                                                                at.toString(QStringLiteral("HH:mm"))};
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

QString threadContext(const QString& sessionName, const QString& initialContext,
                      const std::optional<QList<MessagePtr>>& messages, const QTimeZone& zone) {
    constexpr int kLatest = 15;
    constexpr int kLineLimit = 800;
    constexpr int kTotalLimit = 10000;
    QString text = QStringLiteral("Thread: \"") + sessionName + QStringLiteral("\"") + kBreak2;
    if (!initialContext.isEmpty())
        text += QStringLiteral("Current Focus: ") + initialContext + kBreak2;
    // No list at all reads as a fresh conversation; a list that yields no usable line gets the
    // other wording further down.
    if (!messages) {
        text += QStringLiteral("Starting fresh conversation.");
        return text;
    }
    QList<MessagePtr> ordered = inTimeOrder(*messages);
    if (ordered.size() > kLatest)
        ordered = ordered.mid(ordered.size() - kLatest);
    QStringList kept; // newest first
    qsizetype total = 0;
    // Walks from newest to oldest so that the total limit cuts off the oldest messages.
    for (auto it = ordered.crbegin(); it != ordered.crend(); ++it) {
        const auto preview = buildMessagePreview(**it, zone);
        if (!preview || preview->text.isEmpty())
            continue;
        const QString speaker = preview->speaker == u"user"        ? QStringLiteral("User")
                                : preview->speaker == u"assistant" ? QStringLiteral("Assistant")
                                                                   : QStringLiteral("System");
        // Text of exactly 800 UTF-16 units passes unchanged; 801 units are cut to 800 plus three
        // dots.
        const QString body = preview->text.size() > kLineLimit
                                 ? preview->text.left(kLineLimit) + QStringLiteral("...")
                                 : preview->text;
        const QString line = speaker + QStringLiteral(": ") + body;
        // Stops instead of skipping, so the kept lines have no hole where a long message was left
        // out. A full assistant line is 11 + 803 = 814 units: twelve make 9768, and a thirteenth
        // would reach 10582, so it ends the loop. Separators and the text above are not counted.
        if (total + line.size() > kTotalLimit)
            break;
        total += line.size();
        kept << line;
    }
    if (kept.isEmpty()) {
        text += QStringLiteral("No recent conversation history.");
        return text;
    }
    // The lines were collected newest first; the agent gets them oldest first.
    std::reverse(kept.begin(), kept.end());
    text += QStringLiteral("Recent Conversation:\n") + kept.join(kBreak2);
    return text;
}

} // namespace tandry::voice
