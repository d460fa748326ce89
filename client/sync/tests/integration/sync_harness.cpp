#include "sync_harness.h"
#include "connection/life_guard.h"

#include <QCoroTask>

namespace tandry::testing {

namespace {
EngineRig::Options standInOptions(StandIn& standIn) {
    EngineRig::Options options;
    options.serverUrl = standIn.url();
    options.network = standIn.network();
    options.keychain = QStringLiteral("TandrySyncTest");
    options.outbox = true;
    return options;
}
} // namespace

SyncHarness::SyncHarness(StandIn& standIn_, StandIn::Account account_)
    : EngineRig(standInOptions(standIn_))
    , standIn(standIn_)
    , account(std::move(account_)) {
    // Reads the member, because the parameter was already moved from in the initialiser list.
    QCoro::waitFor(tokens->setCredentials(AuthCredentials{account.token, account.secret}));
}

void SyncHarness::settle() {
    // A test may have reset sync itself or never started it, and then there is no wait at all.
    if (sync && sync->isStarted() && sync->encryption())
        await(sync->awaitIdle());
}

SyncHarness::~SyncHarness() {
    settle();
    end();
}

void SyncHarness::restart() {
    settle();
    EngineRig::restart();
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

// Each wait has its own limit, so after restore() returns this can block for up to 40 seconds in
// all.
bool SyncHarness::restoreConnected() {
    constexpr int kWaitMs = 20000;
    return restore().isEmpty() && QTest::qWaitFor([this] { return storage->isDataReady(); }, kWaitMs) &&
           QTest::qWaitFor([this] { return storage->socketStatus() == QLatin1String("connected"); }, kWaitMs);
}

QJsonValue SyncHarness::control(const QByteArray& method, const QString& path, const QJsonValue& body) {
    return standIn.control(method, QStringLiteral("/control/accounts/") + account.id + path, body);
}

QList<MessagePtr> SyncHarness::messages(const QString& sessionId) const {
    // A session without a list in the store reads as empty, so count() gives 0 and toolCall()
    // gives null.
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
// `failure` points at a local of await(), which stays alive because waitFor blocks until this
// coroutine ends. OwnerGone is passed on without being recorded there.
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
