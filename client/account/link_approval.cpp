/*
 * Approves link requests from a signed-in device and extracts terminal keys from routes. A
 * LinkApprover, built on demand from the door's credentials, does the exchange; this class turns
 * its results into signals and remembers what the user was shown. For a terminal, runLookUp()
 * records the key and what accepting it gives, and processAuthUrl() relies on that record before
 * it agrees to hand over the secret. Account links need no look-up and go straight to run().
 */
#include "account/link_approval.h"

#include "account/account_door.h"
#include "encryption/encoding.h"
#include "text/translations.h"

#include <QUrlQuery>

namespace tandry {

// Cuts at the first "&", then at the first "=": "?KEY&a=1" gives "KEY", and so does "KEY=".
QString terminalKeyFromQuery(const QString& query) {
    QString text = query.startsWith(QLatin1Char('?')) ? query.mid(1) : query;
    const QString first = text.section(QLatin1Char('&'), 0, 0);
    return first.section(QLatin1Char('='), 0, 0);
}

// "#key=abc" gives "abc", while "#abc" gives an empty string because the name is required.
QString terminalKeyFromFragment(const QString& fragment) {
    const QString text = fragment.startsWith(QLatin1Char('#')) ? fragment.mid(1) : fragment;
    return text.startsWith(QLatin1String("key=")) ? text.mid(4) : QString();
}

QString terminalKeyFromParams(const QVariantMap& params) {
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        // The fragment is skipped even when empty, or its name would be taken for a key. The map
        // is sorted by name, so of several items without a value the first in that order wins.
        if (it.key() != QLatin1String("fragment") && it.value().toString().isEmpty())
            return it.key();
    }
    return {};
}

LinkApproval::LinkApproval(QObject* parent)
    : QObject(parent) {
}

LinkApproval::~LinkApproval() {
    m_life.end();
}

QObject* LinkApproval::door() const {
    return m_door.data();
}

void LinkApproval::setDoor(QObject* door) {
    AccountDoor* found = accountDoorOf(door);
    if (found == m_door)
        return;
    m_door = found;
    m_approver.reset(); // made again from the new door's credentials
    emit doorChanged();
}

void LinkApproval::setKind(Kind kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_approver.reset();
    emit kindChanged();
}

// Null without a door, without credentials or when the stored secret does not decode. A null
// result is not kept, so a later call tries again; a built approver is kept until the door or the
// kind changes.
LinkApprover* LinkApproval::approver() {
    if (m_approver)
        return m_approver.get();
    if (!m_door)
        return nullptr;
    const auto credentials = m_door->credentials();
    if (!credentials)
        return nullptr;
    auto secret = decodeBase64(credentials->secret, Base64Variant::Url);
    if (!secret)
        return nullptr;
    LinkApprover::Alert showAlert = [this](const QString& title, const QString& message,
                                           std::function<void()> onOk) {
        // Each alert replaces the handler of the one before, so acknowledge() acts for the latest
        // alert only.
        m_pendingOk = std::move(onOk);
        emit alert(title, message, title == QLatin1String("Success"));
    };
    LinkApprover::Callbacks callbacks;
    callbacks.onSuccess = [this] {
        emit succeeded();
    };
    m_approver = std::make_unique<LinkApprover>(
        m_kind == Kind::Account ? LinkApprover::Kind::Account : LinkApprover::Kind::Terminal,
        m_door->linkServer(), credentials->token, SecureBytes::takeOver(*secret), m_door->contentPublicKey(),
        std::move(showAlert), std::move(callbacks));
    connect(m_approver.get(), &LinkApprover::isLoadingChanged, this, &LinkApproval::isLoadingChanged);
    return m_approver.get();
}

void LinkApproval::setRequest(Request request) {
    if (request == m_request)
        return;
    m_request = request;
    emit requestChanged();
}

void LinkApproval::lookUp(const QString& key) {
    runLookUp(key);
}

// The key is taken by value because the coroutine outlives the caller's reference once it
// suspends.
QCoro::Task<> LinkApproval::runLookUp(QString key) {
    const LifeGuard::Token life = m_life.token();
    const int lookUp = ++m_lookUps;
    m_lookedUpKey = key;
    // Leaving FullAccess here also withdraws the consent that processAuthUrl() would read from an
    // earlier look-up.
    setRequest(Request::Checking);
    LinkApprover* approving = approver();
    const auto publicKey = decodeBase64(key, Base64Variant::Url);
    if (!approving || !publicKey || publicKey->size() != 32) {
        setRequest(Request::Failed);
        co_return;
    }
    Request found = Request::Failed;
    try {
        QCoro::Task<TerminalRequest> looking = approving->lookUpTerminal(*publicKey);
        const TerminalRequest request = co_await whileAlive(life, std::move(looking));
        // The secret is asked about first, so a request that wants it is shown as FullAccess and
        // not as merely Pending.
        found = request.wantsSecret()                        ? Request::FullAccess
                : request.status == QLatin1String("pending") ? Request::Pending
                                                             : Request::Answered;
    } catch (const OwnerGone&) {
        // With the owner gone, the code below would touch destroyed members, so this one must
        // leave the coroutine.
        throw;
    } catch (const std::exception&) {
        found = Request::Failed;
    }
    // With look-ups 1 and 2 under way, an answer to 1 finds m_lookUps at 2 and is dropped,
    // whichever arrives first.
    if (lookUp == m_lookUps)
        setRequest(found);
}

void LinkApproval::processAuthUrl(const QString& link) {
    if (m_kind == Kind::Terminal) {
        if (LinkApprover* approving = approver()) {
            const QString key = link.mid(kTerminalLinkPrefix.size());
            // Both parts matter: full access shown for key A is no consent for a link with key B.
            // In that case an empty array is passed instead of the key.
            const bool shownFullAccess = m_request == Request::FullAccess && key == m_lookedUpKey;
            approving->agreeToHandOverSecret(
                shownFullAccess ? decodeBase64(key, Base64Variant::Url).value_or(QByteArray())
                                : QByteArray());
        }
    }
    run(link);
}

bool LinkApproval::offerScannedCode(const QString& code) {
    if (!code.startsWith(prefix()))
        return false;
    if (m_kind == Kind::Terminal)
        emit terminalScanned(code.mid(prefix().size()));
    else
        run(code);
    return true;
}

QCoro::Task<> LinkApproval::run(QString link) {
    const LifeGuard::Token life = m_life.token();
    LinkApprover* approving = approver();
    if (!approving) {
        emit alert(t(QStringLiteral("common.error")),
                   t(m_kind == Kind::Account ? QStringLiteral("modals.failedToLinkDevice")
                                             : QStringLiteral("modals.failedToConnectTerminal")),
                   false);
        emit finished(false);
        co_return;
    }
    QCoro::Task<bool> processing = approving->processAuthUrl(link);
    const bool sent = co_await whileAlive(life, std::move(processing));
    emit finished(sent);
}

void LinkApproval::acknowledge() {
    // The handler is moved out before it runs, so a second OK does nothing and a handler that
    // raises a new alert keeps that alert's own handler.
    if (auto ok = std::exchange(m_pendingOk, {}))
        ok();
}

void LinkApproval::reportNoCamera() {
    emit alert(t(QStringLiteral("common.error")),
               t(m_kind == Kind::Account
                     ? QStringLiteral("modals.cameraPermissionsRequiredToScanQr")
                     : QStringLiteral("modals.cameraPermissionsRequiredToConnectTerminal")),
               false);
}

} // namespace tandry
