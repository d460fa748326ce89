/*
 * Wraps a coroutine action with a loading flag and an alert for failures. run() sets the flag and
 * starts runOnce, which awaits the action, clears the flag and then reports.
 */
#include "connection/tandry_action.h"

#include "connection/life_guard.h"
#include "connection/tandry_error.h"

namespace tandry {

TandryAction::TandryAction(Action action, Alert alert, QObject* parent)
    : QObject(parent)
    , m_action(std::move(action))
    , m_alert(std::move(alert)) {
}

void TandryAction::run() {
    if (m_loading)
        return;
    setLoading(true);
    runOnce();
}

QCoro::Task<> TandryAction::runOnce() {
    const auto life = m_life.token();
    // The running action uses its closure after each suspension: a copy here outlives this object.
    const Action action = m_action;
    QString failure;
    try {
        co_await whileAlive(life, action());
    } catch (const TandryError& error) {
        failure = error.message();
    } catch (const OwnerGone&) {
        // The object is gone, so the lines after the handlers, which use its members, must not
        // run.
        throw;
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    setLoading(false);
    // Null means that nothing failed; an error whose message is empty but not null still raises
    // the alert.
    if (!failure.isNull() && m_alert)
        m_alert(QStringLiteral("Error"), failure);
}

void TandryAction::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit isLoadingChanged();
}

} // namespace tandry
