/*
 * Keeps the gateway token in memory and mirrors it to secret storage, decides which addresses may
 * receive it, and wraps the agent transport for Rooms. The constructor builds the transport and
 * starts loading the token; later edits go through setGatewayToken, which starts the write-back.
 * Approvals live in the injected trusted list and refusals in a list held in memory, both keyed by
 * gatewayIdentity, so the token question and the token lookup agree on what counts as the same
 * address. Coroutines take a guard token before waiting and pass it to stayAlive before they touch
 * members again.
 */
#include "agents/agents_client.h"

#include "agents/claude_connect.h"
#include "agents/gateway_url.h"
#include "connection/http.h"

#include <QPointer>

namespace tandry::agents {
namespace {

const QString kGatewayTokenKey = QStringLiteral("openclaw_gateway_token");

} // namespace

AgentsClient::AgentsClient(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_secrets(m_deps.secrets) {
    // The caller's copy supplies the remaining transport settings; network, server and credentials
    // are overwritten so that the transport and this object use the same account.
    AgentTransport::Dependencies transport = m_deps.transport;
    transport.network = m_deps.network;
    transport.serverUrl = m_deps.serverUrl;
    // Captures a copy of the reader, not this object. Signed out becomes empty credentials, and
    // each call reads afresh, so a later sign-in is seen without rebuilding the transport.
    transport.credentials = [read = m_deps.credentials] {
        return read().value_or(AuthCredentials{});
    };
    m_transport = std::make_unique<AgentTransport>(transport);
    loadGatewayToken();
}

AgentsClient::~AgentsClient() {
    m_guard.end();
}

bool AgentsClient::signedIn() const {
    // A missing reader, no credentials and an empty token all count as signed out.
    const auto credentials = m_deps.credentials ? m_deps.credentials() : std::nullopt;
    return credentials && !credentials->token.isEmpty();
}

QString AgentsClient::preferredGatewayMachineId() const {
    return m_deps.preferredMachine ? m_deps.preferredMachine().trimmed() : QString();
}

void AgentsClient::setPreferredGatewayMachineId(const QString& machineId) {
    if (m_deps.setPreferredMachine)
        m_deps.setPreferredMachine(machineId);
    emit changed();
}

QCoro::Task<> AgentsClient::loadGatewayToken() {
    const LifeGuard::Token token = m_guard.token();
    const std::optional<QString> stored = co_await m_secrets.read(kGatewayTokenKey);
    co_await stayAlive(token);
    // What the user typed meanwhile wins over what was stored before.
    if (stored && !m_gatewayTokenTyped) {
        // The typed flag, not an empty token, decides this: a token typed and then cleared during
        // the read stays cleared.
        m_gatewayToken = stored->trimmed();
        emit changed();
    }
}

void AgentsClient::setGatewayToken(const QString& typed) {
    const QString token = typed.trimmed();
    // Compared after trimming, so typing a space after "abc" neither signals nor writes.
    if (token == m_gatewayToken)
        return;
    m_gatewayToken = token;
    m_gatewayTokenTyped = true;
    emit changed();
    storeGatewayToken();
}

QCoro::Task<> AgentsClient::storeGatewayToken() {
    // One write at a time, each of the latest value: keychain jobs may finish in any order, and an earlier
    // keystroke finishing last would leave a stale token behind.
    if (m_storingGatewayToken)
        co_return;
    m_storingGatewayToken = true;
    const LifeGuard::Token token = m_guard.token();
    QString written;
    // Typing "a", "ab", "abc" during the first write stores "a", then "abc": the later calls
    // return at the flag, and the loop sees that the member no longer equals what it wrote. "ab"
    // is skipped.
    do {
        written = m_gatewayToken;
        co_await m_secrets.write(kGatewayTokenKey, written);
        co_await stayAlive(token);
    } while (written != m_gatewayToken);
    m_storingGatewayToken = false;
}

QCoro::Task<bool> AgentsClient::forgetGatewayToken(SecretStore::Options secrets) {
    // The store lives in the coroutine's frame until the removal ends. Being static, this works
    // without a client, and it leaves the token in a living client's memory as it is.
    SecretStore store(std::move(secrets));
    co_return co_await store.remove(kGatewayTokenKey);
}

bool AgentsClient::gatewayTrusted(const QString& url) const {
    const QString identity = gatewayIdentity(url);
    // An address without an identity is untrusted, as is every address when no trusted list was
    // supplied.
    return !identity.isEmpty() && m_deps.trustedGateways && m_deps.trustedGateways().contains(identity);
}

QString AgentsClient::gatewayTokenFor(const QString& url) const {
    return gatewayTrusted(url) ? m_gatewayToken : QString();
}

void AgentsClient::trustGateway(const QString& url) {
    const QString identity = gatewayIdentity(url);
    if (identity.isEmpty() || !m_deps.trustedGateways || !m_deps.setTrustedGateways)
        return;
    // Must come before the check for an already trusted identity, so that an approval lifts an
    // earlier refusal in either case.
    m_withheldGateways.removeAll(identity);
    QStringList trusted = m_deps.trustedGateways();
    if (trusted.contains(identity))
        return;
    trusted.append(identity);
    // The setter receives the whole list, not just the addition.
    m_deps.setTrustedGateways(trusted);
}

void AgentsClient::withholdGatewayToken(const QString& url) {
    const QString identity = gatewayIdentity(url);
    if (!identity.isEmpty() && !m_withheldGateways.contains(identity))
        m_withheldGateways.append(identity);
}

bool AgentsClient::gatewayTokenQuestionNeeded(const QString& url) const {
    return gatewayTokenSet() && tryGatewayDirectly(url, m_deps.transport.securePage) &&
           !gatewayTrusted(url) && !m_withheldGateways.contains(gatewayIdentity(url));
}

QObject* AgentsClient::newClaudeConnect(QObject* owner) {
    ClaudeConnect::Dependencies deps;
    deps.network = m_deps.network;
    deps.serverUrl = m_deps.serverUrl;
    deps.credentials = [read = m_deps.credentials] {
        return read().value_or(AuthCredentials{});
    };
    deps.openUrl = m_deps.openUrl;
    deps.refreshProfile = m_deps.refreshProfile;
    // The QObject parent owns the flow: the given owner, or this client when there is none. The
    // flow holds copies of the callbacks, so it does not reach back into the client for them.
    return new ClaudeConnect(deps, owner ? owner : this);
}

bool AgentsClient::openUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!m_deps.openUrl || !parsed.isValid() || (parsed.scheme() != u"https" && parsed.scheme() != u"http"))
        return false;
    return m_deps.openUrl(parsed);
}

QString AgentsClient::githubCallbackUrl(const QString& code, const QString& state) const {
    // Empty values are left out entirely: a code "a" with no state passes on just the code pair.
    QList<QPair<QString, QString>> query;
    if (!code.isEmpty())
        query.append({QStringLiteral("code"), code});
    if (!state.isEmpty())
        query.append({QStringLiteral("state"), state});
    return serverUrl(m_deps.serverUrl(), withQuery(QStringLiteral("/v1/connect/github/callback"), query))
        .toString(QUrl::FullyEncoded);
}

rooms::AgentSend AgentsClient::roomsSender() {
    // Rooms may keep this function longer than the client lives. A call after that still
    // completes, with an error passed to done at once.
    return [self = QPointer<AgentsClient>(this)](const rooms::AgentRequest& request,
                                                 std::function<void(rooms::AgentResponse)> done) {
        if (!self) {
            rooms::AgentResponse gone;
            gone.error = QStringLiteral("Network request aborted");
            return done(std::move(gone));
        }
        // Everything is passed as a parameter because those are copied into the coroutine's frame.
        // Captures would live in this temporary lambda, which is gone after the statement, while
        // the send may still be waiting.
        [](AgentsClient* self, LifeGuard::Token token, rooms::AgentRequest request,
           std::function<void(rooms::AgentResponse)> done) -> QCoro::Task<> {
            SendOptions options;
            options.message = request.message;
            options.gatewayType = request.gatewayType;
            options.machineId = request.machineId;
            options.gatewayUrl = request.gatewayUrl.toString();
            // An agent's own token goes with its own address; this device's only to an address its user
            // allowed.
            options.openclawGatewayToken = request.token.isString()
                                               ? request.token.toString()
                                               : self->gatewayTokenFor(options.gatewayUrl);
            options.notify = request.notify;
            options.requestId = request.requestId;
            if (request.scope) {
                // Rooms signing out ends the call; until then it runs its course.
                options.abort = std::make_shared<AbortController>();
                // The controller is the connection's context object, so the link to the scope
                // disappears with it once the send lets go of it.
                QObject::connect(request.scope.data(), &QObject::destroyed, options.abort.get(),
                                 &AbortController::abort);
            }
            const AgentChatResult result = co_await self->transport().sendAgentMessage(options);
            co_await stayAlive(token);
            rooms::AgentResponse response;
            response.ok = result.ok();
            response.reply = result.reply;
            response.replyId = result.replyId;
            response.error = result.error;
            // Only the server knows the request id; a gateway that may have the message must not get it
            // again.
            response.noRetry = result.direct;
            done(std::move(response));
        }(self.data(), self->m_guard.token(), request, std::move(done));
    };
}

} // namespace tandry::agents
