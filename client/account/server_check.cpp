/*
 * Decides whether a typed address leads to a usable server. checkServer() does the work without
 * any form state: it validates the address, fetches the page and looks for the welcome text, and
 * returns each refusal as a value. ServerForm wraps it for QML: submit() starts run(), which holds
 * the validating flag during the check and ends in either accepted or the error line.
 */
#include "account/server_check.h"

#include "account/account_door.h"
#include "connection/http.h"
#include "connection/server_address.h"

namespace tandry {

bool isWelcomePage(const QByteArray& body) {
    // An exact, case-sensitive byte search anywhere in the body, so the mark may sit inside HTML,
    // but the text without its exclamation mark does not count.
    return body.contains("Welcome to Tandry Server!") || body.contains("Welcome to Sunvel Server!");
}

QCoro::Task<ServerCheck> checkServer(QNetworkAccessManager* network, QString url) {
    const QString address = url.trimmed();
    const ServerUrlValidation validation = validateServerUrl(address);
    // Returns before a request is built. This is the one refusal that fills errorText as well as
    // errorKey.
    if (!validation.valid)
        co_return ServerCheck{false, QStringLiteral("errors.invalidFormat"), validation.error};
    HttpRequest request;
    request.url = QUrl(address);
    request.headers = {{"Accept", "text/plain"}};
    try {
        const HttpResponse response = co_await sendHttp(network, request);
        if (!response.ok())
            co_return ServerCheck{false, QStringLiteral("server.serverReturnedError"), {}};
        if (!isWelcomePage(response.body))
            co_return ServerCheck{false, QStringLiteral("server.notValidTandryServer"), {}};
    } catch (const std::exception&) {
        co_return ServerCheck{false, QStringLiteral("server.failedToConnectToServer"), {}};
    }
    co_return ServerCheck{true, {}, {}};
}

ServerForm::ServerForm(QObject* parent)
    : QObject(parent) {
}

ServerForm::~ServerForm() {
    m_life.end();
}

QObject* ServerForm::door() const {
    return m_door.data();
}

void ServerForm::setDoor(QObject* door) {
    AccountDoor* found = accountDoorOf(door);
    if (found == m_door)
        return;
    m_door = found;
    emit doorChanged();
}

// Key and text change together under one signal, and setting the same pair again emits nothing.
void ServerForm::setError(QString key, QString text) {
    if (key == m_errorKey && text == m_errorText)
        return;
    m_errorKey = std::move(key);
    m_errorText = std::move(text);
    emit errorChanged();
}

void ServerForm::clearError() {
    setError({}, {});
}

void ServerForm::submit(const QString& url) {
    if (m_validating)
        return;
    if (url.trimmed().isEmpty()) {
        emit blank();
        return;
    }
    run(url);
}

QCoro::Task<> ServerForm::run(QString url) {
    const LifeGuard::Token life = m_life.token();
    setError({}, {});
    m_validating = true;
    emit validatingChanged();
    // The starting verdict is a failure, so a form without a door reports the server as
    // unreachable.
    ServerCheck check{false, QStringLiteral("server.failedToConnectToServer"), {}};
    if (m_door) {
        QCoro::Task<ServerCheck> checking = checkServer(m_door->network(), url);
        check = co_await whileAlive(life, std::move(checking));
    }
    // Lowered before the result is published, so a handler of accepted or errorChanged can submit
    // again.
    m_validating = false;
    emit validatingChanged();
    if (!check.usable) {
        setError(check.errorKey, check.errorText);
        co_return;
    }
    // Trimmed just as checkServer() trims it, so the accepted address is the one that was checked.
    emit accepted(url.trimmed());
}

} // namespace tandry
