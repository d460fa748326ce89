/*
 * Moves the client between signed out and signed in, and keeps one shared copy of that state for
 * code without access to the context. A sign-in turns the secret into a token, then login() stores
 * both, waits for the sync hook and publishes the state last; createAccount() takes the same path
 * with a random secret. After construction, changes of state go through setState(), while the
 * destructor clears the shared copy.
 */
#include "connection/auth_context.h"

#include "connection/auth.h"
#include "connection/tandry_error.h"
#include "connection/token_storage.h"
#include "encryption/encoding.h"
#include "encryption/random_source.h"

namespace tandry {
namespace {
std::optional<AuthState>& currentAuth() {
    static std::optional<AuthState> state;
    return state;
}
} // namespace

std::optional<AuthState> getCurrentAuth() {
    return currentAuth();
}

void setCurrentAuth(std::optional<AuthState> state) {
    currentAuth() = std::move(state);
}

AuthContext::AuthContext(TokenStorage* storage, std::optional<AuthCredentials> initial, Hooks hooks,
                         QObject* parent)
    : QObject(parent)
    , m_storage(storage)
    , m_hooks(std::move(hooks))
    , m_state{initial.has_value(), initial} {
    setCurrentAuth(m_state);
}

AuthContext::~AuthContext() {
    setCurrentAuth(std::nullopt);
}

// Both copies are updated before changed() goes out, so a listener reads the same state from the
// context and from getCurrentAuth().
void AuthContext::setState(AuthState state) {
    m_state = std::move(state);
    setCurrentAuth(m_state);
    emit changed();
}

QCoro::Task<> AuthContext::login(QString token, QString secret) {
    const AuthCredentials credentials{token, secret};
    // Taken before the first wait, as this object may end while the coroutine is suspended.
    const auto life = m_life.token();
    if (!co_await whileAlive(life, m_storage->setCredentials(credentials)))
        throw ClientError(QStringLiteral("Failed to save credentials"));
    if (m_hooks.startSync)
        co_await whileAlive(life, m_hooks.startSync(credentials));
    // Published last: whoever reacts to changed() finds the credentials stored and the sync hook
    // finished.
    setState({true, credentials});
}

QCoro::Task<> AuthContext::logout() {
    // The credentials go first: while they cannot be removed the next start would sign the user in again, so
    // signing out fails as a whole and nothing else is reset.
    const auto life = m_life.token();
    if (!co_await whileAlive(life, m_storage->removeCredentials()))
        throw ClientError(QStringLiteral("Failed to remove credentials"));
    if (m_hooks.resetAnalytics)
        m_hooks.resetAnalytics();
    if (m_hooks.clearLocalStore)
        m_hooks.clearLocalStore();
    setState({false, std::nullopt});
    // Runs once the state is signed out, so whatever the hook rebuilds starts from that state.
    if (m_hooks.reload)
        m_hooks.reload();
}

QCoro::Task<> signInWithSecret(AuthContext* context, QNetworkAccessManager* network, QString serverUrl,
                               QByteArray secret) {
    co_await signInWithSecret(context, network, serverUrl, SecureBytes::takeOver(secret));
}

// The secret stays in wiped memory until it becomes the stored credential's text.
QCoro::Task<> signInWithSecret(AuthContext* context, QNetworkAccessManager* network, QString serverUrl,
                               SecureBytes secret) {
    const auto life = context->lifetime();
    // Must come before the request: std::move(secret) gives the bytes away, and login() still
    // needs their text.
    const QString credential = encodeBase64(secret.view(), Base64Variant::Url);
    const std::optional<QString> token =
        co_await whileAlive(life, authGetToken(network, serverUrl, std::move(secret)));
    if (!token)
        throw ClientError(QStringLiteral("Authentication failed"));
    co_await context->login(*token, credential);
}

QCoro::Task<bool> createAccount(AuthContext* context, QNetworkAccessManager* network, QString serverUrl,
                                std::function<void()> onCreated) {
    // Covers the request, a missing token and the login alike; onCreated stays outside, so its own
    // exceptions reach the caller.
    try {
        co_await signInWithSecret(context, network, serverUrl, randomSecret(32));
    } catch (const std::exception&) {
        co_return false;
    }
    if (onCreated)
        onCreated();
    co_return true;
}

} // namespace tandry
