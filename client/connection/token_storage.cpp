#include "connection/token_storage.h"

#include "connection/deferred.h"
#include "connection/private_file.h"

#include <QFile>

namespace tandry {
namespace {
const QString kEntry = QStringLiteral("auth_credentials");

// Hands the keychain's answer on when it comes; one that comes after the time limit settles nothing.
QCoro::Task<> relay(QCoro::Task<Keychain::Answer> read, Deferred<Keychain::Answer> answered) {
    Keychain::Answer answer = co_await std::move(read);
    answered.resolve(std::move(answer));
}
} // namespace

TokenStorage::TokenStorage(Options options)
    : m_options(std::move(options))
    , m_ownKeychain(m_options.keychain ? nullptr : makeSystemKeychain())
    , m_keychain(m_options.keychain ? m_options.keychain : m_ownKeychain.get())
    , m_ownScheduler(m_options.scheduler ? nullptr : std::make_unique<QtScheduler>())
    , m_scheduler(m_options.scheduler ? m_options.scheduler : m_ownScheduler.get())
    , m_fileOnly(m_options.backend == Backend::FileOnly) {
}

TokenStorage::~TokenStorage() = default;

QString TokenStorage::fallbackPath() const {
    return m_options.fallbackDir + QLatin1Char('/') + kEntry + QStringLiteral(".json");
}

bool TokenStorage::fallBackIfUnavailable(const Keychain::Answer& answer) {
    if (answer.outcome == Keychain::Outcome::Unavailable)
        m_fileOnly = true;
    return m_fileOnly;
}

QCoro::Task<std::optional<AuthCredentials>> TokenStorage::getCredentials(Wait wait) {
    if (!m_fileOnly) {
        const auto life = m_life.token();
        // The keychain's answer, or a refusal once the time limit passes first.
        const Deferred<Keychain::Answer> answered;
        const std::optional<Scheduler::Handle> limit =
            wait == Wait::Limited
                ? std::optional(m_scheduler->schedule(QStringLiteral("keychain-read"),
                                                      m_options.keychainReadTimeoutMs,
                                                      [answered] {
                                                          answered.resolve({Keychain::Outcome::Failed, {}});
                                                      }))
                : std::nullopt;
        relay(m_keychain->read(m_options.service, kEntry), answered);
        const Keychain::Answer answer = co_await answered;
        co_await stayAlive(life);
        if (limit)
            m_scheduler->cancel(*limit); // nothing left to cancel once it fired
        if (answer.outcome == Keychain::Outcome::Ok)
            co_return AuthCredentials::fromJson(answer.value);
        // "Entry not found" reads the file: it holds what was written while no keychain service ran.
        if (answer.outcome != Keychain::Outcome::EntryNotFound && !fallBackIfUnavailable(answer))
            co_return std::nullopt;
    }
    const auto contents = readPrivateFile(fallbackPath());
    if (!contents)
        co_return std::nullopt;
    co_return AuthCredentials::fromJson(*contents);
}

QCoro::Task<bool> TokenStorage::setCredentials(AuthCredentials credentials) {
    const QByteArray value = credentials.toJson();
    if (!m_fileOnly) {
        const auto life = m_life.token();
        const Keychain::Answer answer = co_await m_keychain->write(m_options.service, kEntry, value);
        co_await stayAlive(life);
        if (answer.outcome == Keychain::Outcome::Ok) {
            // The secret is kept in one place only: an older fallback file goes.
            if (QFile::exists(fallbackPath()))
                removePrivateFile(fallbackPath());
            co_return true;
        }
        if (!fallBackIfUnavailable(answer))
            co_return false;
    }
    co_return writePrivateFile(fallbackPath(), value);
}

QCoro::Task<bool> TokenStorage::removeCredentials() {
    bool removed = true;
    if (!m_fileOnly) {
        const auto life = m_life.token();
        const Keychain::Answer answer = co_await m_keychain->remove(m_options.service, kEntry);
        co_await stayAlive(life);
        const bool gone =
            answer.outcome == Keychain::Outcome::Ok || answer.outcome == Keychain::Outcome::EntryNotFound;
        if (!gone && !fallBackIfUnavailable(answer))
            removed = false; // the keychain still holds them: they would sign the user in at the next start
    }
    const bool fileGone = removePrivateFile(fallbackPath());
    co_return removed&& fileGone;
}

} // namespace tandry
