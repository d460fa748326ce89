#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace tandry {

class Sync;

// The developer index (/dev): the app's identity and the realtime channel's state with relative times,
// kept current once a second while shown.
class DevIndexModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* sync READ syncObject WRITE setSyncObject NOTIFY changed)
    Q_PROPERTY(QString anonId READ anonId NOTIFY changed)
    Q_PROPERTY(QString socketStatus READ socketStatus NOTIFY changed)
    Q_PROPERTY(QString socketSubtitle READ socketSubtitleText NOTIFY changed)

public:
    explicit DevIndexModel(QObject* parent = nullptr);

    QObject* syncObject() const;
    void setSyncObject(QObject* sync);
    QString anonId() const;
    QString socketStatus() const;
    QString socketSubtitleText() const;

signals:
    void changed();

private:
    QPointer<Sync> m_sync;
    QMetaObject::Connection m_watch;
    QTimer m_tick;
};

} // namespace tandry
