#pragma once

#include "connection/auth_credentials.h"
#include "connection/device_link.h"
#include "encryption/secure_bytes.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tandry {

// What the screens that bring an account onto this device, or approve another one, need from the application
// root: the server, the account's credentials and keys, and the one way to sign in. The screens are handed it
// as `client.account`.
class AccountDoor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    // The stored address while a server other than the default is in use; empty otherwise.
    Q_PROPERTY(QString customServerUrl READ customServerUrl NOTIFY signedInChanged)

public:
    struct Dependencies {
        QNetworkAccessManager* network = nullptr;
        std::function<QString()> serverUrl;
        // Stores the credentials, starts the sync engine for them and signs the screens in; fails when any of
        // that could not be done (nothing is signed in then).
        std::function<QCoro::Task<>(AuthCredentials)> signIn;
        std::function<std::optional<AuthCredentials>()> credentials; // none while signed out
        std::function<QByteArray()> contentPublicKey;                // empty while signed out
        std::function<bool()> usingCustomServer;
        std::function<bool(const QString&)> changesServer; // storing this address changes the server in use
    };

    explicit AccountDoor(Dependencies dependencies, QObject* parent = nullptr);

    LinkServer linkServer() const;
    QNetworkAccessManager* network() const { return m_deps.network; }
    QString serverUrl() const { return m_deps.serverUrl ? m_deps.serverUrl() : QString(); }
    bool signedIn() const { return credentials().has_value(); }
    QString customServerUrl() const;
    // Whether saving `url` (blank: the default) would change the server in use; saving the same one is no
    // change and signs nobody out.
    Q_INVOKABLE bool changesServer(const QString& url) const;
    std::optional<AuthCredentials> credentials() const;
    QByteArray contentPublicKey() const;

    // Signs in with a token and the stored form (base64url) of the account secret.
    QCoro::Task<> signIn(QString token, QString secret);

    // For the root: the signed-in state changed.
    void notifySignedInChanged() { emit signedInChanged(); }

signals:
    void signedInChanged();

private:
    Dependencies m_deps;
};

// The screen's AccountDoor: `door` as handed to QML (the `account` member of the client), or null.
AccountDoor* accountDoorOf(QObject* object);

} // namespace tandry
