#include "sync_harness.h"
#include "connection/life_guard.h"
#include "sync/store_hooks.h"

#include <QCoroTask>

namespace tandry::testing {

SyncHarness::SyncHarness(StandIn& standIn_, StandIn::Account account_)
    : standIn(standIn_)
    , account(std::move(account_)) {
    tokens = std::make_unique<TokenStorage>(
        TokenStorage::Options{QStringLiteral("TandrySyncTest"), dir.path(), TokenStorage::Backend::FileOnly});
    QCoro::waitFor(tokens->setCredentials(AuthCredentials{account.token, account.secret}));
    build();
}

void SyncHarness::build() {
    keyValues = std::make_unique<KeyValueStore>(dir.path(), QStringLiteral("default"));
    outbox = std::make_unique<KeyValueStore>(dir.path(), QStringLiteral("message-outbox"));
    persistence = std::make_unique<Persistence>(*keyValues);
    storage = std::make_unique<Storage>(*persistence, engineHooks(sync));
    ApiSocket::Dependencies socketDeps;
    socketDeps.tokenStorage = tokens.get();
    socketDeps.network = standIn.network();
    socketDeps.log = &log;
    socket = std::make_unique<ApiSocket>(socketDeps);
    Sync::Dependencies deps;
    deps.storage = storage.get();
    deps.socket = socket.get();
    deps.persistence = persistence.get();
    deps.outbox = outbox.get();
    deps.log = &log;
    deps.serverUrl = standIn.url();
    deps.network = standIn.network();
    deps.makeLocalId = [this] {
        return QStringLiteral("local-%1").arg(++localIds);
    };
    sync = std::make_unique<Sync>(deps);
}

void SyncHarness::end() {
    if (sync && sync->isStarted() && sync->encryption())
        await(sync->awaitIdle());
    sync.reset();
    socket.reset();
    storage.reset();
    persistence.reset();
    outbox.reset();
    keyValues.reset();
}

SyncHarness::~SyncHarness() {
    end();
}

void SyncHarness::restart() {
    end();
    build();
}

QString SyncHarness::restore() {
    const AuthCredentials credentials{account.token, account.secret};
    try {
        await(sync->restore(credentials));
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    }
    return {};
}

bool SyncHarness::restoreConnected() {
    constexpr int kWaitMs = 20000;
    return restore().isEmpty() && QTest::qWaitFor([this] { return storage->isDataReady(); }, kWaitMs) &&
           QTest::qWaitFor([this] { return storage->socketStatus() == QLatin1String("connected"); }, kWaitMs);
}

QJsonValue SyncHarness::control(const QByteArray& method, const QString& path, const QJsonValue& body) {
    return standIn.control(method, QStringLiteral("/control/accounts/") + account.id + path, body);
}

QList<MessagePtr> SyncHarness::messages(const QString& sessionId) const {
    const SessionMessages* list = storage->sessionMessages(sessionId);
    return list ? list->messages.items() : QList<MessagePtr>{};
}

int SyncHarness::count(const QString& sessionId, Message::Kind kind, const QString& text) const {
    int found = 0;
    for (const auto& message : messages(sessionId)) {
        const QString itemText = message->tool ? message->tool->name : message->text;
        if (message->kind == kind && itemText == text)
            ++found;
    }
    return found;
}

MessagePtr SyncHarness::toolCall(const QString& sessionId, const QString& name) const {
    for (const auto& message : messages(sessionId)) {
        if (message->tool && message->tool->name == name)
            return message;
    }
    return nullptr;
}

namespace detail {
QCoro::Task<> settleVoid(QCoro::Task<> task, std::exception_ptr* failure) {
    try {
        co_await std::move(task);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        *failure = std::current_exception();
    }
}
} // namespace detail

void await(QCoro::Task<> task) {
    std::exception_ptr failure;
    QCoro::waitFor(detail::settleVoid(std::move(task), &failure));
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tandry::testing
