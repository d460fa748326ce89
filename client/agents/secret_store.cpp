/*
 * Keeps secrets in the system keychain, or in private files when there is no keychain to use. The
 * first answer of Unavailable switches the store to files for the rest of its life, and read,
 * write and remove share that switch. A keychain that fails in another way is reported as a
 * failure and does not lead to the file.
 */
#include "agents/secret_store.h"

#include "connection/private_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tandry::agents {

SecretStore::SecretStore(Options options)
    : m_options(std::move(options))
    , m_fileOnly(m_options.fileOnly) {
    // A keychain passed in stays the caller's and must outlive the store; only one made here is
    // owned.
    if (!m_options.keychain)
        m_own = makeSystemKeychain();
    m_keychain = m_options.keychain ? m_options.keychain : m_own.get();
}

SecretStore::~SecretStore() = default;

QString SecretStore::fallbackPath(const QString& key) const {
    QString name = key;
    // Replaces path separators among others, so the file stays in the folder: "a/b" becomes
    // "secret-a_b".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QDir(m_options.fallbackDir).filePath(QStringLiteral("secret-") + name);
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString key) {
    if (!m_fileOnly) {
        const Keychain::Answer answer = co_await m_keychain->read(m_options.service, key);
        if (answer.outcome == Keychain::Outcome::Ok)
            co_return QString::fromUtf8(answer.value);
        // A missing entry goes on to the file, which may hold a secret written while the keychain
        // was unavailable.
        if (answer.outcome == Keychain::Outcome::Failed)
            co_return std::nullopt;
        m_fileOnly = answer.outcome == Keychain::Outcome::Unavailable;
    }
    const auto bytes = readPrivateFile(fallbackPath(key));
    if (!bytes)
        co_return std::nullopt;
    co_return QString::fromUtf8(*bytes);
}

QCoro::Task<bool> SecretStore::write(QString key, QString value) {
    // An empty value is never stored; writing one removes the secret.
    if (value.isEmpty())
        co_return co_await remove(key);
    if (!m_fileOnly) {
        const Keychain::Answer answer = co_await m_keychain->write(m_options.service, key, value.toUtf8());
        if (answer.outcome == Keychain::Outcome::Ok)
            co_return true;
        if (answer.outcome != Keychain::Outcome::Unavailable)
            co_return false;
        m_fileOnly = true;
    }
    co_return writePrivateFile(fallbackPath(key), value.toUtf8());
}

QCoro::Task<bool> SecretStore::remove(QString key) {
    bool removed = true;
    if (!m_fileOnly) {
        const Keychain::Answer answer = co_await m_keychain->remove(m_options.service, key);
        m_fileOnly = answer.outcome == Keychain::Outcome::Unavailable;
        removed = answer.outcome == Keychain::Outcome::Ok ||
                  answer.outcome == Keychain::Outcome::EntryNotFound || m_fileOnly;
    }
    // The file is removed even when the keychain held the entry, or a later read could find an old
    // copy there. Success needs both removals.
    const bool fileGone = removePrivateFile(fallbackPath(key));
    co_return removed&& fileGone;
}

} // namespace tandry::agents
