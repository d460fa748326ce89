// The root's account door: signing in with credentials handed over by another device or typed by the user,
// changing the server, and signing out.

#include "account/account_door.h"
#include "account/sign_out_loss.h"
#include "app/agents_wiring.h"
#include "app/client_root.h"
#include "cards/attachment_files.h"
#include "connection/api_socket.h"
#include "connection/log.h"
#include "connection/server_address.h"
#include "encryption/encryption.h"
#include "keyvalue/key_value_document.h"
#include "keyvalue/key_value_folder.h"
#include "machines/task_links.h"
#include "rooms/models/link_preview.h"
#include "rooms/rooms_client.h"
#include "rooms/rooms_sync_marks.h"
#include "siribridge/siri_bridge.h"
#include "siribridge/siri_snapshot.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "store/typed_drafts.h"
#include "sync/message_outbox.h"
#include "sync/sync.h"
#include "tasks/hand_off.h"
#include "voice/voice_runtime.h"

#include <QDir>
#include <QPointer>
#include <stdexcept>

namespace tandry::shell {

void ClientRoot::makeAccountDoor() {
    AccountDoor::Dependencies door;
    door.network = &m_network;
    door.serverUrl = [this] {
        return m_server->getServerUrl();
    };
    door.signIn = [this](AuthCredentials credentials) {
        return signInWith(std::move(credentials));
    };
    door.credentials = [this]() -> std::optional<AuthCredentials> {
        return m_signedIn && m_sync ? m_sync->credentials() : std::nullopt;
    };
    door.contentPublicKey = [this] {
        return m_signedIn && m_sync && m_sync->encryption() ? m_sync->encryption()->contentDataKey()
                                                            : QByteArray();
    };
    door.usingCustomServer = [this] {
        return m_server->isUsingCustomServer();
    };
    door.changesServer = [this](const QString& url) {
        return m_server->wouldChange(url);
    };
    m_account = std::make_unique<AccountDoor>(std::move(door));
    connect(this, &ClientRoot::accountChanged, m_account.get(), &AccountDoor::notifySignedInChanged);
}

QObject* ClientRoot::accountObject() const {
    return m_account.get();
}

QCoro::Task<> ClientRoot::signInWith(AuthCredentials credentials) {
    // A start-up still running could start the engine for the stored account; a signed-in root or one that
    // is signing out takes no other account.
    if (m_signedIn || m_signingOut || starting() || !m_sync || m_sync->isStarted())
        throw std::runtime_error("this client cannot sign in now");
    QPointer<ClientRoot> guard(this);
    const bool stored = co_await m_tokens->setCredentials(credentials);
    if (!guard || m_signingOut || !m_sync)
        co_return; // signed out meanwhile: the sign-out removes what was stored
    if (!stored)
        throw std::runtime_error("Failed to save credentials");
    co_await m_sync->create(credentials);
    if (!guard || m_signingOut)
        co_return;
    if (!m_sync || !m_sync->encryption() || m_sync->getAuthToken() != credentials.token)
        throw std::runtime_error("the sync engine did not start for this account");
    m_signedIn = true;
    m_analytics->identify(m_sync->anonID());
    emit accountChanged();
    // Home shows the main view now; whatever screen signed in goes away.
    m_navigator.popToHome();
}

void ClientRoot::signOut() {
    if (m_signingOut)
        return;
    m_signingOut = true;
    emit accountChanged();
    emit reloadRequested(true);
}

QString ClientRoot::signOutWarning() const {
    if (!m_signedIn || !m_sync)
        return {};
    const int unsent = int(MessageOutbox(m_outbox.get()).load().size());
    // The reply boxes' drafts as kept on this device, also those of sessions not listed yet.
    const int drafts = m_persistence ? int(m_persistence->loadSessionDrafts().size()) : 0;
    const bool roomsUnsynced = !rooms::unsyncedRoomsDocuments(*m_keyValues).isEmpty();
    // Task changes not yet on the server count with the edits not saved.
    const int unsavedEdits = int(typedDraftKeys(m_sync->anonID()).size()) + int(m_taskOutbox->keys().size());
    return signOutLossText(unsent, unsavedEdits, drafts, roomsUnsynced);
}

void ClientRoot::changeServer(const QString& url) {
    if (m_signingOut || !m_server->wouldChange(url))
        return;
    m_server->setServerUrl(url.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(url));
    // The engine, the channel and the REST clients were made for the old address: a reload makes them anew.
    // Signed in, the reload is a sign-out, so that this account's token never reaches the other server.
    if (m_signedIn || (m_sync && m_sync->isStarted()))
        signOut();
    else
        emit reloadRequested(false);
}

void ClientRoot::reload() {
    if (!m_signingOut)
        emit reloadRequested(false);
}

void ClientRoot::stopServices() {
    m_siriBridge.reset();
    // Voice and the agents hold the store, the engine and Rooms: they end first. The microphone and any
    // read-out stop with them.
    if (m_voice) {
        m_voice->stop();
        m_voice->stopReading();
    }
    m_voice.reset();
    m_agents.reset();
    if (m_rooms)
        m_rooms->stop(); // its pulls, pushes and the activity poller
    m_rooms.reset();
    if (m_sync)
        removeTaskLinker(*m_sync);
    m_sync.reset(); // ends every runner and aborts its calls in flight; wipes its keys
    m_socket.reset();
}

void ClientRoot::rewriteSiriSnapshotSignedOut() {
    if (!m_siriWriter)
        return;
    // No token, no content key and no sessions (each carries its data key): only where the server is.
    SiriState signedOut;
    signedOut.serverUrl = m_server->getServerUrl();
    if (const auto error = m_siriWriter(signedOut.toJson()))
        m_log->log(QStringLiteral("sign-out: the Siri snapshot could not be rewritten: ") + *error);
}

QCoro::Task<> ClientRoot::signOutNow() {
    m_signingOut = true;
    QPointer<ClientRoot> guard(this);
    m_analytics->capture(QStringLiteral("logout"));
    m_analytics->reset();
    stopServices();
    m_signedIn = false;
    // The credentials go first: a sign-out cut short (a crash, the power) leaves this device signed out with
    // what remains, never signed in with its documents gone.
    const bool removed = co_await m_tokens->removeCredentials();
    if (!guard)
        co_return;
    if (!removed)
        m_log->log(QStringLiteral("sign-out: the stored credentials could not be removed"));
    co_await removeWhatTheAccountLeft();
    if (!guard)
        co_return;
    m_status->setConnectionStatus(QStringLiteral("signed out"));
}

QCoro::Task<> ClientRoot::removeWhatTheAccountLeft() {
    QPointer<ClientRoot> guard(this);
    // The local documents: settings, profile, drafts, Rooms and the rest of the page's store, and the
    // messages and task changes not yet sent (the screens said what would be lost before asking to sign
    // out), with the copies of them once set aside unreadable.
    setTypedDraftStore(nullptr);
    for (KeyValueStore* store : {m_keyValues.get(), m_taskOutbox.get()}) {
        store->clearAll();
        store->flush();
        if (!store->removeSetAsideCopies())
            m_log->log(QStringLiteral("sign-out: a document set aside could not be removed"));
    }
    m_outbox->clearAll();
    if (!KeyValueDocument(outboxFormerDocument()).removeAsideCopies())
        m_log->log(QStringLiteral("sign-out: a document set aside could not be removed"));
    rewriteSiriSnapshotSignedOut();
    // Decrypted attachment copies: this instance's, and those every instance once kept in one shared folder.
    for (const QString& folder : {attachmentFolder(), sharedAttachmentFolder()})
        if (!QDir(folder).removeRecursively())
            m_log->log(QStringLiteral("sign-out: attachment copies could not be removed"));
    // What the program keeps in memory for the whole run: link previews and hand-offs between screens.
    rooms::LinkPreview::clearCache();
    clearTempData();
    AgentsWiring secrets;
    secrets.dataDir = m_dataDir;
    secrets.keychainService = m_keychainService;
    secrets.fileOnly = m_secretsInFiles;
    secrets.keychain = m_keychain;
    const bool tokenRemoved = co_await agents::AgentsClient::forgetGatewayToken(agentSecretsOf(secrets));
    if (!guard)
        co_return;
    if (!tokenRemoved)
        m_log->log(QStringLiteral("sign-out: the gateway token could not be removed"));
}

} // namespace tandry::shell
