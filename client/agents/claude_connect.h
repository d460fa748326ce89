#pragma once

#include "agents/loopback_redirect.h"
#include "agents/pkce.h"
#include "connection/auth_credentials.h"
#include "connection/life_guard.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

namespace tandry::agents {

// The Claude sign-in: PKCE and state made here, the vendor's page in the system browser, the return through a
// loopback listener (or the code pasted by the user), the code exchanged for tokens by the Tandry server and
// the tokens registered as the connected service "anthropic". The verifier and state live only in this
// object, from start() until a successful exchange; the tokens are handed to the server and never kept here.
class ClaudeConnect : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString authorizationUrl READ authorizationUrl NOTIFY changed)
public:
    struct Dependencies {
        QNetworkAccessManager* network = nullptr;
        std::function<QString()> serverUrl;
        std::function<AuthCredentials()> credentials;
        std::function<bool(const QUrl&)> openUrl; // the system browser
        std::function<void()> refreshProfile;
        std::function<qint64()> now; // ms since the epoch
        OAuthConfig config = claudeOAuthConfig();
        int listenerLifetimeMs = LoopbackRedirect::kLifetimeMs;
    };
    explicit ClaudeConnect(Dependencies dependencies, QObject* parent = nullptr);
    ~ClaudeConnect() override;

    QString status() const { return m_status; }
    bool busy() const { return m_busy; }
    bool waiting() const { return m_listener.listening(); }
    bool connected() const { return m_connected; }
    QString authorizationUrl() const { return m_authUrl.toString(QUrl::FullyEncoded); }
    QString redirectUri() const { return m_redirectUri; }
    QString expectedState() const { return m_state; }

    // Starts a fresh flow (new verifier and state) and opens the vendor's page.
    Q_INVOKABLE bool start();
    // The code the vendor's page showed, or the address the browser could not bring back.
    Q_INVOKABLE void submitPastedCode(const QString& pasted);
    // The return address, as the loopback listener received it.
    void handleCallback(const QUrl& url);
    Q_INVOKABLE void cancel();

signals:
    void changed();
    void succeeded(); // "Successfully connected to Claude"

private:
    void handle(const CallbackParams& params);
    QCoro::Task<> exchange(QString code, QString state);
    void setStatus(const QString& status, bool busy);

    Dependencies m_deps;
    LoopbackRedirect m_listener;
    LifeGuard m_guard;
    QString m_verifier;
    QString m_state;
    QString m_redirectUri;
    QUrl m_authUrl;
    QString m_status;
    bool m_busy = false;
    bool m_connected = false;
};

} // namespace tandry::agents
