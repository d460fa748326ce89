#pragma once

#include "sync/sync.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace tandry {

// The developer index (/dev): the app's identity, the debug switch, and the realtime channel's state with
// relative times, kept current once a second while shown.
class DevIndexModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY changed)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString buildNumber READ buildNumber CONSTANT)
    Q_PROPERTY(QString sdkVersion READ sdkVersion CONSTANT)
    Q_PROPERTY(QString platform READ platform CONSTANT)
    Q_PROPERTY(QString anonId READ anonId NOTIFY changed)
    Q_PROPERTY(bool debugMode READ debugMode WRITE setDebugMode NOTIFY changed)
    Q_PROPERTY(QString socketStatus READ socketStatus NOTIFY changed)
    Q_PROPERTY(QString socketSubtitle READ socketSubtitleText NOTIFY changed)
    // "connected", "connecting", "error", "disconnected" or "unknown": which icon the status row shows.
    Q_PROPERTY(QString socketIcon READ socketIcon NOTIFY changed)

public:
    explicit DevIndexModel(QObject* parent = nullptr);

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString version() const;
    QString buildNumber() const;
    QString sdkVersion() const;
    QString platform() const;
    QString anonId() const;
    bool debugMode() const;
    void setDebugMode(bool on);
    QString socketStatus() const;
    QString socketSubtitleText() const;
    QString socketIcon() const;

signals:
    void changed();

private:
    QPointer<Sync> m_sync;
    QList<QMetaObject::Connection> m_watch;
    QTimer m_tick;
};

} // namespace tandry
