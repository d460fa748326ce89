#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tandry {

// What the client keeps to stay signed in: the bearer token and the account secret (base64url, no padding).
struct AuthCredentials {
    QString token;
    QString secret;

    bool operator==(const AuthCredentials&) const = default;

    // The stored form, {"token":...,"secret":...} in that order.
    QByteArray toJson() const;
    // Fails (ClientError) when the text is not JSON of that shape.
    static AuthCredentials fromJson(const QByteArray& json);
};

} // namespace tandry
