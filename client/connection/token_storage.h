#pragma once

#include "connection/auth_credentials.h"
#include "connection/keychain.h"
#include "connection/life_guard.h"
#include "connection/scheduler.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace tandry {

// Keeps the credentials in the system keychain under the entry "auth_credentials". Where no keychain service
// runs (the keychain reports it unavailable), it keeps them in a file of mode 0600 in `fallbackDir` instead;
// a keychain that runs but holds no entry also has that file read, so credentials written while the service
// was away are still found. The value is the JSON text of AuthCredentials; it is never logged. A keychain
// read that has not answered within its time limit counts as a refusal: every REST call reads the
// credentials, so one keychain that never answers would otherwise hold them all up.
class TokenStorage {
public:
    enum class Backend { Auto, FileOnly };

    static constexpr int kKeychainReadTimeoutMs = 5000; // well inside the start-up's own watchdog

    struct Options {
        QString service = QStringLiteral("Tandry");
        QString fallbackDir;
        Backend backend = Backend::Auto;
        Keychain* keychain = nullptr;   // default: the system keychain
        Scheduler* scheduler = nullptr; // the read's time limit; default: real timers
        int keychainReadTimeoutMs = kKeychainReadTimeoutMs;
    };

    explicit TokenStorage(Options options);
    ~TokenStorage();

    // How long a read waits for the keychain. Calls on the way to the server give up at the time limit (a
    // refusal). The start-up waits as long as it takes: its read decides whether the user is signed in, and a
    // slow keychain (an unlock prompt) read as empty would offer to create an account over the stored one.
    enum class Wait { Limited, AsLongAsItTakes };

    // Null when nothing is stored; fails when the stored entry is not valid credentials JSON.
    QCoro::Task<std::optional<AuthCredentials>> getCredentials(Wait wait = Wait::Limited);
    QCoro::Task<bool> setCredentials(AuthCredentials credentials);
    // True once neither the keychain nor the file holds credentials any more.
    QCoro::Task<bool> removeCredentials();

    // True once the keychain was found missing and the file serves instead.
    bool usingFallbackFile() const { return m_fileOnly; }
    QString fallbackPath() const;

private:
    bool fallBackIfUnavailable(const Keychain::Answer& answer);

    Options m_options;
    std::unique_ptr<Keychain> m_ownKeychain;
    Keychain* m_keychain;
    std::unique_ptr<Scheduler> m_ownScheduler;
    Scheduler* m_scheduler;
    bool m_fileOnly;
    LifeGuard m_life; // a keychain answer can come after the app ended this storage
};

} // namespace tandry
