#pragma once

#include "connection/device_link.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace tandry {

class AccountDoor;

// The terminal's key as the link carries it: the query of "/terminal?KEY" (the name of its first parameter),
// or the fragment "#key=KEY" of "/terminal/connect". Empty when there is none.
QString terminalKeyFromQuery(const QString& query);
QString terminalKeyFromFragment(const QString& fragment);
// The key among a route's parameters (the query's items by name, the fragment as "fragment"): the name of an
// item without a value, as "/terminal?KEY" gives it; empty when there is none.
QString terminalKeyFromParams(const QVariantMap& params);

// The approving side on a signed-in device, for the screens: account links ("tandry:///account?") or
// terminal links ("tandry://terminal?"). Each outcome is an alert the screen shows (translation keys are not
// used here: the texts are fixed); its OK is `acknowledge()`, which runs the success handler.
class LinkApproval : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* door READ door WRITE setDoor NOTIFY doorChanged)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString prefix READ prefix NOTIFY kindChanged)
    // Why the last answer failed (for the log and tests; the alert says it in the user's words).
    Q_PROPERTY(QString lastError READ lastError NOTIFY finished)
    // What the server says of the terminal request on screen (lookUp).
    Q_PROPERTY(Request request READ request NOTIFY requestChanged)

public:
    enum class Kind { Account, Terminal };
    Q_ENUM(Kind)
    // Unknown: not looked up. FullAccess: pending, of the older exchange, whose answer is the account secret.
    // Answered: the server has no pending request (unknown, or answered already).
    enum class Request { Unknown, Checking, Pending, FullAccess, Answered, Failed };
    Q_ENUM(Request)

    explicit LinkApproval(QObject* parent = nullptr);
    ~LinkApproval() override;

    QObject* door() const;
    void setDoor(QObject* door);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QString lastError() const { return m_lastError; }
    bool isLoading() const { return m_approver && m_approver->isLoading(); }
    Request request() const { return m_request; }
    QString prefix() const { return m_kind == Kind::Account ? kAccountLinkPrefix : kTerminalLinkPrefix; }

    // Looks the terminal request of `key` (base64url) up, so that the screen says what accepting gives before
    // Accept can be pressed.
    Q_INVOKABLE void lookUp(const QString& key);
    // Sends the answer for a link; reports through `alert`. Signed out it reports the failure. A terminal of
    // the older exchange gets the account secret only when the link's key is the one looked up last and
    // shown as getting full access.
    Q_INVOKABLE void processAuthUrl(const QString& link);
    // A scanned code: taken only when it carries this kind's prefix; true when it was taken. An account link
    // is answered at once; a terminal's is handed to the screen (`terminalScanned`), which shows the request
    // before it can be accepted.
    Q_INVOKABLE bool offerScannedCode(const QString& code);
    // The "OK" of the last success alert: runs its handler (`succeeded`).
    Q_INVOKABLE void acknowledge();

    // The camera check failed: the alert the kind names.
    Q_INVOKABLE void reportNoCamera();

signals:
    void doorChanged();
    void kindChanged();
    void isLoadingChanged();
    void requestChanged();
    void terminalScanned(const QString& key);
    void alert(const QString& title, const QString& message, bool success);
    void succeeded();
    // The answer's outcome for whoever waits (tests): `sent` is true when an answer went to the server.
    void finished(bool sent);

private:
    LinkApprover* approver();
    QCoro::Task<> run(QString link);
    QCoro::Task<> runLookUp(QString key);
    void setRequest(Request request);

    QPointer<AccountDoor> m_door;
    Kind m_kind = Kind::Account;
    std::unique_ptr<LinkApprover> m_approver;
    std::function<void()> m_pendingOk;
    QString m_lastError;
    Request m_request = Request::Unknown;
    QString m_lookedUpKey;
    int m_lookUps = 0; // only the latest look-up's answer counts
    LifeGuard m_life;  // last: ends first
};

} // namespace tandry
