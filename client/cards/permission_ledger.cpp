/*
 * Keeps a permission request or question from being answered twice. Both answer methods refuse a
 * busy request, record what is in flight, announce the change and hand the started call to
 * deliver(), which waits for it and leaves the entry either delivered or free again. The entries
 * live in memory only, under session and request together.
 */
#include "cards/permission_ledger.h"

#include "cards/permission_buttons.h"
#include "connection/life_guard.h"
#include "store/storage.h"
#include "sync/operations.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QPointer>

namespace tandry {

PermissionLedger::PermissionLedger(Sync& sync)
    : QObject(&sync)
    , sync_(sync) {
}

PermissionLedger& PermissionLedger::of(Sync& sync) {
    // The constructor makes the ledger a child of the engine, so this search finds it on the next
    // call and it is destroyed with the engine.
    if (auto* ledger = sync.findChild<PermissionLedger*>(QString(), Qt::FindDirectChildrenOnly))
        return *ledger;
    return *new PermissionLedger(sync);
}

QString PermissionLedger::keyOf(const QString& sessionId, const QString& requestId) {
    // The separator keeps pairs apart that would otherwise join to the same text, such as "a" +
    // "bc" and "ab" + "c".
    return sessionId + QLatin1Char('\n') + requestId;
}

QString PermissionLedger::inFlight(const QString& sessionId, const QString& requestId) const {
    return entries_.value(keyOf(sessionId, requestId)).inFlight;
}

bool PermissionLedger::delivered(const QString& sessionId, const QString& requestId) const {
    return entries_.value(keyOf(sessionId, requestId)).delivered;
}

bool PermissionLedger::answer(const QString& sessionId, const QString& requestId, const QString& key,
                              const QString& toolName, const QJsonValue& toolInput) {
    const auto answer = permissionAnswer(key, toolName, toolInput);
    if (!answer || requestId.isEmpty() || busy(sessionId, requestId))
        return false;
    // Recorded before the signal and the call, so a slot that asks busy() during either already
    // gets true.
    entries_[keyOf(sessionId, requestId)].inFlight = key;
    emit changed(sessionId, requestId);
    QCoro::Task<void> call = answer->allow ? sessionAllow(sync_, sessionId, requestId, answer->options)
                                           : sessionDeny(sync_, sessionId, requestId, answer->options);
    deliver(sessionId, requestId, std::move(call), answer->setsAcceptEdits);
    return true;
}

bool PermissionLedger::answerQuestion(const QString& sessionId, const QString& requestId,
                                      const QJsonArray& record) {
    if (requestId.isEmpty() || busy(sessionId, requestId))
        return false;
    entries_[keyOf(sessionId, requestId)].inFlight = QStringLiteral("question");
    emit changed(sessionId, requestId);
    QCoro::Task<void> call = sessionAnswerQuestion(sync_, sessionId, requestId, record);
    deliver(sessionId, requestId, std::move(call), false);
    return true;
}

// The texts are taken by value because the coroutine outlives the references its callers hold.
QCoro::Task<void> PermissionLedger::deliver(QString sessionId, QString requestId, QCoro::Task<void> call,
                                            bool setsAcceptEdits) {
    const auto life = sync_.lifetime();
    QPointer<PermissionLedger> self(this);
    bool ok = false;
    try {
        co_await std::move(call);
        ok = true;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // Nothing is shown: the request may be answered again while it is pending.
    }
    co_await stayAlive(life);
    if (!self)
        co_return;
    if (ok && setsAcceptEdits)
        sync_.storage().updateSessionPermissionMode(sessionId, QStringLiteral("acceptEdits"));
    // Looked up only after the waits: other answers may insert entries meanwhile, and a rehash
    // would leave an earlier reference dangling.
    Entry& entry = entries_[keyOf(sessionId, requestId)];
    entry.inFlight.clear();
    // Success keeps busy() true for good; failure leaves both fields empty, so answer() accepts
    // the request again.
    entry.delivered = ok;
    if (!ok)
        emit failed(sessionId, requestId);
    emit changed(sessionId, requestId);
}

} // namespace tandry
