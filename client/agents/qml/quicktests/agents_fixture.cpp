/*
 * Builds an agents client on a temporary folder, with two stored threads, two machines and
 * settings kept in plain members. The client reaches its server address, preferred machine and
 * trusted gateways through callbacks into the fixture, so a test changes them by changing the
 * members. The server address starts at a closed port; serveGatewayAddress points it at a small
 * HTTP server inside the fixture, and stopServing points it back.
 */
#include "agents_fixture.h"

#include "connection/tests/support/no_keychain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

namespace tandry::testing {
namespace {

// At file scope, so that it outlives each fixture that hands out its address.
NoKeychain noKeychain; // secrets go to the 0600 file in the fixture's folder

// Port 0 lets the system pick a free port. The probe is destroyed on return and stops listening,
// so connections to that port are refused.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

AgentsFixture::AgentsFixture() {
    m_store = std::make_unique<KeyValueStore>(m_dir.path(), QStringLiteral("agents-test"));
    RoomsClock clock;
    clock.now = [] {
        return QDateTime::currentMSecsSinceEpoch();
    };
    m_threads = std::make_unique<RoomsStorage>(*m_store, clock);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_threadId = QStringLiteral("chat-1");
    m_threads->appendMessagesToThread(
        m_threadId, QStringLiteral("machine-a"),
        {QJsonObject{{"id", "u-1"}, {"role", "user"}, {"content", "Why does the build fail on <b>main</b>?"}},
         QJsonObject{
             {"id", "a-2"},
             {"role", "assistant"},
             {"content", "The linker cannot find libfoo.\nAdd it to target_link_libraries and rebuild."}}},
        QStringLiteral("tui"));
    // The id carries a time 25 hours back, as 90000000 ms are 25 hours.
    m_threads->appendMessagesToThread(QStringLiteral("chat-2"), QStringLiteral("machine-b"),
                                      {QJsonObject{{"id", "u-" + QString::number(now - 90000000)},
                                                   {"role", "user"},
                                                   {"content", "Deploy status"}}},
                                      QStringLiteral("openclaw"));

    agents::AgentsClient::Dependencies deps;
    deps.network = &m_network;
    // Kept apart from m_serverUrl so that stopServing can return to it.
    m_closedServerUrl = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    m_serverUrl = m_closedServerUrl;
    // Reads the member when called, so a later change of address needs no new client.
    deps.serverUrl = [this] {
        return m_serverUrl;
    };
    deps.credentials = [] {
        return std::optional<AuthCredentials>(AuthCredentials{"token", "secret"});
    };
    deps.threads = m_threads.get();
    // The second machine has empty metadata and therefore no display name.
    deps.machines = [] {
        return QList<QJsonObject>{
            QJsonObject{{"id", "machine-a"}, {"metadata", QJsonObject{{"displayName", "Studio Mac"}}}},
            QJsonObject{{"id", "machine-b-0123456789"}, {"metadata", QJsonObject{}}}};
    };
    deps.preferredMachine = [this] {
        return m_preferred;
    };
    deps.setPreferredMachine = [this](const QString& id) {
        m_preferred = id;
    };
    deps.trustedGateways = [this] {
        return m_trustedGateways;
    };
    deps.setTrustedGateways = [this](const QStringList& trusted) {
        m_trustedGateways = trusted;
    };
    deps.secrets.fallbackDir = m_dir.path();
    deps.secrets.keychain = &noKeychain;
    deps.transport.chatTimeoutMs = 2000;
    // The client is given raw pointers to m_network and m_threads. Both are declared before
    // m_agents and so are destroyed after it; keep that order in the header.
    m_agents = std::make_unique<agents::AgentsClient>(deps);
}

AgentsFixture::~AgentsFixture() = default;

// An unknown thread gives an empty list.
QVariantList AgentsFixture::storedMessages(const QString& threadId) const {
    QVariantList out;
    if (const auto thread = m_threads->thread(threadId))
        for (const QJsonValue& message : thread->value("messages").toArray())
            out.append(message.toObject().toVariantMap());
    return out;
}

QString AgentsFixture::serveGatewayAddress() {
    const QString gateway = QStringLiteral("ws://127.0.0.1:%1").arg(closedPort());
    const QByteArray body =
        QJsonDocument(QJsonObject{{"gatewayUrl", gateway}}).toJson(QJsonDocument::Compact);
    // The length counts the bytes of the encoded body, and "Connection: close" matches the
    // disconnect after the answer.
    m_answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    // The server is started and connected once. Later calls only replace m_answer, which the
    // handler reads at the moment it answers.
    if (!m_server.isListening()) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Answered once the whole request (headers and body) is in.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces; the bytes so far are kept on the socket
                    // between signals.
                    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                    socket->setProperty("request", request);
                    const qsizetype headersEnd = request.indexOf("\r\n\r\n");
                    // Bytes that come after the answer must not trigger a second one.
                    if (headersEnd < 0 || socket->property("answered").toBool())
                        return;
                    qsizetype length = 0;
                    // 15 is the length of "content-length:". Without that header the length stays
                    // 0 and the answer follows the headers directly.
                    for (const QByteArray& line : request.left(headersEnd).split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    // The 4 is the blank line's "\r\n\r\n": with headers ending at 100 and a body
                    // of 20 bytes, the answer waits for 124 bytes.
                    if (request.size() < headersEnd + 4 + length)
                        return;
                    socket->setProperty("answered", true);
                    socket->write(m_answer);
                    // Closes only after the pending answer is written; the disconnected signal
                    // then deletes the socket.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // Set on each call, which also undoes an earlier stopServing.
    m_serverUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    return gateway;
}

// The local server keeps listening; only the address given to the client changes.
void AgentsFixture::stopServing() {
    m_serverUrl = m_closedServerUrl;
}

int AgentsFixture::activeThreadCount() const {
    return int(m_threads->activeThreads(false).size());
}

void AgentsFixture::setBehindOnNotes(bool behind) {
    frame::ChangelogData data;
    data.latestVersion = 2;
    data.entries = {QVariantMap{{"version", 2},
                                {"date", "2026-12-01"},
                                {"summary", "A new home."},
                                {"changes", QStringList{"Agent chat"}}}};
    // The viewed version is stored before the changelog is built on the same store: "1" is behind
    // the latest version 2, "2" is level with it.
    m_store->set(QStringLiteral("changelog-last-viewed-version"),
                 behind ? QStringLiteral("1") : QStringLiteral("2"));
    // The previous changelog is destroyed here, so QML has to read the property again after the
    // signal.
    m_changelog = std::make_unique<frame::Changelog>(m_store.get(), data);
    emit changelogChanged();
}

} // namespace tandry::testing
