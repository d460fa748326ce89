/*
 * Builds the messages and sessions the voice tests feed to the code under test, filling in just
 * the fields those need. The builders neither sort nor check ids, so a test lists messages in the
 * order it wants them seen.
 */
#pragma once

#include "store/message.h"
#include "store/session.h"

#include <QJsonObject>

namespace tandry::voice::testing {

inline MessagePtr userText(const QString& id, double at, const QString& text) {
    auto m = std::make_shared<Message>();
    m->kind = Message::Kind::UserText;
    m->id = id;
    m->createdAt = at;
    m->text = text;
    return m;
}

inline MessagePtr agentText(const QString& id, double at, const QString& text) {
    auto m = std::make_shared<Message>();
    m->kind = Message::Kind::AgentText;
    m->id = id;
    m->createdAt = at;
    m->text = text;
    return m;
}

// Without a description the field holds nullopt, which stays distinct from an empty text.
inline MessagePtr toolCall(const QString& id, double at, const QString& name,
                           std::optional<QString> description = std::nullopt,
                           const QString& state = "completed") {
    auto m = std::make_shared<Message>();
    m->kind = Message::Kind::ToolCall;
    m->id = id;
    m->createdAt = at;
    ToolCall tool;
    tool.name = name;
    tool.state = state;
    tool.description = description;
    m->tool = tool;
    return m;
}

inline MessagePtr agentEvent(const QString& id, double at, const CompanionEvent& e) {
    auto m = std::make_shared<Message>();
    m->kind = Message::Kind::AgentEvent;
    m->id = id;
    m->createdAt = at;
    m->event = e;
    return m;
}

// The session is active. Flavor and summary become metadata keys only when not empty, so the
// defaults leave them absent. activeAt counts milliseconds: 100 is read back as
// 1970-01-01T00:00:00.100Z.
inline Session session(const QString& id, double activeAt, const QString& flavor = {},
                       const QString& summary = {}, const QString& path = "/home/u/project") {
    Session s;
    s.record = QJsonObject{{"id", id}, {"active", true}, {"activeAt", activeAt}};
    QJsonObject metadata{{"path", path}};
    if (!flavor.isEmpty())
        metadata.insert("flavor", flavor);
    if (!summary.isEmpty())
        metadata.insert("summary", QJsonObject{{"text", summary}});
    s.metadata = metadata;
    return s;
}

} // namespace tandry::voice::testing
