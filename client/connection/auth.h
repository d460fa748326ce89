#pragma once

#include "encryption/secure_bytes.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

class QNetworkAccessManager;

namespace tandry {

struct AuthChallenge {
    QByteArray challenge; // 32 random bytes
    QByteArray signature; // 64 bytes, Ed25519 over the challenge
    QByteArray publicKey; // 32 bytes, seeded by the account secret
};

// Signs a fresh challenge with the Ed25519 key that the 32-byte account secret seeds. Fails on any other
// length.
AuthChallenge authChallenge(QByteArrayView secret);

// One POST /v1/auth with a signed challenge. Returns the answer's `token`, or nullopt when the answer has
// none; fails on a network failure or a status outside 200 to 299. Never retried.
QCoro::Task<std::optional<QString>> authGetToken(QNetworkAccessManager* network, QString serverAddress,
                                                 SecureBytes secret);
QCoro::Task<std::optional<QString>> authGetToken(QNetworkAccessManager* network, QString serverAddress,
                                                 QByteArray secret);

// The account id: the `sub` text of the token's middle part. Fails with "Invalid token" when there is none.
QString parseToken(const QString& token);

} // namespace tandry
