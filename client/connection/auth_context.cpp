#include "connection/auth_context.h"

#include "connection/tandry_error.h"
#include "connection/token_storage.h"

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

void AuthContext::setState(AuthState state) {
    m_state = std::move(state);
    setCurrentAuth(m_state);
    emit changed();
}

QCoro::Task<> AuthContext::login(QString token, QString secret) {
    const AuthCredentials credentials{token, secret};
    if (!co_await m_storage->setCredentials(credentials))
        throw ConnectionError(QStringLiteral("Failed to save credentials"));
    if (m_hooks.startSync)
        co_await m_hooks.startSync(credentials);
    setState({true, credentials});
}

QCoro::Task<> AuthContext::logout() {
    if (m_hooks.resetAnalytics)
        m_hooks.resetAnalytics();
    if (m_hooks.clearLocalStore)
        m_hooks.clearLocalStore();
    co_await m_storage->removeCredentials();
    setState({false, std::nullopt});
    if (m_hooks.reload)
        m_hooks.reload();
}

} // namespace tandry
