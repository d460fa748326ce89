#pragma once

#include "connection/life_guard.h"
#include "sync/share_link.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <optional>

namespace tandry {

// Where the join screen finds its link, in order: the screen's own address ("/session/join?t=...#k=...", as
// the route gives it: the query's `t` and the `fragment`), then the address the program was opened with, then
// the query values `t` and `k` when both are present.
std::optional<SessionShareLink> joinLinkFromAddress(const QVariantMap& routeParams);
std::optional<SessionShareLink> joinLinkFromQuery(const QVariantMap& routeParams);

// The join screen: finds the link once, previews it and joins.
class JoinSessionModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputChanged)
    Q_PROPERTY(QVariantMap routeParams READ routeParams WRITE setRouteParams NOTIFY inputChanged)
    // Whether the screen can take the key out of its address (it has a navigator): the address is then
    // replaced by its path alone and the link handed to the screen that replaces this one.
    Q_PROPERTY(bool cleansAddress READ cleansAddress WRITE setCleansAddress NOTIFY inputChanged)
    // "checking", "invalid" or "preview".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString roleText READ roleText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit JoinSessionModel(QObject* parent = nullptr);
    ~JoinSessionModel() override;

    // The address through which the program was opened, read by the next join screen that finds no link of
    // its own (once).
    static void setLaunchAddress(const QString& address);

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QVariantMap routeParams() const { return m_routeParams; }
    void setRouteParams(const QVariantMap& params);
    bool cleansAddress() const { return m_cleansAddress; }
    void setCleansAddress(bool cleans);

    QString state() const;
    QString errorText() const { return m_error; }
    QString description() const;
    QString roleText() const;
    bool busy() const { return m_busy; }
    std::optional<SessionShareLink> link() const { return m_link; }

    // Finds the link (once) and starts the preview; the screen calls it when it is complete.
    Q_INVOKABLE void start();
    Q_INVOKABLE void join();

signals:
    void inputChanged();
    void changed();
    // The screen is to be replaced by `route` (its own path without the link, or the joined session).
    void replaceRequested(const QString& route);
    // {title, message}: an alert with one OK.
    void dialogRequested(const QVariantMap& dialog);

private:
    QCoro::Task<> preview();
    QCoro::Task<> runJoin();
    void failJoin(const QString& message);

    QPointer<Sync> m_sync;
    QVariantMap m_routeParams;
    bool m_cleansAddress = false;
    bool m_started = false;
    bool m_leaving = false; // handed the link on; this screen goes away
    std::optional<SessionShareLink> m_link;
    bool m_pending = false;
    std::optional<QJsonObject> m_preview;
    QString m_error;
    bool m_busy = false;
    LifeGuard m_life; // last: ends first
};

} // namespace tandry
