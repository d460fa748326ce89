#pragma once

#include "connection/life_guard.h"
#include "encryption/secure_bytes.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace tandry {

class AccountDoor;

// A typed secret key, read the tolerant way: the backup text (any case, blanks or dashes, 0/1/8/9 for
// O/I/B/G) or the stored base64url form. The 32 secret bytes and their stored form, or nothing when the text
// does not give exactly 32 bytes.
struct TypedSecret {
    SecureBytes bytes;
    QString storedForm;
};
std::optional<TypedSecret> readTypedSecret(const QString& text);

// "Restore with Secret Key": checks the typed key, obtains a token by the signed challenge and signs in. Each
// failure is one alert, given as translation keys: "common.error" with "connect.enterSecretKey" for a blank
// text, "connect.invalidSecretKey" for anything else.
class SecretKeyRestore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* door READ door WRITE setDoor NOTIFY doorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit SecretKeyRestore(QObject* parent = nullptr);
    ~SecretKeyRestore() override;

    QObject* door() const;
    void setDoor(QObject* door);
    bool busy() const { return m_busy; }

    // Ignored while one runs.
    Q_INVOKABLE void restore(const QString& text);

signals:
    void doorChanged();
    void busyChanged();
    void failed(const QString& title, const QString& message);
    void signedIn();

private:
    QCoro::Task<> run(QString text);
    void setBusy(bool busy);

    QPointer<AccountDoor> m_door;
    bool m_busy = false;
    LifeGuard m_life; // last: ends first
};

} // namespace tandry
