#pragma once

#include "connection/life_guard.h"
#include "standin.h"
#include "sync/tests/support/engine_rig.h"

#include <QTest>
#include <exception>
#include <memory>
#include <optional>

namespace tandry::testing {

// One signed-in client (store, channel, sync engine) for an account of the stand-in.
class SyncHarness : public EngineRig {
public:
    SyncHarness(StandIn& standIn, StandIn::Account account);
    ~SyncHarness();

    // Starts the engine the way the client does at start-up and waits until it returns; its failure, if any.
    QString restore();
    // restore(), then waits until the data is ready and the channel is up; false when either never happens.
    bool restoreConnected();

    // Ends this client and starts a new one over the same documents (the program closed and opened again):
    // the next restore() starts it.
    void restart();

    // A control call on this account ("/control/accounts/<id>" + path).
    QJsonValue control(const QByteArray& method, const QString& path, const QJsonValue& body = QJsonValue());

    // The session's list, newest first.
    QList<MessagePtr> messages(const QString& sessionId) const;
    // Items of the list whose kind and text (or tool name) match.
    int count(const QString& sessionId, Message::Kind kind, const QString& text) const;
    MessagePtr toolCall(const QString& sessionId, const QString& name) const;

    StandIn& standIn;
    StandIn::Account account;

private:
    // Lets the engine finish what it started before it ends.
    void settle();
};

namespace detail {
template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* failure) {
    try {
        *result = co_await std::move(task);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        *failure = std::current_exception();
    }
}
QCoro::Task<> settleVoid(QCoro::Task<> task, std::exception_ptr* failure);
} // namespace detail

// Runs a task on the event loop until it ends; rethrows its failure (which waitFor alone would never report).
template <typename T> T await(QCoro::Task<T> task) {
    std::exception_ptr failure;
    std::optional<T> result;
    QCoro::waitFor(detail::settle(std::move(task), &result, &failure));
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}
void await(QCoro::Task<> task);

} // namespace tandry::testing
