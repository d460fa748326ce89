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
// The key as the request screen shows it: its first 12 characters followed by "...".
QString shortKey(const QString& key);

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

public:
    enum class Kind { Account, Terminal };
    Q_ENUM(Kind)

    explicit LinkApproval(QObject* parent = nullptr);
    ~LinkApproval() override;

    QObject* door() const;
    void setDoor(QObject* door);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QString lastError() const { return m_lastError; }
    bool isLoading() const { return m_approver && m_approver->isLoading(); }
    QString prefix() const { return m_kind == Kind::Account ? kAccountLinkPrefix : kTerminalLinkPrefix; }

    // Sends the answer for a link; reports through `alert`. Signed out it reports the failure.
    Q_INVOKABLE void processAuthUrl(const QString& link);
    // A scanned code: handled only when it carries this kind's prefix; true when it was taken.
    Q_INVOKABLE bool offerScannedCode(const QString& code);
    // The "OK" of the last success alert: runs its handler (`succeeded`).
    Q_INVOKABLE void acknowledge();

    // The camera check failed: the alert the kind names.
    Q_INVOKABLE void reportNoCamera();

signals:
    void doorChanged();
    void kindChanged();
    void isLoadingChanged();
    void alert(const QString& title, const QString& message, bool success);
    void succeeded();
    // The answer's outcome for whoever waits (tests): `sent` is true when an answer went to the server.
    void finished(bool sent);

private:
    LinkApprover* approver();
    QCoro::Task<> run(QString link);

    QPointer<AccountDoor> m_door;
    Kind m_kind = Kind::Account;
    std::unique_ptr<LinkApprover> m_approver;
    std::function<void()> m_pendingOk;
    QString m_lastError;
    LifeGuard m_life; // last: ends first
};

} // namespace tandry
