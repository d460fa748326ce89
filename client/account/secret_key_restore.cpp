/*
 * Turns a typed secret key into a signed-in account. restore() filters out calls made while busy
 * and blank text, then starts the coroutine run(), which decodes the key, asks the server for a
 * token and hands both to the door. Whatever goes wrong inside run(), including an exception, ends
 * in the same failed signal, so QML gets one outcome per accepted attempt.
 */
#include "account/secret_key_restore.h"

#include "account/account_door.h"
#include "connection/auth.h"
#include "encryption/backup_key.h"
#include "encryption/encoding.h"

namespace tandry {

std::optional<TypedSecret> readTypedSecret(const QString& text) {
    const SecretKeyText normalised = normalizeSecretKey(text.trimmed());
    if (!normalised.ok())
        return std::nullopt;
    auto bytes = decodeBase64(*normalised.text, Base64Variant::Url);
    // Text can decode cleanly and still have the wrong length, so the buffer is overwritten on
    // this path too before it is given up.
    if (!bytes || bytes->size() != 32) {
        if (bytes)
            bytes->fill('\0');
        return std::nullopt;
    }
    TypedSecret secret{SecureBytes(*bytes), *normalised.text};
    // Must stay after the SecureBytes is built: filling first would make the secret 32 zero bytes.
    bytes->fill('\0');
    return secret;
}

SecretKeyRestore::SecretKeyRestore(QObject* parent)
    : QObject(parent) {
}

SecretKeyRestore::~SecretKeyRestore() {
    // Ends the life token before any member is destroyed, since run() may still be suspended in an
    // await tied to it.
    m_life.end();
}

QObject* SecretKeyRestore::door() const {
    return m_door.data();
}

void SecretKeyRestore::setDoor(QObject* door) {
    AccountDoor* found = accountDoorOf(door);
    if (found == m_door)
        return;
    m_door = found;
    emit doorChanged();
}

void SecretKeyRestore::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void SecretKeyRestore::restore(const QString& text) {
    // run() sets m_busy before its first suspension, so a second call from the same event already
    // stops here.
    if (m_busy)
        return;
    if (text.trimmed().isEmpty()) {
        emit failed(QStringLiteral("common.error"), QStringLiteral("connect.enterSecretKey"));
        return;
    }
    run(text);
}

QCoro::Task<> SecretKeyRestore::run(QString text) {
    const LifeGuard::Token life = m_life.token();
    // A local copy, so a setDoor() during the wait cannot move the attempt to another door. It
    // turns null if the door is destroyed, hence the second check after the token arrives.
    const QPointer<AccountDoor> door = m_door;
    setBusy(true);
    bool ok = false;
    try {
        std::optional<TypedSecret> secret = readTypedSecret(text);
        if (secret && door) {
            // Each call named first: gcc 12 can destroy a temporary inside a co_await expression twice.
            const QString storedForm = secret->storedForm;
            const QString server = door->serverUrl();
            QCoro::Task<std::optional<QString>> asking =
                authGetToken(door->network(), server, std::move(secret->bytes));
            const std::optional<QString> token = co_await whileAlive(life, std::move(asking));
            if (token && door) {
                QCoro::Task<> signingIn = door->signIn(*token, storedForm);
                co_await whileAlive(life, std::move(signingIn));
                ok = true;
            }
        }
    } catch (const std::exception&) {
    }
    // Cleared before the outcome is emitted, so a handler may call restore() again at once.
    setBusy(false);
    if (ok)
        emit signedIn();
    else
        emit failed(QStringLiteral("common.error"), QStringLiteral("connect.invalidSecretKey"));
}

} // namespace tandry
