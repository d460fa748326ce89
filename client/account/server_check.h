#pragma once

#include "connection/life_guard.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;

namespace tandry {

class AccountDoor;

// Whether a root page identifies its server as one this client can use.
bool isWelcomePage(const QByteArray& body);

// Why an address was refused, as a translation key ("server.serverReturnedError",
// "server.notValidTandryServer", "server.failedToConnectToServer"), or empty when the server is usable. The
// address is validated first: an invalid one is refused with the validation error before any request.
struct ServerCheck {
    bool usable = false;
    QString errorKey;  // a translation key
    QString errorText; // the validation's own text, when validation refused the address
};
QCoro::Task<ServerCheck> checkServer(QNetworkAccessManager* network, QString url);

// The server screen's form: checks the typed address, then (after the user confirms) asks the root to change
// to it. The stored address changes only through the root, which signs out first.
class ServerForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* door READ door WRITE setDoor NOTIFY doorChanged)
    Q_PROPERTY(bool validating READ validating NOTIFY validatingChanged)
    // The error line: a translated text or the validation's text; empty when there is none.
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)

public:
    explicit ServerForm(QObject* parent = nullptr);
    ~ServerForm() override;

    QObject* door() const;
    void setDoor(QObject* door);
    bool validating() const { return m_validating; }
    QString errorKey() const { return m_errorKey; }
    QString errorText() const { return m_errorText; }

    // Blank: `blank()`; otherwise validates and checks the server, then `accepted(url)` or the error line.
    Q_INVOKABLE void submit(const QString& url);
    Q_INVOKABLE void clearError();

signals:
    void doorChanged();
    void validatingChanged();
    void errorChanged();
    void blank();
    void accepted(const QString& url);

private:
    QCoro::Task<> run(QString url);
    void setError(QString key, QString text);

    QPointer<AccountDoor> m_door;
    bool m_validating = false;
    QString m_errorKey;
    QString m_errorText;
    LifeGuard m_life; // last: ends first
};

} // namespace tandry
