#include "standin_screen_fixture.h"

namespace tandry::testing {

StandInScreenFixture::StandInScreenFixture() {
    if (m_standIn.available())
        m_client = std::make_unique<SyncHarness>(m_standIn, m_standIn.createAccount());
}

StandInScreenFixture::~StandInScreenFixture() = default;

QObject* StandInScreenFixture::sync() const {
    return m_client ? m_client->sync.get() : nullptr;
}

void StandInScreenFixture::scriptBashPermission(const QString& sessionId, const QString& toolId,
                                                const QString& command) {
    // Needs m_client. The tool call, the permission and the approved result share toolId, which
    // ties them together. For "npm test" the reply is "Running npm test.", the call and the
    // permission request; approval adds the result "12 passing" and "Done: npm test".
    const QJsonObject input{{"command", command}};
    const QJsonArray approved{
        QJsonObject{
            {"toolResult", QJsonObject{{"id", toolId}, {"content", "12 passing"}, {"isError", false}}}},
        QJsonObject{{"text", "Done: " + command}}};
    const QJsonArray reply{
        QJsonObject{{"text", "Running " + command + "."}},
        QJsonObject{{"toolCall", QJsonObject{{"id", toolId}, {"name", "Bash"}, {"input", input}}}},
        QJsonObject{{"permission", QJsonObject{{"id", toolId}, {"tool", "Bash"}, {"arguments", input}}},
                    {"approved", approved},
                    {"denied", QJsonArray{QJsonObject{{"text", "Stopped."}}}}}};
    m_client->control("POST", "/sessions/" + sessionId + "/script",
                      QJsonObject{{"replies", QJsonArray{reply}}});
}

QString StandInScreenFixture::toolPermissionStatus(const QString& sessionId, const QString& toolName,
                                                   const QString& command) const {
    for (const MessagePtr& message : m_client->messages(sessionId)) {
        if (message->kind != Message::Kind::ToolCall || !message->tool || message->tool->name != toolName)
            continue;
        if (!command.isEmpty() &&
            message->tool->input.toValue().toObject().value("command").toString() != command)
            continue;
        // The first matching call decides: if it carries no permission the result is empty, and
        // later calls with the same command are not looked at.
        return message->tool->permission ? message->tool->permission->status : QString();
    }
    return {};
}

QJsonArray StandInScreenFixture::companionSessions() {
    if (!m_client)
        return {};
    // Each call asks the server anew. A key absent from the answer turns into an empty object or
    // array along the chain, so the result is then empty.
    return m_client->control("GET", "/state")
        .toObject()
        .value("companion")
        .toObject()
        .value("sessions")
        .toArray();
}

QJsonObject StandInScreenFixture::companionSession(const QString& id) {
    for (const QJsonValue& session : companionSessions()) {
        if (session.toObject().value("id").toString() == id)
            return session.toObject();
    }
    return {};
}

} // namespace tandry::testing
