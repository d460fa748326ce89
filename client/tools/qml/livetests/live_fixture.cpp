#include "live_fixture.h"

#include <QJsonArray>

namespace tandry::testing {

namespace {
// Upper limit for each wait, in milliseconds: 20 seconds.
constexpr int kWaitMs = 20000;
}

LiveFixture::LiveFixture() {
    // Leaves m_client null and m_ready false; storage() and sync() then return null.
    if (!m_standIn.available())
        return;
    m_client = std::make_unique<SyncHarness>(m_standIn, m_standIn.createAccount());
    // A reply without a string id gives an empty id, which the readiness check below catches.
    const auto newSession = [this] {
        return m_client->control("POST", "/sessions", QJsonObject{{"files", QJsonObject{{"a.txt", "x\n"}}}})
            .toObject()
            .value("id")
            .toString();
    };
    m_sessionId = newSession();
    m_otherSessionId = newSession();
    const auto bash = [](const char* id, const char* command) {
        return QJsonObject{
            {"toolCall",
             QJsonObject{{"id", id}, {"name", "Bash"}, {"input", QJsonObject{{"command", command}}}}}};
    };
    // Only toolu_test gets a result, so toolu_build stays running until finishTool reports one for
    // it.
    const QJsonArray records{
        QJsonObject{{"text", "Running the tests now."}},
        bash("toolu_test", "npm test"),
        QJsonObject{{"toolResult", QJsonObject{{"id", "toolu_test"}, {"content", "12 passing"}}}},
        bash("toolu_build", "make all"),
    };
    m_client->control("POST", "/sessions/" + m_sessionId + "/messages", QJsonObject{{"records", records}});
    m_client->control("POST", "/sessions/" + m_otherSessionId + "/messages",
                      QJsonObject{{"records", QJsonArray{QJsonObject{{"text", "Hello."}}}}});
    // The order matters: without both ids there is nothing to wait for, and sessions can reach
    // storage only once the client is connected.
    m_ready = !m_sessionId.isEmpty() && !m_otherSessionId.isEmpty() && m_client->restoreConnected() &&
              QTest::qWaitFor(
                  [this] {
                      return m_client->storage->session(m_sessionId) &&
                             m_client->storage->session(m_otherSessionId);
                  },
                  kWaitMs);
}

LiveFixture::~LiveFixture() = default;

QObject* LiveFixture::storage() const {
    return m_client ? m_client->storage.get() : nullptr;
}

QObject* LiveFixture::sync() const {
    return m_client ? m_client->sync.get() : nullptr;
}

bool LiveFixture::messagesLoaded(const QString& sessionId) const {
    const SessionMessages* entry = m_client ? m_client->storage->sessionMessages(sessionId) : nullptr;
    return entry && entry->isLoaded;
}

bool LiveFixture::loadMessages(const QString& sessionId) {
    if (!m_client)
        return false;
    // Only asks for the messages; the wait below polls until they are marked loaded, and gives
    // false on a timeout.
    m_client->sync->onSessionVisible(sessionId);
    return QTest::qWaitFor([&] { return messagesLoaded(sessionId); }, kWaitMs);
}

QString LiveFixture::commandMessageId(const QString& sessionId, const QString& command) const {
    if (!m_client)
        return {};
    for (const MessagePtr& message : m_client->messages(sessionId)) {
        // A tool without a command reads as an empty string, so an empty `command` matches the
        // first such tool.
        if (message->tool && message->tool->input.toValue().toObject().value("command").toString() == command)
            return message->id;
    }
    return {};
}

// Needs the client, so call it only when the fixture is available. It does not wait for storage to
// show the result; the caller has to.
void LiveFixture::finishTool(const QString& sessionId, const QString& toolId, const QString& content) {
    const QJsonArray records{QJsonObject{{"toolResult", QJsonObject{{"id", toolId}, {"content", content}}}}};
    m_client->control("POST", "/sessions/" + sessionId + "/messages", QJsonObject{{"records", records}});
}

} // namespace tandry::testing
