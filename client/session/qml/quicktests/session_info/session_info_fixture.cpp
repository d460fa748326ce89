/*
 * Prepares the data behind the session info, join and recent-sessions screens, all of it in the
 * constructor. The recent-sessions store comes first and is filled by hand, without a server. If
 * m_standIn is available, two accounts follow: sessions are created through control calls, both
 * clients connect, the owner shares one session and the guest joins it by the link. m_ready is set
 * only in the last step, so a return on the way leaves it unset by this constructor.
 */
#include "session_info_fixture.h"

#include "encryption/encryption.h"
#include "sync/share_link.h"
#include "sync/sharing.h"

#include <QDateTime>
#include <QJsonArray>

namespace tandry::testing {

namespace {

// One time serves as created, updated and active time. Without a summary the key is left out
// rather than stored empty, as for h4.
Session pastSession(const QString& id, qint64 updatedAt, const QString& path, const QString& flavor,
                    const QString& summary = {}) {
    Session s;
    s.record = QJsonObject{{"id", id},
                           {"updatedAt", double(updatedAt)},
                           {"createdAt", double(updatedAt)},
                           {"activeAt", double(updatedAt)}};
    QJsonObject metadata{{"path", path}, {"host", "studio"}, {"flavor", flavor}, {"homeDir", "/home/ada"}};
    if (!summary.isEmpty())
        metadata.insert("summary", QJsonObject{{"text", summary}, {"updatedAt", double(updatedAt)}});
    s.metadata = metadata;
    return s;
}

} // namespace

SessionInfoFixture::SessionInfoFixture() {
    // The recent-sessions screen's store: sessions over a week, two of them around last midnight.
    m_historyValues = std::make_unique<KeyValueStore>(m_historyDir.path(), "default");
    // Built from the bottom up, values, then persistence, then store, because each layer is handed
    // the one before it.
    m_historyPersistence = std::make_unique<Persistence>(*m_historyValues);
    Storage::Hooks hooks;
    hooks.standalone = true;
    m_historyStore = std::make_unique<Storage>(*m_historyPersistence, hooks);
    const QDateTime midnight(QDate::currentDate(), QTime(0, 0));
    // Counts from today's local midnight: at(0, 1) is 00:01 today and at(1, 23 * 60 + 59) is 23:59
    // yesterday, two minutes apart but on different days.
    const auto at = [&](int days, int minutes) {
        return midnight.addDays(-days).addSecs(minutes * 60).toMSecsSinceEpoch();
    };
    m_historyStore->applySessions({
        pastSession("h1", at(0, 1), "/home/ada/code/parser", "claude",
                    "Tokenizer keeps whitespace on request"),
        pastSession("h2", at(1, 23 * 60 + 59), "/home/ada/code/parser", "codex", "Benchmark the lexer"),
        pastSession("h3", at(1, 9 * 60), "/home/ada/code/site", "gemini", "Fix the footer on narrow screens"),
        pastSession("h4", at(1, 8 * 60), "/home/ada/notes", "claude"),
        pastSession("h5", at(4, 15 * 60), "/home/ada/code/api", "codex", "Paginate the feed endpoint"),
    });
    m_historyStore->applyReady();
    m_historyRoot = std::make_unique<FixtureClient>(nullptr, m_historyStore.get());

    // The recent-sessions client above is complete by now and works without the accounts that
    // follow.
    if (!m_standIn.available())
        return;
    m_owner = std::make_unique<SyncHarness>(m_standIn, m_standIn.createAccount());
    m_guest = std::make_unique<SyncHarness>(m_standIn, m_standIn.createAccount());
    m_guestAccountId = m_guest->account.id;
    // The owner has a first and a last name, the guest only a first name, so both forms occur.
    m_owner->control("PUT", "/profile", QJsonObject{{"firstName", "Ada"}, {"lastName", "Lovelace"}});
    m_guest->control("PUT", "/profile", QJsonObject{{"firstName", "Bo"}});
    const QJsonObject metadata{{"flavor", "claude"},
                               {"claudeSessionId", "5d2e1b7c-0f7e-4c55-a0e2-9d1b3c6f7a10"},
                               {"version", "0.9.2"},
                               {"os", "darwin"},
                               {"hostPid", 48211},
                               {"host", "ada-studio"},
                               {"summary", QJsonObject{{"text", "Parser options"}, {"updatedAt", 1}}}};
    const QJsonObject agentState{
        {"controlledByUser", false},
        {"requests", QJsonObject{{"r1", QJsonObject{{"tool", "Bash"}, {"arguments", QJsonObject{}}}}}}};
    m_sessionId = m_owner
                      ->control("POST", "/sessions",
                                QJsonObject{{"metadata", metadata}, {"agentState", agentState}})["id"]
                      .toString();
    m_legacyId = m_owner->control("POST", "/sessions", QJsonObject{{"legacy", true}})["id"].toString();
    m_idleId =
        m_owner
            ->control("POST", "/sessions",
                      QJsonObject{{"active", false}, {"metadata", QJsonObject{{"flavor", "codex"}}}})["id"]
            .toString();
    // The sessions were created before either client connected and have to reach the owner's store
    // by sync. This waits up to 20 seconds for the one created last; on a timeout neither the
    // owner's nor the guest's client root is made.
    if (!m_owner->restoreConnected() || !m_guest->restoreConnected() ||
        !QTest::qWaitFor([this] { return m_owner->storage->session(m_idleId) != nullptr; }, 20000))
        return;
    try {
        const QJsonObject share = await(sessionShareCreate(*m_owner->sync, m_sessionId));
        const auto key = m_owner->sync->encryption()->getSessionDataKey(m_sessionId);
        const QString link = buildSessionShareLink(share.value("token").toString(), key->toByteArray());
        // Building the link and parsing it again lets the guest join with the token and key just
        // as a link carries them.
        const auto parsed = parseSessionShareLink(link);
        await(sessionShareJoin(*m_guest->sync, parsed->token, parsed->key));
        // The shape joinLinkFromAddress() reads from a route: the token as `t`, and the key inside
        // a fragment that starts with "k=".
        m_linkAddress = QVariantMap{{"t", parsed->token}, {"fragment", "k=" + parsed->key}};
    } catch (const std::exception& error) {
        qWarning("Sharing failed: %s", error.what());
        return;
    }
    m_ownerRoot = std::make_unique<FixtureClient>(m_owner->sync.get(), m_owner->storage.get());
    m_guestRoot = std::make_unique<FixtureClient>(m_guest->sync.get(), m_guest->storage.get());
    // Ready means that the guest's own store holds the shared session, not merely that the join
    // call returned.
    m_ready = m_guest->storage->session(m_sessionId) != nullptr;
}

SessionInfoFixture::~SessionInfoFixture() = default;

} // namespace tandry::testing
