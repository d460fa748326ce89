#include "standin.h"

#include "connection/http.h"
#include "encryption/encoding.h"
#include "encryption/json.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>

namespace tandry::testing {

StandIn::StandIn()
    : m_infoPath(qEnvironmentVariable("TANDRY_STANDIN_INFO")) {
    QFile info(m_infoPath);
    // An unreadable file leaves both addresses empty, which is how available() reports false.
    if (!info.open(QIODevice::ReadOnly))
        return;
    const QJsonObject object = QJsonDocument::fromJson(info.readAll()).object();
    m_url = object.value("url").toString();
    m_control = object.value("control").toString();
}

QString StandIn::missingReason() const {
    const QString where = m_infoPath.isEmpty()
                              ? QStringLiteral("TANDRY_STANDIN_INFO is not set")
                              : QStringLiteral("its address file %1 cannot be read").arg(m_infoPath);
    return QStringLiteral(
               "the stand-in server is not running (%1): run this test through ctest, which starts "
               "one, or start `node testing/server/src/main.js --info FILE` and set "
               "TANDRY_STANDIN_INFO=FILE")
        .arg(where);
}

QJsonValue StandIn::control(const QByteArray& method, const QString& path, const QJsonValue& body) {
    HttpRequest request;
    request.method = method;
    request.url = QUrl(m_control + path);
    // Null or undefined means no body, but an empty object is still sent, as createAccount() does
    // by default.
    if (!body.isNull() && !body.isUndefined()) {
        request.headers = {{"Content-Type", "application/json"}};
        request.body = toJson(body);
    }
    // Waiting spins a nested event loop, so other pending slots can run before this returns.
    const HttpResponse response = QCoro::waitFor(sendHttp(&m_network, request));
    m_lastStatus = response.status;
    return response.json().value_or(QJsonValue(QJsonValue::Undefined));
}

StandIn::Account StandIn::createAccount(const QJsonObject& options) {
    // An answer that is not an object becomes an empty one, so a failed call yields an account
    // with empty fields; lastControlStatus() tells why.
    const QJsonObject answer = control("POST", "/control/accounts", options).toObject();
    Account account;
    account.id = answer.value("accountId").toString();
    account.token = answer.value("token").toString();
    account.secret = answer.value("secret").toString();
    // The secret uses the URL alphabet, unlike the public key below; undecodable text gives empty
    // bytes.
    account.secretBytes = decodeBase64(account.secret, Base64Variant::Url).value_or(QByteArray());
    account.contentPublicKey =
        decodeBase64(answer.value("contentPublicKey").toString()).value_or(QByteArray());
    return account;
}

} // namespace tandry::testing
