#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>

#include "sync/sync.h"

namespace tandry::composer {

struct GitBadge {
    bool shown = false; // a meaningful status exists (updated at least once)
    int added = 0;      // unstaged lines
    int removed = 0;
};

// The badge of the file-browser button from the project's status of the session, else the session's own.
GitBadge gitBadgeFrom(const QJsonValue& projectStatus, const QJsonValue& sessionStatus);

// The session's git badge for QML, following the store.
class GitBadgeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY changed)
    Q_PROPERTY(QString sessionId MEMBER m_sessionId NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(int added READ added NOTIFY changed)
    Q_PROPERTY(int removed READ removed NOTIFY changed)

public:
    using QObject::QObject;
    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    bool shown() const { return badge().shown; }
    int added() const { return badge().added; }
    int removed() const { return badge().removed; }

signals:
    void changed();

private:
    GitBadge badge() const;
    QPointer<Sync> m_sync;
    QString m_sessionId;
    QMetaObject::Connection m_connection;
};

} // namespace tandry::composer
