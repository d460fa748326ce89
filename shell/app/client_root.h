#pragma once

#include "app/root_status.h"
#include "connection/token_storage.h"
#include "sync/app_presence.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tandry {
class ApiSocket;
class KeyValueStore;
class Log;
class Persistence;
class ServerAddress;
class SiriBridge;
class Storage;
class Sync;
} // namespace tandry

namespace tandry::shell {

// The client behind the window until the screens arrive: the page-wide objects (log, local documents, store,
// realtime channel, sync engine), started from the stored credentials and server address; the root shows the
// channel's status and how many sessions the store holds.
class ClientRoot : public QObject {
    Q_OBJECT
public:
    // `backend` chooses where the credentials are read from (tests keep them in a file of their own).
    ClientRoot(QString dataDir, RootStatus* status,
               TokenStorage::Backend backend = TokenStorage::Backend::Auto, QObject* parent = nullptr);
    ~ClientRoot() override;

    // Starts once the window exists; signed out when nothing usable is stored.
    QCoro::Task<> start();

    Storage& storage() { return *m_storage; }
    const Persistence& persistence() const { return *m_persistence; }
    // The window's condition, which decides re-fetches and notifications (see AppPresence).
    void setWindowCondition(const WindowCondition& window);

    // Keeps the Siri extension's snapshot current through `write` (the shell's snapshot command): only the
    // desktop program itself starts it. Returns the error text of a failed write, or none.
    using SiriWriter = std::function<std::optional<QString>(const QString& json)>;
    void startSiriBridge(SiriWriter write);

signals:
    // A new agent reply while the user is not looking; `data` ({sessionId, messageId, type}) says what a
    // click on the notification opens.
    void notificationRequested(const QString& title, const QString& body, const QJsonObject& data);

private:
    QString m_dataDir;
    RootStatus* m_status;
    QNetworkAccessManager m_network;
    std::unique_ptr<Log> m_log;
    std::unique_ptr<TokenStorage> m_tokens;
    std::unique_ptr<ServerAddress> m_server;
    std::unique_ptr<KeyValueStore> m_keyValues;
    std::unique_ptr<Persistence> m_persistence;
    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<ApiSocket> m_socket;
    std::unique_ptr<Sync> m_sync;
    std::unique_ptr<SiriBridge> m_siriBridge;
    std::optional<bool> m_windowShown;
};

} // namespace tandry::shell
