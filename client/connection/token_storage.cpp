#include "connection/token_storage.h"

#include "connection/deferred.h"
#include "connection/private_file.h"

#include <qt6keychain/keychain.h>

namespace tandry {
namespace {
const QString kEntry = QStringLiteral("auth_credentials");
}

struct TokenStorage::KeychainResult {
    QKeychain::Error error = QKeychain::NoError;
    QByteArray value;
};

TokenStorage::TokenStorage(Options options)
    : m_options(std::move(options))
    , m_fileOnly(m_options.backend == Backend::FileOnly) {
}

QString TokenStorage::fallbackPath() const {
    return m_options.fallbackDir + QLatin1Char('/') + kEntry + QStringLiteral(".json");
}

namespace {

// Runs one keychain job to its end; the job deletes itself afterwards.
template <typename Job, typename Read>
QCoro::Task<std::pair<QKeychain::Error, QByteArray>> runJob(Job* job, Read read) {
    Deferred<std::pair<QKeychain::Error, QByteArray>> done;
    QObject::connect(job, &QKeychain::Job::finished, job, [done, read](QKeychain::Job* finished) {
        done.resolve({finished->error(), read(static_cast<Job*>(finished))});
    });
    job->setKey(kEntry);
    job->start();
    co_return co_await done;
}

} // namespace

QCoro::Task<TokenStorage::KeychainResult> TokenStorage::readKeychain() {
    auto* job = new QKeychain::ReadPasswordJob(m_options.service);
    const auto [error, value] =
        co_await runJob(job, [](QKeychain::ReadPasswordJob* j) { return j->binaryData(); });
    co_return KeychainResult{error, value};
}

QCoro::Task<TokenStorage::KeychainResult> TokenStorage::writeKeychain(QByteArray value) {
    auto* job = new QKeychain::WritePasswordJob(m_options.service);
    job->setBinaryData(value);
    const auto [error, unused] =
        co_await runJob(job, [](QKeychain::WritePasswordJob*) { return QByteArray(); });
    co_return KeychainResult{error, {}};
}

QCoro::Task<TokenStorage::KeychainResult> TokenStorage::deleteKeychain() {
    auto* job = new QKeychain::DeletePasswordJob(m_options.service);
    const auto [error, unused] =
        co_await runJob(job, [](QKeychain::DeletePasswordJob*) { return QByteArray(); });
    co_return KeychainResult{error, {}};
}

bool TokenStorage::fallBackIfMissing(const KeychainResult& result) {
    if (result.error == QKeychain::OtherError || result.error == QKeychain::NoBackendAvailable ||
        result.error == QKeychain::NotImplemented)
        m_fileOnly = true;
    return m_fileOnly;
}

QCoro::Task<std::optional<AuthCredentials>> TokenStorage::getCredentials() {
    if (!m_fileOnly) {
        const KeychainResult result = co_await readKeychain();
        if (result.error == QKeychain::NoError)
            co_return AuthCredentials::fromJson(result.value);
        if (result.error == QKeychain::EntryNotFound)
            co_return std::nullopt;
        if (!fallBackIfMissing(result))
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
        const KeychainResult result = co_await writeKeychain(value);
        if (result.error == QKeychain::NoError)
            co_return true;
        if (!fallBackIfMissing(result))
            co_return false;
    }
    co_return writePrivateFile(fallbackPath(), value);
}

QCoro::Task<bool> TokenStorage::removeCredentials() {
    if (!m_fileOnly) {
        const KeychainResult result = co_await deleteKeychain();
        if (result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound)
            co_return removePrivateFile(fallbackPath());
        if (!fallBackIfMissing(result))
            co_return false;
    }
    co_return removePrivateFile(fallbackPath());
}

} // namespace tandry
