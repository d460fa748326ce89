#pragma once

#include "account/account_door.h"
#include "route_recorder.h"
#include "standin_screen_fixture.h"

#include <QNetworkAccessManager>
#include <memory>

namespace tandry::testing {

// What the door's screens are handed as `client`: a navigator that records, the account door, and the
// root's server change. Signed in to a stand-in account, or, as `newDevice`, a device not signed in that
// records what it was signed in with.
class DoorClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QObject* account READ account CONSTANT)
    Q_PROPERTY(int signIns MEMBER m_signIns NOTIFY changed)
    Q_PROPERTY(QString signedInSecret MEMBER m_signedInSecret NOTIFY changed)
    Q_PROPERTY(QString changedServer MEMBER m_changedServer NOTIFY changed)
    // The address the root holds as in use (saving it again is no change); empty: every address is a change.
    Q_PROPERTY(QString serverInUse MEMBER m_serverInUse NOTIFY changed)
    // What the root says a sign-out would lose.
    Q_PROPERTY(QString signOutLoss MEMBER m_signOutLoss NOTIFY changed)
public:
    DoorClient(AccountDoor::Dependencies deps, QObject* parent);
    QObject* navigator() { return &m_routes; }
    QObject* account() { return m_door.get(); }
    Q_INVOKABLE void changeServer(const QString& url) {
        m_changedServer = url.isEmpty() ? QStringLiteral("(default)") : url;
        emit changed();
    }
    Q_INVOKABLE QString signOutWarning() const { return m_signOutLoss; }
    Q_INVOKABLE void reset() {
        m_routes.reset();
        m_changedServer.clear();
        m_serverInUse.clear();
        m_signOutLoss.clear();
        emit changed();
    }
    void recordSignIn(const QString& secret) {
        ++m_signIns;
        m_signedInSecret = secret;
        emit changed();
    }
signals:
    void changed();

private:
    RouteRecorder m_routes;
    std::unique_ptr<AccountDoor> m_door;
    int m_signIns = 0;
    QString m_signedInSecret;
    QString m_changedServer;
    QString m_serverInUse;
    QString m_signOutLoss;
};

class AccountFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QObject* signedIn READ signedInClient CONSTANT)
    Q_PROPERTY(QObject* newDevice READ newDevice CONSTANT)
    Q_PROPERTY(QString serverUrl READ serverUrl CONSTANT)
    Q_PROPERTY(QString accountSecret READ accountSecret CONSTANT)
public:
    AccountFixture();
    ~AccountFixture() override;

    QObject* signedInClient() { return m_signedIn.get(); }
    QObject* newDevice() { return m_newDevice.get(); }
    QString serverUrl() const;
    QString accountSecret() const;
    // The account's secret in its backup form.
    Q_INVOKABLE QString backupSecret() const;
    // A terminal asks to be approved, of the newer exchange or the older one; its key as the link carries it.
    Q_INVOKABLE QString openTerminalRequest(bool supportsV2 = true);
    Q_INVOKABLE bool terminalAuthorized(const QString& key);
    // The QR code drawn by `item` (grabbed from the window), read back: its text, or empty.
    Q_INVOKABLE QString readQrFrom(QObject* item);

private:
    QNetworkAccessManager m_network;
    std::unique_ptr<DoorClient> m_signedIn;
    std::unique_ptr<DoorClient> m_newDevice;
};

} // namespace tandry::testing
