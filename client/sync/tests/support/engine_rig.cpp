/*
 * Builds a sync engine over one folder in dependency order: store, persistence, storage, channel,
 * then the engine, joined by raw pointers and references. The log, network manager and token
 * storage are made once and outlive a restart, while the other layers are torn down and built
 * again over the same path.
 */
#include "sync/tests/support/engine_rig.h"

#include "encryption/encoding.h"
#include "sync/store_hooks.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>

namespace tandry::testing {

EngineRig::EngineRig(Options options)
    : m_options(std::move(options)) {
    network = m_options.network;
    if (!network) {
        ownNetwork = std::make_unique<QNetworkAccessManager>();
        network = ownNetwork.get();
    }
    tokens = std::make_unique<TokenStorage>(
        TokenStorage::Options{m_options.keychain, path(), TokenStorage::Backend::FileOnly});
    build();
}

EngineRig::~EngineRig() {
    end();
}

void EngineRig::build() {
    keyValues = std::make_unique<KeyValueStore>(path(), QStringLiteral("default"));
    if (m_options.outbox) {
        outbox = std::make_unique<KeyValueFolder>(path() + QStringLiteral("/message-outbox"),
                                                  path() + QStringLiteral("/message-outbox.json"));
        taskOutbox = std::make_unique<KeyValueStore>(path(), QStringLiteral("task-outbox"));
    }
    persistence = std::make_unique<Persistence>(*keyValues);
    // The engine does not exist yet, so the hooks are given the owning pointer itself, which is
    // filled last in this function.
    storage = std::make_unique<Storage>(*persistence, engineHooks(sync));
    ApiSocket::Dependencies socketDeps;
    socketDeps.tokenStorage = tokens.get();
    socketDeps.network = network;
    socketDeps.log = &log;
    if (m_options.channelOnClock)
        socketDeps.scheduler = m_options.clock;
    socket = std::make_unique<ApiSocket>(socketDeps);
    Sync::Dependencies deps;
    deps.storage = storage.get();
    deps.socket = socket.get();
    deps.persistence = persistence.get();
    deps.outbox = outbox.get();
    deps.taskOutbox = taskOutbox.get();
    deps.log = &log;
    deps.scheduler = m_options.clock;
    deps.random = m_options.random;
    deps.serverUrl = m_options.serverUrl;
    deps.network = network;
    // A restart does not reset the counter, so local-1, local-2 and so on never repeat within one
    // rig.
    deps.makeLocalId = [this] {
        return QStringLiteral("local-%1").arg(++localIds);
    };
    sync = std::make_unique<Sync>(deps);
}

// Resetting an empty pointer does nothing, so this also works after a test has dropped the engine
// by itself.
void EngineRig::end() {
    sync.reset();
    socket.reset();
    storage.reset();
    persistence.reset();
    outbox.reset();
    taskOutbox.reset();
    keyValues.reset();
}

void EngineRig::restart() {
    end();
    build();
}

AuthCredentials EngineRig::credentials() const {
    const QByteArray payload =
        QJsonDocument(QJsonObject{{"sub", m_options.account}}).toJson(QJsonDocument::Compact);
    // Only the middle of the three dotted parts carries data: by default it is the base64url form
    // of {"sub":"account"}.
    return {"h." + encodeBase64(payload, Base64Variant::Url) + ".s",
            encodeBase64(QByteArray(32, 's'), Base64Variant::Url)};
}

bool EngineRig::start() {
    const AuthCredentials signedIn = credentials();
    const bool stored = QCoro::waitFor(tokens->setCredentials(signedIn));
    // The engine is started even when storing failed; the caller learns of that only from the
    // result.
    QCoro::waitFor(sync->restore(signedIn));
    return stored;
}

} // namespace tandry::testing
