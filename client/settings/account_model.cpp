/*
 * Gives the settings screens the account's ids, profile, connected services and machines, and runs
 * the actions on them. Values are read from the engine on each call instead of being kept here,
 * and the storage's change signals are passed on so that the screens read again. Actions that need
 * the server run as coroutines and report through signals. One busy marker is shared by
 * disconnectService() and connectZai(), so only one of these runs at a time.
 */
#include "settings/account_model.h"

#include "encryption/backup_key.h"
#include "settings/connected_services.h"
#include "store/settings.h"
#include "store/storage.h"
#include "sync/engine_requests.h"
#include "sync/sync.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tandry {

namespace {

// Without an engine this is an empty object, so the getters can chain lookups and end up with
// empty values without checking for null.
QJsonObject profileOf(const Sync* sync) {
    return sync ? sync->storage().state().profile.fields : QJsonObject();
}

// Returns normally only for an ok status and a body with "success": true. A body that is not JSON
// becomes an empty object, reads as false and throws too. The path is taken by value so that the
// coroutine owns it while suspended.
QCoro::Task<> deleteOrThrow(Sync& sync, QString path) {
    ChannelRequestOptions options;
    options.method = "DELETE";
    const HttpResponse response = co_await engineRequest(sync, std::move(path), std::move(options));
    if (!response.ok() ||
        !response.json().value_or(QJsonValue()).toObject().value(QLatin1String("success")).toBool())
        throw std::runtime_error("disconnect refused");
}

} // namespace

AccountModel::AccountModel(QObject* parent)
    : QObject(parent) {
}

AccountModel::~AccountModel() {
    // Ends the lifetime whose tokens the coroutines pass to whileAlive and stayAlive before they
    // touch members again.
    m_life.end();
}

// Accepts null to detach from the engine. Setting the same engine again does nothing, which avoids
// duplicate connections and needless signals.
void AccountModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    // The old connections go first; otherwise changes in the previous engine's storage would still
    // be announced as this account's.
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_sync = engine;
    if (m_sync) {
        m_connections
            << connect(&m_sync->storage(), &Storage::machinesChanged, this, &AccountModel::machinesChanged)
            << connect(&m_sync->storage(), &Storage::profileChanged, this, &AccountModel::accountChanged)
            << connect(&m_sync->storage(), &Storage::settingsChanged, this, &AccountModel::accountChanged);
    }
    // All three signals are sent because ids, secrets and machines all come from the engine that
    // was just exchanged.
    emit accountChanged();
    emit revealChanged();
    emit machinesChanged();
}

// An engine may exist without credentials. The methods that dereference credentials() rely on this
// check.
bool AccountModel::signedIn() const {
    return m_sync && m_sync->credentials().has_value();
}

QString AccountModel::anonId() const {
    return m_sync ? m_sync->anonID() : QString();
}

QString AccountModel::publicId() const {
    return m_sync ? m_sync->serverID() : QString();
}

QString AccountModel::displayName() const {
    return getDisplayName(Profile{profileOf(m_sync)}).value_or(QString());
}

QString AccountModel::githubLogin() const {
    return profileOf(m_sync)
        .value(QLatin1String("github"))
        .toObject()
        .value(QLatin1String("login"))
        .toString();
}

// The profile's own picture comes first; the GitHub one is used only when that is empty.
QString AccountModel::avatarUrl() const {
    const QJsonObject profile = profileOf(m_sync);
    const QString own = getAvatarUrl(Profile{profile}).value_or(QString());
    if (!own.isEmpty())
        return own;
    return profile.value(QLatin1String("github")).toObject().value(QLatin1String("avatar_url")).toString();
}

bool AccountModel::profileShown() const {
    return !displayName().isEmpty() || !githubLogin().isEmpty() || !avatarUrl().isEmpty();
}

QVariantList AccountModel::services() const {
    QVariantList rows;
    const QJsonArray keys = profileOf(m_sync).value(QLatin1String("connectedServices")).toArray();
    for (const ConnectedService& service : knownConnectedServices(keys))
        rows.append(QVariantMap{{QStringLiteral("key"), service.key},
                                {QStringLiteral("name"), service.name},
                                {QStringLiteral("tinted"), service.tinted}});
    return rows;
}

// Emits only on a real change, so a two-way binding does not loop.
void AccountModel::setSecretRevealed(bool revealed) {
    if (revealed == m_secretRevealed)
        return;
    m_secretRevealed = revealed;
    emit revealChanged();
}

void AccountModel::setTokenRevealed(bool revealed) {
    if (revealed == m_tokenRevealed)
        return;
    m_tokenRevealed = revealed;
    emit revealChanged();
}

// The text exists only while revealed and signed in; a key that cannot be formatted also gives an
// empty string.
QString AccountModel::secretBackup() const {
    if (!m_secretRevealed || !signedIn())
        return {};
    return formatSecretKeyForBackup(m_sync->credentials()->secret).text.value_or(QString());
}

QString AccountModel::apiToken() const {
    if (!m_tokenRevealed || !signedIn())
        return {};
    return m_sync->credentials()->token;
}

// The setting is stored the other way round, as an opt-out: setAnalyticsEnabled(false) writes
// analyticsOptOut as true. Without an engine this returns true.
bool AccountModel::analyticsEnabled() const {
    return !(m_sync && m_sync->storage().state().settings.flag(QStringLiteral("analyticsOptOut")));
}

// Works without the secret being revealed, since it formats the key itself and does not go through
// secretBackup().
bool AccountModel::copySecret() {
    const QString text =
        signedIn() ? formatSecretKeyForBackup(m_sync->credentials()->secret).text.value_or(QString())
                   : QString();
    return copy(text, QStringLiteral("secret"), QStringLiteral("settingsAccount.secretKeyCopied"),
                QStringLiteral("settingsAccount.secretKeyCopyFailed"));
}

bool AccountModel::copyToken() {
    return copy(signedIn() ? m_sync->credentials()->token : QString(), QStringLiteral("token"),
                QStringLiteral("API Token copied to clipboard"), QStringLiteral("Failed to copy API Token"));
}

bool AccountModel::copy(const QString& text, const QString& which, const QString& done,
                        const QString& failed) {
    // Being signed out arrives here as an empty text, so it ends in the same failure alert as a
    // missing clipboard or a refused copy.
    const bool ok = !text.isEmpty() && m_secretClipboard && m_secretClipboard->copy(text);
    if (ok)
        emit copied(which);
    emit alertRequested(ok ? QStringLiteral("common.success") : QStringLiteral("common.error"),
                        ok ? done : failed);
    return ok;
}

// Any value other than "anon" selects the public id. Unlike copy(), this uses copyPlain() and does
// not emit copied.
bool AccountModel::copyId(const QString& which) {
    const QString text = which == QLatin1String("anon") ? anonId() : publicId();
    const bool ok = !text.isEmpty() && m_secretClipboard && m_secretClipboard->copyPlain(text);
    emit alertRequested(ok ? QStringLiteral("common.copied") : QStringLiteral("common.error"), QString());
    return ok;
}

void AccountModel::setAnalyticsEnabled(bool enabled) {
    if (m_sync)
        m_sync->applySettings(QJsonObject{{QStringLiteral("analyticsOptOut"), !enabled}});
}

void AccountModel::disconnectService(const QString& key) {
    if (!m_sync || !m_busyService.isEmpty())
        return;
    // Only a key that services() lists gets through, so an arbitrary string never becomes part of
    // the request path; the row also supplies the name for the error alert.
    for (const QVariant& row : services()) {
        const QVariantMap service = row.toMap();
        if (service.value(QStringLiteral("key")).toString() == key)
            runDisconnect(key, service.value(QStringLiteral("name")).toString());
    }
}

// A QCoro task runs at once up to its first wait, so the busy marker is set before
// disconnectService() returns and a second press is turned away. Key and name are taken by value
// because the caller's strings may be gone after the wait.
QCoro::Task<> AccountModel::runDisconnect(QString key, QString name) {
    const auto life = m_life.token();
    // Becomes null if the engine is destroyed during the request, which is why it is checked again
    // before the profile refresh.
    QPointer<Sync> sync = m_sync;
    m_busyService = key;
    emit busyChanged();
    bool failed = false;
    try {
        const QString path = QStringLiteral("/v1/connect/") + key;
        co_await whileAlive(life, deleteOrThrow(*sync, path));
        if (sync)
            co_await whileAlive(life, sync->refreshProfile());
    } catch (const std::exception&) {
        failed = true;
    }
    // A co_await is not allowed inside a catch block, so the error is only noted there and handled
    // after this point.
    co_await stayAlive(life);
    // Cleared before the alert, so whoever handles the alert already finds the model free again.
    m_busyService.clear();
    emit busyChanged();
    if (failed)
        emit alertRequested(QStringLiteral("common.error"),
                            QStringLiteral("errors.disconnectServiceFailed|") + name);
}

void AccountModel::disconnectGitHub() {
    if (m_sync)
        runDisconnectGitHub();
}

// The engine is dereferenced only before the first wait, right after the caller has checked it, so
// no guarded copy is kept.
QCoro::Task<> AccountModel::runDisconnectGitHub() {
    const auto life = m_life.token();
    bool failed = false;
    try {
        const QString path = QStringLiteral("/v1/connect/github");
        co_await whileAlive(life, deleteOrThrow(*m_sync, path));
    } catch (const std::exception&) {
        failed = true;
    }
    co_await stayAlive(life);
    if (failed)
        emit alertRequested(QStringLiteral("common.error"), QStringLiteral("errors.unknownError"));
}

// Returns the stored keys as they are, while services() passes them through
// knownConnectedServices(). Entries that are not text are dropped.
QStringList AccountModel::connectedKeys() const {
    QStringList keys;
    for (const QJsonValue& key : profileOf(m_sync).value(QLatin1String("connectedServices")).toArray())
        if (key.isString())
            keys << key.toString();
    return keys;
}

bool AccountModel::hasService(const QString& key) const {
    return profileOf(m_sync).value(QLatin1String("connectedServices")).toArray().contains(key);
}

QString AccountModel::firstName() const {
    return profileOf(m_sync).value(QLatin1String("firstName")).toString();
}

QString AccountModel::bio() const {
    return getBio(Profile{profileOf(m_sync)}).value_or(QString());
}

QVariantList AccountModel::machines() const {
    QVariantList rows;
    if (!m_sync)
        return rows;
    for (const QJsonObject& machine : m_sync->storage().allMachines()) {
        const QJsonObject metadata = machine.value(QLatin1String("metadata")).toObject();
        const QString name = metadata.value(QLatin1String("displayName")).toString();
        const QString host = metadata.value(QLatin1String("host")).toString();
        const bool online = machine.value(QLatin1String("active")).toBool();
        QStringList subtitle;
        // The host is listed only when it adds something to the title. Name "Work", host "box" and
        // platform "linux" give the title "Work" with "box", "linux" and the status; without a
        // name, "box" becomes the title and is not repeated.
        if (!name.isEmpty() && name != host && !host.isEmpty())
            subtitle << host;
        const QString platform = metadata.value(QLatin1String("platform")).toString();
        if (!platform.isEmpty())
            subtitle << platform;
        subtitle << (online ? QStringLiteral("status.online") : QStringLiteral("status.offline"));
        rows.append(QVariantMap{{QStringLiteral("id"), machine.value(QLatin1String("id")).toString()},
                                {QStringLiteral("title"), !name.isEmpty()   ? name
                                                          : !host.isEmpty() ? host
                                                                            : QStringLiteral("Unknown")},
                                {QStringLiteral("subtitleParts"), subtitle},
                                {QStringLiteral("online"), online}});
    }
    return rows;
}

void AccountModel::connectZai(const QString& apiKey) {
    // Spaces and line breaks around a pasted key are removed first, so a key of blanks counts as
    // empty and sends nothing.
    const QString key = apiKey.trimmed();
    if (m_sync && !key.isEmpty() && m_busyService.isEmpty())
        runConnectZai(key);
}

QCoro::Task<> AccountModel::runConnectZai(QString apiKey) {
    const auto life = m_life.token();
    QPointer<Sync> sync = m_sync;
    m_busyService = QStringLiteral("zai");
    emit busyChanged();
    bool failed = false;
    try {
        // The token field holds JSON as text, not a nested object: the key "abc" is sent as
        // {"token":"{\"apiKey\":\"abc\"}"}.
        const QJsonObject token{{QStringLiteral("apiKey"), apiKey}};
        const QJsonObject body{{QStringLiteral("token"),
                                QString::fromUtf8(QJsonDocument(token).toJson(QJsonDocument::Compact))}};
        const QByteArray method("POST");
        const QString path = QStringLiteral("/v1/connect/zai/register");
        const HttpResponse response = co_await whileAlive(life, engineSend(*sync, method, path, body));
        // The same rule as in deleteOrThrow(): an ok status alone is not enough. The exception is
        // caught just below and becomes the failure alert.
        if (!response.ok() ||
            !response.json().value_or(QJsonValue()).toObject().value(QLatin1String("success")).toBool())
            throw std::runtime_error("refused");
        if (sync)
            co_await whileAlive(life, sync->refreshProfile());
    } catch (const std::exception&) {
        failed = true;
    }
    co_await stayAlive(life);
    m_busyService.clear();
    emit busyChanged();
    if (failed)
        emit alertRequested(QStringLiteral("common.error"),
                            QStringLiteral("errors.connectServiceFailed|Z.ai"));
    else
        emit alertRequested(QStringLiteral("common.success"), QStringLiteral("settings.zaiKeySaved"));
}

void AccountModel::connectGitHub() {
    if (m_sync)
        runConnectGitHub();
}

QCoro::Task<> AccountModel::runConnectGitHub() {
    const auto life = m_life.token();
    QString url;
    QString failure;
    try {
        const QString path = QStringLiteral("/v1/connect/github/params");
        const HttpResponse response = co_await whileAlive(life, engineGet(*m_sync, path));
        const QJsonObject answer = response.json().value_or(QJsonValue()).toObject();
        url = answer.value(QLatin1String("url")).toString();
        // An ok status without a URL takes this branch too. The server's own error text is
        // preferred; the general key is used when that field is absent or not text.
        if (!response.ok() || url.isEmpty())
            failure = answer.value(QLatin1String("error")).toString(QStringLiteral("errors.unknownError"));
    } catch (const std::exception&) {
        failure = QStringLiteral("errors.unknownError");
    }
    // Nothing in this object may be touched, and no signal sent, before this wait has confirmed
    // that the model still exists.
    co_await stayAlive(life);
    if (!failure.isEmpty())
        emit alertRequested(QStringLiteral("common.error"), failure);
    else
        emit openUrlRequested(url);
}

} // namespace tandry
