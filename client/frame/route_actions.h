#pragma once

#include "store/session.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <vector>

namespace tandry {
class Storage;
class Sync;
class Persistence;
} // namespace tandry

namespace tandry::frame {

class Navigator;

// What the permission quick action ("/live-action?sid=&pid=&do=") does: which answer it sends and where it
// ends. Only a request the session is actually waiting on is answered, so a crafted link cannot answer
// anything else.
struct LiveActionPlan {
    enum class Call { None, Allow, Deny };
    Call call = Call::None;
    QString sessionId;
    QString requestId;
    QString target; // "/session/<sid>", or "/" without a session
};
LiveActionPlan planLiveAction(const QVariantMap& params, const Storage* storage);

// The session the voice shortcut opens: online ones first, then the newest last message (or update); empty
// without an active session.
QString voiceShortcutSession(const std::vector<Session>& activeSessions);

// What the text-selection screen shows for a text id and what the one-shot store gave for it:
// {state: "missing" | "notFound" | "ready", text}.
QVariantMap selectionText(const QString& textId, const std::optional<QString>& stored);

// Runs the route-only screens' logic for QML: they call a method and the navigator moves.
class RouteActions : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* client READ client WRITE setClient NOTIFY clientChanged)
public:
    using QObject::QObject;

    QObject* client() const { return m_client; }
    void setClient(QObject* client);

    // Answers the request (a failure is ignored) and then replaces the route, unless the screen was left.
    Q_INVOKABLE void runLiveAction(const QVariantMap& params);
    Q_INVOKABLE void runVoiceShortcut();
    // Takes (and so removes) the text from the client's one-shot store (its `retrieveTempText`).
    Q_INVOKABLE QVariantMap takeText(const QString& textId);

signals:
    void clientChanged();

private:
    Navigator* navigator() const;
    Storage* storage() const;
    Sync* sync() const;

    QPointer<QObject> m_client;
};

} // namespace tandry::frame
