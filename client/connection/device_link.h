#pragma once

#include "connection/backoff.h"
#include "connection/life_guard.h"
#include "encryption/nacl_envelopes.h"
#include "encryption/random_source.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tandry {

inline const QString kAccountLinkPrefix = QStringLiteral("tandry:///account?");
inline const QString kTerminalLinkPrefix = QStringLiteral("tandry://terminal?");

// What the linking calls need to reach the server.
struct LinkServer {
    QNetworkAccessManager* network = nullptr;
    std::function<QString()> serverUrl;
};

// ---- The device to be linked (not signed in) ----

// A fresh X25519 key pair, kept only in memory for one visit of the linking screen. Its seed is drawn into
// wiped memory.
BoxKeyPair generateAuthKeyPair(const RandomSource& random = secureRandom());
// "tandry:///account?" + base64url of the public key: the QR payload.
QString accountLink(const QByteArray& publicKey);

// Opens the device-link request; true when the server accepted it, false on any failure.
QCoro::Task<bool> authQRStart(LinkServer server, const BoxKeyPair& keyPair);

struct LinkedAccount {
    SecureBytes secret; // 32 bytes
    QString token;
};

struct QRWaitOptions {
    std::function<void(int)> onProgress;
    std::function<bool()> shouldCancel;
    std::function<QCoro::Task<>(int ms)> delay; // default: a real 1000 ms wait between polls
    LifeGuard::Token owner; // the owner of the callbacks: once it is gone the wait stops for good
};

// Polls once a second until the request is answered: the opened secret with the new token, or null when the
// answer does not open, a request fails, or the caller cancels.
QCoro::Task<std::optional<LinkedAccount>> authQRWait(LinkServer server, const BoxKeyPair& keyPair,
                                                     QRWaitOptions options);

class AuthContext;

// The linking screen's whole wait: polls until answered, then signs in with the handed-over secret. With no
// result it shows "Error" / "Authentication failed" unless the wait was cancelled, and stores nothing.
QCoro::Task<bool> linkThisDevice(AuthContext* context, LinkServer server, const BoxKeyPair& keyPair,
                                 QRWaitOptions options,
                                 std::function<void(const QString& title, const QString& message)> alert);

// ---- The signed-in device that approves ----

// POST /v1/auth/account/response with the sealed secret.
QCoro::Task<> authAccountApprove(LinkServer server, QString token, QByteArray publicKey, QByteArray answer);

// A terminal's request as the server knows it: its status ("not_found", "pending", "authorized", or whatever
// else the server says) and whether it takes the newer answer (the content public key, not the secret).
struct TerminalRequest {
    QString status;
    bool supportsV2 = false;

    // A pending request of the older exchange: answering it hands over the account secret.
    bool wantsSecret() const { return status == QLatin1String("pending") && !supportsV2; }
};
// GET /v1/auth/request/status for the terminal's key; fails on a status outside 200 to 299.
QCoro::Task<TerminalRequest> lookUpTerminalRequest(LinkServer server, QString token, QByteArray publicKey);

// Looks the terminal request up and answers a pending one with the second answer when it supports it, else
// the first. The first answer (the sealed secret) goes only when `secretAgreed`: otherwise such a request
// fails with nothing sent. Returns true when an answer was sent.
QCoro::Task<bool> authApprove(LinkServer server, QString token, QByteArray publicKey, QByteArray firstAnswer,
                              QByteArray secondAnswer, bool secretAgreed);

// The approving object of the account-link or terminal-link screen.
class LinkApprover : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    enum class Kind { Account, Terminal };
    using Alert =
        std::function<void(const QString& title, const QString& message, std::function<void()> onOk)>;

    struct Callbacks {
        std::function<void()> onSuccess;
        std::function<void(const QString& error)> onError;
    };

    // `secret` is the account secret (32 bytes), taken over; `contentDataKey` the account's content public
    // key (terminal links only).
    LinkApprover(Kind kind, LinkServer server, QString token, SecureBytes secret, QByteArray contentDataKey,
                 Alert alert, Callbacks callbacks, QObject* parent = nullptr);

    QString prefix() const { return m_kind == Kind::Account ? kAccountLinkPrefix : kTerminalLinkPrefix; }
    bool isLoading() const { return m_loading > 0; }

    // True when the answer was sent. Shows every outcome as an alert. A terminal of the older exchange gets
    // the account secret only when the user agreed to it for its key (agreeToHandOverSecret).
    QCoro::Task<bool> processAuthUrl(QString link);
    QCoro::Task<bool> connectWithUrl(QString link) { return processAuthUrl(std::move(link)); }
    // A code from a scanner: handled only when it carries this object's prefix.
    bool acceptsScannedCode(const QString& code) const { return code.startsWith(prefix()); }

    // The terminal's request as the server knows it now (terminal links).
    QCoro::Task<TerminalRequest> lookUpTerminal(QByteArray publicKey);
    // The terminal whose request of the older exchange may be answered with the account secret: the user
    // accepted it while told that it gets full access to the account. Empty: none.
    void agreeToHandOverSecret(QByteArray publicKey) { m_secretAgreedFor = std::move(publicKey); }

signals:
    void isLoadingChanged();

private:
    QCoro::Task<bool> approve(QByteArray publicKey);
    void setLoading(int delta);

    Kind m_kind;
    LinkServer m_server;
    QString m_token;
    SecureBytes m_secret;
    QByteArray m_contentDataKey; // a public key
    QByteArray m_secretAgreedFor;
    Alert m_alert;
    Callbacks m_callbacks;
    int m_loading = 0;
    LifeGuard m_life; // last: ends first
};

} // namespace tandry
