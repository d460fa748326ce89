#pragma once

#include "encryption/random_source.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace tandry::agents {

struct Pkce {
    QString verifier;  // base64url without padding of 32 random bytes: 43 characters
    QString challenge; // base64url without padding of SHA-256(verifier)
};

Pkce generatePKCE(const RandomSource& random = secureRandom());
QString generateState(const RandomSource& random = secureRandom());
QString pkceChallenge(const QString& verifier);

struct OAuthConfig {
    QString clientId;
    QString authorizeUrl; // the vendor's ".../oauth/authorize"
    QString scope = QStringLiteral("user:inference");
};

// The vendor's Claude sign-in: its public client id and endpoint.
OAuthConfig claudeOAuthConfig();

// The authorization address with its query in the fixed order client_id, response_type, redirect_uri, scope,
// code_challenge, code_challenge_method, state, code.
QUrl buildAuthorizationUrl(const OAuthConfig& config, const QString& challenge, const QString& state,
                           const QString& redirectUri);

struct CallbackParams {
    std::optional<QString> code;
    std::optional<QString> state;
    std::optional<QString> error;
};

// The code, state and error of a return address whose path contains "/callback"; nothing for another path or
// an address that does not parse.
CallbackParams parseCallbackUrl(const QString& url);

// What a return to the callback leads to, decided before anything is sent: only Exchange sends a request.
enum class CallbackOutcome { Denied, Incomplete, StateMismatch, Exchange };
CallbackOutcome judgeCallback(const CallbackParams& params, const QString& storedVerifier,
                              const QString& storedState);
// The status line shown for an outcome that stops the flow ("" for Exchange).
QString callbackOutcomeText(CallbackOutcome outcome);

// What the user pasted when the browser could not come back to this program: the whole return address,
// "code#state" as the vendor's page shows it, or the code alone (then the state is the one this flow made:
// the user copied it from the page this flow opened).
CallbackParams parsePastedCode(const QString& pasted, const QString& expectedState);

} // namespace tandry::agents
