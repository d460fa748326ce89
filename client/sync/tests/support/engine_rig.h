#pragma once

#include "connection/api_socket.h"
#include "connection/log.h"
#include "connection/token_storage.h"
#include "keyvalue/key_value_folder.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "sync/sync.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace tandry::testing {

// A sync engine on a store, token storage and channel of its own, wired the way the client wires them, for
// the tests and benchmarks that drive the engine directly. Every layer is public: tests reach into each.
class EngineRig {
public:
    struct Options {
        // Where REST calls and the channel go; by default a loopback port nothing listens on.
        QString serverUrl = QStringLiteral("http://127.0.0.1:9");
        // Null: one of the rig's own.
        QNetworkAccessManager* network = nullptr;
        // The engine's timers; null: real ones.
        Scheduler* clock = nullptr;
        // The channel's timers follow `clock` too (else they are real).
        bool channelOnClock = false;
        // The retry waits' randomness; null: the system's generator.
        std::function<double()> random;
        // The folder of the stored documents, kept after the rig; empty: a temporary folder of its own.
        QString folder;
        // The token storage's service name.
        QString keychain = QStringLiteral("TandryTest");
        // The account the signed-in token names.
        QString account = QStringLiteral("account");
        // Stored outboxes for unsent messages and unsaved task changes, as the client has (else they are held
        // in memory).
        bool outbox = false;
    };

    explicit EngineRig(Options options);
    EngineRig()
        : EngineRig(Options{}) {}
    ~EngineRig();
    EngineRig(const EngineRig&) = delete;
    EngineRig& operator=(const EngineRig&) = delete;

    // Credentials whose token names `Options::account`.
    AuthCredentials credentials() const;
    // Stores the credentials, then starts the engine with them as the client does at start-up; whether they
    // were stored.
    bool start();
    // Ends the engine, its channel and its store and makes them anew over the same documents and tokens (the
    // program closed and opened again).
    void restart();

    QString path() const { return m_options.folder.isEmpty() ? m_dir.path() : m_options.folder; }

    Log log;
    std::unique_ptr<QNetworkAccessManager> ownNetwork;
    QNetworkAccessManager* network = nullptr;
    std::unique_ptr<TokenStorage> tokens;
    std::unique_ptr<KeyValueStore> keyValues;
    std::unique_ptr<KeyValueFolder> outbox;
    std::unique_ptr<KeyValueStore> taskOutbox;
    std::unique_ptr<Persistence> persistence;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<ApiSocket> socket;
    std::unique_ptr<Sync> sync;
    int localIds = 0;

protected:
    // Ends the engine before the channel and the store it uses.
    void end();

private:
    void build();

    Options m_options;
    QTemporaryDir m_dir;
};

} // namespace tandry::testing
