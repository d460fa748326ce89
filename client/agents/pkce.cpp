/*
 * Carries the browser half of an OAuth sign-in with PKCE, up to the decision whether a code may be
 * exchanged. A flow makes a verifier and a state, puts the verifier's hash and the state into the
 * authorization address, and keeps both values. What comes back, as a callback address or as
 * pasted text, is parsed into the same parameters and judged against the kept values. Nothing here
 * stores them or sends a request.
 */
#include "agents/pkce.h"

#include "text/translations.h"

#include <QCryptographicHash>
#include <QUrlQuery>

namespace tandry::agents {
namespace {

// 32 bytes encode to 44 characters with one "=" at the end; dropping it leaves 43.
QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Keeps a missing parameter (null) apart from one that is present but empty.
std::optional<QString> item(const QUrlQuery& query, const QString& name) {
    if (!query.hasQueryItem(name))
        return std::nullopt;
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

Pkce generatePKCE(const RandomSource& random) {
    Pkce pkce;
    pkce.verifier = base64Url(randomBytes(32, random));
    // The hash is taken over the 43 characters of the verifier, not over the 32 bytes behind them.
    pkce.challenge = pkceChallenge(pkce.verifier);
    return pkce;
}

// Drawn separately from the verifier, because the state travels in the address while the verifier
// must not.
QString generateState(const RandomSource& random) {
    return base64Url(randomBytes(32, random));
}

QString pkceChallenge(const QString& verifier) {
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

OAuthConfig claudeOAuthConfig() {
    // The client id is the one this program is registered under with the vendor; a build or a test names it.
    OAuthConfig config;
    // The built-in value applies only while the environment variable is unset.
    config.clientId =
        qEnvironmentVariable("TANDRY_CLAUDE_CLIENT_ID", QStringLiteral(TANDRY_CLAUDE_CLIENT_ID));
    config.authorizeUrl = qEnvironmentVariable("TANDRY_CLAUDE_AUTHORIZE_URL",
                                               QStringLiteral("https://claude.ai/oauth/authorize"));
    return config;
}

QUrl buildAuthorizationUrl(const OAuthConfig& config, const QString& challenge, const QString& state,
                           const QString& redirectUri) {
    // Form encoding of every value, so that a "+" or "&" in one cannot reach the vendor as another parameter.
    const QList<QPair<QString, QString>> parameters{
        {"client_id", config.clientId},
        {"response_type", "code"},
        {"redirect_uri", redirectUri},
        {"scope", config.scope},
        {"code_challenge", challenge},
        {"code_challenge_method", "S256"},
        {"state", state},
        {"code", "true"},
    };
    QString query;
    for (const auto& [name, value] : parameters) {
        if (!query.isEmpty())
            query += u'&';
        // Blanks become "+" only after encoding, when a real plus is already "%2B": "a b+c" gives
        // "a+b%2Bc".
        query += name + u'=' +
                 QString::fromLatin1(QUrl::toPercentEncoding(value))
                     .replace(QStringLiteral("%20"), QStringLiteral("+"));
    }
    // The "?" is added here, so authorizeUrl must not bring a query of its own.
    return QUrl(config.authorizeUrl + u'?' + query, QUrl::StrictMode);
}

CallbackParams parseCallbackUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.path().contains(u"/callback"))
        return {};
    // A form-encoded "+" is a blank.
    const QUrlQuery query(parsed.query(QUrl::FullyEncoded).replace(QLatin1Char('+'), QStringLiteral("%20")));
    // The plus signs were replaced while the query was still encoded, so "a+b%2Bc" decodes to "a
    // b+c".
    return {item(query, "code"), item(query, "state"), item(query, "error")};
}

CallbackOutcome judgeCallback(const CallbackParams& params, const QString& storedVerifier,
                              const QString& storedState) {
    // An error decides first, even when a code came with it or the error's value is empty.
    if (params.error)
        return CallbackOutcome::Denied;
    // Empty values stop here, before the comparison, so an empty returned state can never match an
    // empty stored one.
    if (!params.code || params.code->isEmpty() || !params.state || params.state->isEmpty() ||
        storedVerifier.isEmpty())
        return CallbackOutcome::Incomplete;
    if (*params.state != storedState)
        return CallbackOutcome::StateMismatch;
    return CallbackOutcome::Exchange;
}

QString callbackOutcomeText(CallbackOutcome outcome) {
    switch (outcome) {
    case CallbackOutcome::Denied:
        return t(QStringLiteral("errors.oauthAuthorizationDenied"));
    case CallbackOutcome::Incomplete:
        return t(QStringLiteral("errors.webViewLoadFailed"));
    case CallbackOutcome::StateMismatch:
        return t(QStringLiteral("errors.oauthStateMismatch"));
    case CallbackOutcome::Exchange:
        break;
    }
    return {};
}

CallbackParams parsePastedCode(const QString& pasted, const QString& expectedState) {
    const QString text = pasted.trimmed();
    if (text.isEmpty())
        return {};
    // Tested before the "#", since a whole address may contain one too.
    if (text.contains(u"://"))
        return parseCallbackUrl(text);
    const qsizetype hash = text.indexOf(u'#');
    // "abc#xyz" gives code "abc" and state "xyz"; "abc#" gives an empty state, which judgeCallback
    // reports as Incomplete.
    if (hash >= 0)
        return {text.left(hash), text.mid(hash + 1), std::nullopt};
    return {text, expectedState, std::nullopt};
}

} // namespace tandry::agents
