#pragma once

#include "connection/auth_credentials.h"
#include "connection/life_guard.h"
#include "encryption/secure_bytes.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tandry {

class TokenStorage;

struct AuthState {
    bool isAuthenticated = false;
    std::optional<AuthCredentials> credentials;
};

// The page-wide copy of the authentication state, for code outside the screens; null while no context exists.
std::optional<AuthState> getCurrentAuth();
void setCurrentAuth(std::optional<AuthState> state);

// Signs in and out. Starting the sync engine, resetting analytics, clearing the local store and rebuilding
// the application root belong to other parts of the client and come in as hooks.
class AuthContext : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY changed)

public:
    struct Hooks {
        std::function<QCoro::Task<>(AuthCredentials)>
            startSync; // waits for the first settings and profile load
        std::function<void()> resetAnalytics;
        std::function<void()> clearLocalStore;
        std::function<void()> reload;
    };

    AuthContext(TokenStorage* storage, std::optional<AuthCredentials> initial, Hooks hooks,
                QObject* parent = nullptr);
    ~AuthContext() override;

    bool isAuthenticated() const { return m_state.isAuthenticated; }
    std::optional<AuthCredentials> credentials() const { return m_state.credentials; }
    AuthState state() const { return m_state; }
    // For coroutines that sign in through this context and may outlive it (see LifeGuard).
    LifeGuard::Token lifetime() const { return m_life.token(); }

    // Stores the credentials (fails with "Failed to save credentials"), starts the sync engine, then signs
    // in.
    QCoro::Task<> login(QString token, QString secret);
    // Removes the stored credentials, then resets analytics and the local store, signs out and reloads. When
    // the credentials cannot be removed it fails with "Failed to remove credentials" and changes nothing.
    QCoro::Task<> logout();

signals:
    void changed();

private:
    void setState(AuthState state);

    TokenStorage* m_storage;
    Hooks m_hooks;
    AuthState m_state;
    LifeGuard m_life; // last: ends first
};

// Creates an account: draws a fresh 32-byte secret, obtains its token (the server creates the account for a
// key it has not seen) and signs in. Any failure ends the attempt silently with false.
QCoro::Task<bool> createAccount(AuthContext* context, QNetworkAccessManager* network, QString serverUrl,
                                std::function<void()> onCreated = {});

// Signs in with an existing 32-byte secret (typed, or handed over by another device). Fails with the failure
// of the token request; a token-less answer fails with "Authentication failed".
QCoro::Task<> signInWithSecret(AuthContext* context, QNetworkAccessManager* network, QString serverUrl,
                               SecureBytes secret);
QCoro::Task<> signInWithSecret(AuthContext* context, QNetworkAccessManager* network, QString serverUrl,
                               QByteArray secret);

} // namespace tandry
