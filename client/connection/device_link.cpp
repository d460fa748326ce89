/*
 * Passes an account secret or a content key to a new device or terminal, sealed to a public key
 * that the newcomer shows in a link. The newcomer makes a key pair, publishes the public half,
 * then polls until an answer arrives that its secret key can open; linkThisDevice goes on to log
 * in with it. The approving side runs through LinkApprover: processAuthUrl takes the key out of
 * the link, approve seals the answers, and authAccountApprove or authApprove posts them. A
 * terminal's request is looked up before anything is posted, and that lookup decides which answer
 * goes out.
 */
#include "connection/device_link.h"

#include "connection/auth_context.h"
#include "connection/http.h"
#include "connection/tandry_error.h"
#include "encryption/encoding.h"
#include "encryption/json.h"
#include "encryption/random_source.h"
#include "text/translations.h"

#include <QJsonObject>

namespace tandry {
namespace {

// Takes its arguments by value because a coroutine may outlive the caller's temporaries; the
// copies live in its frame until the answer is in.
QCoro::Task<HttpResponse> postJson(LinkServer server, QString path, QJsonObject body, QString token = {}) {
    HttpRequest request;
    request.method = "POST";
    request.url = serverUrl(server.serverUrl(), path);
    request.headers = {{"Content-Type", "application/json"}};
    // An empty token means a request made before login, so no Authorization header is added.
    if (!token.isEmpty())
        request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
    request.body = toJson(body);
    co_return co_await sendHttp(server.network, request);
}

QJsonObject publicKeyBody(const QByteArray& publicKey) {
    return {{QStringLiteral("publicKey"), encodeBase64(publicKey)}};
}

// Turns an HTTP error status into an exception, so that callers can treat it like any other
// failure.
void requireOk(const HttpResponse& response) {
    if (!response.ok())
        throw ClientError(QStringLiteral("The server answered with status %1").arg(response.status));
}

} // namespace

// The result is dereferenced unchecked, so the seed must keep a length that boxKeyPairFromSeed
// accepts.
BoxKeyPair generateAuthKeyPair(const RandomSource& random) {
    const SecureBytes seed = randomSecret(32, random);
    return *boxKeyPairFromSeed(seed.view());
}

// Uses the URL variant of Base64, as processAuthUrl does when it decodes; request bodies use the
// default variant instead.
QString accountLink(const QByteArray& publicKey) {
    return kAccountLinkPrefix + encodeBase64(publicKey, Base64Variant::Url);
}

// Sends the same request as each poll of authQRWait, but looks only at whether the server accepted
// it. Exceptions derived from std::exception become false.
QCoro::Task<bool> authQRStart(LinkServer server, const BoxKeyPair& keyPair) {
    const QJsonObject body = publicKeyBody(keyPair.publicKey);
    try {
        const HttpResponse response =
            co_await postJson(server, QStringLiteral("/v1/auth/account/request"), body);
        co_return response.ok();
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<std::optional<LinkedAccount>> authQRWait(LinkServer server, const BoxKeyPair& keyPair,
                                                     QRWaitOptions options) {
    // Copied before the first co_await: keyPair is a reference and may be gone by the time a later
    // round needs the key.
    const SecureBytes secretKey = keyPair.secretKey;
    const QJsonObject body = publicKeyBody(keyPair.publicKey);
    if (!options.delay)
        options.delay = [](int ms) {
            return delay(ms);
        };
    // There is no limit on rounds: the wait goes on until it is cancelled, a request fails, an
    // authorized answer comes or the owner is gone.
    for (int counter = 0;; ++counter) {
        if (options.shouldCancel && options.shouldCancel())
            co_return std::nullopt;
        HttpResponse response;
        try {
            response = co_await whileAlive(
                options.owner, postJson(server, QStringLiteral("/v1/auth/account/request"), body));
        } catch (const std::exception&) {
            // One failed poll ends the whole wait; it is not tried again.
            co_return std::nullopt;
        }
        const auto json = response.json();
        if (!response.ok() || !json || !json->isObject())
            co_return std::nullopt; // a failed request, also an answer that is not the JSON expected
        const QJsonObject answer = json->toObject();
        // Other states mean nobody has approved yet, so the loop goes on to the next round.
        if (answer.value(QLatin1String("state")).toString() == QLatin1String("authorized")) {
            const auto envelope = decodeBase64(answer.value(QLatin1String("response")).toString());
            auto secret = envelope ? decryptBox(*envelope, secretKey.view()) : std::nullopt;
            const QJsonValue token = answer.value(QLatin1String("token"));
            // An envelope that cannot be decoded or opened leaves an empty secret, whose size of 0
            // fails the check for 32 bytes below. One test thus covers bad Base64, a failed
            // decryption and a wrong length.
            LinkedAccount linked{secret ? std::move(*secret) : SecureBytes(), token.toString()};
            if (linked.secret.size() != 32 || !token.isString())
                co_return std::nullopt;
            co_return linked;
        }
        // Reports the rounds that brought no approval: 0 after the first poll, 1 after the second.
        if (options.onProgress)
            options.onProgress(counter);
        // The cancel check follows this pause at the top of the loop, so a cancel during the pause
        // stops the wait without another request.
        co_await whileAlive(options.owner, options.delay(1000));
    }
}

// Returns true only once the login has succeeded. A failed wait and a failed login end in the same
// alert.
QCoro::Task<bool> linkThisDevice(AuthContext* context, LinkServer server, const BoxKeyPair& keyPair,
                                 QRWaitOptions options,
                                 std::function<void(const QString& title, const QString& message)> alert) {
    const auto shouldCancel = options.shouldCancel;
    const auto owner = options.owner;
    const std::optional<LinkedAccount> linked = co_await authQRWait(server, keyPair, options);
    // Read before the login, so a cancel made while the login runs does not silence the alert for
    // its failure.
    const bool cancelled = shouldCancel && shouldCancel();
    if (linked) {
        try {
            co_await whileAlive(owner, context->login(linked->token, encodeBase64(linked->secret.view(),
                                                                                  Base64Variant::Url)));
            co_return true;
        } catch (const std::exception&) {
        }
    }
    if (!cancelled && alert)
        alert(t(QStringLiteral("common.error")), t(QStringLiteral("errors.authenticationFailed")));
    co_return false;
}

// Returns no value: an error status throws, so finishing normally means the server accepted the
// answer.
QCoro::Task<> authAccountApprove(LinkServer server, QString token, QByteArray publicKey, QByteArray answer) {
    QJsonObject body = publicKeyBody(publicKey);
    body.insert(QStringLiteral("response"), encodeBase64(answer));
    requireOk(co_await postJson(server, QStringLiteral("/v1/auth/account/response"), body, token));
}

QCoro::Task<TerminalRequest> lookUpTerminalRequest(LinkServer server, QString token, QByteArray publicKey) {
    HttpRequest lookup;
    lookup.url =
        serverUrl(server.serverUrl(), withQuery(QStringLiteral("/v1/auth/request/status"),
                                                {{QStringLiteral("publicKey"), encodeBase64(publicKey)}}));
    lookup.headers = {{"Authorization", "Bearer " + token.toUtf8()}};
    const HttpResponse status = co_await sendHttp(server.network, lookup);
    requireOk(status);
    // A body that is not a JSON object becomes an empty one, giving an empty status and supportsV2
    // false; authApprove then sends nothing.
    const QJsonObject answer = status.json().value_or(QJsonValue()).toObject();
    co_return TerminalRequest{answer.value(QLatin1String("status")).toString(),
                              answer.value(QLatin1String("supportsV2")).toBool()};
}

// Returns false when nothing was sent and true once the answer is accepted; a refusal or an error
// status throws.
QCoro::Task<bool> authApprove(LinkServer server, QString token, QByteArray publicKey, QByteArray firstAnswer,
                              QByteArray secondAnswer, bool secretAgreed) {
    const TerminalRequest request = co_await lookUpTerminalRequest(server, token, publicKey);
    if (request.status != QLatin1String("pending"))
        co_return false; // "not_found", "authorized" or anything else: nothing to send
    // A link any page can open must not take the secret with one press: only a request the user was told
    // gets full access to the account.
    if (request.wantsSecret() && !secretAgreed)
        throw ClientError(
            QStringLiteral("The terminal asks for the account secret, which was not agreed to"));
    QJsonObject body = publicKeyBody(publicKey);
    // As approve calls this, the first answer holds the account secret and the second the content
    // key, so a terminal with supportsV2 receives the content key and not the secret.
    body.insert(QStringLiteral("response"), encodeBase64(request.supportsV2 ? secondAnswer : firstAnswer));
    requireOk(co_await postJson(server, QStringLiteral("/v1/auth/response"), body, token));
    co_return true;
}

LinkApprover::LinkApprover(Kind kind, LinkServer server, QString token, SecureBytes secret,
                           QByteArray contentDataKey, Alert alert, Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_server(std::move(server))
    , m_token(std::move(token))
    , m_secret(std::move(secret))
    , m_contentDataKey(std::move(contentDataKey))
    , m_alert(std::move(alert))
    , m_callbacks(std::move(callbacks)) {
}

// Counts instead of keeping a flag because links may overlap: two at once take the count through
// 1, 2, 1, 0. The signal goes out only when isLoading() changes.
void LinkApprover::setLoading(int delta) {
    const bool before = isLoading();
    m_loading += delta;
    if (before != isLoading())
        emit isLoadingChanged();
}

// A link with the wrong prefix ends here with an alert alone: the loading count is untouched and
// onError is not called.
QCoro::Task<bool> LinkApprover::processAuthUrl(QString link) {
    if (!link.startsWith(prefix())) {
        m_alert(t(QStringLiteral("common.error")), t(QStringLiteral("modals.invalidAuthUrl")), {});
        co_return false;
    }
    setLoading(+1);
    // Taken before the wait, so that whileAlive can tell if this object goes away while approve is
    // running.
    const auto life = m_life.token();
    bool sent = false;
    QString failure;
    try {
        const auto publicKey = decodeBase64(QStringView(link).mid(prefix().size()), Base64Variant::Url);
        if (!publicKey || publicKey->size() != 32)
            throw ClientError(QStringLiteral("The link does not carry a public key"));
        sent = co_await whileAlive(life, approve(*publicKey));
    } catch (const std::exception& error) {
        failure = errorMessage(error);
    }
    // Reached after success and after a caught error alike, which balances the earlier +1 before
    // an alert or callback runs.
    setLoading(-1);
    const bool account = m_kind == Kind::Account;
    // Tests for null, not for empty: an error whose message is empty but not null still counts as
    // a failure.
    if (failure.isNull()) {
        m_alert(t(QStringLiteral("common.success")),
                t(account ? QStringLiteral("modals.deviceLinkedSuccessfully")
                          : QStringLiteral("modals.terminalConnectedSuccessfully")),
                m_callbacks.onSuccess);
        // Can be false without a failure: authApprove found no pending request and posted nothing.
        co_return sent;
    }
    m_alert(t(QStringLiteral("common.error")),
            t(account ? QStringLiteral("modals.failedToLinkDevice")
                      : QStringLiteral("modals.failedToConnectTerminal")),
            {});
    if (m_callbacks.onError)
        m_callbacks.onError(failure);
    co_return false;
}

// Seals the secret for either kind of link, then sends it alone for an account or offers it beside
// the content key for a terminal.
QCoro::Task<bool> LinkApprover::approve(QByteArray publicKey) {
    const auto secretAnswer = encryptBox(m_secret.view(), publicKey);
    if (!secretAnswer)
        throw ClientError(QStringLiteral("Could not seal the answer"));
    if (m_kind == Kind::Account) {
        co_await authAccountApprove(m_server, m_token, publicKey, *secretAnswer);
        co_return true;
    }
    // Checked only for terminals, since an account link never uses this key. With the version byte
    // in front, the text to seal is always 33 bytes.
    if (m_contentDataKey.size() != 32)
        throw ClientError(QStringLiteral("The content key is missing"));
    const QByteArray prefixed = QByteArray(1, '\0') + m_contentDataKey; // a version byte, then the key
    const auto contentAnswer = encryptBox(prefixed, publicKey);
    if (!contentAnswer)
        throw ClientError(QStringLiteral("Could not seal the answer"));
    // Consent is tied to one key: agreeing for one terminal does not cover a link that carries
    // another key, and an empty value means no consent.
    co_return co_await authApprove(m_server, m_token, publicKey, *secretAnswer, *contentAnswer,
                                   !m_secretAgreedFor.isEmpty() && m_secretAgreedFor == publicKey);
}

QCoro::Task<TerminalRequest> LinkApprover::lookUpTerminal(QByteArray publicKey) {
    co_return co_await lookUpTerminalRequest(m_server, m_token, std::move(publicKey));
}

} // namespace tandry
