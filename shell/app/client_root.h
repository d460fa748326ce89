#pragma once

#include "app/root_status.h"
#include "connection/token_storage.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <memory>

namespace tandry {
class ApiSocket;
class Encryption;
class Log;
class ServerAddress;
} // namespace tandry

namespace tandry::shell {

// The client behind the window until the screens arrive: reads the stored credentials and server address,
// opens the realtime channel and keeps the root's connection status and session count current.
class ClientRoot : public QObject {
    Q_OBJECT
public:
    // `backend` chooses where the credentials are read from (tests keep them in a file of their own).
    ClientRoot(QString dataDir, RootStatus* status,
               TokenStorage::Backend backend = TokenStorage::Backend::Auto, QObject* parent = nullptr);
    ~ClientRoot() override;

    // Starts once the window exists; signed out when nothing is stored.
    QCoro::Task<> start();

private:
    QCoro::Task<> refreshSessionCount();

    QString m_dataDir;
    RootStatus* m_status;
    QNetworkAccessManager m_network;
    std::unique_ptr<Log> m_log;
    std::unique_ptr<TokenStorage> m_tokens;
    std::unique_ptr<ServerAddress> m_server;
    std::unique_ptr<Encryption> m_encryption;
    std::unique_ptr<ApiSocket> m_socket;
};

} // namespace tandry::shell
