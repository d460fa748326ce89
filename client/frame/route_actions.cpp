/*
 * Carries out the work behind the quick-action, voice and text-selection routes. The free
 * functions decide where to go or what to show, while RouteActions looks up the navigator, storage
 * and sync engine on the client at each call and acts on that decision. The client is the shared
 * state; without it no navigator is found and the two run methods do nothing. A permission answer
 * is sent asynchronously, and the route is replaced once it has finished.
 */
#include "frame/route_actions.h"

#include "frame/navigator.h"
#include "store/storage.h"
#include "sync/operations.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QUrl>

#include <algorithm>

namespace tandry::frame {

namespace {

// The id is percent-encoded so that it stays one path segment: "a/b" becomes "/session/a%2Fb",
// which matchRoute decodes again.
QString sessionPath(const QString& id) {
    return QStringLiteral("/session/") + QString::fromUtf8(QUrl::toPercentEncoding(id));
}

// Gives null for a null client, a missing property or an object of another type, so callers test
// one pointer for all three.
template <typename T> T* clientMember(QObject* client, const char* name) {
    return client ? qobject_cast<T*>(client->property(name).value<QObject*>()) : nullptr;
}

} // namespace

LiveActionPlan planLiveAction(const QVariantMap& params, const Storage* storage) {
    LiveActionPlan plan;
    plan.sessionId = params.value("sid").toString();
    plan.requestId = params.value("pid").toString();
    plan.target = plan.sessionId.isEmpty() ? QStringLiteral("/") : sessionPath(plan.sessionId);
    if (plan.sessionId.isEmpty() || plan.requestId.isEmpty())
        return plan;
    // Without storage or the session, or when its "requests" object lacks the id, the call stays
    // None and the plan just opens the target.
    const Session* session = storage ? storage->session(plan.sessionId) : nullptr;
    if (!session || !session->agentState.value("requests").toObject().contains(plan.requestId))
        return plan;
    const QString answer = params.value("do").toString();
    if (answer == QLatin1String("allow"))
        plan.call = LiveActionPlan::Call::Allow;
    else if (answer == QLatin1String("deny"))
        plan.call = LiveActionPlan::Call::Deny;
    return plan;
}

QString voiceShortcutSession(const std::vector<Session>& activeSessions) {
    const auto lastTime = [](const Session& s) {
        return s.lastMessageAt ? *s.lastMessageAt : s.updatedAt();
    };
    // The comparison means "goes first", so the minimum is the best one; on a tie the earlier
    // session in the list stays.
    const auto best = std::min_element(activeSessions.begin(), activeSessions.end(),
                                       [&](const Session& a, const Session& b) {
                                           if (a.active() != b.active())
                                               return a.active();
                                           return lastTime(a) > lastTime(b);
                                       });
    return best == activeSessions.end() ? QString() : best->id();
}

QVariantMap selectionText(const QString& textId, const std::optional<QString>& stored) {
    if (textId.isEmpty())
        return {{"state", "missing"}, {"text", QString()}};
    if (!stored)
        return {{"state", "notFound"}, {"text", QString()}};
    return {{"state", "ready"}, {"text", *stored}};
}

void RouteActions::setClient(QObject* client) {
    if (client == m_client)
        return;
    m_client = client;
    emit clientChanged();
}

Navigator* RouteActions::navigator() const {
    return clientMember<Navigator>(m_client, "navigator");
}

Storage* RouteActions::storage() const {
    return clientMember<Storage>(m_client, "storage");
}

Sync* RouteActions::sync() const {
    return clientMember<Sync>(m_client, "sync");
}

void RouteActions::runLiveAction(const QVariantMap& params) {
    Navigator* nav = navigator();
    if (!nav)
        return;
    const LiveActionPlan plan = planLiveAction(params, storage());
    // Remembered before the wait, so that a user who has moved on meanwhile is not pulled back.
    const quint64 entry = nav->stack().back().key;
    Sync* engine = sync();
    if (plan.call == LiveActionPlan::Call::None || !engine) {
        nav->replace(plan.target);
        return;
    }
    QPointer<Navigator> guard(nav);
    // State is passed as parameters, not captures: the coroutine frame keeps its own copies, while
    // the lambda object is gone after this statement.
    [](Sync* engine, LiveActionPlan plan, QPointer<Navigator> guard, quint64 entry) -> QCoro::Task<> {
        try {
            if (plan.call == LiveActionPlan::Call::Allow)
                co_await sessionAllow(*engine, plan.sessionId, plan.requestId);
            else
                co_await sessionDeny(*engine, plan.sessionId, plan.requestId);
        } catch (const std::exception&) {
            // The quick action still opens the session.
        }
        if (guard && guard->stack().back().key == entry)
            guard->replace(plan.target);
    }(engine, plan, guard, entry);
}

void RouteActions::runVoiceShortcut() {
    Navigator* nav = navigator();
    if (!nav)
        return;
    Storage* store = storage();
    const QString id = store ? voiceShortcutSession(store->getActiveSessions()) : QString();
    nav->replace(id.isEmpty() ? QStringLiteral("/") : sessionPath(id));
    // The voice module, when the program carries it, starts talking about that session.
    QObject* voice = m_client && !id.isEmpty() ? m_client->property("voice").value<QObject*>() : nullptr;
    if (voice)
        QMetaObject::invokeMethod(voice, "startForSession", Q_ARG(QString, id));
}

QVariantMap RouteActions::takeText(const QString& textId) {
    QVariant stored;
    if (m_client && !textId.isEmpty())
        QMetaObject::invokeMethod(m_client, "retrieveTempText", Q_RETURN_ARG(QVariant, stored),
                                  Q_ARG(QString, textId));
    // A method that cannot be called leaves the variant null, which becomes "notFound".
    return selectionText(textId, stored.isNull() ? std::nullopt : std::optional<QString>(stored.toString()));
}

} // namespace tandry::frame
