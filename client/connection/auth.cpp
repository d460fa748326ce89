/*
 * Trades the account secret for a server token and reads the subject out of such a token.
 * authChallenge derives a signing key pair from the secret and signs random bytes; authGetToken
 * posts the challenge, signature and public key, and the secret itself is not part of the request.
 * parseToken works on the token text alone, without the network.
 */
#include "connection/auth.h"

#include "connection/http.h"
#include "connection/tandry_error.h"
#include "encryption/encoding.h"
#include "encryption/json.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <sodium.h>

namespace tandry {

AuthChallenge authChallenge(QByteArrayView secret) {
    // libsodium reads exactly this many bytes through a bare pointer, so a shorter secret must be
    // stopped here.
    if (secret.size() != crypto_sign_SEEDBYTES)
        throw ClientError(QStringLiteral("The account secret must be 32 bytes"));
    // A return of 1 means the library was already started, so only negative values are failures.
    if (sodium_init() < 0)
        throw ClientError(QStringLiteral("libsodium failed to start"));
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized);
    QByteArray privateKey(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized);
    // The pair depends on the secret alone: the same secret gives the same public key each time.
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                             reinterpret_cast<unsigned char*>(privateKey.data()),
                             reinterpret_cast<const unsigned char*>(secret.constData()));
    QByteArray challenge(32, Qt::Uninitialized);
    randombytes_buf(challenge.data(), std::size_t(challenge.size()));
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    // The length output may be null because a detached signature has a fixed size.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(challenge.constData()),
                         std::size_t(challenge.size()),
                         reinterpret_cast<const unsigned char*>(privateKey.constData()));
    // A plain fill of a buffer about to be released may be optimised away; sodium_memzero is not.
    sodium_memzero(privateKey.data(), std::size_t(privateKey.size()));
    return {challenge, signature, publicKey};
}

// Moves the secret into SecureBytes, so that the overload below can wipe it.
QCoro::Task<std::optional<QString>> authGetToken(QNetworkAccessManager* network, QString serverAddress,
                                                 QByteArray secret) {
    co_return co_await authGetToken(network, serverAddress, SecureBytes::takeOver(secret));
}

QCoro::Task<std::optional<QString>> authGetToken(QNetworkAccessManager* network, QString serverAddress,
                                                 SecureBytes secret) {
    const AuthChallenge signed_ = authChallenge(secret.view());
    secret.wipe(); // the request below takes long; the key is not needed for it
    const QJsonObject body{
        {QStringLiteral("challenge"), encodeBase64(signed_.challenge)},
        {QStringLiteral("signature"), encodeBase64(signed_.signature)},
        {QStringLiteral("publicKey"), encodeBase64(signed_.publicKey)},
    };
    HttpRequest request;
    request.method = "POST";
    request.url = serverUrl(serverAddress, QStringLiteral("/v1/auth"));
    request.headers = {{"Content-Type", "application/json"}};
    request.body = toJson(body);
    request.credential = true; // the signed challenge gets a token from whoever holds it
    const HttpResponse response = co_await sendHttp(network, request);
    // A status that is not a success throws, while a successful answer without a string token
    // gives nullopt; callers have to handle both.
    if (!response.ok())
        throw ClientError(QStringLiteral("Authentication failed with status %1").arg(response.status));
    const auto json = response.json();
    const QJsonValue token =
        json && json->isObject() ? json->toObject().value(QLatin1String("token")) : QJsonValue();
    if (!token.isString())
        co_return std::nullopt;
    co_return token.toString();
}

QString parseToken(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    // In "header.payload.signature" the payload is part 1, so two parts are enough to go on.
    if (parts.size() < 2)
        throw ClientError(QStringLiteral("Invalid token"));
    // Token payloads use the URL alphabet, with "-" and "_" where plain base64 has "+" and "/".
    const auto payload = decodeBase64(parts.at(1), Base64Variant::Url);
    if (!payload)
        throw ClientError(QStringLiteral("The token payload is not base64url"));
    const auto json = parseJson(*payload);
    if (!json)
        throw ClientError(QStringLiteral("The token payload is not JSON"));
    // JSON that is not an object becomes an empty one here, so it ends in the same error as a
    // missing "sub".
    const QJsonValue sub = json->toObject().value(QLatin1String("sub"));
    if (!sub.isString())
        throw ClientError(QStringLiteral("Invalid token"));
    return sub.toString();
}

} // namespace tandry
