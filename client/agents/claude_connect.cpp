/*
 * Runs one sign-in at a time, from generating the secrets to registering the tokens. start() opens
 * the listener and the browser; the redirect and the pasted code then meet in handle(), which
 * judges them against the current verifier and state. An accepted code stops the listener and goes
 * to exchange(), which makes two server requests in sequence. The busy flag, raised before the
 * exchange, makes later codes bounce until it ends.
 */
#include "agents/claude_connect.h"

#include "connection/http.h"
#include "text/translations.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace tandry::agents {
namespace {

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

ClaudeConnect::ClaudeConnect(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies)) {
    // A supplied clock is kept; the system clock is only the default.
    if (!m_deps.now)
        m_deps.now = [] {
            return QDateTime::currentMSecsSinceEpoch();
        };
    // Only the redirect with this sign-in's state reaches it: what any other local program sends the
    // listener changes nothing here.
    connect(&m_listener, &LoopbackRedirect::received, this, &ClaudeConnect::handleCallback);
    // The waiting property is read straight from the listener, so its expiry has to be announced
    // here.
    connect(&m_listener, &LoopbackRedirect::expired, this, [this] { emit changed(); });
}

ClaudeConnect::~ClaudeConnect() {
    m_guard.end();
}

void ClaudeConnect::setStatus(const QString& status, bool busy) {
    m_status = status;
    m_busy = busy;
    emit changed();
}

bool ClaudeConnect::start() {
    const Pkce pkce = generatePKCE();
    m_verifier = pkce.verifier;
    m_state = generateState();
    m_connected = false;
    if (!m_listener.start(m_state, m_deps.listenerLifetimeMs)) {
        setStatus(t(QStringLiteral("errors.webViewLoadFailed")), false);
        return false;
    }
    // Available only once the listener runs, and needed both in the authorization address and
    // again in the exchange.
    m_redirectUri = m_listener.redirectUri();
    m_authUrl = buildAuthorizationUrl(m_deps.config, pkce.challenge, m_state, m_redirectUri);
    setStatus(QStringLiteral("Waiting for the browser…"), false);
    // A browser that does not open is not a failure: the listener is running and the code can
    // still be pasted, so start() returns true.
    if (!m_deps.openUrl || !m_deps.openUrl(m_authUrl))
        setStatus(QStringLiteral("Open the address below in a browser, then paste the code here."), false);
    return true;
}

void ClaudeConnect::cancel() {
    m_listener.stop();
    m_verifier.clear();
    m_state.clear();
    setStatus({}, false);
}

void ClaudeConnect::submitPastedCode(const QString& pasted) {
    if (m_busy)
        return;
    handle(parsePastedCode(pasted, m_state));
}

void ClaudeConnect::handleCallback(const QUrl& url) {
    if (m_busy)
        return;
    handle(parseCallbackUrl(url.toString(QUrl::FullyEncoded)));
}

void ClaudeConnect::handle(const CallbackParams& params) {
    // A rejected code changes only the status. The verifier and state stay, so another paste can
    // still be judged.
    const CallbackOutcome outcome = judgeCallback(params, m_verifier, m_state);
    if (outcome != CallbackOutcome::Exchange) {
        setStatus(callbackOutcomeText(outcome), false);
        return;
    }
    m_listener.stop();
    // Busy must be set before the call below, which runs up to its first wait at once. The
    // dereferences there rely on the Exchange outcome implying that both values are present.
    setStatus(t(QStringLiteral("common.loading")), true);
    exchange(*params.code, *params.state);
}

QCoro::Task<> ClaudeConnect::exchange(QString code, QString state) {
    const LifeGuard::Token token = m_guard.token();
    // Read once, so both requests carry the same account even if the credentials change between
    // them.
    const QByteArray bearer = "Bearer " + m_deps.credentials().token.toUtf8();
    bool failed = false;
    try {
        HttpRequest request;
        request.method = "POST";
        request.url = serverUrl(m_deps.serverUrl(), QStringLiteral("/v1/connect/anthropic/oauth/token"));
        request.headers = {{"Authorization", bearer}, {"Content-Type", "application/json"}};
        request.body = compact({{"code", code},
                                {"state", state},
                                {"code_verifier", m_verifier},
                                {"redirect_uri", m_redirectUri}});
        const HttpResponse answer = co_await sendHttp(m_deps.network, request);
        co_await stayAlive(token);
        const auto json = answer.json();
        if (!answer.ok() || !json || !json->isObject())
            throw std::runtime_error("exchange");
        const QJsonObject raw = json->toObject();
        // The lifetime in seconds becomes an absolute time in milliseconds: at clock 1000000, an
        // expires_in of 3600 gives 4600000. A missing lifetime gives the current time.
        const QJsonObject tokens{
            {"raw", raw},
            {"token", raw.value("access_token")},
            {"expires", double(m_deps.now() + qint64(raw.value("expires_in").toDouble() * 1000))}};
        HttpRequest registerRequest;
        registerRequest.method = "POST";
        registerRequest.url = serverUrl(m_deps.serverUrl(), QStringLiteral("/v1/connect/anthropic/register"));
        registerRequest.headers = {{"Authorization", bearer}, {"Content-Type", "application/json"}};
        // The token field is a string holding compact JSON, not a nested object, hence the double
        // serialising.
        registerRequest.body = compact({{"token", QString::fromUtf8(compact(tokens))}});
        const HttpResponse registered = co_await sendHttp(m_deps.network, registerRequest);
        co_await stayAlive(token);
        const auto registeredJson = registered.json();
        // A good HTTP status is not enough; the body must also say success. A body that is not an
        // object reads as false.
        if (!registered.ok() || !registeredJson || !registeredJson->toObject().value("success").toBool())
            throw std::runtime_error("register");
    } catch (const std::exception&) {
        // Only noted here, because C++ forbids co_await inside a catch handler and the guard check
        // must precede any use of members.
        failed = true;
    }
    co_await stayAlive(token);
    if (failed) {
        setStatus(t(QStringLiteral("errors.tokenExchangeFailed")), false);
        co_return;
    }
    if (m_deps.refreshProfile)
        m_deps.refreshProfile();
    m_verifier.clear();
    m_state.clear();
    // Set before setStatus so that its changed signal already carries the connected state;
    // succeeded follows once the secrets are cleared.
    m_connected = true;
    setStatus(t(QStringLiteral("settings.claudeAuthSuccess")), false);
    emit succeeded();
}

} // namespace tandry::agents
