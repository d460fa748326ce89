/*
 * Recognises a promise by its callable "then" and stays busy until either outcome calls settle().
 */
#include "pressaction.h"

#include <QJSEngine>

namespace tandry {

bool PressAction::run(const QJSValue& function) {
    if (m_busy)
        return false;
    if (!function.isCallable())
        return true;
    const QJSValue result = function.call();
    if (result.isError()) {
        qWarning("Button action failed: %s", qPrintable(result.toString()));
        return true;
    }
    const QJSValue then = result.property(QStringLiteral("then"));
    QJSEngine* engine = qjsEngine(this);
    if (!result.isObject() || !then.isCallable() || !engine)
        return true;
    // Set before the handlers are attached: a "then" that calls back at once would otherwise
    // settle first and leave the button busy.
    setBusy(true);
    const QJSValue makeSettle =
        engine->evaluate(QStringLiteral("(function(action) { return function() { action.settle(); }; })"));
    const QJSValue settleFn = makeSettle.call({engine->newQObject(this)});
    // One function serves both outcomes, so a rejection frees the button too.
    then.callWithInstance(result, {settleFn, settleFn});
    return true;
}

void PressAction::settle() {
    setBusy(false);
}

void PressAction::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

} // namespace tandry
