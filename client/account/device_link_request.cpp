/*
 * Links this device to an account: run() makes a key pair, registers it with the server, waits for
 * a signed-in device to answer and passes the received token and secret to the door's signIn().
 * The steps are one coroutine that awaits through the life token, and after registering and after
 * the wait it checks again that nobody cancelled and that the door still exists. State changes go
 * through setState(), whose signal also announces the link.
 */
#include "account/device_link_request.h"

#include "account/account_door.h"
#include "connection/device_link.h"
#include "encryption/encoding.h"

namespace tandry {

DeviceLinkRequest::DeviceLinkRequest(QObject* parent)
    : QObject(parent) {
}

DeviceLinkRequest::~DeviceLinkRequest() {
    m_cancelled = true;
    // Ended in the destructor's body, while the members still exist, because a suspended run()
    // refers to them.
    m_life.end();
}

QObject* DeviceLinkRequest::door() const {
    return m_door.data();
}

void DeviceLinkRequest::setDoor(QObject* door) {
    AccountDoor* found = accountDoorOf(door);
    if (found == m_door)
        return;
    m_door = found;
    emit doorChanged();
}

void DeviceLinkRequest::setState(State state) {
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void DeviceLinkRequest::start() {
    if (m_state == State::Registering || m_state == State::Waiting || m_state == State::SignedIn)
        return;
    m_cancelled = false;
    run();
}

void DeviceLinkRequest::cancel() {
    m_cancelled = true;
}

QCoro::Task<> DeviceLinkRequest::run() {
    const LifeGuard::Token life = m_life.token();
    const QPointer<AccountDoor> door = m_door;
    // A cancelled run still ends in Failed, which lets start() begin another one, but it raises no
    // alert.
    const auto fail = [this] {
        setState(State::Failed);
        if (!m_cancelled)
            emit failed(QStringLiteral("common.error"), QStringLiteral("errors.authenticationFailed"));
    };
    if (!door) {
        fail();
        co_return;
    }
    // A fresh pair for every visit, kept only in memory.
    m_keyPair = generateAuthKeyPair();
    // Set before the state changes, since stateChanged also announces the link; link() keeps it
    // hidden until Waiting.
    m_link = accountLink(m_keyPair->publicKey);
    setState(State::Registering);
    const LinkServer server = door->linkServer();
    const BoxKeyPair keyPair = *m_keyPair;
    QCoro::Task<bool> registering = authQRStart(server, keyPair);
    const bool registered = co_await whileAlive(life, std::move(registering));
    if (!registered || m_cancelled || !door) {
        fail();
        co_return;
    }
    setState(State::Waiting);

    QRWaitOptions options;
    // Carries a cancel() made during the wait into the polling. The flag is tested again below,
    // for a cancel that arrives together with the answer.
    options.shouldCancel = [this] {
        return m_cancelled;
    };
    options.owner = life;
    if (m_delay)
        options.delay = m_delay;
    QCoro::Task<std::optional<LinkedAccount>> waiting = authQRWait(server, keyPair, options);
    const std::optional<LinkedAccount> linked = co_await whileAlive(life, std::move(waiting));
    if (!linked || m_cancelled || !door) {
        fail();
        co_return;
    }
    try {
        // Named first: gcc 12 can destroy a temporary inside a co_await expression twice.
        const QString token = linked->token;
        const QString secret = encodeBase64(linked->secret.view(), Base64Variant::Url);
        QCoro::Task<> signingIn = door->signIn(token, secret);
        co_await whileAlive(life, std::move(signingIn));
    } catch (const std::exception&) {
        fail();
        co_return;
    }
    setState(State::SignedIn);
    emit signedIn();
}

} // namespace tandry
