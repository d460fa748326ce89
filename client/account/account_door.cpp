/*
 * Answers account questions and signs in through the callbacks given at construction, with a fixed
 * fallback for each optional callback that is not set.
 */
#include "account/account_door.h"

#include <stdexcept>

namespace tandry {

AccountDoor::AccountDoor(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies)) {
}

LinkServer AccountDoor::linkServer() const {
    return LinkServer{m_deps.network, m_deps.serverUrl};
}

std::optional<AuthCredentials> AccountDoor::credentials() const {
    return m_deps.credentials ? m_deps.credentials() : std::nullopt;
}

QString AccountDoor::customServerUrl() const {
    return m_deps.usingCustomServer && m_deps.usingCustomServer() ? serverUrl() : QString();
}

bool AccountDoor::changesServer(const QString& url) const {
    // With no callback to ask, every address counts as a change, even the current one.
    return !m_deps.changesServer || m_deps.changesServer(url);
}

QByteArray AccountDoor::contentPublicKey() const {
    return m_deps.contentPublicKey ? m_deps.contentPublicKey() : QByteArray();
}

QCoro::Task<> AccountDoor::signIn(QString token, QString secret) {
    // Thrown inside the coroutine, so the caller meets it when awaiting the task, not at the call.
    if (!m_deps.signIn)
        throw std::runtime_error("signing in is not possible here");
    // Lives in the coroutine frame, so it outlasts the awaited sign-in even if the callback keeps
    // only a reference.
    const AuthCredentials credentials{std::move(token), std::move(secret)};
    QCoro::Task<> signingIn = m_deps.signIn(credentials);
    co_await std::move(signingIn);
}

AccountDoor* accountDoorOf(QObject* object) {
    if (auto* door = qobject_cast<AccountDoor*>(object))
        return door;
    // A null object, a missing property or one holding another type all give null.
    return object ? qobject_cast<AccountDoor*>(object->property("account").value<QObject*>()) : nullptr;
}

} // namespace tandry
