#pragma once

#include "sync/sync.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

namespace tandry {

// Whether the user's message `messageId` (its id in the session's list) is still on this device only, for its
// card: the channel has not taken it (it waits for the channel, or the channel would not take it); and
// whether it could not even be kept on this device (a restart before it arrives would lose it). resend()
// keeps it again where that failed, and sends it now, or has the channel try at once.
class DeliveryMark : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputChanged)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY inputChanged)
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY inputChanged)
    Q_PROPERTY(bool unsent READ unsent NOTIFY unsentChanged)
    Q_PROPERTY(bool unsaved READ unsaved NOTIFY unsentChanged)
    Q_PROPERTY(QString label READ label NOTIFY unsentChanged)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY unsentChanged)

public:
    explicit DeliveryMark(QObject* parent = nullptr);

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString& sessionId);
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString& messageId);
    bool unsent() const { return m_unsent; }
    bool unsaved() const { return m_unsaved; }
    QString label() const;
    QString resendLabel() const;

    Q_INVOKABLE void resend();

signals:
    void inputChanged();
    void unsentChanged();

private:
    void update();

    QPointer<Sync> m_sync;
    QString m_sessionId;
    QString m_messageId;
    QString m_localId; // while it waits
    bool m_unsent = false;
    bool m_unsaved = false;
    QMetaObject::Connection m_connection;
};

} // namespace tandry
