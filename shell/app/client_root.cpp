#include "app/client_root.h"

#include "connection/api_socket.h"
#include "connection/log.h"
#include "connection/server_address.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tandry::shell {

ClientRoot::ClientRoot(QString dataDir, RootStatus* status, TokenStorage::Backend backend, QObject* parent)
    : QObject(parent)
    , m_dataDir(std::move(dataDir))
    , m_status(status)
    , m_log(std::make_unique<Log>()) {
    TokenStorage::Options options;
    options.fallbackDir = m_dataDir;
    options.backend = backend;
    m_tokens = std::make_unique<TokenStorage>(options);
    m_server = std::make_unique<ServerAddress>(m_dataDir);
}

ClientRoot::~ClientRoot() = default;

QCoro::Task<> ClientRoot::start() {
    std::optional<AuthCredentials> credentials;
    try {
        credentials = co_await m_tokens->getCredentials();
    } catch (const std::exception&) {
        credentials.reset();
    }
    if (!credentials) {
        m_status->setConnectionStatus(QStringLiteral("signed out"));
        co_return;
    }
    const auto secret = decodeBase64(credentials->secret, Base64Variant::Url);
    if (secret)
        m_encryption = Encryption::create(*secret);
    if (!m_encryption) {
        m_status->setConnectionStatus(QStringLiteral("signed out"));
        co_return;
    }

    ApiSocket::Dependencies dependencies;
    dependencies.tokenStorage = m_tokens.get();
    dependencies.network = &m_network;
    dependencies.log = m_log.get();
    m_socket = std::make_unique<ApiSocket>(dependencies);
    m_socket->onStatusChange([this](SocketStatus status) {
        m_status->setConnectionStatus(socketStatusName(status));
        if (status == SocketStatus::Connected)
            refreshSessionCount();
    });
    m_socket->onMessage(QStringLiteral("update"), [this](const QJsonValue& update) {
        const QString kind = update.toObject().value(QStringLiteral("body")).toObject().value("t").toString();
        if (kind == QLatin1String("new-session") || kind == QLatin1String("delete-session"))
            refreshSessionCount();
    });
    ApiSocketConfig config;
    config.endpoint = m_server->getServerUrl();
    config.token = credentials->token;
    m_socket->initialize(config, m_encryption.get());
    m_socket->connect();
}

QCoro::Task<> ClientRoot::refreshSessionCount() {
    try {
        ApiSocket::RequestOptions options;
        const HttpResponse response = co_await m_socket->request(QStringLiteral("/v1/sessions"), options);
        const auto json = response.json();
        if (response.ok() && json)
            m_status->setSessionCount(json->toObject().value(QStringLiteral("sessions")).toArray().size());
    } catch (const std::exception&) {
        // The next connect or session update counts again.
    }
}

} // namespace tandry::shell
