/*
 * Turns the token and the secret into the JSON text that is stored and back, refusing text from
 * which both cannot be read.
 */
#include "connection/auth_credentials.h"

#include "connection/tandry_error.h"
#include "encryption/json.h"

#include <QJsonObject>

namespace tandry {

QByteArray AuthCredentials::toJson() const {
    // Written by hand to keep the members in the order {token, secret}.
    return "{\"token\":" + tandry::toJson(token) + ",\"secret\":" + tandry::toJson(secret) + "}";
}

AuthCredentials AuthCredentials::fromJson(const QByteArray& json) {
    const auto value = parseJson(json);
    if (!value || !value->isObject())
        throw ClientError(QStringLiteral("Stored credentials are not valid JSON"));
    const QJsonObject object = value->toObject();
    const QJsonValue token = object.value(QLatin1String("token"));
    const QJsonValue secret = object.value(QLatin1String("secret"));
    // A missing member reads as undefined and fails here just as a number would: {"token":"a"} is
    // incomplete, while empty strings and extra members pass.
    if (!token.isString() || !secret.isString())
        throw ClientError(QStringLiteral("Stored credentials are incomplete"));
    return {token.toString(), secret.toString()};
}

} // namespace tandry
