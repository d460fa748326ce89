// Sharing a session from its info screen's model and joining it from a second account's join screen model,
// against the stand-in server over real sockets; leaving, removing a member, revoking, archiving, deleting.
#include "session/join_session_model.h"
#include "session/session_info_model.h"
#include "sync/share_link.h"
#include "sync_harness.h"

#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "sync/sharing.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {

// Collects row keys in the order of the model's groups. With no `groupKey` it takes the rows of
// every group. A group that is missing gives the same empty list as a group without rows, so an
// isEmpty check covers both.
QStringList rowKeys(const SessionInfoModel& model, const QString& groupKey = {}) {
    QStringList keys;
    for (const QVariant& group : model.groups()) {
        const QVariantMap map = group.toMap();
        if (!groupKey.isEmpty() && map.value("key").toString() != groupKey)
            continue;
        for (const QVariant& row : map.value("rows").toList())
            keys << row.toMap().value("key").toString();
    }
    return keys;
}

// Searches all groups and returns the first row with that key. Without a match the map is empty,
// so a later `value("title")` reads as an empty string and the comparison fails instead of
// crashing.
QVariantMap rowOf(const SessionInfoModel& model, const QString& key) {
    for (const QVariant& group : model.groups())
        for (const QVariant& row : group.toMap().value("rows").toList())
            if (row.toMap().value("key").toString() == key)
                return row.toMap();
    return {};
}

// The action of the dialog's button whose style is `style`.
QString actionOf(const QVariantMap& dialog, const QString& style) {
    // The first button of that style wins; a dialog without one gives an empty action.
    for (const QVariant& button : dialog.value("buttons").toList())
        if (button.toMap().value("style").toString() == style)
            return button.toMap().value("action").toString();
    return {};
}

} // namespace

class SessionInfoSharing : public QObject {
    Q_OBJECT

    StandIn m_standIn;
    std::unique_ptr<SyncHarness> m_owner, m_guest;
    // Each test's own session of the owner's, so that none depends on what an earlier one left.
    QHash<QString, QString> m_sessions;
    // Used by one test each, ownerCreatesALink and deletesAnIdleSession, and so kept apart from
    // `m_sessions`.
    QString m_legacyId, m_idleId;
    // The last text an info model copied, or a link that a test put here itself. It carries over
    // from test to test, so set it before reading it.
    QString m_copied;

    // These must be spelled exactly like the slots: session() looks its id up by the name of the
    // running function, and a name missing here gives an empty id. deletesAnIdleSession is left
    // out because it uses `m_idleId`.
    static inline const QStringList kTests{
        "ownerCreatesALink", "guestJoins",       "ownerRemovesTheMember", "guestLeaves",
        "ownerOpensOwnLink", "refusesAShortKey", "ownerRevokes",          "archivesARunningSession"};

    // The running test's session.
    QString session() const { return m_sessions.value(QString::fromLatin1(QTest::currentTestFunction())); }

    // A share link of `sessionId` made by the owner, as the info screen copies it.
    QString linkOf(const QString& sessionId) {
        // The server supplies only the token; the key comes from the owner's own encryption and is
        // joined to it in the link. A session without a data key gives an empty string, although
        // the share has been requested by then.
        const QJsonObject share = await(sessionShareCreate(*m_owner->sync, sessionId, "collaborator"));
        const auto key = m_owner->sync->encryption()->getSessionDataKey(sessionId);
        return key ? buildSessionShareLink(share.value("token").toString(), key->view()) : QString();
    }

    // The guest a member of `sessionId` through its link, with the session in the guest's store.
    bool joined(const QString& link, const QString& sessionId) {
        // Joins through the sync call rather than JoinSessionModel, so the tests for removing and
        // leaving don't depend on the join screen. It then waits up to 10 seconds for the session
        // to reach the guest's store, and returns false if it doesn't.
        const auto parsed = parseSessionShareLink(link);
        await(sessionShareJoin(*m_guest->sync, parsed->token, parsed->key));
        return QTest::qWaitFor([&] { return m_guest->storage->session(sessionId) != nullptr; }, 10000);
    }

    // A lambda takes the place of the clipboard: it keeps the text in `m_copied` and returns true.
    // It captures `this`, so the model must not outlive the test object.
    std::unique_ptr<SessionInfoModel> infoFor(SyncHarness& client, const QString& sessionId) {
        auto model = std::make_unique<SessionInfoModel>();
        model->setCopyText([this](const QString& text) {
            m_copied = text;
            return true;
        });
        model->setSync(client.sync.get());
        model->setSessionId(sessionId);
        return model;
    }

private slots:
    void initTestCase() {
        if (!m_standIn.available())
            QSKIP(qPrintable(m_standIn.missingReason()));
        m_owner = std::make_unique<SyncHarness>(m_standIn, m_standIn.createAccount());
        m_guest = std::make_unique<SyncHarness>(m_standIn, m_standIn.createAccount());
        m_owner->control("PUT", "/profile", QJsonObject{{"firstName", "Ada"}, {"lastName", "Lovelace"}});
        m_guest->control("PUT", "/profile", QJsonObject{{"firstName", "Bo"}});
        // guestJoins reads the flavor back from the guest's store, so the two must agree.
        const QJsonObject metadata{{"flavor", "claude"},
                                   {"claudeSessionId", "5d2e1b7c-0f7e-4c55-a0e2-9d1b3c6f7a10"}};
        for (const QString& test : kTests)
            m_sessions[test] =
                m_owner->control("POST", "/sessions", QJsonObject{{"metadata", metadata}})["id"].toString();
        m_legacyId = m_owner->control("POST", "/sessions", QJsonObject{{"legacy", true}})["id"].toString();
        m_idleId = m_owner->control("POST", "/sessions", QJsonObject{{"active", false}})["id"].toString();
        QVERIFY(m_owner->restoreConnected());
        QVERIFY(m_guest->restoreConnected());
        // The tests build their models straight from the store, without waiting for a session to
        // turn up, so the owner's store has to hold their sessions before the first one starts.
        QVERIFY(QTest::qWaitFor(
            [this] {
                for (const QString& id : m_sessions)
                    if (!m_owner->storage->session(id))
                        return false;
                return m_owner->storage->session(m_idleId) != nullptr;
            },
            20000));
    }

    // Only an owned session with a data key can be shared; the owner creates a link and the clipboard holds
    // it.
    void ownerCreatesALink() {
        // Without a data key there is nothing to put into a link, so both the button and the rest
        // of the sharing group must be absent.
        auto legacy = infoFor(*m_owner, m_legacyId);
        QCOMPARE(legacy->state(), QString("ready"));
        QVERIFY(!rowKeys(*legacy).contains("createLink"));
        QVERIFY(rowKeys(*legacy, "sharing").isEmpty());

        auto info = infoFor(*m_owner, session());
        // The rows for existing links and members depend on the share list, which comes from the
        // server; without this wait the exact comparison below could run before the answer is in.
        QVERIFY(QTest::qWaitFor([&] { return info->shareListLoaded(); }, 10000));
        QCOMPARE(rowKeys(*info, "sharing"), QStringList({"createLink", "notShared"}));
        // This session is running, so it offers archive and not delete. deletesAnIdleSession
        // checks the reverse.
        QVERIFY(rowKeys(*info, "actions").contains("archive"));
        QVERIFY(!rowKeys(*info, "actions").contains("delete"));

        // The spy has to exist before the press, or a signal sent during the press would be
        // missed.
        QSignalSpy dialogs(info.get(), &SessionInfoModel::dialogRequested);
        info->press("createLink");
        // The loading mark must be set before press() returns, as nothing here lets the event loop
        // run.
        QVERIFY(rowOf(*info, "createLink").value("loading").toBool());
        info->press("createLink"); // ignored while the first runs
        QVERIFY(dialogs.wait(10000));
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0][0].toMap().value("title").toString(), QString("Link copied"));
        const auto link = parseSessionShareLink(m_copied);
        QVERIFY(link.has_value());
        QVERIFY(m_copied.startsWith(QString::fromUtf8(kShareLinkOrigin) + "/session/join?t="));
        const auto key = m_owner->sync->encryption()->getSessionDataKey(session());
        // The link carries the owner's session key in URL-safe Base64. If it can't be decoded,
        // value_or gives an empty array, which fails the comparison.
        QCOMPARE(decodeBase64(link->key, Base64Variant::Url).value_or(QByteArray()), key->toByteArray());
        const QStringList sharing = rowKeys(*info, "sharing");
        // The button stays and one link row takes the place of "notShared". Had the second press
        // made a link too, there would be three rows.
        QCOMPARE(sharing.size(), 2);
        QVERIFY(sharing[1].startsWith("link:"));
        QCOMPARE(rowOf(*info, sharing[1]).value("subtitle").toString(),
                 QString("Can view and send messages"));
    }

    // The guest previews the link, joins, and sees the session as shared with them: leave only.
    void guestJoins() {
        const QString sessionId = session();
        m_copied = linkOf(sessionId);
        const auto link = parseSessionShareLink(m_copied);
        QVERIFY(link.has_value());
        JoinSessionModel join;
        join.setSync(m_guest->sync.get());
        // Everything after the '#' is passed on as the fragment: an address ending in "?t=T#X"
        // gives "X". This is the form the real address takes; the tests below pass the key
        // directly as "k".
        const int hash = int(m_copied.indexOf('#'));
        join.setRouteParams(QVariantMap{{"t", link->token}, {"fragment", m_copied.mid(hash + 1)}});
        join.start();
        // start() must enter "checking" before it returns; otherwise the wait below, for any other
        // state, could end at once on the state from before the check.
        QCOMPARE(join.state(), QString("checking"));
        QVERIFY(QTest::qWaitFor([&] { return join.state() != "checking"; }, 10000));
        QCOMPARE(join.state(), QString("preview"));
        QCOMPARE(join.description(), QString("Ada Lovelace shared a session with you."));
        QCOMPARE(join.roleText(), QString("Can view and send messages"));

        QSignalSpy replaced(&join, &JoinSessionModel::replaceRequested);
        join.join();
        QVERIFY(join.busy());
        QVERIFY(replaced.wait(10000));
        QCOMPARE(replaced[0][0].toString(), "/session/" + sessionId);
        // The join returns once the list has been read again: the session is there and opens.
        const Session* shared = m_guest->storage->session(sessionId);
        QVERIFY(shared);
        // Readable metadata, with the flavor set in initTestCase, shows that the guest can open
        // the session's contents and not merely see it listed.
        QVERIFY(shared->metadata.has_value());
        QCOMPARE(shared->metadataText("flavor"), QString("claude"));

        auto info = infoFor(*m_guest, sessionId);
        QCOMPARE(rowKeys(*info, "sharing"), QStringList({"sharedBy", "leave"}));
        QCOMPARE(rowOf(*info, "sharedBy").value("title").toString(), QString("Shared by Ada Lovelace"));
        const QStringList all = rowKeys(*info);
        // Checked over all groups, so an owner's action can't slip through in another one.
        // QVERIFY2 prints the key that should not be there.
        for (const char* absent : {"createLink", "archive", "delete"})
            QVERIFY2(!all.contains(absent), absent);
    }

    // The owner sees the member and removes them: the session leaves the guest's list.
    void ownerRemovesTheMember() {
        const QString sessionId = session();
        // The guest joins before the owner's model is made, so the first share list it loads
        // already has the member.
        QVERIFY(joined(linkOf(sessionId), sessionId));
        auto info = infoFor(*m_owner, sessionId);
        QVERIFY(QTest::qWaitFor([&] { return info->shareListLoaded(); }, 10000));
        const QString memberKey = "member:" + m_guest->account.id;
        QVERIFY(rowKeys(*info, "sharing").contains(memberKey));
        QCOMPARE(rowOf(*info, memberKey).value("title").toString(), QString("Bo"));
        QSignalSpy dialogs(info.get(), &SessionInfoModel::dialogRequested);
        info->press(memberKey);
        // Pressing a member opens the dialog within press(), with no request first, so no wait is
        // needed, unlike for createLink.
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0][0].toMap().value("title").toString(), QString("Bo"));
        info->answer(actionOf(dialogs[0][0].toMap(), "destructive"));
        QVERIFY(QTest::qWaitFor([&] { return !rowKeys(*info, "sharing").contains(memberKey); }, 10000));
        // The guest is a separate client that learns of the removal over its own connection, so it
        // needs a wait of its own after the owner's rows have changed.
        QVERIFY(QTest::qWaitFor([&] { return !m_guest->storage->session(sessionId); }, 10000));
    }

    // The guest joins and leaves from the info screen: gone from the store at once, two screens back.
    void guestLeaves() {
        const QString sessionId = session();
        QVERIFY(joined(linkOf(sessionId), sessionId));
        auto info = infoFor(*m_guest, sessionId);
        QSignalSpy dialogs(info.get(), &SessionInfoModel::dialogRequested);
        QSignalSpy back(info.get(), &SessionInfoModel::backRequested);
        info->press("leave");
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0][0].toMap().value("message").toString(),
                 QString("You will lose access to this session until someone shares it with you again."));
        info->answer(actionOf(dialogs[0][0].toMap(), "destructive"));
        QVERIFY(back.wait(10000));
        QCOMPARE(back[0][0].toInt(), 2);
        // Checked without a wait: the session must already be out of the store when backRequested
        // is sent.
        QVERIFY(!m_guest->storage->session(sessionId));
    }

    // The owner opening their own link lands on the session without joining.
    void ownerOpensOwnLink() {
        const auto link = parseSessionShareLink(linkOf(session()));
        QVERIFY(link.has_value());
        JoinSessionModel join;
        join.setSync(m_owner->sync.get());
        join.setRouteParams(QVariantMap{{"t", link->token}, {"k", link->key}});
        join.start();
        QVERIFY(QTest::qWaitFor([&] { return join.state() == "preview"; }, 10000));
        QSignalSpy replaced(&join, &JoinSessionModel::replaceRequested);
        join.join();
        // Also without a wait: for a session of one's own, join() asks for the navigation before
        // it returns, and `busy` is not left set.
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced[0][0].toString(), "/session/" + session());
        QVERIFY(!join.busy());
    }

    // A key that is not 32 bytes is refused before any request, with the text the user sees.
    void refusesAShortKey() {
        const auto link = parseSessionShareLink(linkOf(session()));
        QVERIFY(link.has_value());
        // 31 bytes in valid Base64, one short of a key, so decoding succeeds and only the length
        // can be the reason for refusing it.
        const QString shortKey = encodeBase64(QByteArray(31, 'k'), Base64Variant::Url);
        JoinSessionModel join;
        join.setSync(m_guest->sync.get());
        join.setRouteParams(QVariantMap{{"t", link->token}, {"k", shortKey}});
        join.start();
        // The token is a real one, so the preview still appears; the key is not judged until
        // join().
        QVERIFY(QTest::qWaitFor([&] { return join.state() == "preview"; }, 10000));
        QSignalSpy dialogs(&join, &JoinSessionModel::dialogRequested);
        join.join();
        QTRY_COMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0][0].toMap().value("message").toString(), QString("Invalid session key in link"));
        QVERIFY(!m_guest->storage->session(session()));
    }

    // A revoked link stops working: the join screen shows the server's reason.
    void ownerRevokes() {
        m_copied = linkOf(session());
        auto info = infoFor(*m_owner, session());
        QVERIFY(QTest::qWaitFor([&] { return info->shareListLoaded(); }, 10000));
        // value(0) gives an empty string when no row matches, which the next line catches.
        const QString linkKey = rowKeys(*info, "sharing").filter("link:").value(0);
        QVERIFY(!linkKey.isEmpty());
        QSignalSpy dialogs(info.get(), &SessionInfoModel::dialogRequested);
        info->press(linkKey);
        const QVariantMap actions = dialogs[0][0].toMap();
        QCOMPARE(actions.value("title").toString(), QString("Share link"));
        info->answer(actionOf(actions, "default")); // copy again
        QCOMPARE(dialogs.last()[0].toMap().value("title").toString(), QString("Link copied"));
        info->press(linkKey); // a dialog takes one answer: ask again to revoke
        // The buttons come from the first dialog's map, since pressing the same row offers the
        // same actions again.
        info->answer(actionOf(actions, "destructive"));
        QVERIFY(QTest::qWaitFor([&] { return rowKeys(*info, "sharing").contains("notShared"); }, 10000));

        // `m_copied` now holds what "copy again" put there, not the link made at the start, so
        // this also shows that the copied text is a complete link.
        const auto link = parseSessionShareLink(m_copied);
        JoinSessionModel join;
        join.setSync(m_guest->sync.get());
        join.setRouteParams(QVariantMap{{"t", link->token}, {"k", link->key}});
        join.start();
        QVERIFY(QTest::qWaitFor([&] { return join.state() != "checking"; }, 10000));
        QCOMPARE(join.state(), QString("invalid"));
        QCOMPARE(join.errorText(), QString("Share link not found"));
    }

    // An idle session offers delete (not archive); deleting leaves the screen on the deleted notice.
    void deletesAnIdleSession() {
        auto info = infoFor(*m_owner, m_idleId);
        QVERIFY(rowKeys(*info, "actions").contains("delete"));
        QVERIFY(!rowKeys(*info, "actions").contains("archive"));
        QSignalSpy dialogs(info.get(), &SessionInfoModel::dialogRequested);
        QSignalSpy back(info.get(), &SessionInfoModel::backRequested);
        info->press("delete");
        info->answer(actionOf(dialogs[0][0].toMap(), "destructive"));
        QVERIFY(QTest::qWaitFor([&] { return info->state() == "deleted"; }, 10000));
        // The screen stays open on its notice, so there must be no request to go back. The single
        // dialog is the confirmation; a failure shown in a dialog would make it two.
        QCOMPARE(back.size(), 0);
        QCOMPARE(dialogs.size(), 1);
    }

    // Archiving a running session stops its agent, deletes it and goes back past the session screen.
    void archivesARunningSession() {
        const QString sessionId = session();
        auto info = infoFor(*m_owner, sessionId);
        QSignalSpy dialogs(info.get(), &SessionInfoModel::dialogRequested);
        QSignalSpy back(info.get(), &SessionInfoModel::backRequested);
        info->press("archive");
        QCOMPARE(
            dialogs[0][0].toMap().value("message").toString(),
            QString(
                "This will permanently delete this session and all its messages. This cannot be undone."));
        info->answer(actionOf(dialogs[0][0].toMap(), "destructive"));
        QVERIFY(back.wait(10000));
        QCOMPARE(back[0][0].toInt(), 2);
        QVERIFY(!m_owner->storage->session(sessionId));
        // The companion's log covers the whole run, and one "killSession" anywhere in it is
        // enough, whichever session it was for.
        const QJsonArray log = m_owner->control("GET", "/state")["companion"]["rpcLog"].toArray();
        bool killed = false;
        for (const QJsonValue& call : log)
            killed = killed || call["method"].toString() == "killSession";
        QVERIFY(killed);
        QCOMPARE(dialogs.size(), 1);
    }

    void cleanupTestCase() {
        m_guest.reset();
        m_owner.reset();
    }
};

// The models run without any QML or window, so a core application is enough, and its event loop
// drives the waits.
QTEST_GUILESS_MAIN(SessionInfoSharing)
#include "test_session_info_sharing.moc"
